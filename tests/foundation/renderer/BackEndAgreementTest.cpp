// The same drawing through the GDI, GDI+ and hybrid back-ends where they
// agree pixel for pixel: whole-pixel fills and their limits, the interface's
// own gradients and blended pixels, clipping, filters, opaque bitmaps and the
// clip bounds of polylines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/Dib32Info.h"
#include "foundation/renderer/ShadeFilters.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using common::renderer::Bitmap;
using common::renderer::BitmapMode;
using common::renderer::Brush;
using common::renderer::RectI;

// Rectangles are left, top, right, bottom with the last two excluded: a fill at (2, 3) that is 4
// wide and 5 high inks {2, 3, 6, 8}.
std::vector<std::string> Expected(int width, int height, const std::vector<RectI>& inked) {
    return ExpectedPicture(width, height, inked);
}

class BackEndAgreement : public WithGraphEx {};

TEST_F(BackEndAgreement, WholePixelFillsCoverTheSamePixelsAndStopAtTheLimits) {
    struct Case {
        const char* name;
        float x, y, width, height;
        std::vector<RectI> inked;
    };
    // The huge fill runs from -1e6 to 1e6 on both axes and must come out as the whole 12 x 10
    // target. A zero or negative size draws nothing; a negative height is not turned into a fill
    // upwards.
    const Case cases[] = {
        {"whole pixels", 2, 3, 4, 5, {{2, 3, 6, 8}}},
        {"reaching far beyond the target", -1e6f, -1e6f, 2e6f, 2e6f, {{0, 0, 12, 10}}},
        {"wholly beyond the limit", 100001, 0, 10, 10, {}},
        {"zero width", 2, 2, 0, 5, {}},
        {"negative height", 2, 2, 5, -1, {}},
    };
    for (BackEnd backEnd : kAllBackEnds) {
        for (const Case& c : cases) {
            // Each case gets a fresh target, so ink from an earlier case cannot hide a missing
            // fill.
            RenderTarget target(backEnd, 12, 10);
            // The caller owns the brush. Declared after the target, it is destroyed before the
            // renderer that made it.
            std::unique_ptr<Brush> red(target.R().CreateBrush(kRed));
            target.R().FillRect(c.x, c.y, c.width, c.height, red.get());
            EXPECT_EQ(target.Picture(kRed), Expected(12, 10, c.inked)) << NameOf(backEnd) << ": " << c.name;
        }
    }
}

TEST_F(BackEndAgreement, RoundedGradientsAndBlendedPixelsAreTheSameEverywhere) {
    RenderTarget reference(BackEnd::Gdi, 12, 12);
    // The second gradient overlaps the first, so the order of the calls is part of the picture;
    // sharing one lambda keeps it the same for each back-end.
    auto draw = [](Renderer& r) {
        r.FillGradientRect(1, 1, 10, 10, 3, true, Color(kRed), Color(kBlue));
        r.FillGradientRect(0, 0, 6, 5, 2, false, Color(0x00FF00), Color(kBlack));
        r.BlendPixel(11, 11, Color(kBlack), 0.25f);
    };
    draw(reference.R());
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        RenderTarget target(backEnd, 12, 12);
        draw(target.R());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(target.Pixel(x, y).GetValue(), reference.Pixel(x, y).GetValue())
                    << NameOf(backEnd) << " at " << x << "," << y;
    }
    // The pixel lies outside both gradients, so black at a quarter is blended over the white
    // background: 255 * 0.75 = 191.25, which gives 0xBF.
    EXPECT_EQ(reference.Pixel(11, 11), Color(0xBFBFBF));
}

TEST_F(BackEndAgreement, ClipsNarrowExcludeAndComeBackFromTheStack) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 10, 10);
        Renderer& r = target.R();
        std::unique_ptr<Brush> red(r.CreateBrush(kRed));
        std::unique_ptr<Brush> blue(r.CreateBrush(kBlue));
        // Saves the unclipped state. The second push below saves the 2 to 8 square, so the first
        // pop takes away only the hole made by ExcludeClip.
        r.PushClip();
        r.IntersectClip(RectI{2, 2, 8, 8});
        r.PushClip();
        r.ExcludeClip(4, 4, 6, 6);
        r.Clear(Color(kRed));  // within the clip only
        r.PopClip();
        // Lands inside the former hole, which shows that the pop brought the excluded pixels back.
        r.FillRect(4, 4, 1, 1, blue.get());
        r.FillRect(0, 0, 10, 1, blue.get());  // outside the intersection: nothing
        r.PopClip();
        r.PopClip();  // an empty stack: nothing
        // Lies outside the 2 to 8 square, so it appears only if the pops restored the full target
        // and the surplus one changed nothing.
        r.FillRect(9, 9, 1, 1, red.get());
        // The red ring left by Clear is split into four strips: above, below, left and right of
        // the 4 to 6 hole. The last rectangle is the single pixel at (9, 9).
        EXPECT_EQ(target.Picture(kRed), Expected(10, 10, {{2, 2, 8, 4}, {2, 6, 8, 8}, {2, 4, 4, 6}, {6, 4, 8, 6},
                                                          {9, 9, 10, 10}}))
            << NameOf(backEnd);
        EXPECT_EQ(target.Picture(kBlue), Expected(10, 10, {{4, 4, 5, 5}})) << NameOf(backEnd);

        r.ResetClip();
        r.FillRect(0, 0, 1, 1, blue.get());
        EXPECT_EQ(target.Pixel(0, 0), Color(kBlue)) << NameOf(backEnd);
        if (backEnd == BackEnd::Gdi) {
            // The context had no clip region before, and has none again.
            HRGN probe = CreateRectRgn(0, 0, 0, 0);
            // GetClipRgn returns 0 when the context has no clip region. It needs an existing
            // region to copy into, hence the empty probe.
            EXPECT_EQ(GetClipRgn(target.Dc().GetSafeHdc(), probe), 0);
            DeleteObject(probe);
        }
    }
}

