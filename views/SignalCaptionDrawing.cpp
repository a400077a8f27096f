// The panes' class-wide caption images and cursor, and the drawing of signal
// captions and caption bars.
#include <algorithm>

#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdiplus/flat.h"
#include "platform/win32/versionhelpers.h"
#include "resources/resource.h"
#include "views/COrvalenVisWnd.h"

CGdiPlusBitmap* COrvalenVisWnd::s_offsetPositive[2] = {nullptr, nullptr};
CGdiPlusBitmap* COrvalenVisWnd::s_offsetNegative[2] = {nullptr, nullptr};
CGdiPlusBitmap* COrvalenVisWnd::s_linked = nullptr;
HCURSOR COrvalenVisWnd::s_dragCursor = nullptr;

namespace {

// Every pixel takes colour and keeps its alpha, multiplied by alphaFactor
// and capped at 255.
void Recolour(CGdiPlusBitmap& image, COLORREF colour, int alphaFactor) {
    Gdiplus::GpBitmap* bitmap = image.GetImage();
    if (bitmap == nullptr)
        return;
    const Gdiplus::ARGB rgb = (static_cast<Gdiplus::ARGB>(GetRValue(colour)) << 16) |
                              (static_cast<Gdiplus::ARGB>(GetGValue(colour)) << 8) | GetBValue(colour);
    for (int y = 0; y < static_cast<int>(image.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(image.GetWidth()); ++x) {
            Gdiplus::ARGB pixel = 0;
            if (Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, x, y, &pixel) != Gdiplus::Ok)
                continue;
            const Gdiplus::ARGB alpha = std::min<Gdiplus::ARGB>((pixel >> 24) * alphaFactor, 255);
            Gdiplus::DllExports::GdipBitmapSetPixel(bitmap, x, y, (alpha << 24) | rgb);
        }
}

CGdiPlusBitmap* LoadPng(unsigned id) {
    auto* image = new CGdiPlusBitmap;
    image->Load(id, L"PNG", AfxGetResourceHandle());
    return image;
}

}  // namespace

void COrvalenVisWnd::LoadClassResources() {
    BOOL shadows = FALSE;
    SystemParametersInfo(SPI_GETCURSORSHADOW, 0, &shadows, 0);
    s_dragCursor =
        LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(shadows ? IDC_DRAG_SIGNALS_SHADOW : IDC_DRAG_SIGNALS));
    for (int set = 0; set < 2; ++set) {
        s_offsetPositive[set] = LoadPng(IDB_OFFSET_POSITIVE);
        s_offsetNegative[set] = LoadPng(IDB_OFFSET_NEGATIVE);
        const COLORREF colour = GetSysColor(set == 0 ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT);
        Recolour(*s_offsetPositive[set], colour, set == 0 ? 1 : 3);
        Recolour(*s_offsetNegative[set], colour, set == 0 ? 1 : 3);
    }
    s_linked = LoadPng(IDB_SIGNAL_LINKED);
}

void COrvalenVisWnd::FreeClassResources() {
    for (int set = 0; set < 2; ++set) {
        delete s_offsetPositive[set];
        delete s_offsetNegative[set];
        s_offsetPositive[set] = s_offsetNegative[set] = nullptr;
    }
    delete s_linked;
    s_linked = nullptr;
    s_dragCursor = nullptr;  // resource cursors are shared and never destroyed
}

void COrvalenVisWnd::DrawCaptionBar(CDC* dc, CRect rect, const CString& text) {
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    CBrush frame(GetSysColor(COLOR_WINDOWTEXT));
    dc->FrameRect(&rect, &frame);
    dc->SelectObject(GraphEx_GetUIFont());
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    CString shown = text;
    FitTextToDCWidth(shown, dc, rect.Width() - h - 5, false, false);
    const int textHeight = dc->GetTextExtent(L"Ag", 2).cy;
    const int y = rect.top + (h - textHeight) / 2;
    dc->SetBkMode(TRANSPARENT);
    if (rect.Width() - h > h)
        dc->TextOut(rect.left + 5, y, shown);
    LOGFONTW logFont{};
    GraphEx_GetUIFont()->GetLogFont(&logFont);
    logFont.lfHeight = logFont.lfHeight * 5 / 4;
    wcscpy(logFont.lfFaceName, L"Marlett");
    CFont marlett;
    marlett.CreateFontIndirect(&logFont);
    dc->SelectObject(&marlett);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->TextOut(rect.right - h, y, L"6", 1);
    dc->RestoreDC(saved);
}

