// The hybrid renderer's text through GDI on the lent device context (clip
// handed over and taken back, GDI fonts), and every back-end drawing into a
// window, in its paint and outside it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/user/simulate.h"
#include "tests/foundation/renderer/RenderTargets.h"
#include "tests/support/PumpMessages.h"

namespace renderer_test {
namespace {

using common::renderer::Brush;
using common::renderer::Font;
using common::renderer::GdiFont;
using common::renderer::GdiPlusFont;
using common::renderer::RectF;
using common::renderer::RectI;
using common::renderer::StockFont;
using common::renderer::TextAlign;
using common::renderer::VAlign;

class HybridText : public WithGraphEx {};

// First a clip set through the renderer, then one that the device context had before the renderer
// came. GDI text obeys only the context's clip, so the hybrid has to hand its own over for the
// text and take it back afterwards.
TEST_F(HybridText, TextKeepsToTheRenderersClipAndLeavesTheContextsOwnClipAsItWas) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 80, 20);
        Renderer& r = target.R();
        r.IntersectClip(RectI{0, 0, 10, 20});
        r.DrawText(RectF{0, 0, 80, 20}, L"MMMMMMMM", TextAlign::Left, r.GetStockFont(StockFont::Bold),
                   Color(kBlack), VAlign::Top);
        const RectI ink = target.InkBounds(Color(kWhite));
        // Without this, a back-end that drew no text at all would pass the check on the right
        // edge.
        EXPECT_GT(ink.right, 0) << NameOf(backEnd);
        EXPECT_LE(ink.right, 10) << NameOf(backEnd);
        if (backEnd == BackEnd::Hybrid) {
            HRGN probe = CreateRectRgn(0, 0, 0, 0);
            // GetClipRgn returns 0 when the context has no clip region, 1 when it has one. The
            // renderer's clip is still in force here, so 0 shows that it was taken off the context
            // after the text. The region passed in must already exist.
            EXPECT_EQ(GetClipRgn(target.Dc().GetSafeHdc(), probe), 0);
            DeleteObject(probe);
        }
    }

    // A context with a clip region of its own keeps it, and text stays within it too.
    RenderTarget bare(BackEnd::Gdi, 80, 20);
    // The context allows x from 0 to 40 and the renderer below from 20 to 80, so text may only
    // appear from 20 to 40. The text starts at 0 and is long enough to cross both limits.
    bare.Dc().IntersectClipRect(0, 0, 40, 20);
    {
        // The block ends the renderer's life before the pixels and the context's clip are looked
        // at.
        common::renderer::GdiHybridRenderer hybrid(&bare.Dc());
        hybrid.IntersectClip(RectI{20, 0, 80, 20});
        hybrid.DrawTextAt(0, 0, L"MMMMMMMMMMMM", hybrid.GetStockFont(StockFont::Normal), Color(kBlack));
    }
    const RectI ink = bare.InkBounds(Color(kWhite));
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 40);
    RECT box{};
    // SIMPLEREGION means that the clip is a single rectangle; with its right edge at 40 it is the
    // context's own, neither narrowed to 20..40 nor widened.
    EXPECT_EQ(bare.Dc().GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 40);
}