TEST_F(BackEndAgreement, FiltersChangeTheirRectangleOnly) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 8, 6);
        common::renderer::Shade50Filter shade{Color(kBlack)};
        target.R().ApplyFilter(RectI{1, 2, 5, 4}, &shade, Color(kBlack));
        // Black shaded half over white gives 127, or 0x7F, in each channel.
        EXPECT_EQ(target.Picture(Color(0x7F7F7F)), Expected(8, 6, {{1, 2, 5, 4}})) << NameOf(backEnd);
        // Counts the pixels that are not white: the rectangle is 4 x 2, so a count of 8 leaves no
        // room for a change outside it.
        EXPECT_EQ(target.CountInk(Color(kWhite)), 8) << NameOf(backEnd);
    }
}

TEST_F(BackEndAgreement, OpaqueBitmapsAndStretchedDibsDrawPixelForPixel) {
    // A packed 1 x 1 DIB stretched to 3 x 2.
    struct {
        // The pixel follows the header directly, as in a packed DIB, so the address of the struct
        // can be passed as a BITMAPINFO.
        BITMAPINFOHEADER header;
        std::uint32_t pixel;
    } dib{};
    dib.header = common::renderer::Dib32Info(1, 1, true).bmiHeader;
    dib.pixel = 0x00FF00;
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 10, 8);
        Renderer& r = target.R();
        std::unique_ptr<Bitmap> bitmap(r.CreateBitmap(3, 2, Color(kBlue), BitmapMode::Opaque));
        bitmap->SetPixel(0, 0, Color(kRed));
        r.DrawBitmap(4, 5, bitmap.get());
        r.StretchDib(0, 0, 3, 2, reinterpret_cast<const BITMAPINFO*>(&dib));
        // The 3 x 2 bitmap at (4, 5) covers x 4 to 6 and y 5 to 6. Its first pixel is red, so the
        // blue part is the other two pixels of the top row and the whole row below.
        EXPECT_EQ(target.Picture(kBlue), Expected(10, 8, {{5, 5, 7, 6}, {4, 6, 7, 7}})) << NameOf(backEnd);
        EXPECT_EQ(target.Picture(kRed), Expected(10, 8, {{4, 5, 5, 6}})) << NameOf(backEnd);
        EXPECT_EQ(target.Picture(Color(0x00FF00)), Expected(10, 8, {{0, 0, 3, 2}})) << NameOf(backEnd);
        EXPECT_EQ(r.GetPixel(4, 5), Color(kRed)) << NameOf(backEnd);
        EXPECT_EQ(bitmap->GetPixel(1, 1), Color(kBlue)) << NameOf(backEnd);
    }
}

TEST_F(BackEndAgreement, PolylinesClipToTheRenderersClipAndCountTheHiddenLength) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 20, 20);
        Renderer& r = target.R();
        r.IntersectClip(5, 0, 15, 20);
        std::unique_ptr<common::renderer::Polyline> polyline(r.CreatePolyline());
        polyline->AddPoint(0, 10);
        polyline->AddPoint(20, 10);
        ASSERT_EQ(polyline->GetFinishedSegments().size(), 1u) << NameOf(backEnd);
        // The line runs from x = 0 to 20 but the clip begins at x = 5, so the one visible segment
        // starts with 5 units of the line already used up.
        EXPECT_EQ(polyline->GetFinishedSegments()[0]->GetStartLength(), 5.0) << NameOf(backEnd);
    }
}

TEST_F(BackEndAgreement, TargetsOfNoWindowReportNoSizeAndStockFontsAreKept) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 20, 10);
        // The target is 20 x 10, yet the size reads 0: it does not come from the drawing surface
        // when no window stands behind it.
        EXPECT_EQ(target.R().GetWidth(), 0) << NameOf(backEnd);
        EXPECT_EQ(target.R().GetHeight(), 0) << NameOf(backEnd);
        for (int font = 0; font < 5; ++font) {
            const auto stock = static_cast<common::renderer::StockFont>(font);
            common::renderer::Font* first = target.R().GetStockFont(stock);
            EXPECT_NE(first, nullptr);
            // The same pointer comes back on a second request, so the fonts are kept and shared.
            // The test does not delete them, unlike the brushes and bitmaps it creates.
            EXPECT_EQ(target.R().GetStockFont(stock), first) << NameOf(backEnd) << " font " << font;
        }
        // Values beyond the named fonts are Normal.
        EXPECT_EQ(target.R().GetStockFont(static_cast<common::renderer::StockFont>(9)),
                  target.R().GetStockFont(common::renderer::StockFont::Normal));
    }
}

}  // namespace
}  // namespace renderer_test
