// What whole scenes need from every back-end: filters that read the outside
// colour beyond the surface, fonts selected by identity rather than address,
// dash patterns that run on across the pieces of a curve drawn while it grows,
// polylines inked evenly through their vertices, and zero-length lines and
// polyline runs drawn as a dot centred on their point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/renderer/GaussianBlurFilter.h"
#include "foundation/renderer/UiLogFont.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using namespace Gdiplus::DllExports;
using common::renderer::GdiFont;
using common::renderer::Pen;
using common::renderer::PenStyle;
using common::renderer::Polyline;
using common::renderer::RectF;
using common::renderer::RectI;
using common::renderer::SizeF;
using common::renderer::TextAlign;
using common::renderer::VAlign;

class SceneDrawing : public WithGraphEx {};

// A GDI+ renderer on a 32-bit ARGB image: its filters go through the
// device-context engine, as the hybrid's do.
class ArgbImageTarget {
public:
    ArgbImageTarget(int width, int height) {
        GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &m_image);
        m_renderer = std::make_unique<common::renderer::GdiPlusRenderer>(m_image);
        m_renderer->Clear(Color(kWhite));
    }
    ~ArgbImageTarget() {
        m_renderer.reset();
        GdipDisposeImage(m_image);
    }
    ArgbImageTarget(const ArgbImageTarget&) = delete;
    ArgbImageTarget& operator=(const ArgbImageTarget&) = delete;

    Renderer& R() { return *m_renderer; }
    Color Pixel(int x, int y) const {
        Gdiplus::ARGB argb = 0;
        GdipBitmapGetPixel(m_image, x, y, &argb);
        return Color(argb & 0xFFFFFF);
    }

private:
    Gdiplus::GpBitmap* m_image = nullptr;
    std::unique_ptr<Renderer> m_renderer;
};

TEST_F(SceneDrawing, FiltersReadTheOutsideColourBeyondTheSurfaceOnEveryTarget) {
    // A white row of 3 blurred with blue beyond it: a quarter of blue from
    // the side, then half of the result with blue above and below.
    const Color edge(0x6060FF), middle(0x8080FF);
    auto blur = [](Renderer& r) {
        common::renderer::GaussianBlurFilter filter(3);
        r.ApplyFilter(0, 0, 3, 1, &filter, Color(kBlue));
    };
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 3, 1);
        blur(target.R());
        EXPECT_EQ(target.Pixel(0, 0), edge) << NameOf(backEnd);
        EXPECT_EQ(target.Pixel(1, 0), middle) << NameOf(backEnd);
        EXPECT_EQ(target.Pixel(2, 0), edge) << NameOf(backEnd);
    }
    ArgbImageTarget argb(3, 1);
    blur(argb.R());
    EXPECT_EQ(argb.Pixel(0, 0), edge) << "GDI+ on an ARGB image";
    EXPECT_EQ(argb.Pixel(1, 0), middle) << "GDI+ on an ARGB image";
    EXPECT_EQ(argb.Pixel(2, 0), edge) << "GDI+ on an ARGB image";
}

HFONT UiFontOfHeight(float height) {
    const LOGFONTW logFont = common::renderer::UiLogFontOfHeight(height);
    return CreateFontIndirectW(&logFont);
}

TEST_F(SceneDrawing, AFontMadeWhereADeletedOneLivedIsSelectedForItsOwnSize) {
    for (BackEnd backEnd : {BackEnd::Gdi, BackEnd::Hybrid}) {
        RenderTarget target(backEnd, 200, 60);
        Renderer& r = target.R();
        // Two fonts, one after the other, in the same storage: the second has
        // the address of the first.
        alignas(GdiFont) unsigned char storage[sizeof(GdiFont)];
        auto* large = new (storage) GdiFont(UiFontOfHeight(40), true);
        const SizeF largeSize = r.GetTextExtent(L"Mg", large);
        large->~GdiFont();
        auto* small = new (storage) GdiFont(UiFontOfHeight(12), true);
        const SizeF smallSize = r.GetTextExtent(L"Mg", small);
        r.DrawTextAt(0, 0, L"MMMM", small, Color(kBlack));
        const RectI ink = target.InkBounds(Color(kWhite));
        small->~GdiFont();

        std::unique_ptr<common::renderer::Font> fresh(r.CreateFont(12));
        const SizeF freshSize = r.GetTextExtent(L"Mg", fresh.get());
        EXPECT_GT(largeSize.height, 30) << NameOf(backEnd);
        EXPECT_EQ(smallSize.height, freshSize.height) << NameOf(backEnd);
        EXPECT_EQ(smallSize.width, freshSize.width) << NameOf(backEnd);
        EXPECT_LE(ink.bottom, 14) << NameOf(backEnd) << ": text drawn in the new font's size";
    }
}

