// Lines and polylines with GDI's pixel rule: a line leaves out its end pixel.
#include "Canvas.h"

namespace platform_line_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// The style lists pixels on and off in turn. ExtCreatePen takes them as a count and a pointer,
// which the vector provides.
HPEN UserStylePen(std::initializer_list<DWORD> style, COLORREF colour) {
    LOGBRUSH brush{BS_SOLID, colour, 0};
    std::vector<DWORD> entries(style);
    return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 1, &brush,
                        static_cast<DWORD>(entries.size()), entries.data());
}

}  // namespace

// The start pixel is drawn and the end pixel is not, in either direction: from 5 to 0 the columns
// are 5 to 1. Equal points therefore draw nothing.
TEST(GdiLines, OnePixelLineLeavesOutItsEndPixel) {
    struct Case {
        POINT from, to;
        Picture expected;
    } cases[] = {
        {{1, 1}, {6, 1}, {"......", ".#####", "......", "......"}},
        {{5, 2}, {0, 2}, {"......", "......", ".#####", "......"}},
        {{0, 0}, {0, 3}, {"#.....", "#.....", "#.....", "......"}},
        {{0, 0}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
        {{2, 2}, {2, 2}, {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 4);
        Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        LineTo(canvas.dc, c.to.x, c.to.y);
        EXPECT_EQ(canvas.Picture(kRed), c.expected) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        // The position moves to the end point although that pixel was not drawn, so a following
        // LineTo would begin with it and leave no gap.
        POINT position{};
        GetCurrentPositionEx(canvas.dc, &position);
        EXPECT_EQ(position.x, c.to.x);
        EXPECT_EQ(position.y, c.to.y);
    }
}

TEST(GdiLines, PolylineDrawsEachCornerOnceAndLeavesOutTheLastPoint) {
    Canvas canvas(6, 5);
    // Width 0 still draws a line one pixel wide.
    Use pen(canvas.dc, CreatePen(PS_SOLID, 0, kRed));
    // The first side stops before (4, 1) and the second starts with it, so the corner is filled
    // once. Nothing follows (1, 3), which stays white.
    POINT points[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    ASSERT_TRUE(Polyline(canvas.dc, points, 4));
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"......", ".####.", "....#.", "..###.", "......"}));
}

TEST(GdiLines, UserStyleCountsPixelsAndRunsOnAroundCorners) {
    Canvas canvas(30, 12);
    Use pen(canvas.dc, UserStylePen({6, 8}, kRed));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    // One period is 6 + 8 = 14 pixels. Two of them end at column 27, which leaves columns 28 and
    // 29 for the start of a third.
    LineTo(canvas.dc, 30, 0);
    EXPECT_EQ(canvas.Picture(kRed)[0], "######........######........##");

    // Along a polyline the pattern goes on where the last line stopped: 10
    // pixels to the corner, then 4 more off and 6 on down the side.
    canvas.Fill(kWhite);
    POINT points[] = {{0, 1}, {10, 1}, {10, 11}};
    Polyline(canvas.dc, points, 3);
    Picture picture = canvas.Picture(kRed);
    // Columns 0 to 9 hold six pixels on and four off. Column 10 is the corner, already part of the
    // second side and the fifth pixel of the gap.
    EXPECT_EQ(picture[1].substr(0, 11), "######.....");
    std::string side;
    // Collects column 10 downwards from the corner. Row 11 is the last point, which is not drawn.
    for (int y = 1; y < 11; ++y)
        side += picture[static_cast<std::size_t>(y)][10];
    EXPECT_EQ(side, "....######");
}

TEST(GdiLines, CosmeticStylesFillTheirGapsOnlyWithAnOpaqueBackground) {
    // The same dotted line is drawn in both background modes. The red dots must not change, while
    // the three-pixel gaps turn blue in OPAQUE mode and stay white otherwise.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas(12, 1);
        Use pen(canvas.dc, CreatePen(PS_DOT, 1, kRed));
        SetBkColor(canvas.dc, kBlue);
        SetBkMode(canvas.dc, mode);
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 12, 0);
        EXPECT_EQ(canvas.Picture(kRed)[0], "###...###...");
        EXPECT_EQ(canvas.Picture(kBlue)[0], mode == OPAQUE ? "...###...###" : "............");
    }
}

TEST(GdiLines, WidePensCoverTheirWidthAndTheNullPenNothing) {
    Canvas canvas(20, 11);
    {
        Use pen(canvas.dc, CreatePen(PS_SOLID, 3, kRed));
        MoveToEx(canvas.dc, 5, 5, nullptr);
        LineTo(canvas.dc, 15, 5);
    }
    // Counts red pixels across the line at column 10, midway between the ends, so the shape of the
    // line's caps has no influence.
    int rows = 0;
    for (int y = 0; y < 11; ++y)
        rows += canvas.Pixel(10, y) == kRed;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(canvas.Pixel(10, 5), kRed);

    canvas.Fill(kWhite);
    // A stock object belongs to the system and needs no delete.
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 19, 10);
    // The diagonal crosses the whole canvas, so any drawn pixel would lower the count from 220.
    EXPECT_EQ(canvas.Count(kWhite), 20 * 11);
}

}  // namespace platform_line_test
