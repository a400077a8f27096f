// Visual styles through the desktop's widget style.
#include "platform/gdi/internal/textdraw.h"
#include "platform/gdi/uxtheme.h"
#include "platform/user/platformwindow.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStyleOptionToolButton>
#include <QIcon>
#include <QPixmap>

#include <cwctype>
#include <string>

using namespace platform;
using namespace platform::gdi;

namespace {

// Draws and measures theme parts by filling in Qt style options and handing them to the
// application's QStyle. OpenThemeData returns a heap-allocated Theme that holds the first class
// name it knows, and CloseThemeData deletes it. Drawing and measuring a part check the handle
// first, then the part number with KnownPart, and then branch on the class name, because the same
// part number means different things in different classes. Theme text takes another way: it is
// drawn with GDI text calls in system colours and needs no QStyle.
struct Theme {
    std::wstring className;
};

// Takes the text by value and changes that copy, so the caller's string stays as it was.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Null off the user-interface thread, where widget styles may not be used. Drawing and part sizes
// turn that into E_FAIL, while the content rectangle falls back to a margin of 0.
QStyle* Style() { return user::IsGuiThread() ? QApplication::style() : nullptr; }

// The opaque handle is the Theme pointer itself. Nothing is checked here, so a caller must rule
// out null before it reads the class name.
Theme* ThemeOf(HTHEME theme) { return reinterpret_cast<Theme*>(theme); }

// The style option of a "Button" part in a state.
void Describe(QStyleOptionButton& option, int part, int state, const QRect& rect) {
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    // Push buttons number their states in their own way: 5 is the default button here, but checked
    // and normal for a check box. They must be handled before the groups of four below.
    if (part == BP_PUSHBUTTON) {
        option.state |= QStyle::State_Raised;
        switch (state) {
        case PBS_HOT: option.state |= QStyle::State_MouseOver; break;
        // Raised was set for every push button above and has to be taken away again, or the style
        // would be told both raised and sunken.
        case PBS_PRESSED: option.state |= QStyle::State_Sunken; option.state &= ~QStyle::State_Raised; break;
        case PBS_DISABLED: option.state &= ~QStyle::State_Enabled; break;
        case PBS_DEFAULTED: option.features |= QStyleOptionButton::DefaultButton; break;
        default: break;
        }
        return;
    }
    // Check boxes (12 states) and radio buttons (8): groups of four
    // (normal, hot, pressed, disabled) for unchecked, checked, mixed.
    const int group = (state - 1) / 4, within = (state - 1) % 4;
    // Radio buttons stop at state 8, which is group 1, so the mixed look is reached by check boxes
    // alone.
    option.state |= group == 0 ? QStyle::State_Off : (group == 1 ? QStyle::State_On : QStyle::State_NoChange);
    if (within == 1)
        option.state |= QStyle::State_MouseOver;
    if (within == 2)
        option.state |= QStyle::State_Sunken;
    if (within == 3)
        option.state &= ~QStyle::State_Enabled;
}

// KnownPart has already limited a button's part to three values, so the default case stands for
// the push button.
QStyle::PrimitiveElement Primitive(int part) {
    switch (part) {
    case BP_RADIOBUTTON: return QStyle::PE_IndicatorRadioButton;
    case BP_CHECKBOX: return QStyle::PE_IndicatorCheckBox;
    default: return QStyle::PE_PanelButtonCommand;
    }
}

// These tests compare with lower-case literals, which works because OpenThemeData stores the name
// after Lower. Each one reads through the handle, so it must not be null.
bool IsProgress(HTHEME theme) { return ThemeOf(theme)->className == L"progress"; }
bool IsTreeView(HTHEME theme) { return ThemeOf(theme)->className == L"treeview"; }
bool IsTab(HTHEME theme) { return ThemeOf(theme)->className == L"tab"; }
bool IsCaptionButtons(HTHEME theme) { return ThemeOf(theme)->className == L"window"; }
bool IsRebar(HTHEME theme) { return ThemeOf(theme)->className == L"rebar"; }

// The class has to be tested before the number: part 1 is a push button, a progress bar, a tab or
// a gripper depending on the theme. The last line serves "button", the one class left of those
// OpenThemeData accepts.
bool KnownPart(HTHEME theme, int part) {
    if (IsProgress(theme))
        return part >= PP_BAR && part <= PP_FILLVERT;
    if (IsTreeView(theme))
        return part == TVP_GLYPH;
    if (IsTab(theme))
        return part == TABP_TABITEM || part == TABP_PANE;
    if (IsCaptionButtons(theme))
        return part == WP_CLOSEBUTTON || part == WP_MINBUTTON || part == WP_MAXBUTTON;
    if (IsRebar(theme))
        return part == RP_GRIPPER;
    return part == BP_PUSHBUTTON || part == BP_RADIOBUTTON || part == BP_CHECKBOX;
}

// The bar (groove) or its fill: the fill is the contents of a full bar of its own size.
void DrawProgressPart(QStyle* style, QPainter& painter, int part, const QRect& rect) {
    QStyleOptionProgressBar option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    // A range of 0 to 1 with progress 1 describes a full bar, so the contents cover the whole
    // rectangle. The caller sizes that rectangle to show how far the work has come.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 1;
    option.textVisible = false;
    const bool vertical = part == PP_BARVERT || part == PP_CHUNKVERT || part == PP_FILLVERT;
    // The style reads a bar without the horizontal flag as an upright one.
    if (vertical)
        option.state &= ~QStyle::State_Horizontal;
    if (part == PP_BAR || part == PP_BARVERT) {
        option.progress = 0;
        style->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, nullptr);
    } else {
        style->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, nullptr);
    }
}