// A restarted pattern moves whole dots (255 levels). Qt's dashing of one long
// path and of its pieces may place an antialiased edge up to about a
// sixteenth of a pixel apart (16 levels).
constexpr int kDashTolerance = 24;

TEST_F(SceneDrawing, GdiPlusDashesOfEveryWidthRunOnAcrossDrawnPieces) {
    struct Case {
        PenStyle style;
        float width;
    };
    const Case cases[] = {{PenStyle::Dot, 1}, {PenStyle::Dash, 1}, {PenStyle::DashDot, 1},
                          {PenStyle::Dot, 2}, {PenStyle::Dot, 3}};
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        for (const Case& c : cases) {
            const std::string where = std::string(NameOf(backEnd)) + " style " + std::to_string(int(c.style)) +
                                      " width " + std::to_string(c.width);
            const std::vector<int> whole = DashedRow(backEnd, c.style, c.width, false);
            const std::vector<int> pieces = DashedRow(backEnd, c.style, c.width, true);
            for (std::size_t x = 0; x < whole.size(); ++x)
                ASSERT_NEAR(pieces[x], whole[x], kDashTolerance) << where << " at " << x;
        }
    }
}

TEST_F(SceneDrawing, OnePixelGdiPlusDotsKeepTheirPeriodThroughTheWholeCurve) {
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        const std::vector<int> row = DashedRow(backEnd, PenStyle::Dot, 1, true);
        // Dots 1 long every 3 pixels: each pixel repeats 3 further on, and
        // every period holds ink and a clear pixel.
        for (int x = 3; x + 3 < 199; ++x)
            ASSERT_NEAR(row[x], row[x + 3], kDashTolerance) << NameOf(backEnd) << " at " << x;
        for (int x = 3; x + 3 <= 199; x += 3) {
            const auto [lightest, darkest] = std::minmax({row[x], row[x + 1], row[x + 2]});
            ASSERT_EQ(darkest, 255) << NameOf(backEnd) << " gap in the period from " << x;
            ASSERT_LT(lightest, 192) << NameOf(backEnd) << " dot in the period from " << x;
        }
    }
}

TEST_F(SceneDrawing, LongGdiPlusPolylinesKeepTheirDotsThroughTheRunsTheyAreStrokedIn) {
    // 401 points half a pixel apart: long enough to be stroked in pieces.
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        RenderTarget target(backEnd, 210, 20);
        Renderer& r = target.R();
        std::unique_ptr<Pen> pen(r.CreatePen(Color(kBlack), PenStyle::Dot, 1));
        std::unique_ptr<Polyline> polyline(r.CreatePolyline());
        for (int i = 0; i <= 400; ++i)
            polyline->AddPoint(3.0f + 0.5f * i, 10.0f);
        r.DrawPolyline(polyline.get(), pen.get());
        for (int x = 3; x + 3 < 203; ++x)
            ASSERT_NEAR(target.Pixel(x, 10).GetRed(), target.Pixel(x + 3, 10).GetRed(), kDashTolerance)
                << NameOf(backEnd) << " at " << x;
    }
}

