// The tab control's window procedure: a row of tabs (rows with
// TCS_MULTILINE) over a pane, selection by mouse and arrow keys with
// TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE. The tabs' places
// follow from the texts, the font and the control's width alone, so they are
// the same whether the control is shown or hidden.
#include "platform/controls/tab.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"
#include "platform/gdi/uxtheme.h"

#include <algorithm>
#include <vector>

using namespace platform::controls;

namespace {

// Keeps a list of tabs with one selected index and computes their rectangles anew whenever they
// are needed. Painting, hit testing, TCM_GETITEMRECT, the row count and TCM_ADJUSTRECT all go
// through LayoutOf, so what is drawn and what can be clicked agree without a cache to refresh.
// User actions and TCM_SETCURFOCUS change the selection through ChangeSelection, which notifies
// the parent; TCM_SETCURSEL, insertion and deletion set the indices silently. A notification can
// run code that removes tabs or destroys the control, so the state must be checked again after
// each one before it is used.
constexpr int kMargin = 2;       // left of the first tab and above the first row
constexpr int kPadding = 6;      // left and right of a tab's text
constexpr int kMinTabWidth = 40;
constexpr int kPaneBorder = 4;   // between the pane's frame and the display area
// Pixels the selected tab grows on each side. It equals kMargin, so a selected first tab reaches
// the client edge at 0 but is not cut off.
constexpr int kSelectedGrowth = 2;

struct TabItem {
    std::wstring text;
    LPARAM param = 0;
    int image = -1;
    DWORD state = 0;
};

struct TabControl {
    std::vector<TabItem> items;
    // An index into items, or -1 for no selection. Every change to items must move this and focus
    // along, as InsertItem and DeleteItem do.
    int current = -1;
    int focus = -1;
    HFONT font = nullptr;
    SIZE fixed{0, 0};  // TCM_SETITEMSIZE; 0: from the texts
    bool focused = false;
};

int Count(const TabControl& t) { return static_cast<int>(t.items.size()); }
bool Valid(const TabControl& t, WPARAM index) { return index < t.items.size(); }

// A height set by TCM_SETITEMSIZE wins; otherwise it follows the font, so a line height of 16
// gives tabs 23 high.
int TabHeight(const TabControl& t) { return t.fixed.cy > 0 ? t.fixed.cy : LineHeightOf(t.font) + 7; }

// One rectangle per item in the same order, in client coordinates and without the selected tab's
// growth.
struct Layout {
    std::vector<RECT> tabs;
    int rows = 0;
};

// Places the tabs from left to right and starts a new row when the next one would cross the right
// margin. Without TCS_MULTILINE they run on past the edge in one row. No tabs give no rectangles
// and 0 rows.
Layout LayoutOf(HWND hwnd, const TabControl& t) {
    Layout layout;
    if (t.items.empty())
        return layout;
    const RECT client = ClientRectOf(hwnd);
    const bool multiline = (StyleOf(hwnd) & TCS_MULTILINE) != 0;
    const int h = TabHeight(t);
    HDC dc = GetDC(hwnd);
    // Widths must be measured in the font Paint uses, or the texts would not fit their tabs.
    HGDIOBJ old = SelectObject(dc, FontOrDefault(t.font));
    int x = kMargin, row = 0;
    for (const TabItem& item : t.items) {
        const int w = (StyleOf(hwnd) & TCS_FIXEDWIDTH) && t.fixed.cx > 0
                          ? t.fixed.cx
                          : std::max(kMinTabWidth, TextWidth(dc, item.text) + 2 * kPadding);
        // In a client area 200 wide, three tabs of 80 start at 2, 82 and 162; the third would end
        // at 242, past 198, so it moves to row 1 at x = 2. The test x > kMargin keeps a tab wider
        // than the control on its row, where it would otherwise leave an empty row above it.
        if (multiline && x > kMargin && x + w > client.right - kMargin) {
            x = kMargin;
            ++row;
        }
        layout.tabs.push_back(RECT{x, kMargin + row * h, x + w, kMargin + (row + 1) * h});
        x += w;
    }
    // The old font goes back before the DC is released, since a DC must not be returned with a
    // borrowed font selected.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    layout.rows = row + 1;
    return layout;
}

// The bottom of the tab rows, where the pane starts.
int TabsBottom(HWND hwnd, const TabControl& t) {
    const Layout layout = LayoutOf(hwnd, t);
    // With no tabs the height of one row is still reserved, so the pane does not jump when the
    // first tab arrives. Two rows of 23 put it at 2 + 46 = 48.
    return kMargin + std::max(layout.rows, 1) * TabHeight(t);
}

// Tells whether a sent message left this control standing. It compares the pointer without reading
// through it, so it may be called when the state is already gone.
bool Alive(HWND hwnd, const TabControl* t) { return IsWindow(hwnd) && DataOf<TabControl>(hwnd) == t; }

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

LRESULT Notify(HWND hwnd, UINT code) {
    NMHDR header{hwnd, ControlId(hwnd), code};
    HWND target = NotifyTarget(hwnd);
    // Without a target the answer is 0, which ChangeSelection takes as consent.
    return target ? SendMessageW(target, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// A change by the user: TCN_SELCHANGING may refuse it, TCN_SELCHANGE follows.
void ChangeSelection(HWND hwnd, TabControl* t, int index) {
    if (index == t->current || index < 0 || index >= Count(*t))
        return;
    if (Notify(hwnd, TCN_SELCHANGING) || !Alive(hwnd, t))
        return;
    if (index >= Count(*t))  // the handler removed tabs
        return;
    t->current = t->focus = index;
    Redraw(hwnd);
    // Comes last: the new selection is already in place for a handler that asks, and nothing of t
    // is touched afterwards.
    Notify(hwnd, TCN_SELCHANGE);
}

int HitTest(HWND hwnd, const TabControl& t, POINT p, UINT* flags) {
    const Layout layout = LayoutOf(hwnd, t);
    // PtInRect leaves out the right and bottom edges, so a point where two tabs meet belongs to
    // just one of them.
    for (std::size_t i = 0; i < layout.tabs.size(); ++i)
        if (PtInRect(&layout.tabs[i], p)) {
            if (flags)
                *flags = TCHT_ONITEMLABEL;
            return static_cast<int>(i);
        }
    if (flags)
        *flags = TCHT_NOWHERE;
    return -1;
}

void Paint(HWND hwnd, const TabControl& t) {
    PaintContext paint(hwnd, t.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    const RECT client = ClientRectOf(hwnd);
    // Covers everything, because WM_ERASEBKGND reports the background as done without drawing it.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const Layout layout = LayoutOf(hwnd, t);
    RECT pane{0, TabsBottom(hwnd, t), client.right, client.bottom};
    // A null theme selects the classic edges below; a handle obtained here is closed at the end.
    HTHEME theme = OpenThemeData(hwnd, L"TAB");
    if (theme)
        DrawThemeBackground(theme, dc, TABP_PANE, 0, &pane, nullptr);
    else
        DrawEdge(dc, &pane, EDGE_RAISED, BF_RECT);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    SetBkMode(dc, TRANSPARENT);
    // The selected tab last, a little larger, so that it stands in front.
    std::vector<int> order;
    for (int i = 0; i < Count(t); ++i)
        if (i != t.current)
            order.push_back(i);
    if (t.current >= 0 && t.current < Count(t))
        order.push_back(t.current);
    for (int i : order) {
        RECT r = layout.tabs[static_cast<std::size_t>(i)];
        const bool selected = i == t.current;
        // A tab at 2, 2, 82, 25 becomes 0, 0, 84, 27 and so overlaps its neighbours and the top
        // edge of the pane, which starts at 25.
        if (selected)
            InflateRect(&r, kSelectedGrowth, kSelectedGrowth);
        const int state = !enabled ? TIS_DISABLED : (selected ? TIS_SELECTED : TIS_NORMAL);
        // Some styles draw a selected tab's face on down into the pane: the tab keeps to its place.
        if (theme)
            DrawThemeBackground(theme, dc, TABP_TABITEM, state, &r, &r);
        else
            DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        const std::wstring& text = t.items[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Uses the grown rectangle, so the focus frame sits 3 pixels inside the tab as drawn.
        if (selected && t.focused && !HidesFocus(hwnd)) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
    if (theme)
        CloseThemeData(theme);
}

// Takes the fields the item description's mask names.
void Apply(TabItem& item, const TCITEMW& in) {
    // A null text leaves the old one; otherwise the string is copied and the caller may free its
    // buffer.
    if ((in.mask & TCIF_TEXT) && in.pszText)
        item.text = in.pszText;
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

LRESULT InsertItem(HWND hwnd, TabControl& t, WPARAM index, const TCITEMW* in) {
    if (!in)
        return -1;
    TabItem item;
    Apply(item, *in);
    // An index past the end appends. The comparison is unsigned, so -1 counts as a very large
    // index and appends too.
    const int at = static_cast<int>(std::min<WPARAM>(index, t.items.size()));
    t.items.insert(t.items.begin() + at, std::move(item));
    // Keeps the same tab selected: with tab 1 current, an insertion at 1 pushes it to 2 and the
    // mark follows. The test for a negative mark must come after this step.
    if (t.current >= at)
        ++t.current;
    if (t.focus >= at)
        ++t.focus;
    if (t.current < 0)  // the first tab is selected
        t.current = t.focus = 0;
    Redraw(hwnd);
    return at;
}

LRESULT DeleteItem(HWND hwnd, TabControl& t, WPARAM index) {
    if (!Valid(t, index))
        return FALSE;
    const int i = static_cast<int>(index);
    t.items.erase(t.items.begin() + i);
    // Deleting tab 0 turns a mark of 2 into 1, while deleting the marked tab itself sets it to -1.
    // No other tab is selected in its place and the parent is not told.
    for (int* mark : {&t.current, &t.focus}) {
        if (*mark == i)
            *mark = -1;
        else if (*mark > i)
            --*mark;
    }
    Redraw(hwnd);
    return TRUE;
}

LRESULT GetItem(const TabControl& t, WPARAM index, TCITEMW* out) {
    if (!out || !Valid(t, index))
        return FALSE;
    const TabItem& item = t.items[index];
    if (out->mask & TCIF_TEXT)
        CopyToBuffer(item.text, static_cast<std::size_t>(std::max(out->cchTextMax, 0)), out->pszText);
    if (out->mask & TCIF_PARAM)
        out->lParam = item.param;
    if (out->mask & TCIF_IMAGE)
        out->iImage = item.image;
    if (out->mask & TCIF_STATE)
        out->dwState = item.state & out->dwStateMask;
    return TRUE;
}

LRESULT SetItem(HWND hwnd, TabControl& t, WPARAM index, const TCITEMW* in) {
    if (!in || !Valid(t, index))
        return FALSE;
    Apply(t.items[index], *in);
    Redraw(hwnd);
    return TRUE;
}

// Window rectangle to display area (larger false) or back.
void AdjustRect(HWND hwnd, const TabControl& t, bool larger, RECT* r) {
    if (!r)
        return;
    // With one row of 23 the tabs end at 25 and top is 27, so 0, 0, 200, 100 becomes 4, 27, 196,
    // 96; larger undoes exactly that. The row count comes from the control's present width, not
    // from r, so with TCS_MULTILINE the control needs its final width first.
    const int top = TabsBottom(hwnd, t) + kPaneBorder - kMargin;
    const int sign = larger ? -1 : 1;
    r->left += sign * kPaneBorder;
    r->right -= sign * kPaneBorder;
    r->bottom -= sign * kPaneBorder;
    r->top += sign * top;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabControl* t = AttachOrDetach<TabControl>(hwnd, message);
    if (!t)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        // The whole control is redrawn, since a new width can break the rows differently and move
        // the pane.
        Redraw(hwnd);
        return 0;
    case WM_SETFONT:
        t->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE:
        // Asks a dialog for the arrow keys, which it would otherwise use to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = message == WM_SETFOCUS;
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN: {
        const int index = HitTest(hwnd, *t, PointOf(lParam), nullptr);
        if (index < 0)
            return 0;
        if (!(StyleOf(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) {
            SetFocus(hwnd);
            // SetFocus sends messages to this and other windows, and their handlers may have
            // destroyed the control.
            if (!Alive(hwnd, t))
                return 0;
        }
        ChangeSelection(hwnd, t, index);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT || wParam == VK_RIGHT) {
            const int from = t->current < 0 ? 0 : t->current;
            ChangeSelection(hwnd, t, std::clamp(from + (wParam == VK_LEFT ? -1 : 1), 0, Count(*t) - 1));
        }
        return 0;
    case TCM_GETITEMCOUNT:
        return Count(*t);
    case TCM_INSERTITEMW:
        return InsertItem(hwnd, *t, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM:
        return DeleteItem(hwnd, *t, wParam);
    case TCM_DELETEALLITEMS:
        t->items.clear();
        t->current = t->focus = -1;
        Redraw(hwnd);
        return TRUE;
    case TCM_GETITEMW:
        return GetItem(*t, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
        return SetItem(hwnd, *t, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // The bounds check covers the lookup below, as the layout has one rectangle for each item.
        if (!r || !Valid(*t, wParam))
            return FALSE;
        *r = LayoutOf(hwnd, *t).tabs[wParam];
        return TRUE;
    }
    case TCM_GETCURSEL:
        return t->current;
    case TCM_SETCURSEL: {
        if (!Valid(*t, wParam))
            return -1;
        // Both an invalid index and the lack of an earlier selection give -1.
        const int old = t->current;
        t->current = t->focus = static_cast<int>(wParam);
        Redraw(hwnd);
        return old;
    }
    case TCM_GETCURFOCUS:
        return t->focus;
    case TCM_SETCURFOCUS:
        // Takes the same route as a click, so the parent is notified and may refuse.
        if (Valid(*t, wParam))
            ChangeSelection(hwnd, t, static_cast<int>(wParam));
        return 0;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? HitTest(hwnd, *t, info->pt, &info->flags) : -1;
    }
    case TCM_GETROWCOUNT:
        return LayoutOf(hwnd, *t).rows;
    case TCM_ADJUSTRECT:
        AdjustRect(hwnd, *t, wParam != 0, reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETITEMSIZE: {
        // Reports the height in force, even if it came from the font, and must be read before
        // fixed is replaced. The width part is 0 while none is set.
        const LRESULT old = MAKELRESULT(static_cast<WORD>(t->fixed.cx), static_cast<WORD>(TabHeight(*t)));
        // A zero in either half returns that dimension to the text or the font. The width counts
        // just with TCS_FIXEDWIDTH.
        t->fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        Redraw(hwnd);
        return old;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

void RegisterTabControlClass() { RegisterControlClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform::controls
