// The "ComboBox" class's window procedure. The items live in the drop-down
// list window ("ComboLBox"), a pop-up owned by the combo box; the combo box
// keeps the selection shown in its field.
#include "platform/controls/combobox.h"

#include "platform/controls/internal/combolist.h"
#include "platform/controls/internal/control.h"
#include "platform/controls/internal/glyphs.h"
#include "platform/controls/internal/registration.h"
#include "platform/controls/listbox.h"

#include <algorithm>

#include <utility>

using namespace platform::controls;

namespace {

// The padding is added when the field height is set and taken off again when CB_GETITEMHEIGHT
// reports it. An item height of 16 gives a field of 22 and reads back as 16.
constexpr int kFieldPadding = 6;    // field height over the item height
constexpr int kDefaultMinVisible = 30;

// The state of one combo box, handed to ComboProc by AttachOrDetach for each message. The items
// are not here: they belong to the list window, and selection is an index into them that must be
// adjusted whenever items are inserted or removed. While the list is open its own current item may
// differ from selection; CloseUp brings the two together again, by taking the list's item on a
// pick or by restoring the old one on a cancel.
struct Combo {
    HWND list = nullptr;
    // Index of the item shown in the field, -1 for none.
    int selection = -1;
    int fieldHeight = 0;    // the selection field (the window's height)
    int dropHeight = 0;     // the height asked for at creation or by later sizing
    // A minimum only: Drop uses the wider of this and the window's own width, so 0 means as wide
    // as the combo box.
    int droppedWidth = 0;
    // The most rows the list opens with; ListHeight may show fewer.
    int minVisible = kDefaultMinVisible;
    bool dropped = false;
    bool focused = false;
    // Set around SetOwnHeight's SetWindowPos, so that WM_WINDOWPOSCHANGING does not take the field
    // height for a new drop-down height.
    bool sizing = false;    // the combo box sizes itself
    HFONT font = nullptr;
};

bool OwnerDrawn(HWND hwnd) { return (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

int Count(const Combo& c) { return static_cast<int>(SendMessageW(c.list, LB_GETCOUNT, 0, 0)); }

// The button sits at the right end of the client area, as wide as a vertical scroll bar. In a
// window narrower than that its left edge stops at the client area's left edge.
RECT ButtonRect(HWND hwnd) {
    RECT r = ClientRectOf(hwnd);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{std::max(r.left, r.right - width - 2), r.top + 2, r.right - 2, r.bottom - 2};
}

// The field is what the button leaves over, so it follows ButtonRect and is worked out anew for
// painting and for GetInfo instead of being stored.
RECT FieldRect(HWND hwnd) {
    RECT r = ClientRectOf(hwnd);
    const RECT button = ButtonRect(hwnd);
    return RECT{r.left + 3, r.top + 3, button.left - 1, r.bottom - 3};
}

// Changes the window's height and keeps its width and position. Callers set fieldHeight first;
// from then on WM_WINDOWPOSCHANGING would overwrite dropHeight with this height if the sizing flag
// were not up.
void SetOwnHeight(HWND hwnd, Combo& c, int height) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    c.sizing = true;
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    c.sizing = false;
}

// Asks the notification target for the field's height when the combo box is owner-drawn. The item
// id of -1 tells it that the field is meant and not a list item. The given height goes in as the
// default, so a target that leaves the structure alone gets the list's own item height.
int MeasureField(HWND hwnd, int itemHeight) {
    if (!OwnerDrawn(hwnd))
        return itemHeight;
    MEASUREITEMSTRUCT mis{ODT_COMBOBOX, ControlId(hwnd), static_cast<UINT>(-1), 0, static_cast<UINT>(itemHeight), 0};
    if (HWND target = NotifyTarget(hwnd))
        SendMessageW(target, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return static_cast<int>(mis.itemHeight);
}

// Builds the list window from the combo box's styles, then shrinks the combo box to its field. The
// height given at creation covers field and list together, so it is kept in dropHeight before
// SetOwnHeight replaces it: created 200 high with items of 16, the window becomes 22 high and
// dropHeight stays 200.
LRESULT Create(HWND hwnd, Combo& c, const CREATESTRUCTW& cs) {
    DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    const DWORD style = StyleOf(hwnd);
    if (style & CBS_OWNERDRAWFIXED)
        listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        listStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_HASSTRINGS)
        listStyle |= LBS_HASSTRINGS;
    if (style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    // The list never takes the activation: a click in it leaves the focus in
    // the combo box, whose loss of the focus would close the list unpicked.
    c.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, L"", listStyle, 0,
                             0, 10, 10, hwnd, nullptr, cs.hInstance, hwnd);
    // A result of -1 from WM_CREATE makes the creation of the combo box itself fail, since nothing
    // here works without the list.
    if (!c.list)
        return -1;
    const int itemHeight = static_cast<int>(SendMessageW(c.list, LB_GETITEMHEIGHT, 0, 0));
    c.fieldHeight = MeasureField(hwnd, itemHeight) + kFieldPadding;
    c.dropHeight = cs.cy;
    SetOwnHeight(hwnd, c, c.fieldHeight);
    return 0;
}

// --- Selection ------------------------------------------------------------------

void ShowSelection(HWND hwnd, Combo& c, int index) {
    c.selection = index;
    SendMessageW(c.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT SetCurSel(HWND hwnd, Combo& c, WPARAM wParam) {
    const int index = static_cast<int>(wParam);
    // An index out of range, -1 included, clears the selection and still answers CB_ERR. A program
    // that clears on purpose with -1 therefore gets CB_ERR too.
    if (index < 0 || index >= Count(c)) {
        ShowSelection(hwnd, c, -1);
        return CB_ERR;
    }
    ShowSelection(hwnd, c, index);
    return index;
}

// The user moved the selection by a key (closed list).
void Step(HWND hwnd, Combo& c, int to) {
    const int n = Count(c);
    if (n == 0)
        return;
    to = std::clamp(to, 0, n - 1);
    if (to == c.selection)
        return;
    ShowSelection(hwnd, c, to);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

// --- The drop-down list ---------------------------------------------------------

int ListHeight(HWND hwnd, const Combo& c) {
    const int n = std::max(Count(c), 1);
    const int itemHeight = static_cast<int>(SendMessageW(c.list, LB_GETITEMHEIGHT, 0, 0));
    const int rows = std::min(n, c.minVisible);
    int height = rows * itemHeight + 2;
    const int asked = c.dropHeight - c.fieldHeight;
    // Room for no more than one row counts as no request. This covers combo boxes created or
    // resized to about the field's height: with a dropHeight of 30 and a field of 22, asked is 8
    // and the rows alone decide.
    if (asked > itemHeight + 2)
        height = std::min(height, std::max(asked, itemHeight + 2));
    (void)hwnd;
    return height;
}

// Opens the list below the field, or above it where the work area of the monitor ends too soon.
// The steps before showing it matter: the list must have its size, current item and opening
// message before it appears. pressHeld tells it whether a mouse button press opened it.
void Drop(HWND hwnd, Combo& c, bool pressHeld) {
    if (c.dropped)
        return;
    // Sent before the list is measured, so a parent that fills the list in its handler gets the
    // right height. A false result means the window is gone, and c with it.
    if (!NotifyParent(hwnd, CBN_DROPDOWN))
        return;
    RECT window{};
    GetWindowRect(hwnd, &window);
    const int width = std::max<int>(window.right - window.left, c.droppedWidth);
    const int height = ListHeight(hwnd, c);
    int top = window.bottom;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // With the field from 900 to 922, a list of 178 and a work area ending at 1040, the list would
    // reach 1100, so its top moves to 900 - 178 = 722.
    if (GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &mi) && top + height > mi.rcWork.bottom)
        top = window.top - height;
    // The list may have been left on another item, so it starts from the one shown in the field.
    SendMessageW(c.list, LB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
    SendMessageW(c.list, kComboListOpening, pressHeld ? 1 : 0, 0);
    SetWindowPos(c.list, HWND_TOPMOST, window.left, top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    c.dropped = true;
    // With the capture, clicks outside the list also reach the list window, which can then close.
    SetCapture(c.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list; with a pick the list's current item becomes the selection.
void CloseUp(HWND hwnd, Combo& c, bool picked) {
    if (!c.dropped)
        return;
    // Cleared before the window calls below, so that a CloseUp reached through them returns at
    // once and does not notify the parent twice.
    c.dropped = false;
    ShowWindow(c.list, SW_HIDE);
    if (GetCapture() == c.list)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    const int chosen = static_cast<int>(SendMessageW(c.list, LB_GETCURSEL, 0, 0));
    // Worked out before selection is overwritten, and kept in a local because the notifications
    // below can destroy the window and its state.
    const bool changed = picked && chosen != c.selection;
    if (picked)
        c.selection = chosen < 0 ? -1 : chosen;
    else
        SendMessageW(c.list, LB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
    // The selection is already final here, so a parent asking CB_GETCURSEL in its handler gets the
    // new item. The order is the end of the selection, then CBN_CLOSEUP, then CBN_SELCHANGE if the
    // item differs; each step stops if the handler destroyed the combo box.
    if (!NotifyParent(hwnd, picked ? CBN_SELENDOK : CBN_SELENDCANCEL))
        return;
    if (!NotifyParent(hwnd, CBN_CLOSEUP))
        return;
    if (changed)
        NotifyParent(hwnd, CBN_SELCHANGE);
}

// Handles keys in three stages: those that open or close the list, those for an open list, and
// those that move the selection of a closed one. Closing with F4 or Alt+arrow keeps the list's
// current item, as Enter does; Escape drops it. The window may be gone on return, as the
// notifications run inside.
void KeyDown(HWND hwnd, Combo& c, WPARAM key) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (c.dropped)
            CloseUp(hwnd, c, true);
        else
            Drop(hwnd, c, false);
        return;
    }
    if (c.dropped) {
        if (key == VK_RETURN)
            CloseUp(hwnd, c, true);
        else if (key == VK_ESCAPE)
            CloseUp(hwnd, c, false);
        else
            SendMessageW(c.list, WM_KEYDOWN, key, 0);
        return;
    }
    // One less than the visible rows, so that a page step keeps one item in common with the page
    // before: 29 with the default of 30. The lower bound keeps the keys working when minVisible is
    // 1.
    const int page = std::max(c.minVisible - 1, 1);
    switch (key) {
    case VK_UP:
    case VK_LEFT: Step(hwnd, c, c.selection - 1); break;
    case VK_DOWN:
    case VK_RIGHT: Step(hwnd, c, c.selection < 0 ? 0 : c.selection + 1); break;
    case VK_PRIOR: Step(hwnd, c, c.selection - page); break;
    case VK_NEXT: Step(hwnd, c, c.selection + page); break;
    case VK_HOME: Step(hwnd, c, 0); break;
    case VK_END: Step(hwnd, c, Count(c) - 1); break;
    default: break;
    }
}

// --- Painting --------------------------------------------------------------------

void DrawField(HWND hwnd, Combo& c, HDC dc) {
    RECT field = FieldRect(hwnd);
    // The highlight marks the field as the place where keys act; with the list open that is the
    // list.
    const bool highlight = c.focused && !c.dropped;
    if (OwnerDrawn(hwnd)) {
        UINT state = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        const auto data = c.selection >= 0 ? static_cast<ULONG_PTR>(SendMessageW(c.list, LB_GETITEMDATA, c.selection, 0)) : 0;
        // With no selection the item id is -1 and the item data 0, so an owner must check the id
        // before it looks up an item.
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, ControlId(hwnd), static_cast<UINT>(c.selection), ODA_DRAWENTIRE,
                           state, hwnd, dc, field, data};
        if (HWND target = NotifyTarget(hwnd))
            SendMessageW(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (highlight)
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (c.selection >= 0) {
        const auto length = SendMessageW(c.list, LB_GETTEXTLEN, c.selection, 0);
        // One character more than the length, for the terminator that LB_GETTEXT writes; the
        // resize below takes it off again. An error result of -1 counts as length 0.
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(c.list, LB_GETTEXT, c.selection, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                                            : (highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
        RECT text_rect{field.left + 2, field.top, field.right, field.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (highlight && !HidesFocus(hwnd))
        DrawFocusRect(dc, &field);
}

// Fills the whole client area before drawing the edge, the button and the field over it. That is
// why WM_ERASEBKGND can answer 1 and leave the erasing out, which avoids flicker.
void Paint(HWND hwnd, Combo& c) {
    PaintContext paint(hwnd, c.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    RECT r = ClientRectOf(hwnd);
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &r, IsWindowEnabled(hwnd) ? background : GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    DrawArrowButton(hwnd, dc, ButtonRect(hwnd), Arrow::Down, c.dropped, IsWindowEnabled(hwnd) != FALSE);
    DrawField(hwnd, c, dc);
}

// Fills the structure only if cbSize has the exact size, and otherwise leaves it untouched. As
// there is no separate edit window, hwndItem is the combo box itself.
LRESULT GetInfo(HWND hwnd, const Combo& c, COMBOBOXINFO* info) {
    if (!info || info->cbSize != sizeof(COMBOBOXINFO))
        return FALSE;
    info->rcItem = FieldRect(hwnd);
    info->rcButton = ButtonRect(hwnd);
    info->stateButton = c.dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = hwnd;
    info->hwndItem = hwnd;
    info->hwndList = c.list;
    return TRUE;
}

// Messages about items are the list's.
bool ForwardedToList(UINT message, UINT& listMessage) {
    switch (message) {
    case CB_ADDSTRING: listMessage = LB_ADDSTRING; return true;
    case CB_INSERTSTRING: listMessage = LB_INSERTSTRING; return true;
    case CB_GETCOUNT: listMessage = LB_GETCOUNT; return true;
    case CB_GETLBTEXT: listMessage = LB_GETTEXT; return true;
    case CB_GETLBTEXTLEN: listMessage = LB_GETTEXTLEN; return true;
    case CB_FINDSTRING: listMessage = LB_FINDSTRING; return true;
    case CB_FINDSTRINGEXACT: listMessage = LB_FINDSTRINGEXACT; return true;
    case CB_GETITEMDATA: listMessage = LB_GETITEMDATA; return true;
    case CB_SETITEMDATA: listMessage = LB_SETITEMDATA; return true;
    case CB_GETTOPINDEX: listMessage = LB_GETTOPINDEX; return true;
    case CB_SETTOPINDEX: listMessage = LB_SETTOPINDEX; return true;
    default: return false;
    }
}

// State exists only between AttachOrDetach's creation and removal of it; messages outside that
// time go to DefWindowProcW. Cases that notify the parent or move the focus may lose the window on
// the way, so they test IsWindow or return without using c again.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Combo* c = AttachOrDetach<Combo>(hwnd, message);
    if (!c)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    UINT listMessage = 0;
    if (ForwardedToList(message, listMessage)) {
        const LRESULT r = SendMessageW(c->list, listMessage, wParam, lParam);
        if (message == CB_INSERTSTRING || message == CB_ADDSTRING) {
            // An item added at or before the selected one pushes it down by one. With item 2
            // selected, an insertion at 1 makes it 3; an error result or an empty selection
            // changes nothing. A sorted list picks the position itself, hence the use of the
            // result.
            if (r >= 0 && c->selection >= r)
                ++c->selection;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return r;
    }
    switch (message) {
    case WM_NCCREATE:
        // Templates give combo boxes WS_VSCROLL for their lists (which always
        // have their bar); the field beside its button shows none.
        if (const DWORD style = StyleOf(hwnd); style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        break;
    case WM_CREATE:
        return Create(hwnd, *c, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        // The list is an owned window and may already have been destroyed together with its owner.
        if (c->list && IsWindow(c->list))
            DestroyWindow(c->list);
        c->list = nullptr;
        return 0;
    case WM_PAINT:
        Paint(hwnd, *c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_WINDOWPOSCHANGING: {
        // A height asked for is the drop-down's; the field keeps its own.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // fieldHeight is still 0 until Create has measured it, so sizing during creation passes
        // through. Later a request for 200 stores 200 as dropHeight and leaves the window at, say,
        // 22.
        if (!c->sizing && !(pos->flags & SWP_NOSIZE) && c->fieldHeight > 0) {
            c->dropHeight = pos->cy;
            pos->cy = c->fieldHeight;
        }
        return 0;
    }
    case WM_SETFONT:
        c->font = reinterpret_cast<HFONT>(wParam);
        SendMessageW(c->list, WM_SETFONT, wParam, lParam);
        // An owner-drawn field keeps the height its owner measured.
        if (!OwnerDrawn(hwnd)) {
            c->fieldHeight = LineHeightOf(c->font) + kFieldPadding;
            SetOwnHeight(hwnd, *c, c->fieldHeight);
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->font);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Claims Enter and Escape while the list is open. Otherwise the dialog would take them for
        // its default and cancel buttons, and they would not reach KeyDown.
        if (c->dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        c->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        // Losing the focus cancels an open list. The parent's handlers run inside CloseUp, hence
        // the IsWindow test after it.
        if (c->dropped)
            CloseUp(hwnd, *c, false);
        if (!IsWindow(hwnd))
            return 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            if (!IsWindow(hwnd))
                return 0;
        }
        if (c->dropped)
            CloseUp(hwnd, *c, false);
        else
            Drop(hwnd, *c, true);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDown(hwnd, *c, wParam);
        // Alt+Up and Alt+Down are used up here; other system keys go on to DefWindowProcW, which
        // the menu keys depend on.
        if (message == WM_SYSKEYDOWN && !(wParam == VK_DOWN || wParam == VK_UP))
            break;
        return 0;
    case WM_CHAR:
        if (c->dropped)
            SendMessageW(c->list, WM_CHAR, wParam, lParam);
        else if (wParam >= 32) {
            const std::wstring prefix(1, static_cast<wchar_t>(wParam));
            // The search begins after the selected item and wraps round, so typing the same letter
            // again walks through the items that start with it. In Alpha, Beta, Bravo with Beta
            // selected, b finds Bravo, and the next b finds Beta.
            const LRESULT found = SendMessageW(c->list, LB_FINDSTRING, static_cast<WPARAM>(c->selection),
                                               reinterpret_cast<LPARAM>(prefix.c_str()));
            if (found >= 0)
                Step(hwnd, *c, static_cast<int>(found));
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (!c->dropped)
            Step(hwnd, *c, c->selection + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1));
        return 0;
    case kComboListDone:
        CloseUp(hwnd, *c, wParam == kComboPicked);
        return 0;
    case CB_DELETESTRING: {
        const LRESULT r = SendMessageW(c->list, LB_DELETESTRING, wParam, lParam);
        // Removing the selected item leaves the field empty; removing an earlier one moves the
        // index down. With item 3 selected, deleting 1 gives 2 and deleting 3 gives -1. The parent
        // is not notified.
        if (r >= 0 && static_cast<int>(wParam) <= c->selection)
            c->selection = static_cast<int>(wParam) == c->selection ? -1 : c->selection - 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        SendMessageW(c->list, LB_RESETCONTENT, 0, 0);
        c->selection = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_SETCURSEL:
        return SetCurSel(hwnd, *c, wParam);
    case CB_GETCURSEL:
        // Answers with the field's item, not with the one the user is just passing over in an open
        // list.
        return c->selection >= 0 ? c->selection : CB_ERR;
    case CB_SELECTSTRING: {
        const LRESULT found = SendMessageW(c->list, LB_FINDSTRING, wParam, lParam);
        if (found >= 0)
            ShowSelection(hwnd, *c, static_cast<int>(found));
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(hwnd, *c, false);
        else
            CloseUp(hwnd, *c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return CB_ERR;
        GetWindowRect(hwnd, r);
        // The rectangle spans field and list at the height asked for, not at the height the list
        // really opens with.
        r->bottom = r->top + std::max(c->dropHeight, c->fieldHeight);
        return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1) {
            // Only heights from 1 to 255 are taken for the field. A height of 20 makes the window
            // 26 high.
            if (lParam <= 0 || lParam > 255)
                return CB_ERR;
            c->fieldHeight = static_cast<int>(lParam) + kFieldPadding;
            SetOwnHeight(hwnd, *c, c->fieldHeight);
            return CB_OKAY;
        }
        return SendMessageW(c->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return c->fieldHeight - kFieldPadding;
        return SendMessageW(c->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETMINVISIBLE:
        if (static_cast<int>(wParam) <= 0)
            return FALSE;
        c->minVisible = static_cast<int>(wParam);
        return TRUE;
    case CB_GETMINVISIBLE:
        return c->minVisible;
    case CB_SETDROPPEDWIDTH:
        c->droppedWidth = static_cast<int>(wParam);
        return c->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT window{};
        GetWindowRect(hwnd, &window);
        return std::max<int>(c->droppedWidth, window.right - window.left);
    }
    case CB_GETCOMBOBOXINFO:
        return GetInfo(hwnd, *c, reinterpret_cast<COMBOBOXINFO*>(lParam));
    case WM_COMMAND:
        // The list's own notifications stay between the two.
        if (reinterpret_cast<HWND>(lParam) == c->list)
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// Drawn whole when its size changes: the button keeps to the right edge.
void RegisterComboBoxClass() {
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which ComboProc treats like any
    // other press.
    RegisterControlClass(WC_COMBOBOXW, ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

}  // namespace platform::controls

// The message carries the pointer to the combo box's own procedure, which fills in the structure;
// FALSE if cbSize is wrong or the pointer is null.
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
    return static_cast<BOOL>(SendMessageW(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)));
}
