// The shell's hue, luminance and saturation arithmetic (0..240).
#include "platform/gdi/hls.h"

#include <gtest/gtest.h>

namespace platform_hls_test {

// On this scale a sixth of the colour circle is 40, so yellow has hue 40, green 80 and blue 160.
TEST(GdiHls, RgbToHlsAndBackFollowTheIntegerArithmetic) {
    struct Case {
        COLORREF rgb;
        WORD hue, lum, sat;
        // Kept apart from the input because rounding can lose a step: grey 128 has luminance 120,
        // and 120 x 255 / 240 = 127.5 comes back as 127.
        COLORREF back;
    } cases[] = {
        {RGB(255, 0, 0), 0, 120, 240, RGB(255, 0, 0)},
        {RGB(255, 255, 0), 40, 120, 240, RGB(255, 255, 0)},
        {RGB(0, 255, 0), 80, 120, 240, RGB(0, 255, 0)},
        {RGB(0, 255, 255), 120, 120, 240, RGB(0, 255, 255)},
        {RGB(0, 0, 255), 160, 120, 240, RGB(0, 0, 255)},
        {RGB(255, 0, 255), 200, 120, 240, RGB(255, 0, 255)},
        {RGB(255, 128, 0), 20, 120, 240, RGB(255, 128, 0)},
        {RGB(255, 128, 128), 0, 180, 240, RGB(255, 128, 128)},
        // Greys have no saturation and the hue 160; the luminance rounds.
        {RGB(0, 0, 0), 160, 0, 0, RGB(0, 0, 0)},
        {RGB(255, 255, 255), 160, 240, 0, RGB(255, 255, 255)},
        {RGB(128, 128, 128), 160, 120, 0, RGB(127, 127, 127)},
    };
    for (const Case& c : cases) {
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.hue) << std::hex << c.rgb;
        EXPECT_EQ(l, c.lum) << std::hex << c.rgb;
        EXPECT_EQ(s, c.sat) << std::hex << c.rgb;
        // The way back uses the values just computed, not the table's, so a wrong conversion can
        // fail here as well.
        EXPECT_EQ(ColorHLSToRGB(h, l, s), c.back) << std::hex << c.rgb;
    }
}

TEST(GdiHls, AdjustLumaAddsOrSetsTenthsOfAPercentWithinTheRange) {
    struct Case {
        COLORREF rgb;
        // In tenths of a percent of the range 240, so 100 stands for 24 and 500 for 120.
        int n;
        // TRUE adds n to the present luminance, FALSE replaces it.
        BOOL scale;
        COLORREF expected;
    } cases[] = {
        {RGB(255, 0, 0), 100, TRUE, RGB(255, 51, 51)},       // 120 + 24 = 144
        {RGB(255, 0, 0), 0, TRUE, RGB(255, 0, 0)},
        {RGB(255, 0, 0), 500, FALSE, RGB(255, 0, 0)},        // set to 120
        {RGB(255, 0, 0), 1000, FALSE, RGB(255, 255, 255)},
        {RGB(255, 255, 255), 100, TRUE, RGB(255, 255, 255)},  // cannot get brighter
        {RGB(0, 0, 0), -100, TRUE, RGB(0, 0, 0)},             // nor darker
        {RGB(128, 128, 128), -1000, TRUE, RGB(0, 0, 0)},
    };
    // Results are held within 0 to 240: grey at 120 with -1000 would reach -120 and ends as black.
    for (const Case& c : cases)
        EXPECT_EQ(ColorAdjustLuma(c.rgb, c.n, c.scale), c.expected) << std::hex << c.rgb << std::dec << " " << c.n;
}

}  // namespace platform_hls_test