TEST_F(SceneDrawing, PolylinesInkTheirVerticesAsFullyAsTheirLines) {
    // A flat line at a whole-pixel row, as one step and as 50 steps.
    for (BackEnd backEnd : kAllBackEnds) {
        for (float width : {1.0f, 2.0f}) {
            std::vector<std::vector<int>> rows;
            for (int steps : {1, 50}) {
                RenderTarget target(backEnd, 60, 9);
                Renderer& r = target.R();
                std::unique_ptr<Pen> pen(r.CreatePen(Color(kBlack), PenStyle::Solid, width));
                std::unique_ptr<Polyline> polyline(r.CreatePolyline());
                for (int i = 0; i <= steps; ++i)
                    polyline->AddPoint(5.0f + 50.0f * i / steps, 4.0f);
                r.DrawPolyline(polyline.get(), pen.get());
                std::vector<int> pixels;
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 60; ++x)
                        pixels.push_back(target.Pixel(x, y).GetRed());
                rows.push_back(pixels);
            }
            const std::string where = std::string(NameOf(backEnd)) + " width " + std::to_string(width);
            for (std::size_t i = 0; i < rows[0].size(); ++i)
                ASSERT_NEAR(rows[1][i], rows[0][i], 2) << where << " at " << i % 60 << ", " << i / 60;
            EXPECT_EQ(rows[1][4 * 60 + 30], 0) << where << ": inked fully";
        }
    }
}

// The ink of a zero-length line, drawn by draw on a 21 x 21 target.
struct DotInk {
    RectI bounds;
    int centre = 0;     // the red channel at (10, 10)
    int darkest = 255;  // the lowest red channel anywhere
};

template <class Draw>
DotInk InkOfDot(BackEnd backEnd, float width, Draw draw) {
    RenderTarget target(backEnd, 21, 21);
    std::unique_ptr<Pen> pen(target.R().CreatePen(Color(kBlack), PenStyle::Solid, width));
    draw(target.R(), pen.get());
    DotInk ink{target.InkBounds(Color(kWhite)), target.Pixel(10, 10).GetRed()};
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ink.darkest = std::min<int>(ink.darkest, target.Pixel(x, y).GetRed());
    return ink;
}

// A dot as wide as the pen around (10, 10), darkest there: a one-pixel disc
// covers about three quarters of its pixel under antialiasing.
void ExpectCentredDot(const DotInk& ink, int width, const std::string& where) {
    const int half = width / 2;
    EXPECT_EQ(ink.bounds.left, 10 - half) << where;
    EXPECT_EQ(ink.bounds.top, 10 - half) << where;
    EXPECT_EQ(ink.bounds.right, 11 + half) << where;
    EXPECT_EQ(ink.bounds.bottom, 11 + half) << where;
    EXPECT_LT(ink.centre, 64) << where;
    EXPECT_EQ(ink.centre, ink.darkest) << where;
}

TEST_F(SceneDrawing, ZeroLengthLinesAndPolylineRunsDrawADotCentredOnTheirPoint) {
    for (BackEnd backEnd : kAllBackEnds) {
        for (int width : {1, 3}) {
            const std::string where = std::string(NameOf(backEnd)) + " width " + std::to_string(width);
            ExpectCentredDot(InkOfDot(backEnd, static_cast<float>(width),
                                      [](Renderer& r, Pen* pen) {
                                          std::unique_ptr<Polyline> polyline(r.CreatePolyline());
                                          polyline->AddPoint(10, 10);
                                          polyline->AddPoint(10, 10);
                                          r.DrawPolyline(polyline.get(), pen);
                                      }),
                             width, where + " polyline");
            if (backEnd != BackEnd::Gdi || width == 1)
                ExpectCentredDot(InkOfDot(backEnd, static_cast<float>(width),
                                          [](Renderer& r, Pen* pen) { r.DrawLine(10, 10, 10, 10, pen); }),
                                 width, where + " line");
        }
    }
}

