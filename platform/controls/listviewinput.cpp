// The list view's own handling of clicks and keys: the selection, the focus
// and the selection mark move as on Windows, each row's change going out as
// LVN_ITEMCHANGING/LVN_ITEMCHANGED. Handlers may delete rows or the list at
// any notification, so rows are found again by id after each one.
#include "platform/controls/internal/listview.h"

#include <algorithm>

namespace platform::controls::listview {

namespace {

// Gives 0 when the list is gone or the index is out of range. `Again` turns an id of 0 into -1, so
// "no row" passes through both without a separate test.
std::uint64_t IdOf(HWND hwnd, int index) {
    ListView* l = Data(hwnd);
    return l && Valid(*l, index) ? l->rows[static_cast<std::size_t>(index)].id : 0;
}

// `hint` is the index the row had before the last notification. The result replaces that index,
// and a negative one means the row or the list has gone.
int Again(HWND hwnd, std::uint64_t id, int hint) {
    ListView* l = Data(hwnd);
    return l && id ? Find(*l, id, hint) : -1;
}

void SetMark(HWND hwnd, int index) {
    if (ListView* l = Data(hwnd))
        l->mark = index;
}

// Selects the rows from `first` to `last` (the target included) and, unless
// `add`, deselects every other row; top to bottom, one change per row.
void SelectRange(HWND hwnd, int first, int last, bool add) {
    // `Data` and `Count` are read anew on each pass, since `ChangeState` notifies and a handler
    // may delete rows or the list.
    for (int i = 0; Data(hwnd) && i < Count(*Data(hwnd)); ++i) {
        const bool inside = i >= first && i <= last;
        if (!inside && add)
            continue;
        const bool selected = (StateOf(hwnd, i) & LVIS_SELECTED) != 0;
        // Rows already in the wanted state cause no change. With rows 1 to 3 selected and a range
        // of 2 to 4 without `add`, only row 1 (off) and row 4 (on) are changed.
        if (selected != inside)
            ChangeState(hwnd, i, LVIS_SELECTED, inside ? LVIS_SELECTED : 0);
    }
}

// Matters only for Ctrl without Shift: a click toggles the row, a key just moves the focus.
enum class Move { Click, Key };

// The selection after a click on `target` (or a key that moves the focus
// there) with Ctrl and Shift as given. A plain pick deselects the other rows
// first, then the focus leaves its row, then the target takes the focus and
// the selection in one change.
void Pick(HWND hwnd, int target, bool ctrl, bool shift, Move how) {
    ListView* l = Data(hwnd);
    if (!l)
        return;
    // A click on empty space arrives as -1: it clears the selection unless Ctrl or Shift is down,
    // and leaves the mark alone.
    if (!Valid(*l, target)) {
        if (!ctrl && !shift)
            SetAllStates(hwnd, LVIS_SELECTED, 0, -1);
        return;
    }
    // Dropping the modifiers sends single-selection lists down the plain path, which deselects the
    // other rows.
    if (StyleOf(hwnd) & LVS_SINGLESEL)
        ctrl = shift = false;
    const std::uint64_t id = IdOf(hwnd, target);
    if (shift) {
        // The mark stays put while Shift picks extend from it: with the mark at 5, Shift and row 2
        // select 2 to 5, then Shift and row 8 select 5 to 8. Without a valid mark the target is
        // the anchor.
        const int anchor = Valid(*l, l->mark) ? l->mark : target;
        const std::uint64_t anchorId = IdOf(hwnd, anchor);
        SelectRange(hwnd, std::min(anchor, target), std::max(anchor, target), ctrl);
        if ((target = Again(hwnd, id, target)) >= 0)
            ChangeState(hwnd, target, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        // Only a missing mark is set here. Moving a valid one would make the next Shift pick start
        // from the wrong row.
        if ((l = Data(hwnd)) && !Valid(*l, l->mark))
            SetMark(hwnd, Again(hwnd, anchorId, anchor));
        return;
    }
    if (ctrl) {
        if (how == Move::Key) {
            ChangeState(hwnd, target, LVIS_FOCUSED, LVIS_FOCUSED);
            return;
        }
        const UINT selected = StateOf(hwnd, target) & LVIS_SELECTED;
        if ((target = Again(hwnd, id, target)) < 0)
            return;
        // Both bits are in the mask, so a selected row gets the value LVIS_FOCUSED alone and loses
        // its selection in the same change that gives it the focus.
        ChangeState(hwnd, target, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | (selected ? 0 : LVIS_SELECTED));
        SetMark(hwnd, Again(hwnd, id, target));
        return;
    }
    if (!SetAllStates(hwnd, LVIS_SELECTED, 0, target) || (target = Again(hwnd, id, target)) < 0)
        return;
    ChangeState(hwnd, target, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    SetMark(hwnd, Again(hwnd, id, target));
}

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// For a row of -1, `lParam` stays 0. `alive` is dropped here, so callers must fetch `Data` again
// before touching the list.
LRESULT NotifyActivate(HWND hwnd, UINT code, POINT p, int row, int column, UINT keys) {
    NMITEMACTIVATE nm{};
    nm.iItem = row;
    nm.iSubItem = column;
    nm.ptAction = p;
    nm.uKeyFlags = keys;
    if (ListView* l = Data(hwnd); l && Valid(*l, row))
        nm.lParam = l->rows[static_cast<std::size_t>(row)].param;
    bool alive = true;
    return Notify(hwnd, nm.hdr, code, alive);
}

// SetFocus sends its focus messages before it returns, so handlers may run inside it and pointers
// to the list must be fetched again afterwards.
void TakeFocus(HWND hwnd) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
}

}  // namespace

void LeftButtonDown(HWND hwnd, POINT p, WPARAM keys, bool doubleClick) {
    KillTimer(hwnd, kLabelEditTimer);
    ListView* l = Data(hwnd);
    l->editCandidate = -1;
    // Read before `TakeFocus`, so that a click which only brings the focus to the list does not
    // arm a label edit.
    const bool hadFocus = GetFocus() == hwnd;
    TakeFocus(hwnd);
    if (!(l = Data(hwnd)))
        return;
    int column = -1;
    UINT flags = 0;
    const int row = HitTest(hwnd, *l, p, &column, &flags);
    const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    // A press on the only selected, focused row may become a label edit.
    bool armed = false;
    // Decided before `Pick`, which would itself make the clicked row focused and selected and so
    // hide whether it was so beforehand.
    if (row >= 0 && hadFocus && !doubleClick && !ctrl && !shift && column == 0 && (StyleOf(hwnd) & LVS_EDITLABELS)) {
        const UINT state = StateOf(hwnd, row);
        armed = (state & (LVIS_FOCUSED | LVIS_SELECTED)) == (LVIS_FOCUSED | LVIS_SELECTED) &&
                SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
    }
    const std::uint64_t id = IdOf(hwnd, row);
    Pick(hwnd, row, ctrl, shift, Move::Click);
    if (!(l = Data(hwnd)))
        return;
    const int now = Again(hwnd, id, row);
    // Returns before `pressed` is set, so the release after a double click sends no further
    // NM_CLICK.
    if (doubleClick) {
        NotifyActivate(hwnd, NM_DBLCLK, p, now, now >= 0 ? column : -1, static_cast<UINT>(keys));
        return;
    }
    l->pressed = true;
    if (armed && now >= 0) {
        l->editCandidate = now;
        l->editId = id;
    }
}

void LeftButtonUp(HWND hwnd, POINT p, WPARAM keys) {
    ListView* l = Data(hwnd);
    if (!l->pressed)
        return;
    l->pressed = false;
    int column = -1;
    UINT flags = 0;
    const int row = HitTest(hwnd, *l, p, &column, &flags);
    const std::uint64_t id = IdOf(hwnd, row);
    NotifyActivate(hwnd, NM_CLICK, p, row, column, static_cast<UINT>(keys));
    if (!(l = Data(hwnd)))
        return;
    // The edit waits out the double-click time, so a second press can still cancel it by killing
    // the timer. The release must be on the row that was pressed, compared by id because indexes
    // may have shifted.
    if (l->editCandidate >= 0 && id && id == l->editId)
        SetTimer(hwnd, kLabelEditTimer, GetDoubleClickTime(), nullptr);
    else
        l->editCandidate = -1;
}

// The slow second click's time is up: the parent hears LVN_BEGINLABELEDIT.
// Its answer is not waited on: the list opens no editor of its own.
void LabelEditTimer(HWND hwnd) {
    // SetTimer repeats until killed, so this makes it fire once.
    KillTimer(hwnd, kLabelEditTimer);
    ListView* l = Data(hwnd);
    const int row = l->editCandidate >= 0 ? Find(*l, l->editId, l->editCandidate) : -1;
    l->editCandidate = -1;
    // The focus may have moved to another row during the wait, which drops the edit.
    if (row < 0 || !(StateOf(hwnd, row) & LVIS_FOCUSED) || !(l = Data(hwnd)))
        return;
    wchar_t text[260] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (!(l = Data(hwnd)) || !Valid(*l, row))
        return;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    info.item.iItem = row;
    info.item.pszText = text;
    info.item.cchTextMax = 260;
    info.item.lParam = l->rows[static_cast<std::size_t>(row)].param;
    info.item.state = LVIS_FOCUSED | LVIS_SELECTED;
    bool alive = true;
    Notify(hwnd, info.hdr, LVN_BEGINLABELEDITW, alive);
}

void RightButtonDown(HWND hwnd, POINT p) {
    KillTimer(hwnd, kLabelEditTimer);
    TakeFocus(hwnd);
    ListView* l = Data(hwnd);
    if (!l)
        return;
    l->editCandidate = -1;
    int column = -1;
    UINT flags = 0;
    const int row = HitTest(hwnd, *l, p, &column, &flags);
    // A right click inside the selection keeps all of it and moves only the focus; elsewhere it
    // acts as a plain pick, whatever modifiers are held.
    if (row >= 0 && (StateOf(hwnd, row) & LVIS_SELECTED)) {
        if (const int now = Again(hwnd, IdOf(hwnd, row), row); now >= 0)
            ChangeState(hwnd, now, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    Pick(hwnd, row, false, false, Move::Click);
}

// The parent hears LVN_KEYDOWN before the list acts, so count, focus and scroll position are read
// afterwards and include what the handler changed.
void KeyDown(HWND hwnd, WPARAM key) {
    NMLVKEYDOWN down{};
    down.wVKey = static_cast<WORD>(key);
    bool alive = true;
    Notify(hwnd, down.hdr, LVN_KEYDOWN, alive);
    ListView* l = Data(hwnd);
    if (!alive || !l)
        return;
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    const int count = Count(*l);
    const int focus = FocusedRow(hwnd);
    if (!(l = Data(hwnd)))
        return;
    const int page = VisibleRows(hwnd, *l);
    // The cap covers a last page that is not full: top 10, page 8 and count 15 give 14, not 17.
    const int bottom = std::min(l->top + page - 1, count - 1);
    int target = -1;
    switch (key) {
    case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
    case VK_DOWN: target = focus < 0 ? 0 : focus + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR:
        // Goes first to the top visible row, then back a page less one row. With top 10 and page
        // 8, focus 14 goes to 10, and focus 10 goes to 3.
        target = focus < 0 ? 0 : (focus > l->top ? l->top : focus - (page - 1));
        break;
    case VK_NEXT:
        // The mirror case: with top 10, page 8 and 100 rows, focus 12 goes to 17, and focus 17
        // goes to 24.
        target = focus < 0 ? 0 : (focus < bottom && focus >= l->top ? bottom : focus + (page - 1));
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int line = LineHeightOf(FontOrDefault(l->font));
        ScrollTo(hwnd, *l, l->scrollX + (key == VK_LEFT ? -line : line));
        return;
    }
    case VK_SPACE:
        if (focus < 0)
            return;
        // Handled here because `Pick` with Ctrl and a key would only move the focus, not toggle
        // the row.
        if (ctrl) {
            const UINT selected = StateOf(hwnd, focus) & LVIS_SELECTED;
            ChangeState(hwnd, focus, LVIS_SELECTED, selected ? 0 : LVIS_SELECTED);
            SetMark(hwnd, focus);
        } else {
            Pick(hwnd, focus, false, shift, Move::Key);
        }
        return;
    default:
        return;
    }
    // Must precede the clamp, whose upper bound would be -1, below its lower bound, and std::clamp
    // is undefined then.
    if (count == 0)
        return;
    // Brings overshoots back to the ends: Up on row 0 gives -1, which becomes 0.
    target = std::clamp(target, 0, count - 1);
    const std::uint64_t id = IdOf(hwnd, target);
    Pick(hwnd, target, ctrl, shift, Move::Key);
    // A result of 0 or more proves the list still exists, so `Data` can be dereferenced here.
    if ((target = Again(hwnd, id, target)) >= 0)
        EnsureVisible(hwnd, *Data(hwnd), target);
}

}  // namespace platform::controls::listview
