/*
 * Pins down GraphEx's colour arithmetic to exact values, including where it truncates. Luminance
 * comes first, since the contrast colour depends on it, followed by blending, HLS adjustment and
 * luminance matching. The last fixture starts GraphEx and compares its accent, panel and shadow
 * colours with mixtures of the current system colours, so those tests hold for any colour scheme.
 */
#include <gtest/gtest.h>

#include "foundation/renderer/GraphEx.h"

namespace graph_ex_color_test {

namespace {

TEST(GraphExColorTest, LuminanceTruncatesWithoutRounding) {
    // A grey's luminance is the grey itself, so a weighted sum that ends just below a whole number
    // would show up here as v - 1.
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ(GraphEx_GetLuminance(RGB(v, v, v)), v) << "grey " << v;
    struct Case {
        COLORREF color;
        int luminance;
    };
    // Red gives 0.299 * 255 = 76.2 and blue 0.114 * 255 = 29.1. For blue 4 the sum is 0.456, which
    // truncates to 0.
    const Case cases[] = {
        {RGB(0, 255, 0), 149},  // 149.685: the renderer's rounded luminance says 150
        {RGB(255, 0, 0), 76},
        {RGB(0, 0, 255), 29},
        {RGB(0, 0, 4), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphEx_GetLuminance(c.color), c.luminance) << std::hex << c.color;
}

TEST(GraphExColorTest, ContrastTextIsBlackFromLuminance150) {
    EXPECT_EQ(GraphEx_GetContrastTextColor(RGB(150, 150, 150)), RGB(0, 0, 0));
    EXPECT_EQ(GraphEx_GetContrastTextColor(RGB(149, 149, 149)), RGB(255, 255, 255));
    // Pure green sits at 149 after truncation and so gets white text. Rounding up to 150 would
    // turn it black.
    EXPECT_EQ(GraphEx_GetContrastTextColor(RGB(0, 255, 0)), RGB(255, 255, 255));
}

TEST(GraphExColorTest, BlendHalvesTowardsTheTargetPerChannel) {
    EXPECT_EQ(GraphEx_BlendColor(RGB(10, 20, 30), RGB(0, 0, 0), 0), RGB(10, 20, 30));
    // A count below zero is treated like zero and leaves the colour as it is.
    EXPECT_EQ(GraphEx_BlendColor(RGB(10, 20, 30), RGB(0, 0, 0), -2), RGB(10, 20, 30));
    EXPECT_EQ(GraphEx_BlendColor(RGB(0, 255, 101), RGB(255, 0, 0), 1), RGB(127, 127, 50));
    // Both colours are halved before they are added, so fractions are lost at each step: 0, 127,
    // 63 + 127 = 190, 95 + 127 = 222, which is 0xDE. Halving the sum instead would end at 223.
    EXPECT_EQ(GraphEx_BlendColor(RGB(0, 0, 0), RGB(255, 255, 255), 3), RGB(0xDE, 0xDE, 0xDE));
}

}  // namespace

namespace {

// The shell's HLS arithmetic (hue, luminance, saturation on 0..240) as
// documented: pure red is (0, 120, 240); with luminance 60 it is RGB(128, 0, 0).
TEST(GraphExColorTest, AdjustColorHlsScalesLuminanceAndSaturationOnTheShellsScale) {
    struct Case {
        const char* what;
        COLORREF color;
        double lum, sat;
        COLORREF expected;
    };
    // Red has luminance 120, so a factor of 3 gives 360 and is capped at 240, white. For the grey,
    // 8 * 1.05 is still 8 in whole numbers. It turns into 9 only because its saturation goes from
    // 0 to 1.
    const Case cases[] = {
        {"unchanged", RGB(255, 0, 0), 1.0, 1.0, RGB(255, 0, 0)},
        {"half the luminance", RGB(255, 0, 0), 0.5, 1.0, RGB(128, 0, 0)},
        {"luminance at most 240", RGB(255, 0, 0), 3.0, 1.0, RGB(255, 255, 255)},
        {"saturation 0 becomes 1, not grey", RGB(255, 0, 0), 1.0, 0.0, RGB(129, 126, 126)},
        {"a grey gains saturation 1", RGB(8, 8, 8), 1.05, 1.0, RGB(9, 9, 9)},
        {"darker and less saturated", RGB(255, 0, 0), 0.7, 0.5, RGB(134, 45, 45)},
        {"a negative factor counts as 0", RGB(255, 0, 0), -1.0, 1.0, RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphEx_AdjustColorHLS(c.color, c.lum, c.sat), c.expected) << c.what;
}

// Each step of ColorAdjustLuma(c, +-100, scaled) moves the shell's luminance
// by 24 of 240; the matching measures 0.30 R + 0.59 G + 0.11 B.
TEST(GraphExColorTest, MatchLuminanceBrightensPastTheReferenceThenDarkensBackBelowIt) {
    struct Case {
        const char* what;
        COLORREF color, reference, expected;
    };
    // In both directions the search ends on a colour whose luminance is not above the reference.
    // The first result measures 0.89 * 179 + 0.11 * 255 = 187, below 200.
    const Case cases[] = {
        // Luminance 14 -> ... 187 -> 229 (past 200) -> back to 187.
        {"brightening overshoots and steps back", RGB(0, 0, 128), RGB(200, 200, 200), RGB(179, 179, 255)},
        // 241 -> 235 -> 229 -> 204 -> 159 -> 113 -> 68 -> 23 (not above 40).
        {"darkening", RGB(255, 255, 128), RGB(40, 40, 40), RGB(26, 26, 0)},
        {"already equal", RGB(100, 100, 100), RGB(100, 100, 100), RGB(100, 100, 100)},
        {"white cannot get brighter", RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        {"black cannot get darker", RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)},
        {"black to white", RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
        {"white to black", RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphEx_MatchLuminance(c.color, c.reference), c.expected) << c.what;
}

class GraphExSystemColors : public testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }
    // Halves each channel by itself and drops the fraction, as the expected mixtures below
    // require.
    static COLORREF Half(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }
};

TEST_F(GraphExSystemColors, AccentIsTheCompositionColourInCOLORREFOrder) {
    // The layer's composition colour is the highlight colour (as ARGB).
    EXPECT_EQ(GraphEx_GetAccentColor(), GetSysColor(COLOR_HIGHLIGHT));
    // GraphEx is stopped and started again while the library is hidden, so that it comes up
    // without composition. The accent then falls back to the button face. TearDown ends this
    // second start.
    platform::testing::HiddenSystemExport noComposition("dwmapi.dll");
    GraphEx_Exit();
    GraphEx_Init();
    EXPECT_EQ(GraphEx_GetAccentColor(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(GraphExSystemColors, PanelAndShadowColoursMixTheSystemColours) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF accent = GraphEx_GetAccentColor();
    EXPECT_EQ(GraphEx_GetPanelColor(), face);
    auto add = [](COLORREF a, COLORREF b) {
        return RGB(GetRValue(a) + GetRValue(b), GetGValue(a) + GetGValue(b), GetBValue(a) + GetBValue(b));
    };
    // The button face is mixed with the accent and the result with the face again, about three
    // parts face to one part accent. For a channel with face 240 and accent 0 this gives 120 + 60
    // = 180. Two halves add up to at most 254, so no channel overflows.
    EXPECT_EQ(GraphEx_GetAccentPanelColor(), add(Half(face), Half(add(Half(face), Half(accent)))));
    EXPECT_EQ(GraphEx_GetDarkShadowColor(), add(Half(GetSysColor(COLOR_BTNSHADOW)), Half(GetSysColor(COLOR_3DDKSHADOW))));
}

}  // namespace

}  // namespace graph_ex_color_test