void COrvalenVisWnd::DrawSignalCaption(CWnd* window, CDC* dc, CRect rect, const CString& primary,
                                       const vis::NameShortening& primaryRule, const CString& secondary,
                                       const vis::NameShortening& secondaryRule, bool selected, bool focusedCurrent,
                                       bool windowFocused, bool grey, std::int64_t timeOffset, bool linked,
                                       CaptionTips* tips, std::int64_t tipKey) {
    (void)window;
    if (rect.left > 10000 || rect.right < -10000 || rect.Width() < 2)
        return;
    const bool singleLineFont = rect.Height() < 20;
    CFont smallFont;
    if (singleLineFont) {
        LOGFONTW logFont{};
        GraphEx_GetUIFont()->GetLogFont(&logFont);
        logFont.lfHeight = logFont.lfHeight * 3 / 4;
        smallFont.CreateFontIndirect(&logFont);
    }
    const int saved = dc->SaveDC();
    dc->SelectObject(singleLineFont ? &smallFont : GraphEx_GetBoldFont());
    dc->SetBkMode(TRANSPARENT);
    dc->IntersectClipRect(&rect);
    const bool modern = IsWindows8OrGreater();
    const int radius = modern ? 2 : 4;
    const int steps = modern ? 2 : 1;
    const bool advanced = GraphEx_CanUseAdvancedGraphics();
    const bool themed = GraphEx_IsThemeActive();
    COLORREF secondaryColour = GetSysColor(COLOR_BTNSHADOW);
    COLORREF textColour = GetSysColor(COLOR_WINDOWTEXT);

    if (grey) {
        const COLORREF colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 2);
        if (advanced)
            GraphEx_FillRoundRectGradient(dc, &rect, colour, radius, steps, false);
        else
            dc->FillSolidRect(&rect, colour);
        textColour = GetSysColor(COLOR_BTNSHADOW);
    } else if (!selected) {
        COLORREF colour = GetSysColor(COLOR_BTNFACE);
        if (themed) {
            if (focusedCurrent)
                colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 3);
        } else {
            colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW), 1);
        }
        if (advanced)
            GraphEx_FillRoundRectGradient(dc, &rect, colour, radius, steps, false);
        else
            GraphEx_FillHalftoneRect(dc, &rect, false);
    } else {
        const COLORREF highlight = GraphEx_AdjustColorHLS(GetSysColor(COLOR_HIGHLIGHT), modern ? 1.2 : 1.0, 1.0);
        const COLORREF base =
            windowFocused ? highlight : GraphEx_BlendColor(highlight, GetSysColor(COLOR_BTNSHADOW), 1);
        if (themed) {
            GraphEx_FillRoundRectGradient(dc, &rect, GraphEx_AdjustColorHLS(base, focusedCurrent ? 1.35 : 1.55, 0.9),
                                          radius, steps, false);
            CRect inner = rect;
            inner.DeflateRect(2, 2);
            GraphEx_DrawRoundRect(dc, &inner, GraphEx_AdjustColorHLS(base, 1.9, 0.6), radius, 1, false, false);
            textColour = secondaryColour = GetSysColor(COLOR_WINDOWTEXT);
        } else {
            if (advanced)
                GraphEx_FillRoundRectGradient(dc, &rect, base, radius, 2, false);
            else
                dc->FillSolidRect(&rect, base);
            textColour = secondaryColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (advanced) {
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            GraphEx_DrawRoundRect(dc, &inner, GraphEx_AdjustColorHLS(base, 0.9, 0.6), radius, 1, focusedCurrent,
                                  false);
        }
    }

    int textEnd = rect.right;
    if (timeOffset != 0) {
        const int set = !selected || themed ? 0 : 1;
        CGdiPlusBitmap* image = timeOffset > 0 ? s_offsetPositive[set] : s_offsetNegative[set];
        if (image != nullptr) {
            const int x = rect.right - static_cast<int>(image->GetWidth()) - 5;
            image->Draw(dc, x, rect.top + (rect.Height() - static_cast<int>(image->GetHeight())) / 2);
            textEnd = x;
        }
    }

    TEXTMETRICW metrics{};
    dc->GetTextMetrics(&metrics);
    const int textHeight = metrics.tmHeight;
    int lines = 1;
    int inset = 0;
    if (!singleLineFont && rect.Height() >= 2 * textHeight + 4) {
        lines = 2;
        inset = 2;
    } else if (!singleLineFont && rect.Height() >= 2 * textHeight + 2) {
        lines = 2;
        inset = 1;
    }

    if (linked && s_linked != nullptr)
        s_linked->Draw(dc, rect.right - 1 - static_cast<int>(s_linked->GetWidth()),
                       rect.bottom - 1 - static_cast<int>(s_linked->GetHeight()));

    const int width = textEnd - rect.left - 10;
    const CString shownPrimary = vis::ShortenSignalName(primary.GetString(), dc, width, primaryRule);
    bool shortened = shownPrimary != primary;
    dc->SetTextColor(textColour);
    if (lines == 1) {
        dc->TextOut(rect.left + 5, rect.top + (rect.Height() - textHeight) / 2, shownPrimary);
    } else {
        dc->TextOut(rect.left + 5, rect.top + inset, shownPrimary);
        dc->SelectObject(GraphEx_GetUIFont());
        const CString shownSecondary = vis::ShortenSignalName(secondary.GetString(), dc, width, secondaryRule);
        shortened = shortened || shownSecondary != secondary;
        dc->SetTextColor(secondaryColour);
        dc->TextOut(rect.left + 5, rect.top + inset + textHeight, shownSecondary);
    }
    if (tips != nullptr && shortened) {
        CaptionTip& tip = (*tips)[tipKey];
        tip.rect = rect;
        tip.texts = {std::wstring(primary.GetString()) + L'\n' + secondary.GetString()};
    }

    if (!themed && focusedCurrent) {
        CRect frame = rect;
        if (advanced) {
            // Only a band 3 pixels wide along the edge takes the focus marks
            // (square: the window layer has no rounded regions).
            CRgn outer;
            CRgn inner;
            outer.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
            inner.CreateRectRgn(rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3);
            outer.CombineRgn(&outer, &inner, RGN_DIFF);
            dc->SelectClipRgn(&outer, RGN_AND);
        }
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(COLOR_WINDOW));
        CBrush window(GetSysColor(COLOR_WINDOW));
        for (int pass = 0; pass < 2; ++pass) {
            dc->FrameRect(&frame, &window);
            dc->DrawFocusRect(&frame);
            frame.DeflateRect(1, 1);
        }
    } else if (!selected) {
        if (advanced) {
            const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
            CRect outline = rect;
            outline.DeflateRect(2, 2);
            GraphEx_DrawRoundRect(dc, &outline, GraphEx_AdjustColorHLS(shadow, 1.8, 0.6), radius, 1, focusedCurrent,
                                  false);
            outline.InflateRect(1, 1);
            GraphEx_DrawRoundRect(dc, &outline, GraphEx_AdjustColorHLS(shadow, 0.8, 0.6), radius, 1, focusedCurrent,
                                  false);
        } else {
            CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
            dc->FrameRect(&rect, &shadow);
        }
    }
    dc->RestoreDC(saved);
}
