// The pixel-filter engine on device contexts, and on GDI+ images through
// their rows.
#include <gtest/gtest.h>

#include "foundation/renderer/GaussianBlurFilter.h"
#include "foundation/renderer/GdiPlusImageRows.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/ShadeFilters.h"
#include "tests/foundation/renderer/DibCanvas.h"

namespace pixel_filter_dc_test {

namespace {

using namespace renderer_test;
using namespace Gdiplus::DllExports;
using common::renderer::Color;

// The clip ends at column 5 and the rectangle at column 10 and row 1, so the two limits show
// apart: columns 5 to 9 of row 0 are in the rectangle but clipped, and row 1 is within the clip
// but outside the rectangle.
TEST(PixelFilterDcTest, FilterWithoutMarginChangesOnlyThePartInsideTheClip) {
    DibCanvas canvas(10, 2);
    canvas.dc.IntersectClipRect(0, 0, 5, 2);
    common::renderer::Shade100Filter red(Color(0xFF0000));
    RECT rect{0, 0, 10, 1};
    GraphEx_ApplyPixelFilter(&canvas.dc, &rect, &red, kBlackRef);
    EXPECT_EQ(rect.right, 10) << "no margin: the rectangle stays";
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(canvas.Pixel(x, 0), x < 5 ? kRedRef : kWhiteRef) << x;
        EXPECT_EQ(canvas.Pixel(x, 1), kWhiteRef) << x;
    }
}

TEST(PixelFilterDcTest, MarginGrowsTheRectangleAndReadsTheOutsideColourBeyondTheSurface) {
    // Red and green: row 191 255 191 with the outside beyond its ends, then
    // half of each with the outside above and below. Blue stays at the
    // outside's blue, which white shares.
    struct Case {
        COLORREF outside;
        COLORREF edge, middle;
    };
    // The first case gives 191 / 2 = 95.5, rounded to 96, and 255 / 2 = 127.5, rounded to 128. The
    // blue case repeats this with blue at 255 inside and outside, so a filter that mixed channels
    // would fail here.
    for (const Case& c : {Case{kBlackRef, GreyRef(96), GreyRef(128)}, Case{kBlueRef, RGB(96, 96, 255), RGB(128, 128, 255)}}) {
        DibCanvas canvas(3, 1);
        common::renderer::GaussianBlurFilter blur(3);
        RECT rect{0, 0, 3, 1};
        GraphEx_ApplyPixelFilter(&canvas.dc, &rect, &blur, c.outside);
        // The call writes the grown rectangle back through the pointer: a kernel of three weights
        // reaches one pixel to each side, so 0, 0, 3, 1 becomes -1, -1, 4, 2.
        EXPECT_EQ(rect.left, -1);
        EXPECT_EQ(rect.top, -1);
        EXPECT_EQ(rect.right, 4);
        EXPECT_EQ(rect.bottom, 2);
        EXPECT_EQ(canvas.Pixel(0, 0), c.edge) << std::hex << c.outside;
        EXPECT_EQ(canvas.Pixel(1, 0), c.middle) << std::hex << c.outside;
        EXPECT_EQ(canvas.Pixel(2, 0), c.edge) << std::hex << c.outside;
    }
}

TEST(PixelFilterDcTest, NeighboursOutsideTheClipAreReadFromTheContext) {
    DibCanvas canvas(4, 3);
    canvas.SetPixel(0, 1, kBlackRef);
    canvas.dc.IntersectClipRect(1, 0, 4, 3);
    common::renderer::GaussianBlurFilter blur(3);
    RECT rect{0, 1, 4, 2};
    // The outside colour is white like the canvas. If the clipped column 0 were replaced by it,
    // pixel (1, 1) would stay 255 and the black neighbour would go unnoticed.
    GraphEx_ApplyPixelFilter(&canvas.dc, &rect, &blur, kWhiteRef);
    EXPECT_EQ(canvas.Pixel(0, 1), kBlackRef) << "outside the clip";
    // Horizontally a quarter of black: 191; vertically between white rows: 223.
    EXPECT_EQ(canvas.Pixel(1, 1), GreyRef(223));
    // Both neighbours of column 2 were white before the pass. A horizontal pass that read its own
    // output would pick up the 191 of column 1 and darken this pixel.
    EXPECT_EQ(canvas.Pixel(2, 1), kWhiteRef);
    EXPECT_EQ(canvas.Pixel(1, 0), kWhiteRef) << "the margin is read, not written";
}

TEST(PixelFilterDcTest, NothingHappensOutsideTheClip) {
    DibCanvas canvas(4, 4);
    canvas.dc.IntersectClipRect(0, 0, 2, 2);
    common::renderer::Shade100Filter red(Color(0xFF0000));
    // Rectangle and clip meet at the point (2, 2) but share no pixel, because right and bottom
    // edges are exclusive.
    RECT rect{2, 2, 4, 4};
    GraphEx_ApplyPixelFilter(&canvas.dc, &rect, &red, kBlackRef);
    EXPECT_EQ(canvas.Pixel(3, 3), kWhiteRef);
}

TEST(PixelFilterDcTest, ImageRowsFilterAGdiPlusImageWithoutClip) {
    // GDI+ calls fail until the library has been started, so this comes before the bitmap is
    // created.
    GraphEx_Init();
    Gdiplus::GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 0, Gdiplus::PixelFormat32bppRGB, nullptr, &image), Gdiplus::Ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            GdipBitmapSetPixel(image, x, y, 0xFF000000);
    common::renderer::GdiPlusImageRows rows(image);
    EXPECT_EQ(rows.GetWidth(), 4);
    EXPECT_EQ(rows.GetHeight(), 2);
    common::renderer::Shade100Filter red(Color(0xFF0000));
    // On the 4 x 2 image the rectangle shrinks to columns 2 and 3 of row 0.
    common::renderer::FilterImageRect(rows, {2, -3, 9, 1}, red, Color(0xFFFFFF));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            Gdiplus::ARGB pixel = 0;
            GdipBitmapGetPixel(image, x, y, &pixel);
            EXPECT_EQ(pixel & 0xFFFFFF, (y == 0 && x >= 2) ? 0xFF0000u : 0u) << x << ", " << y;
        }
    }
    GdipDisposeImage(image);
    GraphEx_Exit();
}

}  // namespace

}  // namespace pixel_filter_dc_test
