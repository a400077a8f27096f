// Filling rectangles with brushes and the raster operations of PatBlt.
#include "Canvas.h"

#include <cstring>

namespace platform_fill_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// The halftone brush of the class library: every other pixel set.
HBRUSH HalftoneBrush() {
    // A one-bit bitmap has rows padded to 16 bits, so eight pixels still take one WORD each.
    WORD rows[8];
    // Even rows hold 0x5555 and odd rows 0xAAAA, which gives a checkerboard. Both bytes of each
    // value are equal, so byte order does not matter.
    for (int i = 0; i < 8; ++i)
        rows[i] = static_cast<WORD>(0x5555u << (i & 1));
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    // The brush keeps its own copy of the pattern, so the bitmap can go.
    DeleteObject(pattern);
    return brush;
}

// The colour depends on the position, so a pixel changed or moved by mistake shows up. RGB keeps
// the low byte of each channel: x = 13 gives 260, stored as 4.
void Scribble(Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            SetPixelV(canvas.dc, x, y, RGB(x * 20, y * 30, (x * y) & 0xFF));
}

}  // namespace

TEST(GdiFill, FillRectExcludesTheRightAndBottomEdges) {
    Canvas canvas(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    // Right 4 and bottom 3 are not part of the fill, so it covers columns 1 to 3 of rows 1 and 2.
    RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(canvas.dc, &r, red), 1);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"......", ".###..", ".###..", "......", "......"}));

    // An empty or inverted rectangle fills nothing; a system colour index + 1 is a brush.
    canvas.Fill(kWhite);
    // The first has a height but no width, and the second has its corners swapped.
    RECT empty{3, 3, 3, 5}, inverted{4, 4, 2, 2};
    FillRect(canvas.dc, &empty, red);
    FillRect(canvas.dc, &inverted, red);
    EXPECT_EQ(canvas.Count(kRed), 0);
    RECT all{0, 0, 6, 5};
    FillRect(canvas.dc, &all, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(canvas.Count(GetSysColor(COLOR_HIGHLIGHT)), 30);
    DeleteObject(red);
}

TEST(GdiFill, FrameRectAndInvertRect) {
    Canvas canvas(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{1, 0, 5, 4};
    FrameRect(canvas.dc, &r, red);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    // These four pixels are the white inside of the frame, which inverts to black. The red frame
    // around them is not touched.
    RECT inner{2, 1, 4, 3};
    InvertRect(canvas.dc, &inner);
    EXPECT_EQ(canvas.Picture(kBlack), (Picture{"......", "..##..", "..##..", "......", "......"}));
    DeleteObject(red);
}

TEST(GdiFill, PatInvertTwiceRestoresEveryPixel) {
    Canvas canvas(16, 12);
    Scribble(canvas);
    // A copy of all the pixels is needed, as the two blits change the canvas in place.
    std::vector<DWORD> before(canvas.bits, canvas.bits + 16 * 12);
    // The one-bit brush takes its two colours from the device context, and black with white makes
    // PATINVERT either keep a pixel or invert it fully.
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    SetBkColor(canvas.dc, RGB(255, 255, 255));
    Use brush(canvas.dc, HalftoneBrush());
    ASSERT_TRUE(PatBlt(canvas.dc, 2, 1, 10, 9, PATINVERT));
    EXPECT_NE(std::memcmp(before.data(), canvas.bits, before.size() * 4), 0);
    // Every other pixel is inverted (XOR with white), the others keep theirs (XOR with black).
    EXPECT_NE(canvas.At(2, 1), before[1 * 16 + 2]);
    EXPECT_EQ(canvas.At(3, 1), before[1 * 16 + 3]);
    // The mask clears the top byte, which the complement would set although the XOR with white
    // leaves it at 0.
    EXPECT_EQ(canvas.At(2, 1), ~before[1 * 16 + 2] & 0x00FFFFFF);
    ASSERT_TRUE(PatBlt(canvas.dc, 2, 1, 10, 9, PATINVERT));
    EXPECT_EQ(std::memcmp(before.data(), canvas.bits, before.size() * 4), 0);
}

// A negative extent runs back from the start point: from 3 with width -2 the columns are 1 and 2,
// the same as from 1 with width 2. PATINVERT of white with red gives RGB(0, 255, 255).
TEST(GdiFill, PatBltOperationsAndNegativeExtents) {
    struct Case {
        DWORD rop;
        int x, y, w, h;
        COLORREF fill;
        COLORREF expected;  // in the rectangle (1, 1, 3, 3); outside keeps the fill
    } cases[] = {
        {PATCOPY, 1, 1, 2, 2, kWhite, kRed},
        {PATCOPY, 3, 3, -2, -2, kWhite, kRed},
        {DSTINVERT, 1, 1, 2, 2, kWhite, kBlack},
        {BLACKNESS, 1, 1, 2, 2, kWhite, kBlack},
        {WHITENESS, 1, 1, 2, 2, kBlue, kWhite},
        {PATINVERT, 1, 1, 2, 2, kWhite, RGB(0, 255, 255)},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4, c.fill);
        Use brush(canvas.dc, CreateSolidBrush(kRed));
        ASSERT_TRUE(PatBlt(canvas.dc, c.x, c.y, c.w, c.h, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(canvas.Picture(c.expected), (Picture{"....", ".##.", ".##.", "...."}))
            << std::hex << c.rop << std::dec << " " << c.w;
    }
}

TEST(GdiFill, MonochromePatternTakesTextAndBackgroundColours) {
    Canvas canvas(4, 2);
    SetTextColor(canvas.dc, kRed);
    SetBkColor(canvas.dc, kBlue);
    HBRUSH brush = HalftoneBrush();
    RECT all{0, 0, 4, 2};
    // Row 0 of the pattern begins 0, 1, 0, 1, so red comes first there and blue first in row 1.
    FillRect(canvas.dc, &all, brush);
    // Set bits (1) take the background colour, clear ones the text colour.
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"#.#.", ".#.#"}));
    EXPECT_EQ(canvas.Picture(kBlue), (Picture{".#.#", "#.#."}));
    // The brush origin moves the pattern.
    SetBrushOrgEx(canvas.dc, 1, 0, nullptr);
    FillRect(canvas.dc, &all, brush);
    // Shifted right by one, column 0 shows the pattern's column 7, a set bit in row 0, so the two
    // colours trade places.
    EXPECT_EQ(canvas.Picture(kRed), (Picture{".#.#", "#.#."}));
    DeleteObject(brush);
}

}  // namespace platform_fill_test
