/*
 * Checks the rectangle, point and size arithmetic against coordinates worked out by hand.
 * Rectangles are half-open: the left and top edges belong to them, the right and bottom edges do
 * not, and this decides hit tests, emptiness and whether neighbours intersect. The second test
 * leads one rectangle through a chain of changes, so each expectation builds on the steps before
 * it.
 */
#include "platform/mfc/geometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform_geometry_test {

void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

TEST(Geometry, RectangleOperationsTreatRightAndBottomAsOutside) {
    enum Operation { Intersect, Union };
    struct Case {
        const char* what;
        Operation operation;
        CRect x, y;
        BOOL expectedReturn;
        CRect expected;
    };
    // Rectangles that touch at x = 10 share no point, so their intersection is empty. A rectangle
    // whose right is less than its left, as in {5, 5, 1, 1}, also counts as empty in a union.
    const Case cases[] = {
        {"overlap", Intersect, {0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
        {"touching edges", Intersect, {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {}},
        {"empty operand", Intersect, {0, 0, 10, 10}, {2, 2, 2, 8}, FALSE, {}},
        {"union", Union, {0, 0, 10, 10}, {-5, 5, 3, 20}, TRUE, {-5, 0, 10, 20}},
        {"union ignores an empty one", Union, {7, 7, 7, 7}, {1, 2, 3, 4}, TRUE, {1, 2, 3, 4}},
        {"union of empties", Union, {5, 5, 1, 1}, {}, FALSE, {}},
    };
    for (const Case& c : cases) {
        // The odd starting values show that a FALSE result still clears the rectangle to zeros.
        CRect result(99, 99, 99, 99);
        BOOL returned = c.operation == Intersect ? result.IntersectRect(c.x, c.y) : result.UnionRect(c.x, c.y);
        EXPECT_EQ(returned, c.expectedReturn) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }

    const CRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(a.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(a.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(a.PtInRect(CPoint(5, 10)));
    EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
    // Zero width makes a rectangle empty, but it is null only when all four coordinates are zero.
    EXPECT_FALSE(CRect(3, 3, 3, 9).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
}

TEST(Geometry, RectanglesMoveGrowAndNormalise) {
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_EQ(r.Size(), CSize(20, 40));

    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(9, 18, 31, 62));
    // The four amounts apply to left, top, right and bottom: 9+1, 18+2, 31-3 and 62-4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(10, 20, 28, 58));
    r.OffsetRect(-10, CSize(0, 0).cy);
    r += CPoint(1, 1);
    EXPECT_EQ(r, CRect(1, 21, 19, 59));
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 18, 38));

    r.TopLeft() = CPoint(5, 6);  // the corners are the rectangle's own fields
    r.BottomRight().Offset(1, 1);
    EXPECT_EQ(r, CRect(5, 6, 19, 39));

    CRect flipped(30, 40, 10, 20);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(10, 20, 30, 40));
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 15, 15), CRect(5, 5, 10, 10));
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 15, 15), CRect(0, 0, 15, 15));

    EXPECT_EQ(CPoint(7, 9) - CPoint(2, 3), CSize(5, 6));
    EXPECT_EQ(CPoint(7, 9) + CSize(1, 1), CPoint(8, 10));
    // Each coordinate is packed into 16 bits, so -3 has to be sign-extended on the way out, or it
    // would read as 65533.
    EXPECT_EQ(CPoint(MAKELPARAM(static_cast<WORD>(-3), 4)), CPoint(-3, 4));
}

}  // namespace platform_geometry_test