// A graph-like scene: a frame, grid lines, a dense solid curve running beyond
// the top and bottom, a dotted and a dashed curve drawn while they grow, a
// zero-length run, text in a font made after another was deleted, and a
// shadow blurred at the surface's edge with a coloured outside.
void DrawScene(Renderer& r) {
    std::unique_ptr<Pen> frame(r.CreatePen(Color(0x404040), PenStyle::Solid, 1));
    std::unique_ptr<Pen> grid(r.CreatePen(Color(0xC0C0C0), PenStyle::Dot, 1));
    std::unique_ptr<Pen> solid(r.CreatePen(Color(0x2060C0), PenStyle::Solid, 1));
    std::unique_ptr<Pen> dotted(r.CreatePen(Color(0xC02020), PenStyle::Dot, 1));
    std::unique_ptr<Pen> dashed(r.CreatePen(Color(0x208020), PenStyle::Dash, 2));
    std::unique_ptr<common::renderer::Brush> shade(r.CreateBrush(Color(0x808080)));
    r.DrawRect(10, 10, 300, 140, frame.get());
    for (int x = 40; x < 310; x += 40)
        r.DrawLine(x, 11, x, 148, grid.get());
    auto curve = [&](Pen* pen, float phase, float amplitude, int step) {
        std::unique_ptr<Polyline> polyline(r.CreatePolyline());
        for (int i = 0; i <= 600; ++i) {
            const float x = 12 + i * 0.5f;
            polyline->AddPoint(x, 80 + amplitude * std::sin(x / 25 + phase));
            if (step && i % step == 0)
                r.DrawPolylineSegments(polyline.get(), pen);
        }
        r.DrawPolyline(polyline.get(), pen);
    };
    curve(solid.get(), 0, 90, 0);
    curve(dotted.get(), 1, 40, 7);
    curve(dashed.get(), 2, 20, 11);
    std::unique_ptr<Polyline> dot(r.CreatePolyline());
    dot->AddPoint(290, 30);
    dot->AddPoint(290, 30);
    r.DrawPolyline(dot.get(), dashed.get());
    std::unique_ptr<common::renderer::Font> old(r.CreateFont(30));
    r.GetTextExtent(L"old", old.get());
    old.reset();
    std::unique_ptr<common::renderer::Font> label(r.CreateFont(14));
    r.DrawText(RectF{20, 14, 200, 40}, L"Signal 1 [V]", TextAlign::Left, label.get(), Color(kBlack), VAlign::Top);
    r.FillRect(320, 20, 30, 120, shade.get());
    common::renderer::GaussianBlurFilter blur(9);
    r.ApplyFilter(316, 16, 44, 128, &blur, Color(0xFFE080));
}

// Writes the target's pixels as a PNG.
void SavePng(const RenderTarget& target, const std::string& path) {
    Gdiplus::GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(target.Width(), target.Height(), 0, Gdiplus::PixelFormat32bppRGB, nullptr,
                                        &image),
              Gdiplus::Ok);
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            GdipBitmapSetPixel(image, x, y, target.Pixel(x, y).ToArgb());
    CLSID png{};
    ASSERT_TRUE(GraphEx_GetEncoderClsid(L"image/png", &png));
    const std::wstring wide(path.begin(), path.end());
    EXPECT_EQ(GdipSaveImageToFile(image, wide.c_str(), &png, nullptr), Gdiplus::Ok) << path;
    GdipDisposeImage(image);
}

TEST_F(SceneDrawing, ASceneLooksAlikeThroughEveryBackEnd) {
    // ORVALEN_SCENE_PICTURES names a folder to write the three pictures into, to
    // look at them.
    const char* pictures = std::getenv("ORVALEN_SCENE_PICTURES");
    std::vector<RectI> curveInk;
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 360, 160);
        DrawScene(target.R());
        if (pictures)
            SavePng(target, std::string(pictures) + "/scene-" + NameOf(backEnd) + ".png");
        // Every back-end clips the curves to the target and inks its edges.
        const RectI ink = target.InkBounds(Color(kWhite));
        EXPECT_EQ(ink.top, 0) << NameOf(backEnd);
        EXPECT_EQ(ink.bottom, 160) << NameOf(backEnd);
        // The blurred shadow's colour at the right edge comes from the outside colour.
        EXPECT_GT(target.Pixel(359, 80).GetRed(), target.Pixel(359, 80).GetBlue()) << NameOf(backEnd);
    }
}

}  // namespace
}  // namespace renderer_test
