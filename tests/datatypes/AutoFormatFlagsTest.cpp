/*
 * Checks how the bits of AutoFormatFlags turn into an automatic format. Bit 1 is the on switch; 2,
 * 4 and 8 stand for colour, line style and marker. Two table tests build flags from raw bits and
 * ask which styles apply, then which style an index gets. The others cover the static palette and
 * the defaults that DataTypeViewSettings starts with and returns to.
 */
#include "datatypes/AutoFormatFlags.h"

#include <gtest/gtest.h>

#include "datatypes/DataTypeViewSettings.h"

namespace auto_format_flags_test {

namespace {

TEST(AutoFormatFlagsTest, AppliesAStyleOnlyWhileItsBitAndTheOnBitAreSet) {
    struct Case {
        std::uint8_t bits;
        bool enabled, color, lineStyle, marker;
    };
    // 6 and 14 carry style bits without bit 1, so nothing applies. 0xF3 counts as 3: the upper
    // four bits have no effect.
    const Case cases[] = {
        {7, true, true, true, false},    {15, true, true, true, true},     {6, false, false, false, false},
        {9, true, false, false, true},   {1, true, false, false, false},   {14, false, false, false, false},
        {0, false, false, false, false}, {0xF3, true, true, false, false},
    };
    for (const Case& c : cases) {
        const AutoFormatFlags flags(c.bits);
        EXPECT_EQ(flags.IsEnabled(), c.enabled) << int(c.bits);
        EXPECT_EQ(flags.AppliesColor(), c.color) << int(c.bits);
        EXPECT_EQ(flags.AppliesLineStyle(), c.lineStyle) << int(c.bits);
        EXPECT_EQ(flags.AppliesMarkerStyle(), c.marker) << int(c.bits);
    }
}

TEST(AutoFormatFlagsTest, IndicesChangeColourFirstThenLineStyleThenMarker) {
    struct Case {
        std::uint8_t bits;
        int index;
        int lineStyle;
        int markerStyle;
    };
    // The colour bit divides the index by 20 first: 79 / 20 = 3, the fourth line style. With bit 4
    // the marker moves on once per four line styles. Markers cycle through nine values starting
    // with 11, but bit 8 without bit 4 leaves 11 out, so {8, 8} is back at 1.
    const Case cases[] = {
        {7, 0, 1, 11},   {7, 19, 1, 11},  {7, 20, 2, 11},  {7, 79, 4, 11},  {7, 80, 1, 1},
        {15, 0, 1, 11},  {15, 79, 4, 11}, {15, 80, 1, 1},  {15, 720, 1, 11}, // 720 / 80 = 9 wraps the markers
        {8, 0, 1, 1},    {8, 7, 4, 10},   {8, 8, 1, 1},    {9, 0, 1, 1},    {9, 7, 4, 10},
        {13, 0, 1, 11},  {13, 4, 1, 1},   // markers with line styles: the full cycle
        {6, 20, 2, 11},  // without the on bit the division still follows the colour bit
        {4, 5, 2, 1},    {0, 9, 2, 11},   {3, 20, 2, 1},   {3, 180, 2, 11},
    };
    for (const Case& c : cases) {
        const AutoFormatFlags flags(c.bits);
        EXPECT_EQ(flags.GetLineStyle(c.index), c.lineStyle) << int(c.bits) << " index " << c.index;
        EXPECT_EQ(flags.GetMarkerStyle(c.index), c.markerStyle) << int(c.bits) << " index " << c.index;
    }
}

TEST(AutoFormatFlagsTest, PaletteRepeatsEveryTwentyIndices) {
    EXPECT_EQ(AutoFormatFlags::GetColor(0).GetValue(), 0xFE7A00u);
    EXPECT_EQ(AutoFormatFlags::GetColor(2).GetValue(), 0x0000FFu);
    EXPECT_EQ(AutoFormatFlags::GetColor(19).GetValue(), 0x363636u);
    EXPECT_EQ(AutoFormatFlags::GetColor(20).GetValue(), 0xFE7A00u);
    EXPECT_EQ(AutoFormatFlags::GetColor(-1).GetValue(), 0xFE7A00u) << "a negative index counts as 0";
}

TEST(AutoFormatFlagsTest, ViewSettingsStartAndResetToTheDefaults) {
    EXPECT_EQ(AutoFormatFlags::GetDefault(), 7);
    DataTypeViewSettings settings;
    EXPECT_EQ(settings.autoFormat.GetBits(), 7);
    EXPECT_FALSE(settings.compactGraphView);
    // Both fields leave their defaults first, so that Reset has something to undo.
    settings.autoFormat.SetBits(15);
    settings.compactGraphView = true;
    settings.Reset();
    EXPECT_EQ(settings.autoFormat.GetBits(), 7);
    EXPECT_FALSE(settings.compactGraphView);
}

}  // namespace

}  // namespace auto_format_flags_test
