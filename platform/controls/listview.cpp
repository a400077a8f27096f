// The "SysListView32" class's window procedure, report view: rows of items
// and sub-items under a header, owner-drawn or drawn as text, with the
// selection and focus states kept per row or asked of the parent.
#include "platform/controls/internal/headerowner.h"
#include "platform/controls/internal/listview.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>
#include <utility>

using namespace platform::controls;
using namespace platform::controls::listview;

namespace platform::controls::listview {

// Keeps a report list's rows in a ListView attached to the window, and its columns in a child
// header control whose item rectangles decide where cells lie. ListViewProc takes each message and
// hands it to a function that reads or changes that state, then Layout, SetTop and ScrollTo bring
// header, scroll bars and positions back in line. States and texts may belong to the parent, which
// StateOf and TextOf ask through Notify. Such a call can run code that changes rows or destroys
// the window, so afterwards Data is read again and a row is found by its id, not its old index.
ListView* Data(HWND hwnd) { return DataOf<ListView>(hwnd); }
int Count(const ListView& l) { return static_cast<int>(l.rows.size()); }
bool Valid(const ListView& l, int index) { return index >= 0 && index < Count(l); }

// Ids stay with a row while indexes shift, so this turns a remembered id back into a current
// index. The hint is tried first, which avoids the full scan when nothing moved; -1 means the row
// is gone.
int Find(const ListView& l, std::uint64_t id, int hint) {
    if (Valid(l, hint) && l.rows[static_cast<std::size_t>(hint)].id == id)
        return hint;
    for (int i = 0; i < Count(l); ++i)
        if (l.rows[static_cast<std::size_t>(i)].id == id)
            return i;
    return -1;
}

namespace {

// Without a small image list the result stays 0, so the std::max in RowHeight falls back to the
// font's height.
int SmallImageHeight(const ListView& l) {
    int cx = 0, cy = 0;
    if (l.images[LVSIL_SMALL])
        ImageList_GetIconSize(l.images[LVSIL_SMALL], &cx, &cy);
    return cy;
}

int SmallImageWidth(const ListView& l) {
    int cx = 0, cy = 0;
    if (l.images[LVSIL_SMALL])
        ImageList_GetIconSize(l.images[LVSIL_SMALL], &cx, &cy);
    return cx;
}

}  // namespace

// Owner-drawn rows take their height from the parent's WM_MEASUREITEM,
// asked again after the font or the style changed.
int RowHeight(HWND hwnd, ListView& l) {
    // A height of 0 means not known yet. Changes of font, style or image list reset it to 0 to
    // force a new calculation.
    if (l.rowHeight > 0)
        return l.rowHeight;
    // The two extra pixels leave a little room around the text: a 16 pixel line gives an 18 pixel
    // row, unless the small images are taller.
    int height = std::max(LineHeightOf(FontOrDefault(l.font)) + 2, SmallImageHeight(l));
    if (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) {
        const UINT id = ControlId(hwnd);
        // The default height goes in as itemHeight, so a parent that doesn't answer leaves a
        // usable value.
        MEASUREITEMSTRUCT mis{ODT_LISTVIEW, id, 0, 0, static_cast<UINT>(height), 0};
        l.rowHeight = height;  // a measure request that comes back in finds an answer
        if (HWND target = NotifyTarget(hwnd))
            SendMessageW(target, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
        // The parent's handler may have destroyed the window, so the state is looked up again
        // before the answer is cached.
        ListView* now = Data(hwnd);
        if (!now)
            return height;
        // At least 1, because VisibleRows, HitTest and ScrollBy divide by the row height.
        height = std::max(static_cast<int>(mis.itemHeight), 1);
        now->rowHeight = height;
        return height;
    }
    l.rowHeight = height;
    return height;
}

// Measured from the header's window rectangle, so it depends on PlaceHeader having sized the
// header. A hidden header counts as 0 and the rows then start at the client's top edge.
int HeaderHeight(HWND hwnd, const ListView& l) {
    if (!l.header || (StyleOf(hwnd) & LVS_NOCOLUMNHEADER))
        return 0;
    RECT r{};
    GetWindowRect(l.header, &r);
    return r.bottom - r.top;
}

// The right edge of the last header item, in header coordinates without the scroll offset. No
// header or no columns gives 0.
int TotalWidth(const ListView& l) {
    const int count = l.header ? static_cast<int>(SendMessageW(l.header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    RECT r{};
    if (count <= 0 || !SendMessageW(l.header, HDM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&r)))
        return 0;
    return r.right;
}

int VisibleRows(HWND hwnd, ListView& l) {
    const RECT client = ClientRectOf(hwnd);
    // Counts whole rows only. With a client bottom of 300, a header of 24 and rows of 18 this is
    // 276 / 18 = 15. The minimum of 1 keeps paging moving in a window too low for a single row.
    return std::max(1, (client.bottom - HeaderHeight(hwnd, l)) / RowHeight(hwnd, l));
}

// Client coordinates, for rows in or out of view. With a header of 24, rows of 18 and l.top at 10,
// row 12 spans 24 + 2 * 18 = 60 to 78. A row above l.top gets a position above the header's lower
// edge, so callers must not take the result as visible.
RECT RowBounds(HWND hwnd, ListView& l, int index) {
    const int h = RowHeight(hwnd, l);
    const int top = HeaderHeight(hwnd, l) + (index - l.top) * h;
    return RECT{-l.scrollX, top, TotalWidth(l) - l.scrollX, top + h};
}

namespace {

void UpdateScrollBars(HWND hwnd, ListView& l) {
    // While redraw is off the bars are left alone; WM_SETREDRAW runs Layout when it is turned on
    // again, which brings them up to date.
    if (!l.redraw || (StyleOf(hwnd) & LVS_NOSCROLL))
        return;
    const RECT client = ClientRectOf(hwnd);
    // The range ends at the last row and the page is the visible count, so the largest position
    // Windows allows equals the limit in SetTop: for 100 rows with 20 visible, 99 - 20 + 1 = 80.
    SCROLLINFO v{sizeof(v), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(Count(l) - 1, 0),
                 static_cast<UINT>(VisibleRows(hwnd, l)), l.top, 0};
    SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
    // Showing or hiding a scroll bar resizes the client area and can send WM_SIZE from inside this
    // call, so the state is read again before the second bar is set.
    ListView* now = Data(hwnd);
    if (!now)
        return;
    SCROLLINFO h{sizeof(h), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(TotalWidth(*now) - 1, 0),
                 static_cast<UINT>(std::max<LONG>(client.right, 0)), now->scrollX, 0};
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
}

// Puts the header at the top, moved left by the horizontal scroll position.
void PlaceHeader(HWND hwnd, ListView& l) {
    if (!l.header)
        return;
    const RECT client = ClientRectOf(hwnd);
    RECT r{0, 0, client.right, client.bottom};
    // HDM_LAYOUT fills this in with the position the header wants for the given rectangle; only
    // the height is taken from it.
    WINDOWPOS pos{};
    HDLAYOUT layout{&r, &pos};
    SendMessageW(l.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    const bool hidden = (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) != 0;
    // The header starts at -scrollX, so it must be that much wider to reach the right edge. With a
    // client width of 300 and a scroll of 50 it is at least 350 wide and covers -50 to 300.
    const int width = std::max<int>(client.right + l.scrollX, TotalWidth(l));
    SetWindowPos(l.header, nullptr, -l.scrollX, 0, width, pos.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

}  // namespace

void Invalidate(HWND hwnd, const ListView& l) {
    if (l.redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// RowBounds covers just the columns and moves with the scroll position, so the sides are replaced
// by the client's to repaint the whole strip. Nothing happens for an invalid index or while redraw
// is off.
void InvalidateRow(HWND hwnd, ListView& l, int index) {
    if (!l.redraw || !Valid(l, index))
        return;
    RECT r = RowBounds(hwnd, l, index);
    const RECT client = ClientRectOf(hwnd);
    r.left = 0;
    r.right = client.right;
    InvalidateRect(hwnd, &r, FALSE);
}

// The one place that moves the first visible row. It clamps the request, so callers may pass any
// value: with 100 rows and 20 visible, 95 becomes 80 and -3 becomes 0. If all rows fit, the result
// is 0.
void SetTop(HWND hwnd, ListView& l, int top) {
    const int last = std::max(0, Count(l) - VisibleRows(hwnd, l));
    top = std::clamp(top, 0, last);
    if (top != l.top) {
        l.top = top;
        Invalidate(hwnd, l);
    }
    // Done even when the top row stays the same, because callers such as Removed come here after
    // the row count changed.
    UpdateScrollBars(hwnd, l);
}

// Horizontal counterpart of SetTop, in pixels. The limit is the total column width less the client
// width, or 0 when the columns fit.
void ScrollTo(HWND hwnd, ListView& l, int x) {
    const RECT client = ClientRectOf(hwnd);
    x = std::clamp(x, 0, std::max(0, TotalWidth(l) - static_cast<int>(client.right)));
    if (x != l.scrollX) {
        l.scrollX = x;
        // The header is a separate window, so it has to be moved along for the headings to stay
        // above their cells.
        PlaceHeader(hwnd, l);
        Invalidate(hwnd, l);
    }
    UpdateScrollBars(hwnd, l);
}

void EnsureVisible(HWND hwnd, ListView& l, int index) {
    if (!Valid(l, index))
        return;
    const int rows = VisibleRows(hwnd, l);
    // Scrolls as little as needed: a row above the view becomes the first one, a row below it the
    // last. With l.top at 10 and 15 visible rows, row 30 sets the top to 30 - 15 + 1 = 16, so rows
    // 16 to 30 show.
    if (index < l.top)
        SetTop(hwnd, l, index);
    else if (index >= l.top + rows)
        SetTop(hwnd, l, index - rows + 1);
}

// Returns the row under a client point, or -1 with a flag that tells on which side the point
// missed. The column result is -1 for a point outside the client area or over the header.
int HitTest(HWND hwnd, ListView& l, POINT p, int* column, UINT* flags) {
    *column = -1;
    const RECT client = ClientRectOf(hwnd);
    const int headerHeight = HeaderHeight(hwnd, l);
    if (p.y < headerHeight) {
        *flags = LVHT_ABOVE;
        return -1;
    }
    if (p.y >= client.bottom) {
        *flags = LVHT_BELOW;
        return -1;
    }
    if (p.x < 0) {
        *flags = LVHT_TOLEFT;
        return -1;
    }
    if (p.x >= client.right) {
        *flags = LVHT_TORIGHT;
        return -1;
    }
    // Inverse of RowBounds: with l.top at 10, a header of 24 and rows of 18, y = 60 gives 10 + 36
    // / 18 = row 12.
    const int row = l.top + (p.y - headerHeight) / RowHeight(hwnd, l);
    // The header's item rectangles know nothing of scrolling, so the point is moved into their
    // coordinates instead.
    const int x = p.x + l.scrollX;
    const int columns = static_cast<int>(SendMessageW(l.header, HDM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < columns; ++c) {
        RECT r{};
        SendMessageW(l.header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r));
        if (x >= r.left && x < r.right)
            *column = c;
    }
    // A hit needs both a real row and a column. Space below the last row or to the right of the
    // last column counts as nowhere.
    if (!Valid(l, row) || *column < 0) {
        *flags = LVHT_NOWHERE;
        *column = Valid(l, row) ? -1 : *column;
        return -1;
    }
    const int image = SmallImageWidth(l);
    *flags = (*column == 0 && image > 0 && x < image) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return row;
}

// Sends a WM_NOTIFY to the parent and returns its answer, 0 without a target. The header must be
// the first member of the structure it belongs to, since the receiver casts its address back to
// the whole. Once this returns, references to rows and indexes may be stale; alive tells whether
// the window and its state still exist.
LRESULT Notify(HWND hwnd, NMHDR& header, UINT code, bool& alive) {
    header.hwndFrom = hwnd;
    header.idFrom = ControlId(hwnd);
    header.code = code;
    HWND target = NotifyTarget(hwnd);
    const LRESULT answer = target ? SendMessageW(target, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
    alive = IsWindow(hwnd) && Data(hwnd) != nullptr;
    return answer;
}

// Merges the stored state bits with those the parent keeps, named by callbackMask. The parent is
// asked only when a wanted bit is in that mask. With LVIS_SELECTED (2) in the mask and
// LVIS_FOCUSED (1) stored, the result is 1, or 3 if the parent answers 2. An invalid index or a
// window destroyed meanwhile gives 0.
UINT StateOf(HWND hwnd, int index, UINT wanted) {
    ListView* l = Data(hwnd);
    if (!l || !Valid(*l, index))
        return 0;
    const Row& row = l->rows[static_cast<std::size_t>(index)];
    UINT state = row.state & ~l->callbackMask;
    const UINT mask = l->callbackMask & wanted;
    if (!mask)
        return state;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_STATE;
    info.item.iItem = index;
    info.item.stateMask = mask;
    info.item.lParam = row.param;
    bool alive = true;
    Notify(hwnd, info.hdr, LVN_GETDISPINFOW, alive);
    if (!alive)
        return 0;
    return state | (info.item.state & mask);
}

int FocusedRow(HWND hwnd) {
    ListView* l = Data(hwnd);
    if (!l)
        return -1;
    // With the focus bit stored here the rows can be searched directly. Otherwise each row up to
    // the focused one costs a notification to the parent, and the window is checked again on each
    // pass.
    if (!(l->callbackMask & LVIS_FOCUSED)) {
        for (int i = 0; i < Count(*l); ++i)
            if (l->rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)
                return i;
        return -1;
    }
    for (int i = 0; Data(hwnd) && i < Count(*Data(hwnd)); ++i)
        if (StateOf(hwnd, i) & LVIS_FOCUSED)
            return i;
    return -1;
}

// Changes the masked state bits of one row, with LVN_ITEMCHANGING before and LVN_ITEMCHANGED
// after. The result is true when the row already had the wanted state, and false when the index is
// invalid, the mask is empty, the parent refused, or the row or window went away.
bool ChangeState(HWND hwnd, int index, UINT mask, UINT value) {
    ListView* l = Data(hwnd);
    if (!l || !Valid(*l, index) || !mask)
        return false;
    // Every notification below may shift the rows, so the row is followed by this id and index is
    // refreshed after each one.
    const std::uint64_t id = l->rows[static_cast<std::size_t>(index)].id;
    // Only one row holds the focus, so the previous one loses it first. The nested call passes a
    // value of 0 and so can't enter this branch again. When the parent keeps the focus bit,
    // clearing the old row is left to the parent.
    if ((mask & value & LVIS_FOCUSED) && !(l->callbackMask & LVIS_FOCUSED)) {
        const int previous = FocusedRow(hwnd);
        if (previous >= 0 && previous != index) {
            ChangeState(hwnd, previous, LVIS_FOCUSED, 0);
            if (!(l = Data(hwnd)) || (index = Find(*l, id, index)) < 0)
                return false;
        }
    }
    const UINT old = StateOf(hwnd, index);
    if (!(l = Data(hwnd)) || (index = Find(*l, id, index)) < 0)
        return false;
    // Bits outside the mask are kept: with old = 3, mask = 2 and value = 0 the new state is 1.
    const UINT now = (old & ~mask) | (value & mask);
    if (now == old)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = l->rows[static_cast<std::size_t>(index)].param;
    bool alive = true;
    // A non-zero answer refuses the change. Nothing has been stored at this point, so there is
    // nothing to undo.
    if (Notify(hwnd, nm.hdr, LVN_ITEMCHANGING, alive) || !alive)
        return false;
    l = Data(hwnd);
    if ((index = Find(*l, id, index)) < 0)
        return false;
    Row& row = l->rows[static_cast<std::size_t>(index)];
    // Bits kept by the parent are not stored here. The row is still repainted and LVN_ITEMCHANGED
    // sent, so the parent can follow the change.
    const UINT kept = mask & ~l->callbackMask;
    row.state = (row.state & ~kept) | (now & kept);
    InvalidateRow(hwnd, *l, index);
    nm = NMLISTVIEW{};
    nm.iItem = index;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = row.param;
    Notify(hwnd, nm.hdr, LVN_ITEMCHANGED, alive);
    return alive;
}

// Applies one state to all rows except an optional one to keep. The result tells whether the
// window survived, not whether each row changed: a row whose change is refused is passed over.
bool SetAllStates(HWND hwnd, UINT mask, UINT value, int keep) {
    ListView* l = Data(hwnd);
    if (!l)
        return false;
    // The row to keep is remembered by id, since its index may shift during the loop. Here 0
    // stands for no row to keep, which relies on real ids being non-zero.
    const std::uint64_t keepId = Valid(*l, keep) ? l->rows[static_cast<std::size_t>(keep)].id : 0;
    for (int i = 0; (l = Data(hwnd)) && i < Count(*l); ++i) {
        if (keepId && l->rows[static_cast<std::size_t>(i)].id == keepId)
            continue;
        // Skips rows that already match, which spares them the notifications. State 3 against
        // value 2 differs in bit 1, and with mask 2 that leaves 0.
        if (((StateOf(hwnd, i) ^ value) & mask) == 0)
            continue;
        ChangeState(hwnd, i, mask, value);
    }
    return Data(hwnd) != nullptr;
}

}  // namespace platform::controls::listview

namespace {

constexpr int kTextMargin = 6;
// Twice kTextMargin, since DrawRow takes that margin from both sides of a cell. If it were
// smaller, the widest text of an auto-sized column would end in an ellipsis.
constexpr int kAutoSizeMargin = 12;
constexpr int kWheelRows = 3;

int ColumnCount(const ListView& l) {
    return l.header ? static_cast<int>(SendMessageW(l.header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// The rectangle is in header coordinates, so callers subtract scrollX to get client coordinates.
// For a column out of range r is left as it was.
bool ColumnRect(const ListView& l, int column, RECT& r) {
    return column >= 0 && column < ColumnCount(l) &&
           SendMessageW(l.header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
}

int ColumnFormat(const ListView& l, int column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(l.header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item.fmt & LVCFMT_JUSTIFYMASK;
}

// A sub-item's text, asked of the parent when it is a callback text.
std::wstring TextOf(HWND hwnd, int index, int subItem) {
    ListView* l = Data(hwnd);
    if (!l || !Valid(*l, index))
        return {};
    const Row& row = l->rows[static_cast<std::size_t>(index)];
    // A row stores texts only up to the highest sub-item set so far; a column beyond that is empty
    // and the parent isn't asked.
    if (subItem < 0 || static_cast<std::size_t>(subItem) >= row.texts.size())
        return {};
    // A stored text, even an empty one, is returned as it is. An entry without a value marks a
    // callback text and goes on to the parent.
    if (row.texts[static_cast<std::size_t>(subItem)])
        return *row.texts[static_cast<std::size_t>(subItem)];
    // The parent may write into this buffer or point pszText at a string of its own. Either way
    // the text is copied into the returned string before the buffer goes out of scope.
    wchar_t buffer[260] = {};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    info.item.lParam = row.param;
    bool alive = true;
    Notify(hwnd, info.hdr, LVN_GETDISPINFOW, alive);
    // LPSTR_TEXTCALLBACKW is a marker and not a readable address, so an answer that still holds it
    // counts as no text.
    if (!alive || !info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return {};
    return std::wstring(info.item.pszText);
}

// Runs after a change of size, font, style, images or columns. The header goes first, because its
// height decides how many rows fit; then both scroll positions are set to their present values,
// which clamps them to the new limits. The laidOut flag makes ListViewProc accept header layout
// messages from now on.
void Layout(HWND hwnd, ListView& l) {
    l.laidOut = true;
    PlaceHeader(hwnd, l);
    ScrollTo(hwnd, l, l.scrollX);
    SetTop(hwnd, l, l.top);
}

// --- Painting -------------------------------------------------------------------

void DrawRow(HWND hwnd, ListView& l, HDC dc, int index, const RECT& bounds) {
    // Asking for the state may run the parent's code, so the window and the index are checked
    // before a reference to the row is taken.
    const UINT state = StateOf(hwnd, index);
    if (!Data(hwnd) || !Valid(l, index))
        return;
    const Row& row = l.rows[static_cast<std::size_t>(index)];
    const bool focusShown = l.focused && (state & LVIS_FOCUSED);
    if (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) {
        const UINT id = ControlId(hwnd);
        UINT itemState = (state & LVIS_SELECTED) ? ODS_SELECTED : 0;
        if (focusShown)
            itemState |= ODS_FOCUS;
        if (!IsWindowEnabled(hwnd))
            itemState |= ODS_DISABLED;
        // The owner paints the entire row: no selection, image, text or focus rectangle is added
        // here. It gets the row's index as itemID and its param as itemData.
        DRAWITEMSTRUCT dis{ODT_LISTVIEW, id, static_cast<UINT>(index), ODA_DRAWENTIRE, itemState,
                           hwnd, dc, bounds, static_cast<ULONG_PTR>(row.param)};
        if (HWND target = NotifyTarget(hwnd))
            SendMessageW(target, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // Without the keyboard focus a selection is shown only under LVS_SHOWSELALWAYS.
    const bool selected = (state & LVIS_SELECTED) && (l.focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
    // Selection and focus rectangle cover just the first column, so the right edge comes from
    // header item 0, moved by the scroll position.
    RECT label = bounds;
    RECT first{};
    if (ColumnRect(l, 0, first))
        label.right = first.right - l.scrollX;
    const RECT fill = label;
    if (selected)
        FillSelection(dc, fill, l.focused);
    const int columns = ColumnCount(l);
    for (int c = 0; c < columns; ++c) {
        RECT cell{};
        ColumnRect(l, c, cell);
        OffsetRect(&cell, -l.scrollX, 0);
        cell.top = bounds.top;
        cell.bottom = bounds.bottom;
        if (c == 0 && l.images[LVSIL_SMALL]) {
            // The row reference is last used here, in the first pass and before TextOf can call
            // the parent. Using it further down would risk a reference to a row that has moved or
            // gone.
            ImageList_Draw(l.images[LVSIL_SMALL], row.image, dc, cell.left, cell.top, ILD_TRANSPARENT);
            cell.left += SmallImageWidth(l);
        }
        const std::wstring text = TextOf(hwnd, index, c);
        if (!Data(hwnd))
            return;
        // The highlight text colour goes with the focused selection colour; an unfocused selection
        // keeps the normal window text colour.
        const bool highlighted = selected && c == 0 && l.focused;
        SetTextColor(dc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                     : highlighted         ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT));
        RECT r{cell.left + kTextMargin, cell.top, cell.right - kTextMargin, cell.bottom};
        const int fmt = ColumnFormat(l, c);
        const UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : (fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT);
        // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (focusShown && !HidesFocus(hwnd))
        DrawFocusRect(dc, &fill);
}

// Starts at the first visible row, stops at the first one below the area and skips those that end
// above it, so a small repaint touches few rows. The window is checked on each pass because
// drawing a row may call the parent.
void DrawRows(HWND hwnd, ListView& l, HDC dc, const RECT& area) {
    SetBkMode(dc, TRANSPARENT);
    const int h = RowHeight(hwnd, l);
    for (int i = l.top; Data(hwnd) && i < Count(l); ++i) {
        const RECT bounds = RowBounds(hwnd, l, i);
        if (bounds.top >= area.bottom)
            break;
        if (bounds.top + h > area.top)
            DrawRow(hwnd, l, dc, i, bounds);
    }
}

// With LVS_EX_DOUBLEBUFFER the rows are drawn off screen and copied in one
// step; the owner's WM_ERASEBKGND still paints what lies below them.
void Paint(HWND hwnd, ListView& l) {
    PaintContext paint(hwnd, FontOrDefault(l.font));
    HDC dc = paint.dc();
    if (!dc)
        return;
    const RECT client = ClientRectOf(hwnd);
    const int top = HeaderHeight(hwnd, l);
    // The lower edge of the last row, or of the client if that comes first. With 3 rows left from
    // l.top, a header of 24 and rows of 18 this is 24 + 54 = 78, and nothing below 78 is drawn or
    // copied here.
    const int rowsBottom = std::min<int>(client.bottom, top + (Count(l) - l.top) * RowHeight(hwnd, l));
    if (rowsBottom <= top)
        return;
    // Limits the work to the part of the rows that needs repainting, and keeps it below the
    // header.
    RECT area{0, std::max<int>(top, paint.paint().top), client.right, std::min<int>(rowsBottom, paint.paint().bottom)};
    if (area.bottom <= area.top)
        return;
    if (!(l.exStyle & LVS_EX_DOUBLEBUFFER)) {
        DrawRows(hwnd, l, dc, area);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's DC, since a new memory DC holds a monochrome bitmap and would give
    // another one. It has the size of the client area, so DrawRows can use the same coordinates
    // for both targets.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, FontOrDefault(l.font));
    // The new bitmap's contents are undefined and the rows are drawn transparently, so the
    // background is filled first, in the colour WM_ERASEBKGND uses.
    FillRect(memory, &area, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawRows(hwnd, l, memory, area);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left, area.top,
           SRCCOPY);
    // The old objects go back in first, because GDI can't delete a bitmap that is still selected
    // into a DC.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// --- Items ----------------------------------------------------------------------

void StoreText(Row& row, int subItem, LPCWSTR text) {
    if (subItem < 0)
        return;
    // Gaps are filled with empty strings and not with unset entries, which would count as callback
    // texts. A row with one text that gets sub-item 3 grows to four entries, with 1 and 2 empty.
    if (row.texts.size() <= static_cast<std::size_t>(subItem))
        row.texts.resize(static_cast<std::size_t>(subItem) + 1, std::wstring());
    // Taking the value away marks the text as a callback, so TextOf asks the parent for it each
    // time.
    if (text == LPSTR_TEXTCALLBACKW)
        row.texts[static_cast<std::size_t>(subItem)].reset();
    else
        row.texts[static_cast<std::size_t>(subItem)] = std::wstring(text ? text : L"");
}

// Adds a row and returns its index, or -1 for a negative index or a sub-item other than 0. The row
// is complete and its id assigned before LVN_INSERTITEM goes out, so a handler can already use it.
LRESULT InsertItem(HWND hwnd, ListView& l, const LVITEMW* in) {
    if (!in || in->iItem < 0 || in->iSubItem != 0)
        return -1;
    Row row;
    row.id = l.nextId++;
    row.texts.emplace_back(std::wstring());
    if (in->mask & LVIF_TEXT)
        StoreText(row, 0, in->pszText);
    if (in->mask & LVIF_PARAM)
        row.param = in->lParam;
    if (in->mask & LVIF_IMAGE)
        row.image = in->iImage;
    if (in->mask & LVIF_INDENT)
        row.indent = in->iIndent;
    // Bits that the parent keeps are dropped, since StateOf would ignore a stored copy.
    if (in->mask & LVIF_STATE)
        row.state = in->state & in->stateMask & ~l.callbackMask;
    // Keeps the rule of one focused row; the others lose the bit without a state notification.
    if (row.state & LVIS_FOCUSED)
        for (Row& other : l.rows)
            other.state &= ~LVIS_FOCUSED;
    // An index past the end appends, so a caller may pass a very large number to add at the
    // bottom.
    const int index = std::min(in->iItem, Count(l));
    l.rows.insert(static_cast<std::size_t>(index), std::move(row));
    // Tells a running Sort that the rows it started with have changed.
    ++l.generation;
    // The selection mark stays with its row: at 4, an insertion at 2 moves it to 5. An unset mark
    // of -1 is below any index and stays.
    if (l.mark >= index)
        ++l.mark;
    UpdateScrollBars(hwnd, l);
    Invalidate(hwnd, l);
    NMLISTVIEW nm{};
    nm.iItem = index;
    bool alive = true;
    Notify(hwnd, nm.hdr, LVN_INSERTITEM, alive);
    return index;
}

// Follow-up to the removal of one row, called after the erase. A mark on that row is cleared and a
// later one moves up by one; SetTop then clamps the first visible row to the smaller count and
// updates the scroll bars.
void Removed(HWND hwnd, ListView& l, int index) {
    ++l.generation;
    if (l.mark == index)
        l.mark = -1;
    else if (l.mark > index)
        --l.mark;
    SetTop(hwnd, l, l.top);
    Invalidate(hwnd, l);
}

LRESULT DeleteItem(HWND hwnd, ListView& l, int index) {
    if (!Valid(l, index))
        return FALSE;
    const std::uint64_t id = l.rows[static_cast<std::size_t>(index)].id;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = l.rows[static_cast<std::size_t>(index)].param;
    bool alive = true;
    // Sent while the row still exists, so the parent can read it and release what param refers to.
    Notify(hwnd, nm.hdr, LVN_DELETEITEM, alive);
    ListView* now = Data(hwnd);
    // If the handler removed this row itself there is nothing left to erase, and the request
    // counts as done.
    if (!alive || !now || (index = Find(*now, id, index)) < 0)
        return alive ? TRUE : FALSE;
    now->rows.erase(static_cast<std::size_t>(index));
    Removed(hwnd, *now, index);
    return TRUE;
}

LRESULT DeleteAll(HWND hwnd, ListView& l) {
    NMLISTVIEW nm{};
    nm.iItem = -1;
    bool alive = true;
    // A non-zero answer means the parent doesn't want a separate LVN_DELETEITEM for each row.
    const bool quiet = Notify(hwnd, nm.hdr, LVN_DELETEALLITEMS, alive) != 0;
    if (!alive)
        return FALSE;
    if (!quiet) {
        // Each row hears of its deletion; a handler may change the rows meanwhile.
        std::vector<std::pair<std::uint64_t, LPARAM>> rows;
        for (const Row& row : Data(hwnd)->rows)
            rows.emplace_back(row.id, row.param);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ListView* now = Data(hwnd);
            // The rows stay in the list until all have been announced, so position i is normally
            // the right hint. A row that a handler already removed is not found and is skipped.
            const int index = now ? Find(*now, rows[i].first, static_cast<int>(i)) : -1;
            if (index < 0)
                continue;
            NMLISTVIEW each{};
            each.iItem = index;
            each.lParam = rows[i].second;
            Notify(hwnd, each.hdr, LVN_DELETEITEM, alive);
            if (!alive)
                return FALSE;
        }
    }
    ListView* now = Data(hwnd);
    now->rows.clear();
    ++now->generation;
    now->mark = -1;
    now->top = 0;
    // The top row is already 0, so this call serves to reset the scroll bars for the empty list.
    SetTop(hwnd, *now, 0);
    Invalidate(hwnd, *now);
    return TRUE;
}

// Fills in just the parts named in the item's mask. The row reference is used before text and
// state, since those two may call the parent; they start again from the index. FALSE at the end
// means the window was destroyed on the way.
LRESULT GetItem(HWND hwnd, ListView& l, LVITEMW* item) {
    if (!item || !Valid(l, item->iItem))
        return FALSE;
    const int index = item->iItem;
    const Row& row = l.rows[static_cast<std::size_t>(index)];
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_INDENT)
        item->iIndent = row.indent;
    if (item->mask & LVIF_TEXT) {
        if (item->pszText && item->cchTextMax > 0)
            CopyToBuffer(TextOf(hwnd, index, item->iSubItem), static_cast<std::size_t>(item->cchTextMax),
                         item->pszText);
    }
    if (item->mask & LVIF_STATE)
        item->state = StateOf(hwnd, index) & item->stateMask;
    return Data(hwnd) ? TRUE : FALSE;
}

// Non-state parts change with LVN_ITEMCHANGING/LVN_ITEMCHANGED, as the
// state does; a sub-item's text changes quietly.
LRESULT SetItem(HWND hwnd, ListView& l, const LVITEMW* in) {
    // Sub-item 0 is accepted even before any column exists, hence the minimum of 1.
    if (!in || !Valid(l, in->iItem) || in->iSubItem < 0 || in->iSubItem >= std::max(ColumnCount(l), 1))
        return FALSE;
    int index = in->iItem;
    const std::uint64_t id = l.rows[static_cast<std::size_t>(index)].id;
    if (in->iSubItem > 0) {
        if (in->mask & LVIF_TEXT) {
            StoreText(l.rows[static_cast<std::size_t>(index)], in->iSubItem, in->pszText);
            InvalidateRow(hwnd, l, index);
        }
        return TRUE;
    }
    // State is left out here, because ChangeState below sends its own pair of notifications for
    // it.
    const UINT parts = in->mask & (LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_INDENT);
    if (parts) {
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.uChanged = parts;
        nm.lParam = l.rows[static_cast<std::size_t>(index)].param;
        bool alive = true;
        // The parent may refuse the change, and in that case the state part is not applied either.
        if (Notify(hwnd, nm.hdr, LVN_ITEMCHANGING, alive) || !alive)
            return FALSE;
        ListView* now = Data(hwnd);
        if ((index = Find(*now, id, index)) < 0)
            return FALSE;
        Row& row = now->rows[static_cast<std::size_t>(index)];
        if (parts & LVIF_TEXT)
            StoreText(row, 0, in->pszText);
        if (parts & LVIF_PARAM)
            row.param = in->lParam;
        if (parts & LVIF_IMAGE)
            row.image = in->iImage;
        if (parts & LVIF_INDENT)
            row.indent = in->iIndent;
        InvalidateRow(hwnd, *now, index);
        nm = NMLISTVIEW{};
        nm.iItem = index;
        nm.uChanged = parts;
        nm.lParam = row.param;
        Notify(hwnd, nm.hdr, LVN_ITEMCHANGED, alive);
        // The handler may have moved or removed the row, so the index is found again before the
        // state is changed.
        if (!alive || (index = Find(*Data(hwnd), id, index)) < 0)
            return FALSE;
    }
    if ((in->mask & LVIF_STATE) && in->stateMask)
        return ChangeState(hwnd, index, in->stateMask, in->state) ? TRUE : FALSE;
    return TRUE;
}

LRESULT SetItemState(HWND hwnd, ListView& l, int index, const LVITEMW* in) {
    if (!in)
        return FALSE;
    // Index -1 addresses all rows. It has to be tested before Valid, which would reject it.
    if (index == -1)
        return SetAllStates(hwnd, in->stateMask, in->state, -1) ? TRUE : FALSE;
    if (!Valid(l, index))
        return FALSE;
    return ChangeState(hwnd, index, in->stateMask, in->state) ? TRUE : FALSE;
}

LRESULT GetNextItem(HWND hwnd, int start, UINT flags) {
    ListView* l = Data(hwnd);
    if (!l)
        return -1;
    // A start equal to the row count is allowed and gives the last row: with 5 rows, 5 leads to 4.
    if (flags & LVNI_ABOVE)
        return start > 0 && start <= Count(*l) ? start - 1 : -1;
    // A start of -1 gives row 0, if there is one.
    if (flags & LVNI_BELOW)
        return start >= -1 && start + 1 < Count(*l) ? start + 1 : -1;
    const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    // The search begins after start, so -1 covers the whole list and passing each result back in
    // walks all matches. A row must have all the wanted bits, not just one; with none wanted, the
    // next row is the answer.
    for (int i = std::max(start + 1, 0); (l = Data(hwnd)) && i < Count(*l); ++i) {
        if (!wanted || (StateOf(hwnd, i, wanted) & wanted) == wanted)
            return i;
    }
    return -1;
}

// A merge sort of a copy of the order: bounded whatever the comparisons
// answer. The comparison may run any code; the rows are only rearranged
// when no row came or went meanwhile.
LRESULT Sort(HWND hwnd, WPARAM value, PFNLVCOMPARE compare, bool byIndex) {
    ListView* l = Data(hwnd);
    if (!l || !compare)
        return FALSE;
    const std::uint64_t generation = l->generation;
    const int n = Count(*l);
    std::vector<int> order(static_cast<std::size_t>(n));
    std::vector<LPARAM> keys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<std::size_t>(i)] = i;
        // A comparison by index gets positions in the original order. They stay usable for looking
        // up rows during the sort, since the rows are not moved until it is over.
        keys[static_cast<std::size_t>(i)] = byIndex ? i : l->rows[static_cast<std::size_t>(i)].param;
    }
    std::vector<int> scratch(order.size());
    // Merges runs of doubled length from order into scratch. For 5 rows the widths are 1, 2 and 4,
    // and the last pass merges rows 0 to 3 with row 4. The std::min calls shorten or empty the run
    // at the end.
    for (int width = 1; width < n; width *= 2) {
        for (int left = 0; left < n; left += 2 * width) {
            const int mid = std::min(left + width, n), right = std::min(left + 2 * width, n);
            int a = left, b = mid, out = left;
            while (a < mid && b < right) {
                const int ka = order[static_cast<std::size_t>(a)], kb = order[static_cast<std::size_t>(b)];
                // The right side is taken only when it is strictly smaller, so rows that compare
                // equal keep their order.
                const bool takeB = compare(keys[static_cast<std::size_t>(ka)], keys[static_cast<std::size_t>(kb)],
                                           static_cast<LPARAM>(value)) > 0;
                scratch[static_cast<std::size_t>(out++)] = takeB ? order[static_cast<std::size_t>(b++)]
                                                                 : order[static_cast<std::size_t>(a++)];
            }
            while (a < mid)
                scratch[static_cast<std::size_t>(out++)] = order[static_cast<std::size_t>(a++)];
            while (b < right)
                scratch[static_cast<std::size_t>(out++)] = order[static_cast<std::size_t>(b++)];
        }
        order.swap(scratch);
    }
    l = Data(hwnd);
    // The count alone wouldn't show one row deleted and another inserted, so generation is
    // compared as well.
    if (!l || l->generation != generation || Count(*l) != n)
        return FALSE;
    // The mark is an index, so it is carried across the rearrangement by the row's id.
    const std::uint64_t markId = Valid(*l, l->mark) ? l->rows[static_cast<std::size_t>(l->mark)].id : 0;
    std::vector<Row> sorted;
    sorted.reserve(static_cast<std::size_t>(n));
    for (int from : order)
        sorted.push_back(std::move(l->rows[static_cast<std::size_t>(from)]));
    l->rows.assign(std::move(sorted));
    if (markId)
        l->mark = Find(*l, markId, -1);
    Invalidate(hwnd, *l);
    return TRUE;
}

LRESULT GetItemRect(HWND hwnd, ListView& l, int index, RECT* r) {
    if (!r || !Valid(l, index))
        return FALSE;
    // The caller passes the wanted part in r->left, so it must be read before the rectangle is
    // written.
    const int code = r->left;
    RECT bounds = RowBounds(hwnd, l, index);
    RECT first{};
    // For the whole row the bounds stand as they are. Otherwise the first column is split at the
    // image width: with a column of 0 to 120 and 16 pixel images, the icon is 0 to 16 and the
    // label 16 to 120.
    if (code != LVIR_BOUNDS && ColumnRect(l, 0, first)) {
        const int left = first.left - l.scrollX, image = SmallImageWidth(l);
        if (code == LVIR_ICON) {
            bounds.left = left;
            bounds.right = left + image;
        } else {
            bounds.left = left + image;
            bounds.right = first.right - l.scrollX;
        }
    }
    *r = bounds;
    return TRUE;
}

// top: the sub-item; sub-item 0 with LVIR_BOUNDS is the whole row.
LRESULT GetSubItemRect(HWND hwnd, ListView& l, int index, RECT* r) {
    if (!r || !Valid(l, index))
        return FALSE;
    // Column and part arrive in the same rectangle that takes the result. It must stay untouched
    // until the call to GetItemRect below, which reads r->left again.
    const int column = r->top, code = r->left;
    RECT cell{};
    if (!ColumnRect(l, column, cell))
        return FALSE;
    if (column == 0 && code == LVIR_BOUNDS)
        return GetItemRect(hwnd, l, index, r);
    const RECT bounds = RowBounds(hwnd, l, index);
    *r = RECT{cell.left - l.scrollX, bounds.top, cell.right - l.scrollX, bounds.bottom};
    if (code == LVIR_ICON)
        r->right = r->left;
    return TRUE;
}

// Serves both hit test messages; iSubItem is written only for the sub-item variant, and the
// caller's value stays otherwise.
LRESULT HitTestMessage(HWND hwnd, ListView& l, LVHITTESTINFO* info, bool subItems) {
    if (!info)
        return -1;
    int column = -1;
    info->iItem = HitTest(hwnd, l, info->pt, &column, &info->flags);
    if (subItems)
        info->iSubItem = info->iItem >= 0 ? column : -1;
    return info->iItem;
}

int WidestText(HWND hwnd, ListView& l, int column, bool withHeading) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOrDefault(l.font));
    int widest = 0;
    for (int i = 0; Data(hwnd) && i < Count(l); ++i)
        widest = std::max(widest, TextWidth(dc, TextOf(hwnd, i, column)));
    if (withHeading) {
        wchar_t text[260] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(l.header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        widest = std::max(widest, TextWidth(dc, text));
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // Adds back what DrawRow takes away: a widest text of 80 pixels with 16 pixel images gives 80
    // + 12 + 16 = 108 in the first column and 92 in another.
    return widest + kAutoSizeMargin + (column == 0 ? SmallImageWidth(l) : 0);
}

LRESULT SetColumnWidth(HWND hwnd, ListView& l, int column, int width) {
    if (column < 0 || column >= ColumnCount(l))
        return FALSE;
    // The two automatic widths are negative markers, so they must be replaced by a measured width
    // before the clamp to 0 below.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        width = WidestText(hwnd, l, column, width == LVSCW_AUTOSIZE_USEHEADER);
        if (!Data(hwnd))
            return FALSE;
    }
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = std::max(width, 0);
    return SendMessageW(l.header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

// A column's width and heading go to its header item.
void TakeWidthAndText(HDITEMW& item, const LVCOLUMNW& in) {
    if (in.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = in.cx;
    }
    if ((in.mask & LVCF_TEXT) && in.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = in.pszText;
    }
}

LRESULT InsertColumn(HWND hwnd, ListView& l, int column, const LVCOLUMNW* in) {
    if (!in || column < 0)
        return -1;
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    // Only the alignment bits are taken from the caller; other LVCFMT_ bits don't reach the header
    // item.
    item.fmt = HDF_STRING | ((in->mask & LVCF_FMT) ? (in->fmt & LVCFMT_JUSTIFYMASK) : HDF_LEFT);
    TakeWidthAndText(item, *in);
    // The index returned by the header is used from here on, not the requested one, because it is
    // the place where the column really went.
    const LRESULT index = SendMessageW(l.header, HDM_INSERTITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    if (index >= 0 && Data(hwnd)) {
        // Column `index` shows sub-item `index`: the sub-items move along.
        for (Row& row : Data(hwnd)->rows)
            if (index > 0 && row.texts.size() > static_cast<std::size_t>(index))
                row.texts.insert(row.texts.begin() + index, std::wstring());
        Invalidate(hwnd, *Data(hwnd));
    }
    return index;
}

LRESULT DeleteColumn(HWND hwnd, ListView& l, int column) {
    if (column < 0 || column >= ColumnCount(l))
        return FALSE;
    // The header goes first: if it refuses, the rows keep their texts and both stay in step.
    if (!SendMessageW(l.header, HDM_DELETEITEM, static_cast<WPARAM>(column), 0))
        return FALSE;
    if (ListView* now = Data(hwnd)) {
        for (Row& row : now->rows)
            if (column > 0 && row.texts.size() > static_cast<std::size_t>(column))
                row.texts.erase(row.texts.begin() + column);
        Invalidate(hwnd, *now);
    }
    return TRUE;
}

LRESULT GetColumn(const ListView& l, int column, LVCOLUMNW* out) {
    if (!out || column < 0 || column >= ColumnCount(l))
        return FALSE;
    HDITEMW item{};
    // Text is requested only if the caller wants it, and the header then writes straight into the
    // caller's buffer.
    item.mask = HDI_WIDTH | HDI_FORMAT | ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0);
    item.pszText = out->pszText;
    item.cchTextMax = out->cchTextMax;
    SendMessageW(l.header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    if (out->mask & LVCF_WIDTH)
        out->cx = item.cxy;
    if (out->mask & LVCF_FMT)
        out->fmt = item.fmt & LVCFMT_JUSTIFYMASK;
    // There is no separate mapping: a column shows the sub-item with its own index.
    if (out->mask & LVCF_SUBITEM)
        out->iSubItem = column;
    return TRUE;
}

LRESULT SetColumn(const ListView& l, int column, const LVCOLUMNW* in) {
    if (!in || column < 0 || column >= ColumnCount(l))
        return FALSE;
    HDITEMW item{};
    // The present format is read first, so that a new alignment replaces just the alignment bits
    // and leaves others, such as a sort arrow, in place.
    item.mask = HDI_FORMAT;
    SendMessageW(l.header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    // Starts the mask afresh so that only the parts the caller named are written back.
    item.mask = 0;
    if (in->mask & LVCF_FMT) {
        item.mask |= HDI_FORMAT;
        item.fmt = (item.fmt & ~HDF_JUSTIFYMASK) | (in->fmt & LVCFMT_JUSTIFYMASK);
    }
    TakeWidthAndText(item, *in);
    return SendMessageW(l.header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

LRESULT ItemText(HWND hwnd, ListView& l, int index, LVITEMW* item, bool set) {
    if (!item || !Valid(l, index))
        return set ? FALSE : 0;
    // Goes through SetItem, so setting the text of sub-item 0 sends the change notifications and
    // can be refused by the parent.
    if (set) {
        LVITEMW change{};
        change.mask = LVIF_TEXT;
        change.iItem = index;
        change.iSubItem = item->iSubItem;
        change.pszText = item->pszText;
        return SetItem(hwnd, l, &change);
    }
    if (!item->pszText || item->cchTextMax <= 0)
        return 0;
    return CopyToBuffer(TextOf(hwnd, index, item->iSubItem), static_cast<std::size_t>(item->cchTextMax), item->pszText);
}

// Header notifications reach the list as WM_NOTIFY from its child; a click
// becomes LVN_COLUMNCLICK, a divider double click sizes the column.
LRESULT HeaderNotification(HWND hwnd, ListView& l, const NMHDR* header) {
    // Ignores notifications from other child windows, whose structures need not match the cast
    // below.
    if (!header || header->hwndFrom != l.header)
        return 0;
    const auto* nm = reinterpret_cast<const NMHEADERW*>(header);
    if (header->code == HDN_ITEMCLICKW) {
        NMLISTVIEW click{};
        // No row is involved, so the item is -1 and the clicked column travels in iSubItem.
        click.iItem = -1;
        click.iSubItem = nm->iItem;
        bool alive = true;
        Notify(hwnd, click.hdr, LVN_COLUMNCLICK, alive);
    } else if (header->code == HDN_DIVIDERDBLCLICKW) {
        SetColumnWidth(hwnd, l, nm->iItem, LVSCW_AUTOSIZE_USEHEADER);
    }
    return 0;
}

void ScrollRequest(HWND hwnd, ListView& l, int bar, WORD request) {
    // The thumb position is read from the scroll bar, because the one in the message has only 16
    // bits and would wrap in a long list.
    SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    if (bar == SB_VERT) {
        const int page = VisibleRows(hwnd, l);
        switch (request) {
        case SB_LINEUP: SetTop(hwnd, l, l.top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, l, l.top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, l, l.top - page); break;
        case SB_PAGEDOWN: SetTop(hwnd, l, l.top + page); break;
        case SB_TOP: SetTop(hwnd, l, 0); break;
        // One past the last row is enough, as SetTop clamps it to the last full page.
        case SB_BOTTOM: SetTop(hwnd, l, Count(l)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(hwnd, l, si.nTrackPos); break;
        default: break;
        }
        return;
    }
    const int line = LineHeightOf(FontOrDefault(l.font));
    // A page leaves one line's height of the old view in sight: 300 pixels with a 16 pixel line
    // scroll by 284. In a very narrow window it is still one line.
    const int page = std::max<int>(ClientRectOf(hwnd).right - line, line);
    switch (request) {
    case SB_LINELEFT: ScrollTo(hwnd, l, l.scrollX - line); break;
    case SB_LINERIGHT: ScrollTo(hwnd, l, l.scrollX + line); break;
    case SB_PAGELEFT: ScrollTo(hwnd, l, l.scrollX - page); break;
    case SB_PAGERIGHT: ScrollTo(hwnd, l, l.scrollX + page); break;
    case SB_LEFT: ScrollTo(hwnd, l, 0); break;
    case SB_RIGHT: ScrollTo(hwnd, l, TotalWidth(l)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(hwnd, l, si.nTrackPos); break;
    default: break;
    }
}

// LVM_SCROLL: dx in pixels; dy in pixels, taken in whole rows.
LRESULT ScrollBy(HWND hwnd, ListView& l, int dx, int dy) {
    if (dx)
        ScrollTo(hwnd, l, l.scrollX + dx);
    if (dy) {
        const int h = RowHeight(hwnd, l);
        int rows = dy / h;
        // A distance shorter than a row still moves by one row in its direction. With rows of 18,
        // 40 pixels give 2 rows, 5 give 1 and -5 give -1.
        if (rows == 0)
            rows = dy > 0 ? 1 : -1;
        SetTop(hwnd, l, l.top + rows);
    }
    return TRUE;
}

// The header is created even under LVS_NOCOLUMNHEADER, just not shown, because it is where the
// columns, their widths and headings are stored. It starts with no size and gets its place from
// Layout.
void Create(HWND hwnd, ListView& l) {
    const DWORD style = StyleOf(hwnd);
    DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(style & LVS_NOSORTHEADER))
        headerStyle |= HDS_BUTTONS;
    if (!(style & LVS_NOCOLUMNHEADER))
        headerStyle |= WS_VISIBLE;
    l.header = CreateWindowExW(0, WC_HEADERW, L"", headerStyle, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    if (ListView* now = Data(hwnd))
        Layout(hwnd, *now);
}

// Dispatches the window's messages. Without attached state they go to the default procedure, as do
// those that leave the switch by break.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListView* l = AttachOrDetach<ListView>(hwnd, message);
    if (!l)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        Create(hwnd, *l);
        return 0;
    case WM_PAINT:
        Paint(hwnd, *l);
        return 0;
    case WM_ERASEBKGND: {
        RECT client = ClientRectOf(hwnd);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
        return 1;
    }
    case WM_SIZE:
        Layout(hwnd, *l);
        return 0;
    case WM_STYLECHANGED:
        // The style may have turned owner drawing on or off, so the height must be worked out
        // again.
        l->rowHeight = 0;
        Layout(hwnd, *Data(hwnd));
        Invalidate(hwnd, *Data(hwnd));
        return 0;
    case WM_SETFONT:
        l->font = reinterpret_cast<HFONT>(wParam);
        l->rowHeight = 0;
        // The header uses the same font, and its height may change with it, so it is told before
        // Layout places it.
        if (l->header)
            SendMessageW(l->header, WM_SETFONT, wParam, lParam);
        if (ListView* now = Data(hwnd)) {
            Layout(hwnd, *now);
            if (LOWORD(lParam))
                Invalidate(hwnd, *now);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l->font);
    case WM_SETREDRAW:
        l->redraw = wParam != 0;
        DefWindowProcW(hwnd, message, wParam, lParam);
        // Invalidations and scroll bar updates were skipped while redraw was off, so everything is
        // brought up to date at once.
        if (l->redraw) {
            Layout(hwnd, *l);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETDLGCODE:
        // In a dialog, arrow keys and characters then come to the list instead of moving the focus
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        l->focused = message == WM_SETFOCUS;
        Invalidate(hwnd, *l);
        NMHDR nm{};
        bool alive = true;
        Notify(hwnd, nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, alive);
        return 0;
    }
    case WM_ENABLE:
        Invalidate(hwnd, *l);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        LeftButtonDown(hwnd, PointOf(lParam), wParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        LeftButtonUp(hwnd, PointOf(lParam), wParam);
        return 0;
    case WM_RBUTTONDOWN:
        RightButtonDown(hwnd, PointOf(lParam));
        return 0;
    case WM_RBUTTONUP: {
        // NM_RCLICK first; when the parent leaves it, the context menu request.
        NMITEMACTIVATE nm{};
        int column = -1;
        UINT flags = 0;
        nm.ptAction = PointOf(lParam);
        // The notification is sent for a click outside the rows too, with iItem at -1.
        nm.iItem = HitTest(hwnd, *l, nm.ptAction, &column, &flags);
        nm.iSubItem = column;
        bool alive = true;
        if (Notify(hwnd, nm.hdr, NM_RCLICK, alive) || !alive)
            return 0;
        break;
    }
    case WM_TIMER:
        if (wParam == kLabelEditTimer) {
            LabelEditTimer(hwnd);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        KeyDown(hwnd, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // Wheel movement away from the user is positive and scrolls up, hence the minus sign: one
        // notch of 120 lowers the top row by 3.
        SetTop(hwnd, *l, l->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelRows);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollRequest(hwnd, *l, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return HeaderNotification(hwnd, *l, reinterpret_cast<const NMHDR*>(lParam));
    case kHeaderLayoutChanged:
        // Header changes before the first Layout are ignored, as Create ends with a Layout of its
        // own.
        if (reinterpret_cast<HWND>(lParam) == l->header && l->laidOut) {
            Layout(hwnd, *l);
            Invalidate(hwnd, *Data(hwnd));
        }
        return 0;
    case LVM_GETITEMCOUNT:
        return Count(*l);
    case LVM_SETITEMCOUNT:
        // Only reserves room for the coming rows; the number of rows doesn't change. A negative
        // count is taken as 0.
        l->rows.reserve(static_cast<std::size_t>(std::max<int>(static_cast<int>(wParam), 0)));
        return TRUE;
    case LVM_INSERTITEMW:
        return InsertItem(hwnd, *l, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(hwnd, *l, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll(hwnd, *l);
    case LVM_GETITEMW:
        return GetItem(hwnd, *l, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW:
        return SetItem(hwnd, *l, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
        return ItemText(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam), false);
    case LVM_SETITEMTEXTW:
        return ItemText(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam), true);
    case LVM_GETITEMSTATE:
        return Valid(*l, static_cast<int>(wParam))
                   ? StateOf(hwnd, static_cast<int>(wParam), static_cast<UINT>(lParam)) & static_cast<UINT>(lParam)
                   : 0;
    case LVM_SETITEMSTATE:
        return SetItemState(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETCALLBACKMASK:
        return l->callbackMask;
    case LVM_SETCALLBACKMASK:
        // From here on StateOf asks the parent for these bits, so the rows are repainted with its
        // answers.
        l->callbackMask = static_cast<UINT>(wParam);
        Invalidate(hwnd, *l);
        return TRUE;
    case LVM_GETNEXTITEM:
        return GetNextItem(hwnd, static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: {
        int selected = 0;
        // When the parent keeps the selection, this sends it one notification per row.
        for (int i = 0; Data(hwnd) && i < Count(*l); ++i)
            selected += (StateOf(hwnd, i, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0;
        return selected;
    }
    case LVM_GETSELECTIONMARK:
        return l->mark;
    case LVM_SETSELECTIONMARK: {
        const int previous = l->mark;
        // -1 clears the mark. Any other index without a row is ignored, and the old mark is
        // returned in each case.
        if (static_cast<int>(lParam) == -1 || Valid(*l, static_cast<int>(lParam)))
            l->mark = static_cast<int>(lParam);
        return previous;
    }
    case LVM_GETITEMRECT:
        return GetItemRect(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT:
        return GetSubItemRect(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
        return HitTestMessage(hwnd, *l, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST:
        return HitTestMessage(hwnd, *l, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE:
        if (!Valid(*l, static_cast<int>(wParam)))
            return FALSE;
        EnsureVisible(hwnd, *l, static_cast<int>(wParam));
        return TRUE;
    case LVM_SCROLL:
        return ScrollBy(hwnd, *l, static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_REDRAWITEMS:
        // Both ends are included; the range is cut to the existing rows, so a large last index
        // costs nothing.
        for (int i = std::max(static_cast<int>(wParam), 0); i <= static_cast<int>(lParam) && i < Count(*l); ++i)
            InvalidateRow(hwnd, *l, i);
        return TRUE;
    case LVM_GETTOPINDEX:
        return l->top;
    case LVM_GETCOUNTPERPAGE:
        return VisibleRows(hwnd, *l);
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
        return Sort(hwnd, wParam, reinterpret_cast<PFNLVCOMPARE>(lParam), message == LVM_SORTITEMSEX);
    case LVM_INSERTCOLUMNW:
        return InsertColumn(hwnd, *l, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(hwnd, *l, static_cast<int>(wParam));
    case LVM_GETCOLUMNW:
        return GetColumn(*l, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
        return SetColumn(*l, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH: {
        RECT r{};
        return ColumnRect(*l, static_cast<int>(wParam), r) ? r.right - r.left : 0;
    }
    case LVM_SETCOLUMNWIDTH:
        // The low word is widened as a signed number, so that the negative automatic widths
        // survive: 0xFFFF becomes -1, not 65535.
        return SetColumnWidth(hwnd, *l, static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(l->header);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return l->exStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = l->exStyle;
        // A mask of 0 means that all bits are replaced; otherwise the bits outside the mask keep
        // their values.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        l->exStyle = (l->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate(hwnd, *l);
        return previous;
    }
    case LVM_GETIMAGELIST:
        return (wParam <= LVSIL_STATE) ? reinterpret_cast<LRESULT>(l->images[wParam]) : 0;
    case LVM_SETIMAGELIST: {
        // Bounds the index into the array; wParam is unsigned, so a negative value is rejected as
        // too large.
        if (wParam > LVSIL_STATE)
            return 0;
        HIMAGELIST previous = l->images[wParam];
        l->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        // The small images take part in the row height, so a new list makes the cached height
        // invalid. The previous list is handed back to the caller.
        l->rowHeight = 0;
        Layout(hwnd, *l);
        Invalidate(hwnd, *Data(hwnd));
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETSTRINGWIDTHW: {
        if (!lParam)
            return 0;
        HDC dc = GetDC(hwnd);
        // The list's own font has to be selected, since a fresh DC would measure with the system
        // font.
        HGDIOBJ old = SelectObject(dc, FontOrDefault(l->font));
        const int width = TextWidth(dc, reinterpret_cast<LPCWSTR>(lParam));
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        return width;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is needed for Windows to send WM_LBUTTONDBLCLK to the list at all.
void RegisterListViewClass() { RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform::controls
