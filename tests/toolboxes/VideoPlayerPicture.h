// The picture both video players' tests check: the third test frame, seeked
// to and repainted in a 160 x 120 window, saved as PNG and read at named
// pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/tests/media/MediaFiles.h"
#include "platform/user/simulate.h"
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

}  // namespace video_player_picture
