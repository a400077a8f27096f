// The "ListBox" and "ComboLBox" classes' window procedure.
#include "platform/controls/listbox.h"

#include "platform/controls/internal/combolist.h"
#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>
#include <cwctype>

#include <utility>

using namespace platform::controls;

namespace {

// Upper bound for an item height: Measure clamps an owner's answer to 1..255 and SetItemHeight
// refuses anything above it.
constexpr int kMaxItemHeight = 255;
constexpr int kWheelLines = 3;
constexpr int kTextIndent = 2;  // pixels left of an item's text

// One entry of the list. With strings, text holds the caller's string and data starts at 0 until
// LB_SETITEMDATA; without strings, text stays empty and data is the value given at insertion.
struct Item {
    std::wstring text;
    ULONG_PTR data = 0;
    // Kept in step with ListBox::selection by SelectOnly in a single-selection list; in a
    // multiple-selection list these flags alone are the selection.
    bool selected = false;
    int height = 0;  // LBS_OWNERDRAWVARIABLE only
};

// Per-window state, fetched by ListBoxProc for each message and handed to the helpers by
// reference. Input and LB_ messages change selection, caret or anchor here, scrolling goes through
// SetTop, and Paint later draws from the result. Several helpers send messages to other windows,
// whose handlers may destroy the list, so code that goes on using this state after such a call
// checks IsWindow first.
struct ListBox {
    std::vector<Item> items;
    int selection = -1;  // single selection: the selected item
    int caret = 0;       // the item with the focus rectangle
    int anchor = 0;      // where an extended selection starts
    // Index of the first row shown. Item positions are not stored: they are summed from the
    // heights of the items starting here, so a change to it moves every row. SetTop keeps it
    // within range.
    int top = 0;
    // Height of a row unless LBS_OWNERDRAWVARIABLE gives each item its own. It also measures the
    // empty room below the last item, and rounds the window height in KeepIntegralHeight.
    int itemHeight = 16;
    // Stored from WM_SETFONT and returned by WM_GETFONT; the list does not delete it.
    HFONT font = nullptr;
    bool focused = false;
    bool tracking = false;   // the left button is held over the list
    bool openPress = false;  // a combo's list: the press that opened it is still down
    HWND combo = nullptr;    // a combo's list: the combo box it belongs to
    HWND creator = nullptr;  // a popup list: the window named as parent when it was made
    // Made with WS_VSCROLL: the list shows its bar while it has more entries
    // than rows. The style bit says only whether the bar shows now.
    bool verticalBar = false;
};

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list that draws its own items always keeps strings. An owner-drawn one does so only with
// LBS_HASSTRINGS, otherwise the lParam of an insertion is a plain value and must not be read as a
// text pointer.
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & LBS_HASSTRINGS); }
bool InCombo(DWORD style) { return (style & LBS_COMBOBOX) != 0; }
int Count(const ListBox& l) { return static_cast<int>(l.items.size()); }
// The cast to int turns a WPARAM of -1 into a negative number, so it fails the first test instead
// of passing as a huge unsigned index.
bool Valid(const ListBox& l, WPARAM index) { return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count(l); }

