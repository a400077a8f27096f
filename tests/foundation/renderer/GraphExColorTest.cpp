#include <gtest/gtest.h>

#include "foundation/renderer/GraphEx.h"

namespace {

TEST(GraphExColorTest, LuminanceTruncatesWithoutRounding) {
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ(GraphEx_GetLuminance(RGB(v, v, v)), v) << "grey " << v;
    struct Case {
        COLORREF color;
        int luminance;
    };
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
    EXPECT_EQ(GraphEx_GetContrastTextColor(RGB(0, 255, 0)), RGB(255, 255, 255));
}

TEST(GraphExColorTest, BlendHalvesTowardsTheTargetPerChannel) {
    EXPECT_EQ(GraphEx_BlendColor(RGB(10, 20, 30), RGB(0, 0, 0), 0), RGB(10, 20, 30));
    EXPECT_EQ(GraphEx_BlendColor(RGB(10, 20, 30), RGB(0, 0, 0), -2), RGB(10, 20, 30));
    EXPECT_EQ(GraphEx_BlendColor(RGB(0, 255, 101), RGB(255, 0, 0), 1), RGB(127, 127, 50));
    EXPECT_EQ(GraphEx_BlendColor(RGB(0, 0, 0), RGB(255, 255, 255), 3), RGB(0xDE, 0xDE, 0xDE));
}

}  // namespace
