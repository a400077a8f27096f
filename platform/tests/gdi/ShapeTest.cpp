// Rectangles, ellipses, rounded rectangles and polygons: the pen inside the
// rectangle, the brush filling the rest.
#include "Canvas.h"

namespace platform_shape_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// Works on its own copy, so the caller's picture stays as it was. With horizontally set each row
// is reversed, otherwise the order of the rows: {"#..", ".#."} becomes {"..#", ".#."} or {".#.",
// "#.."}. A picture equal to its mirrored self is symmetric on that axis.
Picture Mirrored(Picture picture, bool horizontally) {
    if (horizontally) {
        for (std::string& row : picture)
            row = std::string(row.rbegin(), row.rend());
        return picture;
    }
    return Picture(picture.rbegin(), picture.rend());
}

}  // namespace

TEST(GdiShapes, RectangleDrawsAOnePixelPenInsideAndFillsTheRest) {
    Canvas canvas(7, 6);
    Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
    Use brush(canvas.dc, CreateSolidBrush(kBlue));
    // Right and bottom are exclusive: (1, 1, 6, 5) covers columns 1 to 5 and rows 1 to 4. The pen
    // takes the outermost ring of that box, which leaves columns 2 to 4 of rows 2 and 3 to the
    // brush.
    ASSERT_TRUE(Rectangle(canvas.dc, 1, 1, 6, 5));
    EXPECT_EQ(canvas.Picture(kRed), (Picture{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
    EXPECT_EQ(canvas.Picture(kBlue), (Picture{".......", ".......", "..###..", "..###..", ".......", "......."}));
}

// Both cases draw (1, 1, 5, 4), a box of 4 x 3 pixels. Without a pen the fill loses the last
// column and row and covers 3 x 2. A pen two pixels wide grows inwards, and two pixels from each
// side of a 4 x 3 box leave nothing for the brush.
TEST(GdiShapes, RectangleWithTheNullPenFillsOnePixelLessAndWidePensStayInside) {
    struct Case {
        HGDIOBJ pen;
        Picture red, blue;
    } cases[] = {
        {GetStockObject(NULL_PEN),
         {"......", "......", "......", "......", "......"},
         {"......", ".###..", ".###..", "......", "......"}},
        {CreatePen(PS_SOLID, 2, kRed),
         {"......", ".####.", ".####.", ".####.", "......"},
         {"......", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 5);
        // The pens are made with the table, so they are selected and put back by hand. The old pen
        // must return before DeleteObject, because a selected pen must not be deleted.
        HGDIOBJ oldPen = SelectObject(canvas.dc, c.pen);
        Use brush(canvas.dc, CreateSolidBrush(kBlue));
        Rectangle(canvas.dc, 1, 1, 5, 4);
        EXPECT_EQ(canvas.Picture(kRed), c.red);
        EXPECT_EQ(canvas.Picture(kBlue), c.blue);
        SelectObject(canvas.dc, oldPen);
        DeleteObject(c.pen);
    }
}

TEST(GdiShapes, HollowBrushLeavesTheInsideAlone) {
    Canvas canvas(5, 5, kBlue);
    Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
    SelectObject(canvas.dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(canvas.dc, 0, 0, 5, 5);
    // The box has 25 pixels: the outline takes 25 - 9 = 16 and the 3 x 3 inside keeps the blue the
    // canvas began with.
    EXPECT_EQ(canvas.Count(kBlue), 9);
    EXPECT_EQ(canvas.Count(kRed), 16);
}

TEST(GdiShapes, EllipseFillsItsBoxSymmetricallyWithItsOutlineInside) {
    struct Case {
        // Odd and even sides both occur, since an even side has no single middle row or column and
        // rounds differently.
        int width, height;
    } cases[] = {{9, 7}, {10, 10}, {3, 3}, {16, 5}};
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height);
        Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
        Use brush(canvas.dc, CreateSolidBrush(kBlue));
        Ellipse(canvas.dc, 0, 0, c.width, c.height);
        Picture red = canvas.Picture(kRed);
        EXPECT_EQ(red, Mirrored(red, true)) << c.width << "x" << c.height;
        EXPECT_EQ(red, Mirrored(red, false)) << c.width << "x" << c.height;
        // It touches every side of its box, and its corners stay free.
        EXPECT_NE(red.front().find('#'), std::string::npos);
        EXPECT_NE(red.back().find('#'), std::string::npos);
        EXPECT_EQ(canvas.Pixel(0, c.height / 2), kRed);
        EXPECT_EQ(canvas.Pixel(c.width - 1, c.height / 2), kRed);
        // At 3 x 3 the corner pixel is too close to the curve to demand that it stay free.
        if (c.width > 3) {
            EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
        }
        // The brush fills inside the outline only.
        for (int y = 0; y < c.height; ++y) {
            // find gives npos for a row without red. The test for npos comes first in the
            // condition below, so that value is never cast to int and compared.
            std::size_t first = red[y].find('#'), last = red[y].rfind('#');
            for (int x = 0; x < c.width; ++x) {
                // Strictly between the first and last red pixel of the row: blue on the outline's
                // own columns or beyond them fails.
                bool inside = first != std::string::npos && x > static_cast<int>(first) && x < static_cast<int>(last);
                if (canvas.Pixel(x, y) == kBlue) {
                    EXPECT_TRUE(inside) << x << "," << y;
                }
            }
        }
    }
}

TEST(GdiShapes, RoundRectRoundsOnlyItsCorners) {
    Canvas canvas(12, 8);
    Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
    // The corner ellipse is 6 x 6, so each corner turns with a radius of 3. Row 0 loses just its
    // two end pixels, and row 4 shows the straight sides between the corners.
    RoundRect(canvas.dc, 0, 0, 12, 8, 6, 6);
    Picture red = canvas.Picture(kRed);
    EXPECT_EQ(red, Mirrored(red, true));
    EXPECT_EQ(red, Mirrored(red, false));
    EXPECT_EQ(red[0], ".##########.");
    EXPECT_EQ(red[1], "#..........#");
    EXPECT_EQ(red[4], "#..........#");
    EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
}

TEST(GdiShapes, PolygonFillsAlternateOrWindingAndOutlinesThroughItsVertices) {
    // A square drawn twice around: the inside is crossed twice.
    POINT twice[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}, {8, 1}, {8, 8}, {1, 8}};
    // The last point joins the first, so the eight points make two laps in the same direction. A
    // ray from (4, 4) crosses two edges lying on each other: an even count is outside for
    // ALTERNATE, while a winding number of 2 is inside for WINDING.
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas canvas(10, 10);
        SelectObject(canvas.dc, GetStockObject(NULL_PEN));
        Use brush(canvas.dc, CreateSolidBrush(kBlue));
        SetPolyFillMode(canvas.dc, mode);
        Polygon(canvas.dc, twice, 8);
        EXPECT_EQ(canvas.Pixel(4, 4), mode == ALTERNATE ? kWhite : kBlue);
    }

    Canvas canvas(6, 6);
    Use pen(canvas.dc, CreatePen(PS_SOLID, 1, kRed));
    Use brush(canvas.dc, CreateSolidBrush(kBlue));
    // Unlike the right and bottom of Rectangle, the vertices themselves are drawn: columns 1 and 4
    // are both outline, and the brush keeps columns 2 and 3.
    POINT square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    Polygon(canvas.dc, square, 4);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    EXPECT_EQ(canvas.Picture(kBlue), (Picture{"......", "......", "..##..", "..##..", "......", "......"}));
}

}  // namespace platform_shape_test