TEST_F(HybridText, FontsAreGdiFontsMeasuredAsGdiMeasuresThem) {
    const LOGFONTW& ui = GraphEx_GetUILogFont();
    // Gives the height stored in the GDI font itself, or 0 for a font that is not a GdiFont, so a
    // wrong kind of font fails the comparison instead of crashing.
    auto heightOf = [](Font* font) {
        auto* gdiFont = dynamic_cast<GdiFont*>(font);
        LOGFONTW logFont{};
        if (gdiFont)
            GetObjectW(gdiFont->GetHandle(), sizeof(logFont), &logFont);
        return gdiFont ? logFont.lfHeight : 0;
    };
    RenderTarget gdi(BackEnd::Gdi, 100, 20);
    RenderTarget hybrid(BackEnd::Hybrid, 100, 20);
    for (Renderer* r : {&gdi.R(), &hybrid.R()}) {
        // The cast cuts towards zero: a height of -12 gives -11.4 and so -11 for Small, and -9 for
        // Smaller.
        EXPECT_EQ(heightOf(r->GetStockFont(StockFont::Small)), static_cast<LONG>(ui.lfHeight * 0.95));
        EXPECT_EQ(heightOf(r->GetStockFont(StockFont::Smaller)), static_cast<LONG>(ui.lfHeight * 0.75));
        // Normal and Bold are the very handles GraphEx holds, not copies of equal look.
        EXPECT_EQ(dynamic_cast<GdiFont*>(r->GetStockFont(StockFont::Normal))->GetHandle(),
                  GraphEx_GetUIFont()->GetSafeHandle());
        EXPECT_EQ(dynamic_cast<GdiFont*>(r->GetStockFont(StockFont::Bold))->GetHandle(),
                  GraphEx_GetBoldFont()->GetSafeHandle());
        // A font from CreateFont belongs to the caller, unlike the stock fonts, which are used
        // here without being freed. The size of 17.6 is rounded to 18, not cut to 17.
        std::unique_ptr<Font> made(r->CreateFont(17.6f));
        EXPECT_EQ(heightOf(made.get()), 18);
    }
    // GDI+ makes its own fonts: Small is 92.5 % high.
    RenderTarget gdiPlus(BackEnd::GdiPlus, 100, 20);
    auto* small = dynamic_cast<GdiPlusFont*>(gdiPlus.R().GetStockFont(StockFont::Small));
    ASSERT_NE(small, nullptr);
    Gdiplus::REAL size = 0;
    Gdiplus::DllExports::GdipGetFontSize(small->GetNative(), &size);
    // GDI+ reports a positive size while lfHeight is usually negative, hence the absolute value.
    // For -12 the product is -11.1, cut to -11, and sizes from 10 to 12 pass.
    EXPECT_NEAR(size, std::abs(static_cast<LONG>(ui.lfHeight * 0.925)), 1);

    // The hybrid measures text and fonts exactly as GDI does.
    Font* gdiFont = gdi.R().GetStockFont(StockFont::Normal);
    Font* hybridFont = hybrid.R().GetStockFont(StockFont::Normal);
    for (const wchar_t* text : {L"Wg", L"A longer text", L"two\nlines"}) {
        const common::renderer::SizeI a = gdi.R().GetTextExtentI(text, gdiFont);
        const common::renderer::SizeI b = hybrid.R().GetTextExtentI(text, hybridFont);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_GT(a.width, 0);
    }
    EXPECT_EQ(gdi.R().GetTextExtentI(L"two\nlines", gdiFont).height,
              2 * gdi.R().GetTextExtentI(L"two", gdiFont).height);
    const common::renderer::FontMetricsI a = gdi.R().GetFontMetricsI(gdiFont);
    const common::renderer::FontMetricsI b = hybrid.R().GetFontMetricsI(hybridFont);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.internalLeading, b.internalLeading);
    EXPECT_GT(a.ascent, 0);
    EXPECT_LT(a.ascent, a.height);
}

// --- Windows -------------------------------------------------------------------------

std::function<void(CDC&)> g_paint;

// Lets a test draw inside a real WM_PAINT by setting g_paint. While it is empty, the default
// handling validates the window and draws nothing beyond the background.
LRESULT CALLBACK PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && g_paint) {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(hwnd, &ps));
        g_paint(dc);
        // The context belongs to BeginPaint and must go back through EndPaint; left attached, the
        // CDC would delete it in its destructor.
        dc.Detach();
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RendererWindows : public WithGraphEx {
protected:
    void SetUp() override {
        WithGraphEx::SetUp();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PaintingProc;
        windowClass.lpszClassName = L"RendererTestWindow";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&windowClass);
        // A popup without a border has a client area as large as the window, so the renderers must
        // report 60 x 40.
        m_window = CreateWindowExW(0, L"RendererTestWindow", L"", WS_POPUP | WS_VISIBLE, 30, 40, 60, 40, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The function holds references to locals of the test body, which are gone by now, so it
        // is cleared before destroying the window can cause another paint.
        g_paint = nullptr;
        DestroyWindow(m_window);
        WithGraphEx::TearDown();
    }
    static void Pump() { test::PumpMessages(test::KeyMessages::DispatchOnly); }
    Color WindowPixel(int x, int y) const { return Color::FromColorRef(platform::GetWindowPixel(m_window, x, y)); }

    HWND m_window = nullptr;
};