// An index outside the list falls back to the standard height, so callers may ask about a row that
// does not exist.
int HeightOf(HWND hwnd, const ListBox& l, int index) {
    if ((Style(hwnd) & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < Count(l))
        return l.items[static_cast<std::size_t>(index)].height;
    return l.itemHeight;
}

// A combo's list reports to its combo box, a popup list to the window named
// as its parent when it was made (which may be a child window, while the
// popup's owner is always a top-level window), any other list to its parent.
HWND Listener(HWND hwnd) {
    const ListBox* l = DataOf<ListBox>(hwnd);
    if (l && l->combo)
        return l->combo;
    // The creator is only a remembered handle and may have been destroyed since, so it is tested
    // before use; if it is gone, the report goes to NotifyTarget instead.
    if (l && l->creator && IsWindow(l->creator))
        return l->creator;
    return NotifyTarget(hwnd);
}

// The owner-draw messages go to the combo box's parent for a combo's list,
// naming the combo box.
HWND OwnerDrawTarget(HWND hwnd, HWND& item, UINT& type, UINT& id) {
    // Starts with the answer for a plain list box, where the list itself is the control named in
    // the message.
    item = hwnd;
    type = ODT_LISTBOX;
    HWND target = Listener(hwnd);
    // For a combo's list, Listener gave the combo box. It becomes the named control, and the
    // message moves one level further up, to the combo's own target. The id below is taken after
    // this step so that it is the combo's, not the list's.
    if (InCombo(Style(hwnd)) && target) {
        item = target;
        type = ODT_COMBOBOX;
        target = NotifyTarget(target);
    }
    id = ControlId(item);
    return target;
}

int Measure(HWND hwnd, int index, ULONG_PTR data, int fallback) {
    HWND item = nullptr;
    UINT type = 0, id = 0;
    HWND target = OwnerDrawTarget(hwnd, item, type, id);
    // The fallback height is filled in beforehand, so a target that leaves the structure alone, or
    // no target at all, yields the fallback.
    MEASUREITEMSTRUCT mis{type, id, static_cast<UINT>(index), 0, static_cast<UINT>(fallback), data};
    if (target)
        SendMessageW(target, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
    return std::clamp(static_cast<int>(mis.itemHeight), 1, kMaxItemHeight);
}

// Counts the rows that fit whole from the current top. With a client height of 100 and 16-pixel
// rows, 20 items give 6 rows (96 pixels). With only 3 items, they use 48 pixels and the remaining
// 52 add 52 / 16 = 3, again 6. The page size therefore does not shrink when the list is short.
int VisibleRows(HWND hwnd, const ListBox& l) {
    const RECT r = ClientRectOf(hwnd);
    int rows = 0, y = 0;
    for (int i = l.top; i < Count(l) && y + HeightOf(hwnd, l, i) <= r.bottom; ++i, ++rows)
        y += HeightOf(hwnd, l, i);
    // Room left below the last item counts as rows of the standard height.
    if (l.top + rows >= Count(l))
        rows += std::max(0, static_cast<int>(r.bottom) - y) / std::max(l.itemHeight, 1);
    // At least one row, even in a window lower than an item, so that page sizes and scroll limits
    // stay meaningful.
    return std::max(rows, 1);
}

// Works for items scrolled out of view too. An item above the top gets a negative y: with top 3
// and 16-pixel rows, item 1 starts at -32.
RECT ItemRect(HWND hwnd, const ListBox& l, int index) {
    const RECT client = ClientRectOf(hwnd);
    int y = 0;
    if (index >= l.top) {
        for (int i = l.top; i < index; ++i)
            y += HeightOf(hwnd, l, i);
    } else {
        for (int i = index; i < l.top; ++i)
            y -= HeightOf(hwnd, l, i);
    }
    return RECT{0, y, client.right, y + HeightOf(hwnd, l, index)};
}

// The item under a client point, or -1; `nearest` the closest one.
int ItemAt(HWND hwnd, const ListBox& l, POINT p, int* nearest = nullptr) {
    int y = 0, found = -1, last = l.top;
    for (int i = l.top; i < Count(l); ++i) {
        const int h = HeightOf(hwnd, l, i);
        last = i;
        if (p.y >= y && p.y < y + h) {
            found = i;
            break;
        }
        y += h;
    }
    if (nearest)
        *nearest = Count(l) == 0 ? 0 : (p.y < 0 ? std::max(l.top - 1, 0) : (found >= 0 ? found : last));
    const RECT client = ClientRectOf(hwnd);
    if (p.x < 0 || p.x >= client.right || p.y < 0 || p.y >= client.bottom)
        return -1;
    return found;
}

void UpdateScrollBar(HWND hwnd, const ListBox& l) {
    // Tested on the remembered flag, not on WS_VSCROLL, because that style bit is cleared while
    // the bar is hidden and the bar would never come back.
    if (!l.verticalBar)
        return;
    const DWORD style = Style(hwnd);
    // The range is 0..Count-1 with the visible rows as page. For 20 items and 6 rows the thumb
    // therefore stops at 19 - 6 + 1 = 14, the same limit SetTop computes.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(Count(l) - 1, 0),
                  static_cast<UINT>(VisibleRows(hwnd, l)), l.top, 0};
    // With this flag a bar that is not needed is shown disabled instead of being hidden.
    if (style & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void Redraw(HWND hwnd) {
    if (!(Style(hwnd) & LBS_NOREDRAW))
        InvalidateRect(hwnd, nullptr, TRUE);
}

// The one place that scrolls. Callers may pass any number, since it is clamped: with 20 items and
// 6 rows, -1 becomes 0 and 20 becomes 14. Passing the current top again is useful after the item
// count or window size changed, because it re-applies the limit and refreshes the bar.
void SetTop(HWND hwnd, ListBox& l, int top) {
    const int last = std::max(0, Count(l) - VisibleRows(hwnd, l));
    top = std::clamp(top, 0, std::max(last, 0));
    if (top != l.top) {
        l.top = top;
        Redraw(hwnd);
    }
    UpdateScrollBar(hwnd, l);
}

void EnsureVisible(HWND hwnd, ListBox& l, int index) {
    if (index < 0 || index >= Count(l))
        return;
    if (index < l.top) {
        SetTop(hwnd, l, index);
        return;
    }
    const int rows = VisibleRows(hwnd, l);
    // Scrolls just far enough to make the item the last visible row: for index 9 with 6 rows from
    // top 0, the new top is 9 - 6 + 1 = 4, showing 4..9.
    if (index >= l.top + rows)
        SetTop(hwnd, l, index - rows + 1);
}

// The index must be valid; it is not checked here. The result says whether the flag really
// changed, which SelectRangeOnly collects to decide on a notification.
bool SetSelected(HWND hwnd, ListBox& l, int index, bool selected) {
    Item& item = l.items[static_cast<std::size_t>(index)];
    if (item.selected == selected)
        return false;
    item.selected = selected;
    (void)hwnd;
    return true;
}

// Single selection: the one selected item (or none).
bool SelectOnly(HWND hwnd, ListBox& l, int index) {
    bool changed = l.selection != index;
    if (l.selection >= 0 && l.selection < Count(l))
        SetSelected(hwnd, l, l.selection, false);
    l.selection = index;
    if (index >= 0) {
        SetSelected(hwnd, l, index, true);
        l.caret = index;
    }
    return changed;
}

// Extended and multiple selection: exactly the range first..last selected.
bool SelectRangeOnly(HWND hwnd, ListBox& l, int first, int last) {
    if (first > last)
        std::swap(first, last);
    bool changed = false;
    // Goes through the whole list, since items outside the range must lose their mark. The |= form
    // calls SetSelected for each item even after a change was found; a short-circuiting || would
    // stop updating.
    for (int i = 0; i < Count(l); ++i)
        changed |= SetSelected(hwnd, l, i, i >= first && i <= last);
    return changed;
}

// Compares character by character in lower case, so case does not matter. When one text is the
// beginning of the other, the shorter sorts first: "ab" comes before "ABC". It serves both sorting
// and searching.
int CompareTexts(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(static_cast<wint_t>(a[i])), y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Owner-drawn items without strings are compared by the parent.
int CompareItems(HWND hwnd, const Item& a, int indexA, const Item& b, int indexB) {
    if (HasStrings(Style(hwnd)))
        return CompareTexts(a.text, b.text);
    HWND item = nullptr;
    UINT type = 0, id = 0;
    HWND target = OwnerDrawTarget(hwnd, item, type, id);
    // The second item may not be in the list yet: Insert passes -1 as its index, which the owner
    // receives as the UINT value of -1. The items are identified by their data values.
    COMPAREITEMSTRUCT cis{type, id, item, static_cast<UINT>(indexA), a.data, static_cast<UINT>(indexB), b.data, 0};
    return target ? static_cast<int>(SendMessageW(target, WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&cis))) : 0;
}

// Places a new item and returns its index. A sorted insertion ignores the index given; otherwise a
// negative one appends, and one past the end is refused, while one equal to the count is accepted
// as the new last position.
LRESULT Insert(HWND hwnd, ListBox& l, int index, LPARAM lParam, bool sorted) {
    const DWORD style = Style(hwnd);
    Item item;
    if (HasStrings(style)) {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        item.text = text ? text : L"";
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    if (sorted) {
        index = 0;
        // Moves past every item that is less than or equal to the new one, so equal texts stay in
        // the order they were added.
        while (index < Count(l) && CompareItems(hwnd, l.items[static_cast<std::size_t>(index)], index, item, -1) <= 0)
            ++index;
    } else if (index < 0) {
        index = Count(l);
    } else if (index > Count(l)) {
        return LB_ERR;
    }
    // The owner is asked once, here, and the answer is stored with the item; it changes later only
    // through LB_SETITEMHEIGHT.
    if (style & LBS_OWNERDRAWVARIABLE)
        item.height = Measure(hwnd, index, item.data, l.itemHeight);
    l.items.insert(l.items.begin() + index, item);
    // Keeps the selection on the same item, not the same index: inserting at 0 while item 2 is
    // selected moves the selection to 3.
    if (l.selection >= index)
        ++l.selection;
    // The caret follows its item as well. The count is taken after the insertion, so the very
    // first item fails the test and the caret stays at 0 rather than pointing past the only item.
    if (l.caret >= index && Count(l) > 1)
        ++l.caret;
    if (l.anchor >= index && Count(l) > 1)
        ++l.anchor;
    UpdateScrollBar(hwnd, l);
    Redraw(hwnd);
    return index;
}

// Tells the owner that an item is gone so it can release what its data value refers to. The item
// is passed by reference and must be a copy that no longer lives in the list, because the handler
// may change or destroy the list.
void SendDeleteItem(HWND hwnd, const Item& item, int index) {
    if (!OwnerDrawn(Style(hwnd)))
        return;
    HWND control = nullptr;
    UINT type = 0, id = 0;
    HWND target = OwnerDrawTarget(hwnd, control, type, id);
    DELETEITEMSTRUCT dis{type, id, static_cast<UINT>(index), control, item.data};
    if (target)
        SendMessageW(target, WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&dis));
}

LRESULT Delete(HWND hwnd, ListBox& l, WPARAM wParam) {
    if (!Valid(l, wParam))
        return LB_ERR;
    const int index = static_cast<int>(wParam);
    // Copied before the erase, since the owner still needs the data value in WM_DELETEITEM.
    const Item removed = l.items[wParam];
    l.items.erase(l.items.begin() + index);
    if (l.selection == index)
        l.selection = -1;
    else if (l.selection > index)
        --l.selection;
    // Moves back with the items behind the deleted one, and also when the last item went away.
    // Deleting item 2 of 3 with the caret on it leaves 2 items and puts the caret on 1. In an
    // emptied list it ends at 0.
    if (l.caret > index || l.caret >= Count(l))
        l.caret = std::max(l.caret - 1, 0);
    if (l.anchor > index || l.anchor >= Count(l))
        l.anchor = std::max(l.anchor - 1, 0);
    // Fewer items may lower the scroll limit, so the current top is clamped again.
    SetTop(hwnd, l, l.top);
    Redraw(hwnd);
    // Sent last, when indexes, top and bar already agree with the shorter list, because the
    // owner's handler may call back into the list or destroy it. The IsWindow test in the return
    // keeps the state from being read in the latter case.
    SendDeleteItem(hwnd, removed, index);
    return IsWindow(hwnd) ? Count(l) : LB_ERR;
}

void Reset(HWND hwnd, ListBox& l) {
    std::vector<Item> removed;
    // The items are taken out first, so a handler of WM_DELETEITEM that queries the list finds it
    // already empty, and the loop runs over a local vector that no reentrant call can change.
    removed.swap(l.items);
    l.selection = -1;
    l.caret = l.anchor = l.top = 0;
    UpdateScrollBar(hwnd, l);
    Redraw(hwnd);
    for (std::size_t i = 0; i < removed.size() && IsWindow(hwnd); ++i)
        SendDeleteItem(hwnd, removed[i], static_cast<int>(i));
}

// Searches from the item after start and wraps round, so start itself is tried last. With 5 items
// and start 3 the order is 4, 0, 1, 2, 3. A start outside the list, such as -1, begins at item 0.
LRESULT Find(const ListBox& l, WPARAM start, LPARAM lParam, bool exact) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    if (!text || l.items.empty())
        return LB_ERR;
    const std::wstring wanted = text;
    const int n = Count(l);
    const int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::wstring& t = l.items[static_cast<std::size_t>(i)].text;
        // For a prefix search the item text is cut to the length of the wanted text; a shorter
        // item stays whole and so cannot match.
        const std::wstring part = exact ? t : t.substr(0, wanted.size());
        if (CompareTexts(part, wanted) == 0)
            return i;
    }
    return LB_ERR;
}

// LBN_* to the listener; false when the list is gone afterwards.
bool Notify(HWND hwnd, WORD code) {
    if (HWND target = Listener(hwnd))
        SendMessageW(target, WM_COMMAND, MAKEWPARAM(ControlId(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) != FALSE;
}

// Returns true when no notification is wanted, so the result has the same meaning as Notify's: the
// list still exists.
bool NotifySelChange(HWND hwnd) { return !(Style(hwnd) & LBS_NOTIFY) || Notify(hwnd, LBN_SELCHANGE); }

// --- Painting -------------------------------------------------------------------

void DrawItem(HWND hwnd, const ListBox& l, HDC dc, int index, const RECT& r, HBRUSH background) {
    const Item& item = l.items[static_cast<std::size_t>(index)];
    // A combo's list never has the focus itself: the combo box keeps it for
    // the list, whose selected item (the one a release picks) shows it.
    const bool focus = InCombo(Style(hwnd)) ? item.selected : (l.focused && l.caret == index);
    if (OwnerDrawn(Style(hwnd))) {
        HWND control = nullptr;
        UINT type = 0, id = 0;
        HWND target = OwnerDrawTarget(hwnd, control, type, id);
        UINT state = (item.selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        // The list does not track partial changes, so the owner is asked to draw the entire item
        // with its current state each time.
        DRAWITEMSTRUCT dis{type, id, static_cast<UINT>(index), ODA_DRAWENTIRE, state, control, dc, r, item.data};
        if (target)
            SendMessageW(target, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &r, item.selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
    // The text colour is put back at the end, so that the highlight or grey colour of one row does
    // not carry over to the next.
    const COLORREF saved = GetTextColor(dc);
    if (item.selected)
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    else if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT text{r.left + kTextIndent, r.top, r.right, r.bottom};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
    SetTextColor(dc, saved);
    if (focus && !HidesFocus(hwnd))
        DrawFocusRect(dc, &r);
}

void Paint(HWND hwnd, ListBox& l) {
    PaintContext paint(hwnd, l.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORLISTBOX);
    // Text is drawn without its own background, since DrawItem has already filled the row in the
    // highlight or list colour.
    SetBkMode(dc, TRANSPARENT);
    const RECT client = ClientRectOf(hwnd);
    int y = 0;
    // Rows are laid out from the top item as in ItemAt, so what is drawn and what a click hits
    // agree. A last row that fits only in part is still drawn, although VisibleRows does not count
    // it.
    for (int i = l.top; i < Count(l) && y < client.bottom; ++i) {
        RECT r{0, y, client.right, y + HeightOf(hwnd, l, i)};
        DrawItem(hwnd, l, dc, i, r, background);
        // An owner's WM_DRAWITEM handler may have destroyed the list; the loop must end before the
        // state is read again.
        if (!IsWindow(hwnd))
            return;
        y = r.bottom;
    }
    RECT rest{0, y, client.right, client.bottom};
    if (rest.bottom > rest.top)
        FillRect(dc, &rest, background);
    // With no item to carry the focus rectangle, an empty list shows it where the first row would
    // be.
    if (l.items.empty() && l.focused && !HidesFocus(hwnd)) {
        RECT first{0, 0, client.right, l.itemHeight};
        DrawFocusRect(dc, &first);
    }
}

// --- Input --------------------------------------------------------------------

// Moves the caret as a key or a click does, selecting by the list's kind.
// `extend`: Shift is down; `toggle`: Ctrl is down. True when the selection changed.
bool MoveCaret(HWND hwnd, ListBox& l, int index, bool extend, bool toggleOnly) {
    if (l.items.empty())
        return false;
    // Callers can pass indexes past either end, as KeyDown does for a page step near the end of
    // the list.
    index = std::clamp(index, 0, Count(l) - 1);
    const DWORD style = Style(hwnd);
    bool changed = false;
    // A list without selection only moves the caret, and the false result keeps LBN_SELCHANGE from
    // being sent.
    if (style & LBS_NOSEL) {
        l.caret = index;
    } else if (!MultiSel(style)) {
        changed = SelectOnly(hwnd, l, index);
    } else if (style & LBS_EXTENDEDSEL) {
        l.caret = index;
        // Extending leaves the anchor alone, so the range can grow and shrink around it: with
        // anchor 3, going to 5 selects 3..5 and then going to 2 selects 2..3. A plain move sets
        // the anchor anew, and with Ctrl only the caret moves.
        if (extend)
            changed = SelectRangeOnly(hwnd, l, l.anchor, index);
        else if (!toggleOnly) {
            l.anchor = index;
            changed = SelectRangeOnly(hwnd, l, index, index);
        }
    } else {
        // In an LBS_MULTIPLESEL list moving never selects; the space bar or a click toggles the
        // item.
        l.caret = index;
    }
    EnsureVisible(hwnd, l, index);
    Redraw(hwnd);
    return changed;
}

void KeyDown(HWND hwnd, ListBox& l, WPARAM key) {
    const DWORD style = Style(hwnd);
    if ((style & LBS_WANTKEYBOARDINPUT) && !InCombo(style)) {
        if (HWND target = Listener(hwnd)) {
            const LRESULT r = SendMessageW(target, WM_VKEYTOITEM, MAKEWPARAM(key, l.caret), reinterpret_cast<LPARAM>(hwnd));
            // The listener's answer steers the key: -2 means it has dealt with the key fully, an
            // index of 0 or more names the item to go to, and any other negative value falls
            // through to the default handling.
            if (!IsWindow(hwnd) || r == -2)
                return;
            if (r >= 0) {
                if (MoveCaret(hwnd, l, static_cast<int>(r), false, false))
                    NotifySelChange(hwnd);
                return;
            }
        }
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // One row less than a full page, so that a row of the old view remains in sight; at least 1,
    // or the key would do nothing in a one-row list.
    const int page = std::max(VisibleRows(hwnd, l) - 1, 1);
    int to = l.caret;
    switch (key) {
    case VK_UP: to = l.caret - 1; break;
    case VK_DOWN: to = l.caret + 1; break;
    case VK_PRIOR: to = l.caret - page; break;
    case VK_NEXT: to = l.caret + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(l) - 1; break;
    case VK_SPACE:
        if (MultiSel(style) && Valid(l, static_cast<WPARAM>(l.caret))) {
            Item& item = l.items[static_cast<std::size_t>(l.caret)];
            // In an extended-selection list the space bar toggles only with Ctrl, which pairs with
            // Ctrl and the arrows moving the caret without selecting.
            if ((style & LBS_MULTIPLESEL) || control) {
                item.selected = !item.selected;
                l.anchor = l.caret;
                Redraw(hwnd);
                NotifySelChange(hwnd);
            }
        }
        return;
    default:
        return;
    }
    if (l.items.empty())
        return;
    // With nothing selected the caret rests on an unselected item, usually 0. The first arrow key
    // then picks item 0 instead of stepping over it to 1.
    if (!MultiSel(style) && l.selection < 0 && (key == VK_UP || key == VK_DOWN))
        to = 0;
    const bool changed = MoveCaret(hwnd, l, to, shift && (style & LBS_EXTENDEDSEL), control);
    if (changed)
        NotifySelChange(hwnd);
}

// Type-ahead: the next item whose text starts with the character.
void CharTyped(HWND hwnd, ListBox& l, wchar_t c) {
    // Control characters such as Backspace and Enter arrive as WM_CHAR too and are not searched
    // for.
    if (c < 32 || !HasStrings(Style(hwnd)))
        return;
    // Starting at the caret makes repeated presses of one letter step through the items beginning
    // with it, wrapping at the end. The temporary string lives until the end of the full
    // statement, so the pointer stays valid during the search.
    const LRESULT found = Find(l, static_cast<WPARAM>(l.caret), reinterpret_cast<LPARAM>(std::wstring(1, c).c_str()), false);
    if (found >= 0 && MoveCaret(hwnd, l, static_cast<int>(found), false, false))
        NotifySelChange(hwnd);
}

void ButtonDown(HWND hwnd, ListBox& l, POINT p, bool doubleClick, WPARAM keys) {
    const DWORD style = Style(hwnd);
    // A combo's list selects on mouse move and picks on release, so a press inside does nothing
    // here.
    if (InCombo(style)) {
        // A press outside the dropped list closes it without a pick.
        if (ItemAt(hwnd, l, p) < 0) {
            RECT client = ClientRectOf(hwnd);
            if (!PtInRect(&client, p) && Listener(hwnd))
                SendMessageW(Listener(hwnd), kComboListDone, kComboCancelled, 0);
        }
        return;
    }
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        // SetFocus sends messages to both windows involved, and a handler may destroy the list.
        // The item is looked up only afterwards, as a handler may also have changed the content.
        if (!IsWindow(hwnd))
            return;
    }
    const int index = ItemAt(hwnd, l, p);
    if (index >= 0) {
        bool changed = false;
        if ((style & LBS_MULTIPLESEL) && !(style & LBS_EXTENDEDSEL)) {
            Item& item = l.items[static_cast<std::size_t>(index)];
            item.selected = !item.selected;
            l.caret = index;
            changed = true;
            Redraw(hwnd);
        } else if ((style & LBS_EXTENDEDSEL) && (keys & MK_CONTROL) && !(keys & MK_SHIFT)) {
            Item& item = l.items[static_cast<std::size_t>(index)];
            item.selected = !item.selected;
            l.caret = l.anchor = index;
            changed = true;
            Redraw(hwnd);
        } else {
            changed = MoveCaret(hwnd, l, index, (keys & MK_SHIFT) != 0, false);
        }
        // A false result means the list was destroyed by the notification, so neither its state
        // nor its handle may be used further.
        if (changed && !NotifySelChange(hwnd))
            return;
    }
    if (doubleClick) {
        if (index >= 0)
            if (Style(hwnd) & LBS_NOTIFY)
                Notify(hwnd, LBN_DBLCLK);
        return;
    }
    // Capture keeps mouse moves coming while the pointer is outside the window, which is what
    // allows a drag to scroll the list.
    l.tracking = true;
    SetCapture(hwnd);
}

void MouseMove(HWND hwnd, ListBox& l, POINT p) {
    const DWORD style = Style(hwnd);
    if (InCombo(style)) {
        // The item under the mouse is the one a release picks.
        const int index = ItemAt(hwnd, l, p);
        // Only a move to another item repaints. A point outside gives -1 and keeps the last
        // selection, and no LBN_SELCHANGE is sent while hovering.
        if (index >= 0 && index != l.selection) {
            SelectOnly(hwnd, l, index);
            Redraw(hwnd);
        }
        return;
    }
    if (!l.tracking || (style & LBS_MULTIPLESEL))
        return;
    int nearest = 0;
    ItemAt(hwnd, l, p, &nearest);
    // The comparison with the caret avoids repeated work while the mouse stays on one item. For an
    // extended selection the drag extends from the anchor set by the press; for a single selection
    // it moves the selected item.
    if (nearest != l.caret && MoveCaret(hwnd, l, nearest, (style & LBS_EXTENDEDSEL) != 0, false))
        NotifySelChange(hwnd);
}

void ButtonUp(HWND hwnd, ListBox& l, POINT p) {
    if (InCombo(Style(hwnd))) {
        const bool opening = std::exchange(l.openPress, false);
        const int index = ItemAt(hwnd, l, p);
        if (index >= 0) {
            SelectOnly(hwnd, l, index);
            // Sent last because the combo box acts on it at once, and nothing of the list's state
            // is touched after it. The selection is set first so that the combo box can read the
            // picked item.
            if (Listener(hwnd))
                SendMessageW(Listener(hwnd), kComboListDone, kComboPicked, 0);
        } else if (!opening) {
            // A release outside after a press inside: nothing picked, the list stays.
        }
        return;
    }
    if (l.tracking) {
        // Cleared before the release, since ReleaseCapture sends WM_CAPTURECHANGED back to this
        // window.
        l.tracking = false;
        ReleaseCapture();
    }
}

LRESULT ItemFromPoint(HWND hwnd, const ListBox& l, LPARAM lParam) {
    // The words go through SHORT so that points left of or above the list stay negative instead of
    // becoming large positive numbers.
    const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    int nearest = 0;
    const int index = ItemAt(hwnd, l, p, &nearest);
    return MAKELRESULT(static_cast<WORD>(nearest), index < 0 ? 1 : 0);
}

LRESULT SelectRange(HWND hwnd, ListBox& l, bool select, int first, int last) {
    if (!MultiSel(Style(hwnd)))
        return LB_ERR;
    if (first > last)
        std::swap(first, last);
    // Both ends are clamped, so a range reaching past the list is accepted: 3..100 in a list of 5
    // items touches 3 and 4. Items outside the range keep their state, unlike in SelectRangeOnly.
    for (int i = std::max(first, 0); i <= std::min(last, Count(l) - 1); ++i)
        l.items[static_cast<std::size_t>(i)].selected = select;
    Redraw(hwnd);
    return LB_OKAY;
}

LRESULT SetSel(HWND hwnd, ListBox& l, bool select, int index) {
    if (!MultiSel(Style(hwnd)))
        return LB_ERR;
    // An index of -1 stands for all items.
    if (index == -1)
        return SelectRange(hwnd, l, select, 0, Count(l) - 1);
    if (!Valid(l, static_cast<WPARAM>(index)))
        return LB_ERR;
    l.items[static_cast<std::size_t>(index)].selected = select;
    // Only selecting moves the caret and anchor; clearing an item leaves both where they are.
    if (select) {
        l.caret = index;
        l.anchor = index;
    }
    Redraw(hwnd);
    return LB_OKAY;
}

LRESULT GetSelItems(const ListBox& l, WPARAM capacity, LPARAM lParam) {
    auto* out = reinterpret_cast<int*>(lParam);
    if (!out)
        return LB_ERR;
    LRESULT n = 0;
    // Stops at the caller's capacity, so the return value is the number of indexes written, in
    // ascending order.
    for (int i = 0; i < Count(l) && static_cast<WPARAM>(n) < capacity; ++i)
        if (l.items[static_cast<std::size_t>(i)].selected)
            out[n++] = i;
    return n;
}

LRESULT GetText(HWND hwnd, const ListBox& l, WPARAM index, LPARAM lParam) {
    if (!Valid(l, index) || !lParam)
        return LB_ERR;
    const Item& item = l.items[index];
    if (!HasStrings(Style(hwnd))) {
        *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        // Without strings the item's value itself is copied out, and its size in bytes is
        // returned; LB_GETTEXTLEN reports the same size.
        return sizeof(ULONG_PTR);
    }
    // The caller's buffer holds LB_GETTEXTLEN + 1 characters, as documented.
    return CopyToBuffer(item.text, item.text.size() + 1, reinterpret_cast<LPWSTR>(lParam));
}

LRESULT SetItemHeight(HWND hwnd, ListBox& l, WPARAM index, LPARAM height) {
    if (height <= 0 || height > kMaxItemHeight)
        return LB_ERR;
    // With variable heights only the named item changes; otherwise the index is ignored and the
    // height applies to all rows.
    if (Style(hwnd) & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(l, index))
            return LB_ERR;
        l.items[index].height = static_cast<int>(height);
    } else {
        l.itemHeight = static_cast<int>(height);
    }
    UpdateScrollBar(hwnd, l);
    Redraw(hwnd);
    return LB_OKAY;
}

void Scroll(HWND hwnd, ListBox& l, WORD request) {
    const int page = std::max(VisibleRows(hwnd, l) - 1, 1);
    switch (request) {
    case SB_LINEUP: SetTop(hwnd, l, l.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, l, l.top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, l, l.top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, l, l.top + page); break;
    case SB_TOP: SetTop(hwnd, l, 0); break;
    // The count lies past the limit on purpose; SetTop clamps it to the last full page.
    case SB_BOTTOM: SetTop(hwnd, l, Count(l)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position in the scroll message has only 16 bits, so the full 32-bit track position
        // is asked for instead.
        SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        SetTop(hwnd, l, si.nTrackPos);
        break;
    }
    default: break;
    }
}

void Create(HWND hwnd, ListBox& l) {
    l.itemHeight = LineHeightOf(l.font);
    // A fixed-height owner is asked once, for the whole list, with the font's line height as the
    // default. Variable heights are asked for per item in Insert.
    if (Style(hwnd) & LBS_OWNERDRAWFIXED)
        l.itemHeight = Measure(hwnd, 0, 0, l.itemHeight);
    UpdateScrollBar(hwnd, l);
}

// Without LBS_NOINTEGRALHEIGHT a list shows whole items only.
void KeepIntegralHeight(HWND hwnd, const ListBox& l, WINDOWPOS& pos) {
    const DWORD style = Style(hwnd);
    if ((pos.flags & SWP_NOSIZE) || (style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || InCombo(style))
        return;
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The borders and any horizontal bar: the window height less the client height, taken before
    // the resize.
    const int frame = (window.bottom - window.top) - client.bottom;
    const int inside = pos.cy - frame;
    // Rounds the client part down to whole rows. With a frame of 4 and 16-pixel rows, a requested
    // height of 107 leaves 103 inside, which is 6 rows, so the window becomes 4 + 96 = 100. A
    // height of one row or less is left as requested.
    if (inside > l.itemHeight)
        pos.cy = frame + inside / l.itemHeight * l.itemHeight;
}

// Shared by both window classes; the LBS_COMBOBOX style, not the class, selects the combo
// behaviour. Messages that arrive while no state is attached go to DefWindowProcW. The cases
// mostly unpack parameters and check indexes, then leave the work to the helpers above.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBox* l = AttachOrDetach<ListBox>(hwnd, message);
    if (!l)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        // A combo box hands itself over when it makes its list.
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Read now, while the style still tells what the creator asked for; showing and hiding the
        // bar changes the bit later.
        l->verticalBar = (Style(hwnd) & WS_VSCROLL) != 0;
        if (InCombo(Style(hwnd)) && cs)
            l->combo = static_cast<HWND>(cs->lpCreateParams);
        else if ((Style(hwnd) & (WS_POPUP | WS_CHILD)) == WS_POPUP && cs)
            l->creator = cs->hwndParent;
        // Runs after the combo and creator handles are stored, because measuring sends
        // WM_MEASUREITEM to a target found through them.
        Create(hwnd, *l);
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd, *l);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: Paint fills the rows it draws and the area below them,
        // and erasing first would only add flicker.
        return 1;
    case WM_SIZE:
        // A taller window shows more rows, which lowers the scroll limit; the current top may now
        // be too large.
        SetTop(hwnd, *l, l->top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_WINDOWPOSCHANGING:
        KeepIntegralHeight(hwnd, *l, *reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_SETFONT:
        l->font = reinterpret_cast<HFONT>(wParam);
        // An owner-drawn list keeps the height its owner gave, whatever the font.
        if (!OwnerDrawn(Style(hwnd)))
            l->itemHeight = LineHeightOf(l->font);
        UpdateScrollBar(hwnd, *l);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l->font);
    case WM_SETREDRAW: {
        // The style shows whether the list draws, as on Windows.
        const DWORD style = Style(hwnd);
        // Redraw tests this style bit, so while it is set, changes to the list do not invalidate
        // the window. Turning drawing on again repaints everything, since the changes in between
        // left no trace.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style & ~LBS_NOREDRAW : style | LBS_NOREDRAW));
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (wParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETDLGCODE:
        // Without these answers the dialog manager would use the arrow keys to move between
        // controls, and characters as mnemonics.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        l->focused = true;
        Redraw(hwnd);
        Notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l->focused = false;
        Redraw(hwnd);
        Notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, *l, wParam);
        return 0;
    case WM_CHAR:
        CharTyped(hwnd, *l, static_cast<wchar_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(hwnd, *l, PointOf(lParam), message == WM_LBUTTONDBLCLK, wParam);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(hwnd, *l, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(hwnd, *l, PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window may take the capture in the middle of a drag; the list must then stop
        // following the mouse.
        l->tracking = false;
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicking the dropped list must not activate it, because the combo box keeps the focus on
        // its behalf.
        if (InCombo(Style(hwnd)))
            return MA_NOACTIVATE;
        break;
    case WM_VSCROLL:
        Scroll(hwnd, *l, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // A notch away from the user is a positive delta and scrolls up: 120 moves the top back 3
        // rows, -240 moves it on by 6. SetTop limits the result.
        SetTop(hwnd, *l, l->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines);
        return 0;
    case LB_ADDSTRING:
        return Insert(hwnd, *l, -1, lParam, (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(hwnd, *l, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING:
        return Delete(hwnd, *l, wParam);
    case LB_RESETCONTENT:
        Reset(hwnd, *l);
        return 0;
    case LB_GETCOUNT:
        return Count(*l);
    case LB_GETTEXT:
        return GetText(hwnd, *l, wParam, lParam);
    case LB_GETTEXTLEN:
        if (!Valid(*l, wParam))
            return LB_ERR;
        return HasStrings(Style(hwnd)) ? static_cast<LRESULT>(l->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
        return Valid(*l, wParam) ? static_cast<LRESULT>(l->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(*l, wParam))
            return LB_ERR;
        l->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_SETCURSEL:
        if (MultiSel(Style(hwnd)))
            return LB_ERR;
        // Clearing the selection returns LB_ERR although it succeeds; this is the documented
        // result of LB_SETCURSEL with -1.
        if (static_cast<int>(wParam) == -1) {
            SelectOnly(hwnd, *l, -1);
            Redraw(hwnd);
            return LB_ERR;
        }
        if (!Valid(*l, wParam))
            return LB_ERR;
        SelectOnly(hwnd, *l, static_cast<int>(wParam));
        EnsureVisible(hwnd, *l, static_cast<int>(wParam));
        Redraw(hwnd);
        return static_cast<LRESULT>(wParam);
    case LB_GETCURSEL:
        // A multiple-selection list has no single selected item, so the caret is returned.
        if (MultiSel(Style(hwnd)))
            return l->items.empty() ? LB_ERR : l->caret;
        return l->selection >= 0 ? l->selection : LB_ERR;
    case LB_SETSEL:
        return SetSel(hwnd, *l, wParam != 0, static_cast<int>(lParam));
    case LB_GETSEL:
        return Valid(*l, wParam) ? (l->items[wParam].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        if (!MultiSel(Style(hwnd)))
            return LB_ERR;
        return std::count_if(l->items.begin(), l->items.end(), [](const Item& i) { return i.selected; });
    case LB_GETSELITEMS:
        return MultiSel(Style(hwnd)) ? GetSelItems(*l, wParam, lParam) : LB_ERR;
    case LB_SELITEMRANGE:
        return SelectRange(hwnd, *l, wParam != 0, LOWORD(lParam), HIWORD(lParam));
    case LB_SELITEMRANGEEX:
        // The order of the two indexes carries the meaning: 2 and 5 select the items 2..5, while 5
        // and 2 clear them.
        if (static_cast<int>(wParam) <= static_cast<int>(lParam))
            return SelectRange(hwnd, *l, true, static_cast<int>(wParam), static_cast<int>(lParam));
        return SelectRange(hwnd, *l, false, static_cast<int>(lParam), static_cast<int>(wParam));
    case LB_GETTOPINDEX:
        return l->top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list too, where no index is valid.
        if (!Valid(*l, wParam) && !(wParam == 0 && l->items.empty()))
            return LB_ERR;
        SetTop(hwnd, *l, static_cast<int>(wParam));
        return LB_OKAY;
    case LB_GETITEMRECT:
        if (!Valid(*l, wParam) || !lParam)
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *l, static_cast<int>(wParam));
        return LB_OKAY;
    case LB_SETITEMHEIGHT:
        return SetItemHeight(hwnd, *l, wParam, lParam);
    case LB_GETITEMHEIGHT:
        if ((Style(hwnd) & LBS_OWNERDRAWVARIABLE) && !l->items.empty())
            return Valid(*l, wParam) ? l->items[wParam].height : LB_ERR;
        return l->itemHeight;
    case LB_GETCARETINDEX:
        return l->caret;
    case LB_SETCARETINDEX:
        if (!Valid(*l, wParam))
            return LB_ERR;
        l->caret = static_cast<int>(wParam);
        if (!LOWORD(lParam))
            EnsureVisible(hwnd, *l, l->caret);
        Redraw(hwnd);
        return LB_OKAY;
    case LB_GETANCHORINDEX:
        return l->anchor;
    case LB_SETANCHORINDEX:
        if (!Valid(*l, wParam))
            return LB_ERR;
        l->anchor = static_cast<int>(wParam);
        return LB_OKAY;
    case LB_FINDSTRING:
        return Find(*l, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(*l, wParam, lParam, true);
    case LB_SELECTSTRING: {
        const LRESULT found = Find(*l, wParam, lParam, false);
        if (found >= 0 && !MultiSel(Style(hwnd))) {
            SelectOnly(hwnd, *l, static_cast<int>(found));
            EnsureVisible(hwnd, *l, static_cast<int>(found));
            Redraw(hwnd);
        }
        return found;
    }
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(hwnd, *l, lParam);
    case kComboListOpening:
        // Sent to a combo's list; a non-zero wParam marks the opening press as still held, and the
        // next button release clears the mark.
        l->openPress = wParam != 0;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// Both classes share ListBoxProc. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and so for
// LBN_DBLCLK, to arrive at all. The combo's list uses CS_SAVEBITS, which suits a small window
// shown briefly over others.
void RegisterListBoxClasses() {
    RegisterControlClass(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
    RegisterControlClass(kComboListClass, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
}

}  // namespace platform::controls
