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

// --- Signal captions

// A caption this far outside the window (px) is not drawn at all.
constexpr int kFarOutside = 10000;
// A caption lower than this (px) shows one line in a smaller font.
constexpr int kTwoLineFontHeight = 20;
// The texts stand this far (px) from the caption's left edge.
constexpr int kTextInset = 5;

struct CaptionState {
    bool selected;
    bool focusedCurrent;  // the current signal, in the focused window
    bool windowFocused;
    bool grey;  // the signal cannot be shown
};

// How captions look on this system: their corners, whether gradients and
// themes are there, and the colours of their two lines of text.
struct CaptionStyle {
    bool modern;
    int radius;  // px
    int steps;   // of the gradient
    bool advanced;
    bool themed;
    COLORREF textColour;
    COLORREF secondaryColour;
};

CaptionStyle SystemCaptionStyle() {
    const bool modern = IsWindows8OrGreater();
    return {modern,
            modern ? 2 : 4,
            modern ? 2 : 1,
            GraphEx_CanUseAdvancedGraphics() != FALSE,
            GraphEx_IsThemeActive() != FALSE,
            GetSysColor(COLOR_WINDOWTEXT),
            GetSysColor(COLOR_BTNSHADOW)};
}

// The bold interface font, or in a caption of one line three quarters of
// the interface font, made in smallFont.
void SelectCaptionFont(CDC* dc, bool singleLineFont, CFont& smallFont) {
    if (!singleLineFont) {
        dc->SelectObject(GraphEx_GetBoldFont());
        return;
    }
    LOGFONTW logFont{};
    GraphEx_GetUIFont()->GetLogFont(&logFont);
    logFont.lfHeight = logFont.lfHeight * 3 / 4;
    smallFont.CreateFontIndirect(&logFont);
    dc->SelectObject(&smallFont);
}

void FillGrey(CDC* dc, const CRect& rect, CaptionStyle& style) {
    const COLORREF colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 2);
    if (style.advanced)
        GraphEx_FillRoundRectGradient(dc, &rect, colour, style.radius, style.steps, false);
    else
        dc->FillSolidRect(&rect, colour);
    style.textColour = GetSysColor(COLOR_BTNSHADOW);
}

void FillUnselected(CDC* dc, const CRect& rect, const CaptionState& state, const CaptionStyle& style) {
    COLORREF colour = GetSysColor(COLOR_BTNFACE);
    if (!style.themed)
        colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW), 1);
    else if (state.focusedCurrent)
        colour = GraphEx_BlendColor(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 3);
    if (style.advanced)
        GraphEx_FillRoundRectGradient(dc, &rect, colour, style.radius, style.steps, false);
    else
        GraphEx_FillHalftoneRect(dc, &rect, false);
}

// In the highlight colour, lighter under a theme; dimmed while the window
// has no focus.
void FillSelected(CDC* dc, const CRect& rect, const CaptionState& state, CaptionStyle& style) {
    const COLORREF highlight =
        GraphEx_AdjustColorHLS(GetSysColor(COLOR_HIGHLIGHT), style.modern ? 1.2 : 1.0, 1.0);
    const COLORREF base =
        state.windowFocused ? highlight : GraphEx_BlendColor(highlight, GetSysColor(COLOR_BTNSHADOW), 1);
    if (style.themed) {
        const COLORREF fill = GraphEx_AdjustColorHLS(base, state.focusedCurrent ? 1.35 : 1.55, 0.9);
        GraphEx_FillRoundRectGradient(dc, &rect, fill, style.radius, style.steps, false);
        CRect inner = rect;
        inner.DeflateRect(2, 2);
        GraphEx_DrawRoundRect(dc, &inner, GraphEx_AdjustColorHLS(base, 1.9, 0.6), style.radius, 1, false,
                              false);
        style.textColour = style.secondaryColour = GetSysColor(COLOR_WINDOWTEXT);
    } else {
        if (style.advanced)
            GraphEx_FillRoundRectGradient(dc, &rect, base, style.radius, 2, false);
        else
            dc->FillSolidRect(&rect, base);
        style.textColour = style.secondaryColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (style.advanced) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        GraphEx_DrawRoundRect(dc, &inner, GraphEx_AdjustColorHLS(base, 0.9, 0.6), style.radius, 1,
                              state.focusedCurrent, false);
    }
}

// The background for the caption's state; the colours of its texts follow.
void FillCaptionBackground(CDC* dc, const CRect& rect, const CaptionState& state, CaptionStyle& style) {
    if (state.grey)
        FillGrey(dc, rect, style);
    else if (!state.selected)
        FillUnselected(dc, rect, state, style);
    else
        FillSelected(dc, rect, state, style);
}

// The time-offset mark at the caption's right, centred; where the texts end.
int DrawOffsetMark(CDC* dc, const CRect& rect, CGdiPlusBitmap* image) {
    if (image == nullptr)
        return rect.right;
    const int x = rect.right - static_cast<int>(image->GetWidth()) - kTextInset;
    image->Draw(dc, x, rect.top + (rect.Height() - static_cast<int>(image->GetHeight())) / 2);
    return x;
}

struct CaptionText {
    const CString& text;
    const vis::NameShortening& rule;
    COLORREF colour;
};