// The caller owns the renderer but the context is only borrowed, so it must outlive the renderer.
// The default branch stands for the hybrid.
std::unique_ptr<Renderer> RendererOn(BackEnd backEnd, CDC& dc) {
    switch (backEnd) {
    case BackEnd::Gdi:
        return std::make_unique<common::renderer::GdiRenderer>(&dc);
    case BackEnd::GdiPlus:
        return std::make_unique<common::renderer::GdiPlusRenderer>(&dc);
    default:
        return std::make_unique<common::renderer::GdiHybridRenderer>(&dc);
    }
}

TEST_F(RendererWindows, EveryBackEndDrawsIntoAWindowAndKnowsItsClientSize) {
    for (BackEnd backEnd : kAllBackEnds) {
        // Values no renderer would report, so a paint that never ran fails the size checks.
        int width = -1, height = -1;
        g_paint = [&](CDC& dc) {
            // The renderer and its brush are destroyed when the function returns, before
            // PaintingProc detaches the context and calls EndPaint.
            std::unique_ptr<Renderer> r = RendererOn(backEnd, dc);
            width = r->GetWidth();
            height = r->GetHeight();
            std::unique_ptr<Brush> red(r->CreateBrush(Color(kRed)));
            r->Clear(Color(kWhite));
            r->FillRect(5, 5, 10, 10, red.get());
            r->DrawText(RectI{20, 0, 60, 40}, L"Wg", TextAlign::Left, r->GetStockFont(StockFont::Normal),
                        Color(kBlack));
        };
        // TRUE has the background erased to white first, so nothing the previous back-end drew can
        // satisfy the checks.
        InvalidateRect(m_window, nullptr, TRUE);
        Pump();
        EXPECT_EQ(width, 60) << NameOf(backEnd);
        EXPECT_EQ(height, 40) << NameOf(backEnd);
        // FillRect with four numbers takes position and size: 10 pixels from 5 on cover 5 to 14,
        // so (14, 14) is the last red pixel and (15, 15) is white again.
        EXPECT_EQ(WindowPixel(5, 5), Color(kRed)) << NameOf(backEnd);
        EXPECT_EQ(WindowPixel(14, 14), Color(kRed)) << NameOf(backEnd);
        EXPECT_EQ(WindowPixel(15, 15), Color(kWhite)) << NameOf(backEnd);
        bool text = false;
        // Glyph shapes and smoothing differ between back-ends, so any pixel in the text area that
        // is not white counts as text.
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 60; ++x)
                text = text || !(WindowPixel(x, y) == Color(kWhite));
        EXPECT_TRUE(text) << NameOf(backEnd);
    }

    // Outside a paint, on the window's own device context, as graph panels draw.
    g_paint = nullptr;
    CDC client;
    client.Attach(GetDC(m_window));
    {
        common::renderer::GdiHybridRenderer hybrid(&client);
        EXPECT_EQ(hybrid.GetWidth(), 60);
        std::unique_ptr<Brush> blue(hybrid.CreateBrush(Color(kBlue)));
        // A RectI holds edges, with right and bottom outside the area: 40..50 by 30..35 ends at
        // pixel (49, 34).
        hybrid.FillRect(RectI{40, 30, 50, 35}, blue.get());
    }
    // Detach hands back the context so that it is released rather than deleted, and only after the
    // block above has ended the renderer using it.
    ReleaseDC(m_window, client.Detach());
    EXPECT_EQ(WindowPixel(40, 30), Color(kBlue));
    EXPECT_EQ(WindowPixel(49, 34), Color(kBlue));
    EXPECT_EQ(WindowPixel(50, 35), Color(kWhite));
}

}  // namespace
}  // namespace renderer_test