// The branch indicator of the style's item views, closed or open.
void DrawTreeGlyph(QStyle* style, QPainter& painter, int state, const QRect& rect) {
    QStyleOption option;
    option.rect = rect;
    // State_Children is what makes the branch indicator show an expand glyph. A state other than
    // GLPS_OPENED is drawn closed.
    option.state = QStyle::State_Enabled | QStyle::State_Children;
    if (state == GLPS_OPENED)
        option.state |= QStyle::State_Open;
    style->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, nullptr);
}

// A tab of a tab bar at the top, or the frame of the pane below the tabs.
void DrawTabPart(QStyle* style, QPainter& painter, int part, int state, const QRect& rect) {
    // The pane has no states, so iStateId is not looked at for it.
    if (part == TABP_PANE) {
        QStyleOptionTabWidgetFrame option;
        option.rect = rect;
        option.state = QStyle::State_Enabled;
        option.shape = QTabBar::RoundedNorth;
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        style->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, nullptr);
        return;
    }
    QStyleOptionTab option;
    option.rect = rect;
    option.shape = QTabBar::RoundedNorth;
    option.state = QStyle::State_Enabled;
    switch (state) {
    case TIS_HOT: option.state |= QStyle::State_MouseOver; break;
    case TIS_SELECTED: option.state |= QStyle::State_Selected; break;
    case TIS_DISABLED: option.state &= ~QStyle::State_Enabled; break;
    // The focused state also sets selected, so that the tab keeps the look of the current one.
    case TIS_FOCUSED: option.state |= QStyle::State_Selected | QStyle::State_HasFocus; break;
    default: break;
    }
    style->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, nullptr);
}

// A caption button as the style draws a title bar's: hot raised, pushed
// sunken, and the style's glyph for it in the middle.
void DrawCaptionButton(QStyle* style, QPainter& painter, int part, int state, const QRect& rect) {
    QStyleOptionToolButton option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_AutoRaise;
    switch (state) {
    case CBS_HOT: option.state |= QStyle::State_MouseOver | QStyle::State_Raised; break;
    case CBS_PUSHED: option.state |= QStyle::State_Sunken | QStyle::State_On; break;
    case CBS_DISABLED: option.state &= ~QStyle::State_Enabled; break;
    default: break;
    }
    // The button's face is drawn just for hot and pushed. In the other states the glyph stands
    // alone on whatever is already behind it.
    if (state == CBS_HOT || state == CBS_PUSHED)
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, nullptr);
    const QStyle::StandardPixmap glyph = part == WP_CLOSEBUTTON ? QStyle::SP_TitleBarCloseButton
                                         : part == WP_MINBUTTON ? QStyle::SP_TitleBarMinButton
                                                                : QStyle::SP_TitleBarMaxButton;
    // Leaves two pixels on each side of the shorter dimension: a 20 by 18 rectangle asks for a
    // glyph of 14. The lower limit of 1 keeps the size valid in tiny rectangles.
    const int side = std::max(1, std::min(rect.width(), rect.height()) - 4);
    const QPixmap pixmap = style->standardIcon(glyph, &option, nullptr)
                               .pixmap(QSize(side, side), state == CBS_DISABLED ? QIcon::Disabled : QIcon::Normal);
    // The pixmap may be smaller than asked for, or hold more device pixels on a scaled screen, so
    // centring uses its size in logical units. With a width of 20 and a glyph of 14 the offset is
    // 3, or 4 when pushed, which moves the glyph one pixel right and down.
    const QSize shown = pixmap.deviceIndependentSize().toSize();
    const QPoint at(rect.left() + (rect.width() - shown.width()) / 2 + (state == CBS_PUSHED ? 1 : 0),
                    rect.top() + (rect.height() - shown.height()) / 2 + (state == CBS_PUSHED ? 1 : 0));
    painter.drawPixmap(at, pixmap);
}

