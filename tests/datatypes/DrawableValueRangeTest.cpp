/*
 * Checks that ToDrawableValueRange turns any pair of bounds, including NaN, infinite, equal or
 * reversed ones, into a range a plot can scale by. One table feeds it raw bounds and compares the
 * exact results; the other feeds it the bounds an EnumTypeDefinition computes from its mapping.
 * Both pass the result to ExpectDrawable, which runs it through the same row formula.
 */
#include "datatypes/DrawableValueRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "enumtypes/EnumTypeDefinition.h"

namespace drawable_value_range_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// The span from -kHalfMax to kHalfMax is exactly the largest double, so max - min stays finite.
constexpr double kHalfMax = std::numeric_limits<double>::max() / 2;

// The row of a value in a 100-pixel row with a 4-pixel margin, as the
// numeric plug-ins map it.
int RowOf(const DrawableValueRange& range, double value) {
    const int usable = 100 - 2 * 4 - 1;
    // The minimum gives 5.5, truncated to 5 and so row 95; the maximum gives 91 + 5.5 = 96.5 and
    // so row 4. The half keeps small rounding errors from changing the row.
    const double x = usable / (range.max - range.min) * (value - range.min) + 4 + 1.5;
    // Clamping comes before the cast, as converting a double outside int's range is undefined.
    return 100 - static_cast<int>(std::clamp(x, -30000.0, 30000.0));
}

void ExpectDrawable(const DrawableValueRange& range) {
    EXPECT_TRUE(std::isfinite(range.min));
    EXPECT_TRUE(std::isfinite(range.max));
    EXPECT_LT(range.min, range.max);
    // Finite ends are not enough: -1e308 to 1e308 spans 2e308, which overflows to infinity.
    EXPECT_TRUE(std::isfinite(range.max - range.min));
    EXPECT_EQ(RowOf(range, range.min), 95);
    EXPECT_EQ(RowOf(range, range.max), 4);
}

TEST(DrawableValueRangeTest, OddRangesBecomeFiniteRangesThatTheRowMappingCanDivideBy) {
    struct Case {
        const char* what;
        double min, max;
        double expectedMin, expectedMax;
    };
    // Equal bounds grow by one unit, but 1e300 + 1 rounds back to 1e300, so there the next larger
    // double is expected.
    const Case cases[] = {
        {"ordinary", -10, 10, -10, 10},
        {"empty", 0, 0, 0, 1},
        {"equal", -5, -5, -5, -4},
        {"upside down", 3, -2, -2, 3},
        {"NaN min", kNan, 4, 4, 5},
        {"NaN max", 2, kNan, 2, 3},
        {"both NaN", kNan, kNan, 0, 1},
        {"infinite max", 0, kInf, 0, kHalfMax},
        {"both infinite", -kInf, kInf, -kHalfMax, kHalfMax},
        {"span beyond DBL_MAX", -1e308, 1e308, -kHalfMax, kHalfMax},
        {"equal and too large for a unit", 1e300, 1e300, 1e300, std::nextafter(1e300, kInf)},
        {"both at infinity", kInf, kInf, kHalfMax, std::nextafter(kHalfMax, kInf)},
        {"both at minus infinity", -kInf, -kInf, -kHalfMax, std::nextafter(-kHalfMax, kInf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawableValueRange range = ToDrawableValueRange(c.min, c.max);
        EXPECT_EQ(range.min, c.expectedMin);
        EXPECT_EQ(range.max, c.expectedMax);
        ExpectDrawable(range);
    }
}

TEST(DrawableValueRangeTest, EveryEnumerationRangeIsDrawable) {
    struct Case {
        const char* what;
        bool hasEntry;
        double a;
        std::int64_t min, max;
    };
    const Case cases[] = {
        {"no entries", false, 1.0, 0, 0},
        {"all at zero", true, 0.0, 1, 5},
        {"infinite scale", true, kInf, -1, 1},
        {"huge scale", true, 1e308, -10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnumTypeDefinition definition;
        // Without an entry the mapping stays empty, and the row's other numbers go unused.
        if (c.hasEntry) {
            EnumTypeMappingEntry entry;
            entry.Min = c.min;
            entry.Max = c.max;
            entry.A = c.a;
            definition.Mapping[entry.Max] = entry;
        }
        definition.UpdateValueRange();
        ExpectDrawable(ToDrawableValueRange(definition.ValueMin, definition.ValueMax));
    }
}

}  // namespace

}  // namespace drawable_value_range_test
