#include "datatypes/ValueMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datatypes/CDrawingState.h"

namespace value_mapping_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr common::renderer::RectI kArea{0, 0, 10, 100};
constexpr double kHuge = std::numeric_limits<double>::max();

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
        // No finite range: an infinite enumeration scale, NaN ends.
        {-kInf, kInf, 0, false, -7},
        {0, kNan, 0, false, -7},
        // Finite ends whose span exceeds the doubles still map, min to the
        // bottom row and max to the top.
        {-1.7e308, 1.7e308, -1.7e308, true, 95},
        {-1.7e308, 1.7e308, 1.7e308, true, 4},
        {-kHuge, kHuge, kHuge, true, 4},
        {-kHuge, kHuge, -kInf, true, 100 + 30000},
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

// Rows and areas at the ends of int stay defined (the test build stops at an
// overflowing int): the row is limited to the int range, a row far outside
// gives a far value.
TEST(ValueMapping, RowsAndAreasAtTheEndsOfIntStayDefined) {
    constexpr int kMinInt = std::numeric_limits<int>::min();
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    int y = 0;
    ASSERT_TRUE(MapValueToPixel({0, kMinInt, 10, kMinInt + 100}, 4, 0, 255, -1e9, &y));
    EXPECT_EQ(y, kMinInt + 100 + 30000);
    ASSERT_TRUE(MapValueToPixel({0, kMinInt, 10, kMinInt + 100}, 4, 0, 255, 1e9, &y));
    EXPECT_EQ(y, kMinInt);
    ASSERT_TRUE(MapValueToPixel({0, kMinInt, 10, kMaxInt}, 4, 0, 255, 255, &y));
    EXPECT_EQ(y, kMaxInt - 30000);
    double value = 0;
    for (const int row : {kMinInt, kMaxInt}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(MapPixelToValue(kArea, 4, 0, 255, row, &value));
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_EQ(value > 255, row == kMinInt);
    }
    ASSERT_TRUE(MapPixelToValue({0, kMinInt, 10, kMaxInt}, 4, 0, 255, 0, &value));
    EXPECT_NEAR(value, 127.5, 1e-6);
    // A span beyond the doubles maps back as well.
    ASSERT_TRUE(MapPixelToValue(kArea, 4, -kHuge, kHuge, 4, &value));
    EXPECT_EQ(value, kHuge);
    ASSERT_TRUE(MapPixelToValue(kArea, 4, -1.7e308, 1.7e308, 95, &value));
    EXPECT_DOUBLE_EQ(value, -1.7e308);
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
        // A span beyond the doubles: the two agree on halves of the values.
        const plotting::RowMapping curve = plotting::RowMapping::Make(area, margin, -kHuge, kHuge);
        for (const double value : {-kHuge, -1e307, 0.0, 3e307, kHuge}) {
            int axisRow = 0, curveRow = 0;
            ASSERT_TRUE(MapValueToPixel(area, margin, -kHuge, kHuge, value, &axisRow));
            ASSERT_TRUE(curve.RowOf(value, &curveRow));
            EXPECT_EQ(axisRow, curveRow) << value;
        }
    }
}

}  // namespace value_mapping_test