// The handle a tool bar is dragged by: upright in a rectangle taller than
// wide, and nothing of it outside the rectangle.
void DrawGripper(QStyle* style, QPainter& painter, const QRect& rect) {
    // This clip is undone by the painter's restore in DrawThemeBackground, so a new caller has to
    // save and restore around the call too.
    painter.setClipRect(rect, Qt::IntersectClip);
    QStyleOption option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    // The flag describes the tool bar, not the handle: a horizontal bar has an upright handle. A
    // square rectangle counts as belonging to a horizontal bar.
    if (rect.height() >= rect.width())
        option.state |= QStyle::State_Horizontal;
    style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, nullptr);
}

}  // namespace

BOOL IsThemeActive() { return TRUE; }

// The handle belongs to the caller and is released with CloseThemeData. Null comes back for a null
// list, when the GUI cannot be set up, or when no name matches.
HTHEME OpenThemeData(HWND, LPCWSTR pszClassList) {
    if (!pszClassList || !user::EnsureGui())
        return nullptr;
    std::wstring list = pszClassList;
    std::size_t start = 0;
    // For "Foo;Button" the first pass takes "foo" and moves start to 4, and the second finds no
    // further semicolon and matches "button". Start may equal the length, after a trailing
    // semicolon or in an empty list; substr then yields an empty name, which matches nothing, and
    // the loop ends.
    while (start <= list.size()) {
        std::size_t end = list.find(L';', start);
        std::wstring name = Lower(list.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (name == L"button" || name == L"progress" || name == L"treeview" || name == L"tab" ||
            name == L"window" || name == L"rebar")
            return reinterpret_cast<HTHEME>(new Theme{name});
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return nullptr;
}

// Closing null does nothing and still succeeds. The handle must not be used afterwards.
HRESULT CloseThemeData(HTHEME hTheme) {
    delete ThemeOf(hTheme);
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                            const RECT* pClipRect) {
    Dc dc(hdc);
    QStyle* style = Style();
    // The order matters, because KnownPart reads through the handle and may run only after the
    // null test.
    if (!hTheme || !dc || !pRect || !KnownPart(hTheme, iPartId))
        return E_INVALIDARG;
    if (!style)
        return E_FAIL;
    const QRect rect = user::ToQRect(*pRect);
    QPainter& painter = dc.Painter();
    // The painter belongs to the device context, so the clip and the antialiasing hint set below
    // must not outlast this call.
    painter.save();
    // Intersecting keeps a clip already set on the device context, so pClipRect can narrow the
    // drawing but not widen it.
    if (pClipRect)
        painter.setClipRect(user::ToQRect(*pClipRect), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (IsProgress(hTheme)) {
        DrawProgressPart(style, painter, iPartId, rect);
    } else if (IsTreeView(hTheme)) {
        DrawTreeGlyph(style, painter, iStateId, rect);
    } else if (IsTab(hTheme)) {
        DrawTabPart(style, painter, iPartId, iStateId, rect);
    } else if (IsCaptionButtons(hTheme)) {
        DrawCaptionButton(style, painter, iPartId, iStateId, rect);
    } else if (IsRebar(hTheme)) {
        DrawGripper(style, painter, rect);
    } else {
        QStyleOptionButton option;
        Describe(option, iPartId, iStateId, rect);
        style->drawPrimitive(Primitive(iPartId), &option, &painter, nullptr);
    }
    painter.restore();
    // The full part rectangle is passed on, even if pClipRect kept some of it from being painted.
    dc.Drawn(rect);
    return S_OK;
}

HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                      DWORD dwTextFlags, DWORD, const RECT* pRect) {
    Dc dc(hdc);
    if (!hTheme || !dc || !pRect || !pszText)
        return E_INVALIDARG;
    // Outside part 1, each fourth state counts as disabled: 4, 8 and 12, as in (8 - 1) % 4 = 3. A
    // push button has just the one, so its state is compared directly.
    const bool disabled = iPartId == BP_PUSHBUTTON ? iStateId == PBS_DISABLED : (iStateId - 1) % 4 == 3;
    const COLORREF colour = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const COLORREF oldColour = SetTextColor(hdc, colour);
    // A transparent background keeps the text from painting a box over the part drawn beneath it.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    RECT rect = *pRect;
    // DT_CALCRECT would make DrawTextW measure instead of draw, so it is masked out. The call
    // works on a copy because pRect is const.
    DrawTextW(hdc, pszText, cchText, &rect, dwTextFlags & ~DT_CALCRECT);
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColour);
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME hTheme, HDC, int iPartId, int, const RECT* prc, THEMESIZE eSize, SIZE* psz) {
    QStyle* style = Style();
    if (!hTheme || !psz || !KnownPart(hTheme, iPartId))
        return E_INVALIDARG;
    if (!style)
        return E_FAIL;
    if (IsTreeView(hTheme)) {
        // About half a check box, and square: an indicator width of 13 gives 13 / 2 + 1 = 7.
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1;
        *psz = SIZE{size, size};
        return S_OK;
    }
    if (IsCaptionButtons(hTheme)) {
        // The small caption's buttons: as high as the caption less its margins.
        const int side = GetSystemMetrics(SM_CYSMCAPTION) - 3;
        *psz = eSize == TS_DRAW && prc ? SIZE{prc->right - prc->left, prc->bottom - prc->top} : SIZE{side, side};
        return S_OK;
    }
    if (IsRebar(hTheme)) {
        // The handle's thickness across a horizontal bar, and as long as thick.
        const int extent = style->pixelMetric(QStyle::PM_ToolBarHandleExtent);
        *psz = SIZE{extent, extent};
        return S_OK;
    }
    if ((iPartId == BP_PUSHBUTTON && !IsTreeView(hTheme)) || IsProgress(hTheme) || IsTab(hTheme)) {
        // A push button has no size of its own: the rectangle's, or the smallest frame.
        int frame = 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
        // TS_DRAW with a rectangle answers that rectangle's own size. The other size kinds, or a
        // null prc, get the square of twice the button margin.
        if (eSize == TS_DRAW && prc)
            *psz = SIZE{prc->right - prc->left, prc->bottom - prc->top};
        else
            *psz = SIZE{frame, frame};
        return S_OK;
    }
    // Check boxes and radio buttons are what remains here, and the style keeps separate metrics
    // for the two.
    const QStyle::PixelMetric w =
        iPartId == BP_CHECKBOX ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
    const QStyle::PixelMetric h =
        iPartId == BP_CHECKBOX ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight;
    *psz = SIZE{style->pixelMetric(w), style->pixelMetric(h)};
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC, int iPartId, int, const RECT* pBoundingRect,
                                      RECT* pContentRect) {
    QStyle* style = Style();
    if (!hTheme || !pBoundingRect || !pContentRect || !KnownPart(hTheme, iPartId))
        return E_INVALIDARG;
    // The groove keeps one pixel for its border and the fill parts keep none, so a bar of 0, 0,
    // 100, 20 has its contents in 1, 1, 99, 19. Without a style the margin stays 0 and the call
    // still succeeds.
    int margin = 0;
    if (style && IsProgress(hTheme))
        margin = (iPartId == PP_BAR || iPartId == PP_BARVERT) ? 1 : 0;
    else if (style && iPartId == BP_PUSHBUTTON)
        margin = style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
    *pContentRect = RECT{pBoundingRect->left + margin, pBoundingRect->top + margin, pBoundingRect->right - margin,
                         pBoundingRect->bottom - margin};
    return S_OK;
}

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR, LPCWSTR) {
    // Every window is drawn by the desktop's style alike: nothing to change.
    return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}
