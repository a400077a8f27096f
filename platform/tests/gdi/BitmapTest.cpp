// Bitmaps and block transfers: the memory of DIB sections, GetDIBits,
// BitBlt with raster operations and monochrome conversions, AlphaBlend,
// TransparentBlt, StretchDIBits, GradientFill and bitmap resources.
#include "Canvas.h"
#include "ResourceModule.h"

#include <algorithm>

namespace platform_bitmap_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// The sign of height sets the row order: negative stores the top row first, positive the bottom
// row first. At 32 bits and BI_RGB there is no colour table and no row padding, so a row is
// exactly width DWORDs.
BITMAPINFO Info32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The brush is passed to FillRect and never selected, so it can be deleted straight afterwards.
// The right and bottom edges of r are left out: {0, 0, 3, 1} fills three pixels of one row.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

TEST(GdiBitmaps, DibSectionMemoryHoldsZeroTopBytePixelsInItsRowOrder) {
    for (int sign : {-1, 1}) {
        BITMAPINFO info = Info32(3, 2 * sign);
        void* memory = nullptr;
        // GDI allocates the pixels and hands back their address; they belong to the section, so
        // memory must not be used after DeleteObject.
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        ASSERT_NE(section, nullptr);
        auto* bits = static_cast<DWORD*>(memory);
        EXPECT_EQ(bits[0], 0u);  // sections start zero
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        Fill(dc, RECT{0, 0, 3, 1}, RGB(0x12, 0x34, 0x56));  // the top row
        // The last pixel of the bottom row is DWORD 5 in the top-down section and DWORD 2 in the
        // bottom-up one.
        SetPixelV(dc, 2, 1, RGB(0xAB, 0xCD, 0xEF));
        // Top-down (negative height): the top row first in memory; bottom-up: last.
        const DWORD* top = sign < 0 ? bits : bits + 3;
        const DWORD* bottom = sign < 0 ? bits + 3 : bits;
        // A COLORREF has red in its low byte, a DIB pixel has blue there, so RGB(0x12, 0x34, 0x56)
        // reads as 0x00123456 in memory.
        EXPECT_EQ(top[0], 0x00123456u) << sign;
        EXPECT_EQ(top[2], 0x00123456u) << sign;
        EXPECT_EQ(bottom[0], 0u) << sign;
        EXPECT_EQ(bottom[2], 0x00ABCDEFu) << sign;
        // What the caller writes, GDI reads.
        const_cast<DWORD*>(bottom)[1] = 0x00FF8000;
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0xFF, 0x80, 0x00)) << sign;

        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(section, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
        EXPECT_EQ(ds.dsBm.bmBits, memory);
        // Three pixels of four bytes make 12, already a multiple of four.
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
        // The header read back keeps its sign, so the row order can be told from the handle.
        EXPECT_EQ(ds.dsBmih.biHeight, 2 * sign);
        // A bitmap cannot be deleted while a context holds it, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

TEST(GdiBitmaps, GetDibitsReadsRowsTopDownOrBottomUp) {
    // Needed for its depth: a bitmap made compatible with a fresh memory context would be
    // monochrome.
    Canvas screenLike(1, 1);
    HBITMAP bitmap = CreateCompatibleBitmap(screenLike.dc, 2, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Fill(dc, RECT{0, 0, 2, 1}, kRed);
    // The middle row is never drawn, so it has to read as zero in both row orders below.
    Fill(dc, RECT{0, 2, 2, 3}, kBlue);
    // GetDIBits needs the bitmap to be out of every context, so it is deselected before the calls
    // below.
    SelectObject(dc, old);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With a null buffer and a biBitCount of 0, the call fills in the header and copies no pixels.
    ASSERT_NE(GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    DWORD pixels[6];
    for (int sign : {-1, 1}) {
        // The header is rebuilt on each pass because the sign of its height chooses the order in
        // which rows arrive.
        info = Info32(2, 3 * sign);
        ASSERT_EQ(GetDIBits(dc, bitmap, 0, 3, pixels, &info, DIB_RGB_COLORS), 3);
        // DWORD 0 starts the first row delivered: the red top row when top-down, the blue bottom
        // row when bottom-up.
        EXPECT_EQ(pixels[0], sign < 0 ? 0x00FF0000u : 0x000000FFu);
        EXPECT_EQ(pixels[2], 0u);
        // DWORD 5 ends the third row delivered, so it shows the opposite colour to DWORD 0.
        EXPECT_EQ(pixels[5], sign < 0 ? 0x000000FFu : 0x00FF0000u);
    }
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// A compatible bitmap takes its depth from the bitmap selected in the context. A fresh memory
// context holds a monochrome one, while a Canvas has its 32-bit section selected.
TEST(GdiBitmaps, CompatibleBitmapOfAFreshMemoryContextIsMonochrome) {
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1);
    HBITMAP mono = CreateCompatibleBitmap(memory, 4, 4);
    BITMAP bm{};
    GetObjectW(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    Canvas colour(2, 2);
    EXPECT_EQ(GetDeviceCaps(colour.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(colour.dc, LOGPIXELSY), 96);
    HBITMAP deep = CreateCompatibleBitmap(colour.dc, 4, 4);
    GetObjectW(deep, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(mono);
    DeleteObject(deep);
    DeleteDC(memory);
}

TEST(GdiBitmaps, BitBltCopiesWithinTheClipAndConvertsMonochrome) {
    Canvas source(4, 4, kBlue);
    Fill(source.dc, RECT{1, 1, 3, 3}, kRed);
    Canvas target(4, 4);
    // Keeps rows 0 and 1 open; row 2 of the block copied next must be dropped.
    IntersectClipRect(target.dc, 0, 0, 4, 2);
    // The 3 x 3 block from (1, 1) holds the red 2 x 2 square with a blue column on its right and a
    // blue row below. Moved to (1, 0), red lands in columns 1 and 2, blue in column 3, and the
    // blue row falls in the clipped row 2.
    ASSERT_TRUE(BitBlt(target.dc, 1, 0, 3, 3, source.dc, 1, 1, SRCCOPY));
    EXPECT_EQ(target.Picture(kRed), (Picture{".##.", ".##.", "....", "...."}));
    EXPECT_EQ(target.Picture(kBlue), (Picture{"...#", "...#", "....", "...."}));

    // SRCINVERT twice gives the destination back.
    Canvas twice(4, 4, RGB(10, 200, 30));
    BitBlt(twice.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCINVERT);
    // The source is blue here, so the XOR changes the blue channel alone: 30 ^ 255 = 225.
    EXPECT_EQ(twice.Pixel(0, 0), RGB(10, 200, 30 ^ 255));
    BitBlt(twice.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(twice.Count(RGB(10, 200, 30)), 16);

    // Monochrome to colour: black takes the text colour, white the background.
    const BYTE plus[8] = {0x40, 0, 0xE0, 0, 0x40, 0, 0, 0};  // rows of 16 bits: .#.. / ###. / .#..
    // The highest bit is the leftmost pixel: 0x40 is 0100 in its top four bits and 0xE0 is 1110. A
    // set bit is white.
    HBITMAP mono = CreateBitmap(4, 4, 1, 1, plus);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas shown(4, 4);
    // For this direction the two colours are taken from the destination context, so they are set
    // on shown.
    SetTextColor(shown.dc, kRed);
    SetBkColor(shown.dc, kBlue);
    BitBlt(shown.dc, 0, 0, 4, 4, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(shown.Picture(kBlue), (Picture{".#..", "###.", ".#..", "...."}));
    // The plus has 5 set pixels, which leaves 16 - 5 = 11 in the text colour.
    EXPECT_EQ(shown.Count(kRed), 11);

    // Colour to monochrome: the source's background colour becomes white.
    SetBkColor(source.dc, kRed);
    // In this direction the colour is read from the source context. Pixel (1, 1) is red and
    // matches it, so it turns white; the blue pixel (0, 0) does not match and turns black.
    BitBlt(monoDc, 0, 0, 4, 4, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kBlack);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

namespace {

// A 32-bit DIB section in a memory context of its own; its pixels count
// from the top whether it is stored top-down or bottom-up.
class Section {
public:
    // Height is negated for the top-down form, while the height member stays positive for loops
    // and index arithmetic.
    Section(int width, int height, bool bottomUp) : width(width), height(height) {
        BITMAPINFO info = Info32(width, bottomUp ? height : -height);
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory_, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc, bitmap_);
    }
    // The section has to leave the context before it can be deleted, so the order of these calls
    // matters.
    ~Section() {
        SelectObject(dc, old_);
        DeleteDC(dc);
        DeleteObject(bitmap_);
    }
    // A copy would hold the same handles, and both destructors would delete them.
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    // A colour of its own for every pixel.
    void Pattern() {
        // RGB cuts each channel to a byte, so colours stay distinct up to 7 columns and 5 rows: x
        // = 6 gives 250, y = 4 gives 210. The constant 99 in blue keeps each pixel different from
        // black and from the fill colour used below.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixelV(dc, x, y, RGB(10 + 40 * x, 10 + 50 * y, 99));
    }
    // Reads through GetPixel, so pixel (x, y) is at y * width + x from the top in either storage
    // order.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }
    // GDI leaves the top byte of a section's pixels 0.
    bool TopBytesZero() const {
        // The memory is scanned directly because a COLORREF from GetPixel does not show the top
        // byte. Rows have no padding, so width * height DWORDs cover the whole section.
        const auto* bits = static_cast<const DWORD*>(memory_);
        return std::all_of(bits, bits + width * height, [](DWORD pixel) { return (pixel >> 24) == 0; });
    }

    HDC dc = nullptr;
    const int width;
    const int height;

private:
    HBITMAP bitmap_ = nullptr;
    // Points into the section's own pixels and is valid as long as bitmap_ exists.
    void* memory_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// Every copied pixel comes from its place in the source, black where that
// lies outside the source; only the destination's clip changes; either may
// be stored bottom-up.
TEST(GdiBitmaps, BitBltCopyTakesEachPixelFromItsSourcePlaceAndBlackFromOutside) {
    // The block of cx by cy goes to (x, y) in the target and is read from (x1, y1) in the source;
    // clip is in target coordinates and what labels a failure.
    struct Case {
        const char* what;
        bool sourceUp, targetUp;
        RECT clip;
        int x, y, cx, cy, x1, y1;
    };
    const RECT all{0, 0, 6, 5};
    // The source is 5 x 4 and the target 6 x 5, so even a copy from (0, 0) can run off the source.
    // With origin (-2, -1), target (2, 1) takes source (0, 0) and the pixels left of or above it
    // turn black.
    const Case cases[] = {
        {"inside", false, false, all, 1, 1, 4, 3, 0, 0},
        {"from bottom-up", true, false, all, 1, 1, 4, 3, 1, 0},
        {"into bottom-up", false, true, all, 2, 0, 4, 4, 0, 0},
        {"both bottom-up", true, true, all, 0, 1, 5, 3, 0, 1},
        {"left and top outside the source", false, false, all, 0, 0, 6, 5, -2, -1},
        {"right and bottom outside the source", true, true, all, 0, 0, 6, 5, 2, 1},
        {"wholly outside the source", false, true, all, 0, 0, 6, 5, 9, 0},
        {"clipped", true, false, RECT{2, 1, 4, 4}, 0, 0, 6, 5, 0, 0},
        {"beyond the destination", false, false, all, 3, 2, 6, 5, 0, 0},
    };
    // Differs from black and from each pattern colour, so an untouched pixel cannot pass for a
    // copied one.
    const COLORREF before = RGB(1, 2, 3);
    for (const Case& c : cases) {
        Section source(5, 4, c.sourceUp), target(6, 5, c.targetUp);
        source.Pattern();
        const std::vector<COLORREF> from = source.Pixels();
        // Filled before the clip is set, so pixels outside the clip start with a known colour too.
        Fill(target.dc, all, before);
        IntersectClipRect(target.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        ASSERT_TRUE(BitBlt(target.dc, c.x, c.y, c.cx, c.cy, source.dc, c.x1, c.y1, SRCCOPY)) << c.what;
        // GetPixel fails outside the clip region, so the clip is removed before the whole target
        // is checked.
        SelectClipRgn(target.dc, nullptr);
        // Right and bottom edges are outside, as GDI treats rectangles.
        auto in = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        for (int y = 0; y < target.height; ++y) {
            for (int x = 0; x < target.width; ++x) {
                const RECT copied{c.x, c.y, c.x + c.cx, c.y + c.cy};
                // Maps a target pixel back to the source. In the case "from bottom-up", target (3,
                // 2) gives sx = 3 - 1 + 1 = 3 and sy = 2 - 1 + 0 = 1, which is entry 1 * 5 + 3 = 8
                // of from.
                const int sx = x - c.x + c.x1, sy = y - c.y + c.y1;
                COLORREF expected = before;
                if (in(copied, x, y) && in(c.clip, x, y))
                    expected = sx >= 0 && sx < source.width && sy >= 0 && sy < source.height
                                   ? from[static_cast<std::size_t>(sy * source.width + sx)]
                                   : kBlack;
                EXPECT_EQ(GetPixel(target.dc, x, y), expected) << c.what << " at " << x << "," << y;
            }
        }
        EXPECT_TRUE(target.TopBytesZero()) << c.what;
    }
}

// A bitmap copied onto itself, moved: every pixel as it was before the copy.
TEST(GdiBitmaps, BitBltWithinOneBitmapReadsThePixelsBeforeTheCopy) {
    // The directions differ because a plain forward copy would overwrite pixels it has yet to read
    // when moving by (1, 1), while moves left or up would hide that.
    for (const POINT move : {POINT{1, 1}, POINT{-1, 0}, POINT{0, -2}}) {
        Section section(5, 4, false);
        section.Pattern();
        const std::vector<COLORREF> from = section.Pixels();
        // The part of the block pushed past an edge is dropped, and the strip it moves away from
        // is not written.
        ASSERT_TRUE(BitBlt(section.dc, move.x, move.y, 5, 4, section.dc, 0, 0, SRCCOPY));
        for (int y = 0; y < section.height; ++y) {
            for (int x = 0; x < section.width; ++x) {
                // For the move (1, 1), pixel (1, 1) takes the old (0, 0), while (0, 0) would come
                // from (-1, -1), is not covered and keeps its own colour.
                const int sx = x - move.x, sy = y - move.y;
                const bool moved = sx >= 0 && sx < section.width && sy >= 0 && sy < section.height;
                EXPECT_EQ(GetPixel(section.dc, x, y),
                          from[static_cast<std::size_t>((moved ? sy : y) * section.width + (moved ? sx : x))])
                    << move.x << "," << move.y << " at " << x << "," << y;
            }
        }
    }
}

TEST(GdiBitmaps, AlphaBlendMixesPremultipliedPixelsAndConstantAlpha) {
    Canvas source(2, 1);
    // Written straight to memory because a COLORREF has no alpha to draw with. Premultiplied means
    // that red is already scaled by alpha: 255 * 128 / 255 = 128.
    source.bits[0] = 0x80800000;  // red at half alpha, premultiplied
    source.bits[1] = 0x00000000;  // fully transparent
    // Expected results over RGB(0, 128, 255). With pixel alpha 128 the target keeps 127/255 of
    // itself, giving 64 green and 127 blue. With format 0 the alpha byte is ignored, so constant
    // 255 replaces the target and constant 128 mixes both, red becoming 128 * 128 / 255 = 64.
    struct Case {
        BYTE constant, format;
        COLORREF first, second;
    } cases[] = {
        {255, AC_SRC_ALPHA, RGB(128, 64, 127), RGB(0, 128, 255)},
        {255, 0, RGB(128, 0, 0), RGB(0, 0, 0)},
        {128, 0, RGB(64 + 0, 64, 127), RGB(0, 64, 127)},
    };
    for (const Case& c : cases) {
        Canvas target(2, 1, RGB(0, 128, 255));
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
        ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 1, source.dc, 0, 0, 2, 1, blend));
        for (int x = 0; x < 2; ++x) {
            COLORREF want = x == 0 ? c.first : c.second, got = target.Pixel(x, 0);
            // One step of tolerance leaves room for either way of rounding the division.
            EXPECT_NEAR(GetRValue(got), GetRValue(want), 1) << int(c.constant) << " " << x;
            EXPECT_NEAR(GetGValue(got), GetGValue(want), 1) << int(c.constant) << " " << x;
            EXPECT_NEAR(GetBValue(got), GetBValue(want), 1) << int(c.constant) << " " << x;
        }
    }
}

TEST(GdiBitmaps, TransparentBltLeavesTheKeyColourOut) {
    Canvas source(3, 1, kRed);
    SetPixelV(source.dc, 1, 0, kBlue);
    Canvas target(6, 2, kBlack);
    // Each source pixel becomes a 2 x 2 block, and the blue one leaves columns 2 and 3 of the
    // target black.
    ASSERT_TRUE(TransparentBlt(target.dc, 0, 0, 6, 2, source.dc, 0, 0, 3, 1, kBlue));
    EXPECT_EQ(target.Picture(kRed), (Picture{"##..##", "##..##"}));
}

TEST(GdiBitmaps, StretchDibitsScalesAPackedDibNearestOrSmoothed) {
    // Bottom-up, as packed DIBs usually are: the first row in memory is the bottom one.
    struct {
        // The pixels follow the header directly, as a packed DIB without a colour table requires,
        // so the struct's address can serve as a BITMAPINFO.
        BITMAPINFOHEADER header;
        DWORD pixels[4];
    } packed{};
    packed.header = Info32(2, 2).bmiHeader;
    packed.pixels[0] = 0x000000FF;  // bottom left blue
    packed.pixels[1] = 0x0000FF00;
    packed.pixels[2] = 0x00FF0000;  // top left red
    packed.pixels[3] = 0x00FFFFFF;
    auto* info = reinterpret_cast<BITMAPINFO*>(&packed);
    Canvas target(4, 4);
    SetStretchBltMode(target.dc, COLORONCOLOR);
    // The result counts source rows, 2, and not the 4 rows drawn.
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 4, 4, 0, 0, 2, 2, packed.pixels, info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(target.Picture(kRed), (Picture{"##..", "##..", "....", "...."}));
    EXPECT_EQ(target.Picture(kBlue), (Picture{"....", "....", "##..", "##.."}));

    // Halftone smooths: a 1 x 2 stretch of red over blue has mixed rows between.
    SetStretchBltMode(target.dc, HALFTONE);
    StretchDIBits(target.dc, 0, 0, 1, 8, 0, 0, 1, 2, packed.pixels, info, DIB_RGB_COLORS, SRCCOPY);
    // A canvas of one column, so that the rows checked below come from this stretch alone.
    Canvas tall(1, 8);
    SetStretchBltMode(tall.dc, HALFTONE);
    StretchDIBits(tall.dc, 0, 0, 1, 8, 0, 0, 1, 2, packed.pixels, info, DIB_RGB_COLORS, SRCCOPY);
    int mixed = 0;
    // Counts rows that are neither pure red nor pure blue; nearest-pixel scaling would leave none.
    for (int y = 0; y < 8; ++y)
        mixed += tall.Pixel(0, y) != kRed && tall.Pixel(0, y) != kBlue;
    EXPECT_GT(mixed, 0);
    // More red than blue at the top shows that smoothing kept the bottom-up order.
    EXPECT_EQ(GetRValue(tall.Pixel(0, 0)) > GetBValue(tall.Pixel(0, 0)), true);
}

TEST(GdiBitmaps, StretchDibitsReadsATopDownDibWhereItIsWholeOrInPart) {
    // Top-down 32-bit rows with a zero top byte, as a decoded video frame has
    // them, read where they are: whole, a part of them, and stretched.
    const DWORD pixels[] = {0x00FF0000, 0x000000FF, 0x00FF0000,   // red blue red
                            0x0000FF00, 0x0000FF00, 0x000000FF};  // green green blue
    // The negative height makes the first three DWORDs the top row.
    const BITMAPINFO info = Info32(3, -2);
    Canvas whole(3, 2, kBlack);
    EXPECT_EQ(StretchDIBits(whole.dc, 0, 0, 3, 2, 0, 0, 3, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(whole.Picture(kRed), (Picture{"#.#", "..."}));
    EXPECT_EQ(whole.Picture(kBlue), (Picture{".#.", "..#"}));

    Canvas part(2, 2, kBlack);
    // Source origin (1, 1) counts from the top here, so the block is DWORDs 4 and 5, green and
    // blue. The second row of part is not drawn and stays black.
    EXPECT_EQ(StretchDIBits(part.dc, 0, 0, 2, 1, 1, 1, 2, 1, pixels, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(part.Picture(kBlue), (Picture{".#", ".."})) << "the bottom row's right two pixels";
    EXPECT_EQ(part.Picture(RGB(0, 255, 0)), (Picture{"#.", ".."}));

    Canvas stretched(6, 4, kBlack);
    SetStretchBltMode(stretched.dc, COLORONCOLOR);
    // Both directions double, so source column 0 fills columns 0 and 1, and source column 2 fills
    // columns 4 and 5.
    StretchDIBits(stretched.dc, 0, 0, 6, 4, 0, 0, 3, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(stretched.Picture(kRed), (Picture{"##..##", "##..##", "......", "......"}));
}

TEST(GdiBitmaps, GradientFillRunsFromTheFirstColourAcrossTheRectangle) {
    Canvas canvas(4, 2);
    // Vertex channels are 16 bits wide with the colour in the high byte, so 0xFF00 stands for 255.
    TRIVERTEX vertices[] = {{0, 0, 0x0000, 0x0000, 0xFF00, 0xFF00}, {4, 2, 0xFF00, 0x0000, 0x0000, 0xFF00}};
    // Indices into vertices: the upper left corner, then the lower right.
    GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(GradientFill(canvas.dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 255));
    // Two of four columns in, red is 255 * 2 / 4 = 127.5, cut to 127. At column 3 it is 191, so
    // the last column stops short of the end colour.
    EXPECT_EQ(canvas.Pixel(2, 1), RGB(127, 0, 127));
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(191, 0, 63));
    // Draws over the first gradient; now the row decides, and row 1 of 2 is halfway.
    ASSERT_TRUE(GradientFill(canvas.dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(0, 1), RGB(127, 0, 127));
}

TEST(GdiBitmaps, BitmapResourcesLoadAndMapTheirButtonColours) {
    ResourceModule resources;
    // The values run from the top row, left to right: entry 4, 0x123456, is read back at (1, 1).
    resources.Write("colour.bmp", BmpFile(3, 2, 24, {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x123456, 0xFF0000}));
    resources.Write("plus.bmp", BmpFile(3, 3, 1, {1, 0, 1, 0, 0, 0, 1, 0, 1}));
    HMODULE module = resources.Compile("7 BITMAP \"colour.bmp\"\n8 BITMAP \"plus.bmp\"\n");

    HBITMAP colour = LoadBitmapW(module, MAKEINTRESOURCEW(7));
    ASSERT_NE(colour, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0));

    HBITMAP mono = LoadBitmapW(module, MAKEINTRESOURCEW(8));
    BITMAP bm{};
    GetObjectW(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Takes the place of colour in the context; old still names the context's first bitmap for the
    // restore at the end.
    SelectObject(dc, mono);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlack);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite);

    // With no map given, the default one applies: black, dark grey, light grey and white become
    // button text, shadow, face and highlight.
    HBITMAP mapped = CreateMappedBitmap(module, 7, 0, nullptr, 0);
    SelectObject(dc, mapped);
    const int indices[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
    // Entry i sits at column i % 3 and row i / 3, so white, entry 3, is at (0, 1).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetPixel(dc, i % 3, i / 3), GetSysColor(indices[i])) << i;
    // A colour that is not in the map passes through unchanged.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x12, 0x34, 0x56));

    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(99)), nullptr);
    // Releases mapped, which is still selected, so that the loop below can delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HBITMAP b : {colour, mono, mapped})
        DeleteObject(b);
}

}  // namespace platform_bitmap_test
