#include "datatypes/ValueMapping.h"

#include <gtest/gtest.h>

#include <limits>

#include "datatypes/CDrawingState.h"

namespace value_mapping_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr common::renderer::RectI kArea{0, 0, 10, 100};

struct ToPixelCase {
    double min, max, value;
    bool ok;
    int y;
};

TEST(ValueMapping, ValueToPixelRows) {
    const ToPixelCase cases[] = {
        {0, 255, 0, true, 95},
        {0, 255, 255, true, 4},
        {0, 255, 1e9, true, 100 - 30000},
        {0, 255, -1e9, true, 100 + 30000},
        {0, 255, kInf, true, 100 - 30000},
        {0, 255, -kInf, true, 100 + 30000},
        {0, 255, kNan, false, -7},
        // Empty range: widened by a half to both sides, so its value sits mid-row.
        {5, 5, 5, true, 49},
        {5, 5, 5.5, true, 4},
        // Where half a unit rounds away the neighbours widen it, so the value still shows.
        {1e17, 1e17, 1e17, true, 49},
        {-1e300, -1e300, -1e300, true, 49},
        {1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308, false, -7},
        // No finite range: an infinite enumeration scale, NaN ends, a span overflowing.
        {-kInf, kInf, 0, false, -7},
        {0, kNan, 0, false, -7},
        {-1.7e308, 1.7e308, 0, false, -7},
    };
    for (const ToPixelCase& c : cases) {
        int y = -7;
        EXPECT_EQ(MapValueToPixel(kArea, 4, c.min, c.max, c.value, &y), c.ok)
            << c.min << ".." << c.max << " value " << c.value;
        EXPECT_EQ(y, c.y) << c.min << ".." << c.max << " value " << c.value;
    }
}

struct ToValueCase {
    common::renderer::RectI area;
    double min, max;
    int y;
    bool ok;
    double value;
};

TEST(ValueMapping, PixelToValueRows) {
    const ToValueCase cases[] = {
        {kArea, 0, 255, 4, true, 255},
        {kArea, 0, 255, 95, true, 0},
        {{0, 10, 10, 110}, 0, 255, 14, true, 255},
        // Only the margins and one row: no height to divide by.
        {{0, 0, 10, 9}, 0, 255, 4, false, -7},
        {{0, 0, 10, 5}, 0, 255, 4, false, -7},
        {kArea, -kInf, kInf, 50, false, -7},
        {kArea, 3, 3, 95, true, 2.5},
    };
    for (const ToValueCase& c : cases) {
        double value = -7;
        EXPECT_EQ(MapPixelToValue(c.area, 4, c.min, c.max, c.y, &value), c.ok) << c.y;
        EXPECT_NEAR(value, c.value, 1e-9) << c.y;
    }
}

}  // namespace

// The value axis (ValueToPixel) and the curve (the drawing state's row
// mapping) put a value on the same row, empty and upside-down ranges included.
TEST(ValueMapping, AxisAndCurveAgreeOnEveryRow) {
    struct Range {
        double min, max;
    };
    const Range ranges[] = {{0.0, 100.0}, {-5.0, 5.0}, {3.0, 3.0}, {10.0, 0.0}, {1e-3, 2e-3}, {-1e9, 1e9}};
    const common::renderer::RectI area{0, 0, 100, 109};
    for (const int margin : {2, 4}) {
        for (const Range& r : ranges) {
            SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " margin " << margin);
            const plotting::RowMapping curve = plotting::RowMapping::Make(area, margin, r.min, r.max);
            const double span = r.max == r.min ? 1.0 : r.max - r.min;
            const double low = r.max == r.min ? r.min - 0.5 : r.min;
            for (const double share : {0.0, 0.1, 0.25, 0.5, 0.75, 1.0}) {
                const double value = low + share * span;
                int axisRow = 0, curveRow = 0;
                ASSERT_TRUE(MapValueToPixel(area, margin, r.min, r.max, value, &axisRow));
                ASSERT_TRUE(curve.RowOf(value, &curveRow));
                EXPECT_EQ(axisRow, curveRow) << value;
            }
        }
    }
}

}  // namespace value_mapping_test