// One line (the primary text, or the secondary where there is no primary,
// centred) or, where two lines of the font fit
// with an inset of 1 or 2 px, the primary and below it the secondary text in
// the interface font; each shortened to width by its rule. Whether a text
// was shortened.
bool DrawCaptionTexts(CDC* dc, const CRect& rect, int width, bool singleLineFont, const CaptionText& primary,
                      const CaptionText& secondary) {
    TEXTMETRICW metrics{};
    dc->GetTextMetrics(&metrics);
    const int textHeight = metrics.tmHeight;
    const bool twoLines = !singleLineFont && rect.Height() >= 2 * textHeight + 2;
    const int inset = rect.Height() >= 2 * textHeight + 4 ? 2 : 1;
    if (!twoLines) {
        // A signal without the primary label (one without a symbol, say) is
        // named by its secondary one rather than left blank.
        const CaptionText& label = primary.text.IsEmpty() ? secondary : primary;
        const CString shown = vis::ShortenSignalName(label.text.GetString(), dc, width, label.rule);
        dc->SetTextColor(primary.colour);
        dc->TextOut(rect.left + kTextInset, rect.top + (rect.Height() - textHeight) / 2, shown);
        return shown != label.text;
    }
    const CString shownPrimary = vis::ShortenSignalName(primary.text.GetString(), dc, width, primary.rule);
    dc->SetTextColor(primary.colour);
    dc->TextOut(rect.left + kTextInset, rect.top + inset, shownPrimary);
    dc->SelectObject(GraphEx_GetUIFont());
    const CString shownSecondary =
        vis::ShortenSignalName(secondary.text.GetString(), dc, width, secondary.rule);
    dc->SetTextColor(secondary.colour);
    dc->TextOut(rect.left + kTextInset, rect.top + inset + textHeight, shownSecondary);
    return shownPrimary != primary.text || shownSecondary != secondary.text;
}

// Without a theme, the focus marks of the current signal in a band 3 px wide
// along the edge (square: the window layer has no rounded regions).
void DrawFocusMarks(CDC* dc, const CRect& rect, const CaptionStyle& style) {
    if (style.advanced) {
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
    CRect frame = rect;
    for (int pass = 0; pass < 2; ++pass) {
        dc->FrameRect(&frame, &window);
        dc->DrawFocusRect(&frame);
        frame.DeflateRect(1, 1);
    }
}

// An unselected caption's outline: a light and a dark rounded edge, or a
// shadow-coloured frame.
void DrawUnselectedOutline(CDC* dc, const CRect& rect, const CaptionState& state, const CaptionStyle& style) {
    if (!style.advanced) {
        CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
        dc->FrameRect(&rect, &shadow);
        return;
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    CRect outline = rect;
    outline.DeflateRect(2, 2);
    GraphEx_DrawRoundRect(dc, &outline, GraphEx_AdjustColorHLS(shadow, 1.8, 0.6), style.radius, 1,
                          state.focusedCurrent, false);
    outline.InflateRect(1, 1);
    GraphEx_DrawRoundRect(dc, &outline, GraphEx_AdjustColorHLS(shadow, 0.8, 0.6), style.radius, 1,
                          state.focusedCurrent, false);
}

void DrawCaptionFrame(CDC* dc, const CRect& rect, const CaptionState& state, const CaptionStyle& style) {
    if (!style.themed && state.focusedCurrent)
        DrawFocusMarks(dc, rect, style);
    else if (!state.selected)
        DrawUnselectedOutline(dc, rect, state, style);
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
    if (rect.left > kFarOutside || rect.right < -kFarOutside || rect.Width() < 2)
        return;
    const CaptionState state{selected, focusedCurrent, windowFocused, grey};
    const bool singleLineFont = rect.Height() < kTwoLineFontHeight;
    CFont smallFont;  // selected into dc until it is restored
    const int saved = dc->SaveDC();
    SelectCaptionFont(dc, singleLineFont, smallFont);
    dc->SetBkMode(TRANSPARENT);
    dc->IntersectClipRect(&rect);
    CaptionStyle style = SystemCaptionStyle();

    FillCaptionBackground(dc, rect, state, style);
    int textEnd = rect.right;
    if (timeOffset != 0) {
        const int set = !selected || style.themed ? 0 : 1;
        textEnd = DrawOffsetMark(dc, rect, timeOffset > 0 ? s_offsetPositive[set] : s_offsetNegative[set]);
    }
    if (linked && s_linked != nullptr)
        s_linked->Draw(dc, rect.right - 1 - static_cast<int>(s_linked->GetWidth()),
                       rect.bottom - 1 - static_cast<int>(s_linked->GetHeight()));
    const bool shortened = DrawCaptionTexts(dc, rect, textEnd - rect.left - 2 * kTextInset, singleLineFont,
                                            {primary, primaryRule, style.textColour},
                                            {secondary, secondaryRule, style.secondaryColour});
    if (tips != nullptr && shortened) {
        CaptionTip& tip = (*tips)[tipKey];
        tip.rect = rect;
        tip.texts = {std::wstring(primary.GetString()) + L'\n' + secondary.GetString()};
    }
    DrawCaptionFrame(dc, rect, state, style);
    dc->RestoreDC(saved);
}
