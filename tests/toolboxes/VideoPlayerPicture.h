// The pictures both video players' tests check: the third test frame, seeked
// to and repainted in a 160 x 120 window, saved as PNG and read at named
// pixels; and pixels of screenshots under an X server.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/tests/media/MediaFiles.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"
#include "tests/support/PumpMessages.h"
#include "tests/views/PictureFile.h"

namespace video_player_picture {

// 0x00RRGGBB of a COLORREF.
inline uint32_t AsRgb(COLORREF colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Saves the window's picture under the name and checks that the third
// frame's colour fills the video area between black bars: 64 x 48 pixels of
// aspect 4:3 show 16:9, 160 x 90 between the bars.
inline void ExpectThirdFrameBetweenBars(HWND hwnd, const char* pictureName) {
    CWnd window;
    window.Attach(hwnd);
    views_test::SaveWindowPicture(window, pictureName);
    window.Detach();
    const uint32_t frame = platform::media::testing::TestFrameColour(2);
    const struct {
        const char* name;
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {"middle", 80, 60, frame}, {"left", 4, 20, frame}, {"right", 155, 100, frame},
        {"upper bar", 80, 5, 0},   {"lower bar", 80, 115, 0},
    };
    for (const auto& p : pixels) {
        const uint32_t rgb = AsRgb(platform::GetWindowPixel(hwnd, p.x, p.y));
        EXPECT_TRUE(media_test::ColourNear(rgb, p.colour)) << p.name << " " << std::hex << rgb;
    }
}

// The screen's colour at the window's client point, read from a screenshot
// taken to shotPath (also copied to ORVALEN_PICTURE_DIR when set); under an X
// server only.
inline uint32_t ScreenPixel(HWND hwnd, const std::filesystem::path& shotPath, int x, int y) {
    test::PumpMessages();
    const std::string take = "import -window root '" + shotPath.string() + "'";
    if (std::system(take.c_str()) != 0)
        return 0xFFFFFFFF;
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        std::filesystem::copy_file(shotPath, std::filesystem::path(keep) / shotPath.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    POINT at{x, y};
    ClientToScreen(hwnd, &at);
    const std::string probe = "convert '" + shotPath.string() + "' -format '%[fx:int(255*r)] %[fx:int(255*g)] " +
                              "%[fx:int(255*b)]' -crop 1x1+" + std::to_string(at.x) + "+" + std::to_string(at.y) +
                              " info:";
    unsigned r = 0, g = 0, b = 0;
    if (FILE* pipe = ::popen(probe.c_str(), "r")) {
        if (std::fscanf(pipe, "%u %u %u", &r, &g, &b) != 3)
            r = g = b = 0xFF;
        ::pclose(pipe);
    }
    return r << 16 | g << 8 | b;
}

}  // namespace video_player_picture
