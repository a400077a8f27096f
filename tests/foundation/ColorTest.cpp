/*
 * Pins the exact integer results of the colour arithmetic, from byte order and luminance to
 * scaling, contrast, distance and mixing. Limiting, raising and contrast all rest on the
 * luminance, so a change to its rounding moves their expected values too. Many cases sit where
 * truncation decides the result, so a formula that is equal on paper but rounds elsewhere can
 * fail.
 */
#include "foundation/renderer/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace common::renderer {
namespace {

TEST(ColorTest, ConvertsToColorRefAndArgbAndBack) {
    const Color color(0x123456);
    // Red and blue change places: a COLORREF keeps red in the lowest byte.
    EXPECT_EQ(color.ToColorRef(), 0x563412u);
    EXPECT_EQ(color.ToArgb(), 0xFF123456u);
    EXPECT_EQ(Color::FromColorRef(0x563412), color);
    EXPECT_EQ(Color(0xAB123456).GetValue(), 0x123456u) << "the top byte is no part of a colour";
}

TEST(ColorTest, ComputesLuminanceInSinglePrecision) {
    struct Case { std::uint32_t rgb; int luminance; };
    const Case cases[] = {
        {0x000000, 0}, {0xFFFFFF, 255}, {0xFF0000, 76}, {0x00FF00, 150}, {0x0000FF, 29},
        {0x000004, 0},  // 0.456 + 0.5 truncates to 0
        {0x808080, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color(c.rgb).GetLuminance(), c.luminance) << std::hex << c.rgb;
}

TEST(ColorTest, LimitsAndRaisesLuminanceByScalingTheChannels) {
    struct Case { const char* what; std::uint32_t rgb; bool raise; std::uint8_t bound; std::uint32_t expected; };
    // The factor is the bound divided by the luminance: for 0xFF8000 it is 50 / 151, which gives
    // 84 and 42. A luminance of 0 offers no divisor, so raising sends lit channels straight to 255
    // and leaves black as it is.
    const Case cases[] = {
        {"limit halves white", 0xFFFFFF, false, 128, 0x808080},  // f = 128 / 255
        {"limit above the luminance keeps", 0x404040, false, 200, 0x404040},
        {"limit of black keeps", 0x000000, false, 0, 0x000000},
        {"limit truncates each channel", 0xFF8000, false, 50, 0x542A00},  // L 151: 84.4, 42.4
        {"raise doubles", 0x402010, true, 80, 0x804020},  // L 40
        {"raise clamps at 255", 0xFF4000, true, 228, 0xFF8000},  // L 114
        {"raise below the luminance keeps", 0x808080, true, 20, 0x808080},
        {"raise of black stays black", 0x000000, true, 255, 0x000000},
        {"raise of luminance 0 fills lit channels", 0x000003, true, 1, 0x0000FF},
        {"raise to 0 keeps", 0x000003, true, 0, 0x000003},
    };
    for (const Case& c : cases) {
        Color color(c.rgb);
        if (c.raise)
            color.RaiseLuminance(c.bound);
        else
            color.LimitLuminance(c.bound);
        EXPECT_EQ(color.GetValue(), c.expected) << c.what;
    }
}

TEST(ColorTest, ContrastColorSwitchesToBlackFromLuminance150) {
    EXPECT_EQ(ContrastColor(Color(0x000000)), Color(0xFFFFFF));
    EXPECT_EQ(ContrastColor(Color(0x00FE00)), Color(0xFFFFFF));  // luminance 149
    EXPECT_EQ(ContrastColor(Color(0x00FF00)), Color(0x000000));  // luminance 150
    EXPECT_EQ(ContrastColor(Color(0xFFFFFF)), Color(0x000000));
}

TEST(ColorTest, DistanceSumsTheChannelDifferences) {
    EXPECT_EQ(ColorDistance(0x000000, 0xFFFFFF), 765);
    EXPECT_EQ(ColorDistance(0x102030, 0x201008), 16 + 16 + 40);
    EXPECT_EQ(ColorDistance(0xABCDEF, 0xABCDEF), 0);
}

TEST(ColorTest, LerpRoundsEachChannelAndClampsT) {
    struct Case { float t; std::uint32_t expected; };
    // Not-a-number counts as 0 and gives the start colour. At 0.25 a channel is 63.75 + 0.5, cut
    // to 64.
    const Case cases[] = {
        {0.5f, 0x808080},  // 127.5 + 0.5 truncates to 128
        {0.0f, 0x000000}, {1.0f, 0xFFFFFF}, {-3.0f, 0x000000}, {7.0f, 0xFFFFFF},
        {std::nanf(""), 0x000000}, {0.25f, 0x404040},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LerpColor(0x000000, 0xFFFFFF, c.t).GetValue(), c.expected) << c.t;
    EXPECT_EQ(LerpColor(0xFF0000, 0x0000FF, 0.5f), Color(0x800080));
}

TEST(ColorTest, BlendTowardsHalvesTheDistanceEachStepWithoutReachingTheTarget) {
    EXPECT_EQ(BlendColorTowards(0x123456, 0xFFFFFF, 0), Color(0x123456));
    EXPECT_EQ(BlendColorTowards(0x123456, 0xFFFFFF, -2), Color(0x123456));
    // Both halves are truncated before they are added: 127 / 2 + 255 / 2 is 63 + 127 = 190, or
    // 0xBE, where halving the sum would give 191. The channel therefore stops at 253, since 126 +
    // 127 is 253 again.
    const std::vector<std::uint32_t> channel = {0x7F, 0xBE, 0xDE, 0xEE, 0xF6, 0xFA, 0xFC, 0xFD, 0xFD, 0xFD};
    for (int steps = 1; steps <= static_cast<int>(channel.size()); ++steps)
        EXPECT_EQ(BlendColorTowards(0x000000, 0xFFFFFF, steps).GetValue(), channel[steps - 1] * 0x010101u)
            << steps << " steps";
    EXPECT_EQ(BlendColorTowards(0xFF0000, 0x0000FF, 1), Color(0x7F007F));
}

}  // namespace
}  // namespace common::renderer
