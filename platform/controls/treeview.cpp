// The tree view's window procedure: items in rows, indented by level, with
// expand buttons, selection by mouse and keys, and TVN_* notifications to the
// parent. Every notification may change or destroy the tree: handles are
// looked up again after each one.
#include "platform/controls/treeview.h"
#include "platform/controls/tooltip.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"
#include "platform/controls/internal/treemodel.h"
#include "platform/gdi/uxtheme.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace platform::controls;

namespace {

// Pixels per level, until TVM_SETINDENT changes it.
constexpr int kDefaultIndent = 19;
// Odd, so that the button has a middle pixel for the strokes of its plus and minus.
constexpr int kButtonSize = 9;
constexpr int kLabelPadding = 2;
constexpr int kWheelLines = 3;

// The state of one tree window. The selection is kept as an id, so that a deleted item resolves to
// null instead of a dangling pointer, and it is the only record of the selection: TVIS_SELECTED is
// not stored in the items but added when a state is reported.
struct Tree {
    TreeModel model;
    std::uintptr_t caret = 0;  // the selected item's id, 0: none
    int top = 0;               // the first row shown
    int indent = kDefaultIndent;
    int itemHeight = 0;        // 0: from the font
    // Belongs to whoever sent WM_SETFONT and is not deleted here; null means the default font.
    HFONT font = nullptr;
    // Owned by the tree: made by BoldFont on first use, deleted when the font changes or the tree
    // goes.
    HFONT boldFont = nullptr;
    DWORD exStyle = 0;
    bool focused = false;
    ~Tree() {
        if (boldFont)
            DeleteObject(boldFont);
    }
};

// Null when nothing is selected, since Find answers null for the id 0.
TreeItem* Caret(Tree& t) { return t.model.Find(reinterpret_cast<HTREEITEM>(t.caret)); }

// The result is at least 1, which the divisions in RowsThatFit and HitTest need. A font line of 13
// gives max(16, 15) = 16, a line of 20 gives 22.
int ItemHeight(const Tree& t) { return t.itemHeight > 0 ? t.itemHeight : std::max(16, LineHeightOf(t.font) + 2); }

// Counts whole rows: a client area 100 high with rows of 16 gives 6. The minimum of 1 keeps paging
// and clamping sensible in a tiny window.
int RowsThatFit(HWND hwnd, const Tree& t) {
    const RECT r = ClientRectOf(hwnd);
    return std::max(1, static_cast<int>(r.bottom - r.top) / ItemHeight(t));
}

// Compares the pointer without reading through it, so it may be called with a tree that is already
// freed. Call it after anything that can run the parent's code, before t is used again.
bool Alive(HWND hwnd, const Tree* t) { return IsWindow(hwnd) && DataOf<Tree>(hwnd) == t; }

// Whether the items have buttons or lines left of the top level.
int RootColumns(HWND hwnd) {
    // TVS_LINESATROOT alone reserves no column; there must also be buttons or lines to put into
    // it.
    const DWORD style = StyleOf(hwnd);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)) ? 1 : 0;
}

// Derived from the current font, so WM_SETFONT has to drop it. When creation fails the field stays
// null and the next call tries again.
HFONT BoldFont(Tree& t) {
    if (!t.boldFont) {
        LOGFONTW lf{};
        GetObjectW(FontOrDefault(t.font), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        t.boldFont = CreateFontIndirectW(&lf);
    }
    return t.boldFont;
}

int LabelWidth(HWND hwnd, Tree& t, const TreeItem& item) {
    HDC dc = GetDC(hwnd);
    // Measures with the font Paint will use for this item; bold text is wider, and hit tests must
    // agree with what is drawn.
    HGDIOBJ old = SelectObject(dc, (item.state & TVIS_BOLD) ? BoldFont(t) : FontOrDefault(t.font));
    const int width = TextWidth(dc, item.text) + 2 * kLabelPadding;
    // The old font goes back before the DC is released, so that the DC does not keep a font that
    // may be deleted later.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return width;
}

// Where a row's parts lie: the button column's left edge and the label.
struct RowLayout {
    // Negative when the item has no button column; callers test for that before they draw or
    // hit-test a button.
    int buttonLeft;
    RECT label;
    RECT row;
};

RowLayout LayoutOf(HWND hwnd, Tree& t, const TreeItem& item, int row) {
    const int h = ItemHeight(t);
    // Relative to the top row, so rows scrolled off above get a negative y.
    const int y = (row - t.top) * h;
    const int column = t.model.Level(&item) + RootColumns(hwnd);
    // With an indent of 19, a level 1 item in a tree with a root column has column 2: its label
    // starts at 2 * 19 + 3 = 41 and its button column at 19. A root item without the root column
    // has column 0 and a buttonLeft of -19.
    const int labelLeft = column * t.indent + 3;
    const RECT client = ClientRectOf(hwnd);
    RowLayout layout{};
    layout.buttonLeft = (column - 1) * t.indent;
    layout.label = RECT{labelLeft, y, labelLeft + LabelWidth(hwnd, t, item), y + h};
    // Reaches past the client area when the label does, so the row rectangle covers the whole
    // label.
    layout.row = RECT{0, y, std::max<LONG>(client.right, layout.label.right), y + h};
    return layout;
}

// The index counts from the first row of the tree, not from the top row shown. -1 means the item
// lies under a collapsed ancestor.
int RowOf(const std::vector<TreeItem*>& rows, const TreeItem* item) {
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

void UpdateScrollBar(HWND hwnd, Tree& t) {
    if (StyleOf(hwnd) & TVS_NOSCROLL)
        return;
    const int rows = static_cast<int>(t.model.VisibleRows().size());
    // The range ends at the last row and the page is the number of rows that fit, so the thumb
    // stops at rows - page: for 20 rows with 6 showing that is 14, the same limit SetTop clamps
    // to.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(rows - 1, 0),
                  static_cast<UINT>(RowsThatFit(hwnd, t)), t.top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Every change of the top row goes through here or is a reset to 0, so callers may pass values out
// of range: with 20 rows and 6 that fit, -3 becomes 0 and 1 << 30 becomes 14.
void SetTop(HWND hwnd, Tree& t, int top) {
    const int rows = static_cast<int>(t.model.VisibleRows().size());
    top = std::clamp(top, 0, std::max(rows - RowsThatFit(hwnd, t), 0));
    if (top != t.top) {
        t.top = top;
        Redraw(hwnd);
    }
    // Needed even when the top row stays, because the number of rows or the page may have changed.
    UpdateScrollBar(hwnd, t);
}

// After the rows changed: the top row stays within them.
void Relayout(HWND hwnd, Tree& t) {
    SetTop(hwnd, t, t.top);
    // SetTop redraws only when the top row moves, but rows can change while it stays.
    Redraw(hwnd);
}

// Gives the parent a copy of handle, state and param; the text is left out and the mask says so.
// Without an item the result is all zero, with a null handle.
TVITEMW Describe(const TreeItem* item, bool selected) {
    TVITEMW d{};
    if (!item)
        return d;
    d.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    d.hItem = item->handle();
    d.state = item->state | (selected ? TVIS_SELECTED : 0);
    d.stateMask = 0xFFFF;
    d.lParam = item->param;
    return d;
}

// Sends a tree notification; its answer, or TRUE (refusal) when the tree was
// destroyed meanwhile.
LRESULT Notify(HWND hwnd, Tree* t, UINT code, UINT action, const TreeItem* oldItem, const TreeItem* newItem,
               bool& alive) {
    // The message is filled in completely before it is sent, so neither item is read after the
    // handler has run; the handler may delete both.
    NMTREEVIEWW nm{};
    nm.hdr = NMHDR{hwnd, ControlId(hwnd), code};
    nm.action = action;
    nm.itemOld = Describe(oldItem, oldItem != nullptr);
    // The new item counts as selected only in the selection notifications; an expanding item is
    // reported without that bit.
    nm.itemNew = Describe(newItem, code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW);
    // Without a parent to ask, the answer stays 0, which allows the change.
    LRESULT answer = 0;
    if (HWND target = NotifyTarget(hwnd))
        answer = SendMessageW(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    alive = Alive(hwnd, t);
    return alive ? answer : TRUE;
}

void EnsureVisible(HWND hwnd, Tree& t, TreeItem* item);

// Moves the selection: TVN_SELCHANGING (which may refuse), then TVN_SELCHANGED.
bool Select(HWND hwnd, Tree* t, TreeItem* item, UINT action) {
    // Selecting what is already selected succeeds without notifications. A null item clears the
    // selection.
    TreeItem* old = Caret(*t);
    if (old == item)
        return true;
    // Kept as an id because the handler may delete the item; the pointer is not used again until
    // it has been looked up.
    const std::uintptr_t wanted = item ? item->id : 0;
    bool alive = true;
    // Also leaves when the tree was destroyed, as Notify then answers TRUE; t must not be touched
    // after that.
    if (Notify(hwnd, t, TVN_SELCHANGINGW, action, old, item, alive))
        return false;
    item = t->model.Find(reinterpret_cast<HTREEITEM>(wanted));
    if (wanted && !item)
        return false;  // deleted by the handler
    // Read again: the handler may have deleted the old selection or moved it, and TVN_SELCHANGED
    // must report the one that is really being replaced.
    old = Caret(*t);
    t->caret = wanted;
    // Its ancestors open, so that the selection shows.
    for (TreeItem* p = item ? item->parent : nullptr; p; p = p->parent)
        p->state |= TVIS_EXPANDED;
    if (item)
        EnsureVisible(hwnd, *t, item);
    // EnsureVisible redraws only if it scrolls, but the highlight has moved in either case.
    Relayout(hwnd, *t);
    // The state is final before the parent hears of it. This handler may still destroy the tree,
    // and Select returns true even then, so a caller that goes on using t must check Alive first.
    Notify(hwnd, t, TVN_SELCHANGEDW, action, old, item, alive);
    return true;
}

bool Expand(HWND hwnd, Tree* t, TreeItem* item, UINT code) {
    // The low two bits hold the action: TVE_COLLAPSE is 1, TVE_EXPAND 2 and TVE_TOGGLE 3. Higher
    // flag bits have no effect here.
    const UINT action = code & 0x3;
    if (!item || action == 0)
        return false;
    const bool open = action == TVE_TOGGLE ? !item->expanded() : action == TVE_EXPAND;
    // Already in the wanted state: this counts as success and the parent is not notified.
    if (open == item->expanded())
        return true;
    // Only opening needs children; an open item that has lost its children can still be collapsed.
    if (open && !item->hasChildren())
        return false;
    const std::uintptr_t id = item->id;
    bool alive = true;
    const UINT how = open ? TVE_EXPAND : TVE_COLLAPSE;
    // The parent can refuse here, or use the moment to insert the children. The item is then
    // looked up again by id, as it may be gone.
    if (Notify(hwnd, t, TVN_ITEMEXPANDINGW, how, nullptr, item, alive))
        return false;
    if (!(item = t->model.Find(reinterpret_cast<HTREEITEM>(id))))
        return false;
    // TVIS_EXPANDEDONCE stays set when the item is collapsed later.
    if (open)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        item->state &= ~TVIS_EXPANDED;
    // The rows and the scroll bar are brought up to date before the parent is told, so a handler
    // that queries the tree sees the new layout.
    Relayout(hwnd, *t);
    Notify(hwnd, t, TVN_ITEMEXPANDEDW, how, nullptr, item, alive);
    // False if the tree was destroyed, true after opening. Only a collapse goes on, since it may
    // have hidden the selection.
    if (!alive || open)
        return alive;
    // A selection inside a collapsed item moves up to it.
    if (TreeItem* collapsed = t->model.Find(reinterpret_cast<HTREEITEM>(id)))
        if (t->model.IsAncestor(collapsed, Caret(*t)))
            Select(hwnd, t, collapsed, TVC_UNKNOWN);
    // The result of Select is not passed on: if the parent refuses the move, the item is collapsed
    // all the same and the selection stays hidden inside it.
    return true;
}

// Opens the ancestors first, as otherwise the item has no row. It then scrolls as little as
// possible: an item above becomes the top row, one below the last full row. With 6 rows fitting
// from row 0, row 9 gives a top of 9 - 6 + 1 = 4. Opening ancestors alone does not redraw; callers
// see to that.
void EnsureVisible(HWND hwnd, Tree& t, TreeItem* item) {
    for (TreeItem* p = item->parent; p; p = p->parent)
        p->state |= TVIS_EXPANDED;
    const std::vector<TreeItem*> rows = t.model.VisibleRows();
    const int row = RowOf(rows, item);
    if (row < t.top)
        SetTop(hwnd, t, row);
    else if (row >= t.top + RowsThatFit(hwnd, t))
        SetTop(hwnd, t, row - RowsThatFit(hwnd, t) + 1);
    else
        UpdateScrollBar(hwnd, t);
}

TreeItem* HitTest(HWND hwnd, Tree& t, POINT p, UINT& flags) {
    const RECT client = ClientRectOf(hwnd);
    // Outside the client area the flags can combine, for example above and to the right, and there
    // is no item.
    flags = 0;
    if (p.y < 0)
        flags |= TVHT_ABOVE;
    if (p.y >= client.bottom)
        flags |= TVHT_BELOW;
    if (p.x < 0)
        flags |= TVHT_TOLEFT;
    if (p.x >= client.right)
        flags |= TVHT_TORIGHT;
    if (flags)
        return nullptr;
    const std::vector<TreeItem*> rows = t.model.VisibleRows();
    // With top row 4 and rows of 16, y = 40 falls in row 4 + 2 = 6.
    const int row = t.top + p.y / ItemHeight(t);
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        flags = TVHT_NOWHERE;
        return nullptr;
    }
    TreeItem* item = rows[static_cast<std::size_t>(row)];
    const RowLayout layout = LayoutOf(hwnd, t, *item, row);
    // Tested from right to left, so each branch needs just its left edge. The button answers over
    // the full width of its column, not only over the drawn box.
    if (p.x >= layout.label.right)
        flags = TVHT_ONITEMRIGHT;
    else if (p.x >= layout.label.left)
        flags = TVHT_ONITEMLABEL;
    else if (item->hasChildren() && (StyleOf(hwnd) & TVS_HASBUTTONS) && layout.buttonLeft >= 0 &&
             p.x >= layout.buttonLeft && p.x < layout.buttonLeft + t.indent)
        flags = TVHT_ONITEMBUTTON;
    else
        flags = TVHT_ONITEMINDENT;
    return item;
}

// --- Painting -----------------------------------------------------------------------

void DrawButton(HDC dc, HWND hwnd, int left, const RECT& row, int indent, bool open) {
    const int cx = left + indent / 2, cy = (row.top + row.bottom) / 2;
    // The right and bottom edges are exclusive, hence the + 1. With left 0 and an indent of 19, cx
    // is 9 and the box runs from 5 to 14, which is 9 pixels with 9 in the middle.
    RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
    // Without a theme, a box is drawn by hand below: a horizontal stroke for open, and a vertical
    // one added for closed.
    if (HTHEME theme = OpenThemeData(hwnd, L"TREEVIEW")) {
        DrawThemeBackground(theme, dc, TVP_GLYPH, open ? GLPS_OPENED : GLPS_CLOSED, &box, nullptr);
        CloseThemeData(theme);
        return;
    }
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, box.left + 2, cy, nullptr);
    // LineTo leaves out its end point: in a box from 5 to 14 the stroke covers 7 to 11, centred on
    // 9.
    LineTo(dc, box.right - 2, cy);
    if (!open) {
        MoveToEx(dc, cx, box.top + 2, nullptr);
        LineTo(dc, cx, box.bottom - 2);
    }
    // A pen must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawLines(HDC dc, HWND hwnd, Tree& t, const TreeItem& item, const RowLayout& layout) {
    const int h = ItemHeight(t);
    const int cy = (layout.row.top + layout.row.bottom) / 2;
    HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    if (layout.buttonLeft >= 0) {
        const int cx = layout.buttonLeft + t.indent / 2;
        // The very first root has nothing above it, so its vertical line starts at the middle of
        // the row.
        const bool first = !item.parent && t.model.Roots().front() == &item;
        MoveToEx(dc, cx, first ? cy : layout.row.top, nullptr);
        // With a later sibling the line runs on to the next row. Otherwise it ends at the middle;
        // the + 1 makes up for the end point LineTo leaves out.
        LineTo(dc, cx, t.model.Next(const_cast<TreeItem*>(&item)) ? layout.row.bottom : cy + 1);
        MoveToEx(dc, cx, cy, nullptr);
        LineTo(dc, layout.label.left - 1, cy);
    }
    // The ancestors' lines that run past this row to their later siblings.
    int column = t.model.Level(&item) + RootColumns(hwnd) - 2;
    // Starts at the parent's column, one left of the item's own. For a level 2 item with a root
    // column that is 2 + 1 - 2 = 1, so the line lies at 19 + 9 = 28, right under the parent's
    // button. The loop ends when the columns run out, as for roots without one.
    for (const TreeItem* a = item.parent; a && column >= 0; a = a->parent, --column)
        if (t.model.Next(const_cast<TreeItem*>(a))) {
            const int cx = column * t.indent + t.indent / 2;
            MoveToEx(dc, cx, layout.row.top, nullptr);
            LineTo(dc, cx, layout.row.top + h);
        }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Paint(HWND hwnd, Tree& t) {
    PaintContext paint(hwnd, t.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    const RECT client = ClientRectOf(hwnd);
    // Clears the whole client area, because WM_ERASEBKGND is answered without erasing.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const std::vector<TreeItem*> rows = t.model.VisibleRows();
    // One row more than fits, for the row cut off at the bottom edge.
    const int last = std::min<int>(static_cast<int>(rows.size()), t.top + RowsThatFit(hwnd, t) + 1);
    // Otherwise the text would paint its own background over the selection.
    SetBkMode(dc, TRANSPARENT);
    for (int row = t.top; row < last; ++row) {
        TreeItem& item = *rows[static_cast<std::size_t>(row)];
        const RowLayout layout = LayoutOf(hwnd, t, item, row);
        // The order matters: the button is drawn over the lines that meet in it.
        if (style & TVS_HASLINES)
            DrawLines(dc, hwnd, t, item, layout);
        if ((style & TVS_HASBUTTONS) && item.hasChildren() && layout.buttonLeft >= 0)
            DrawButton(dc, hwnd, layout.buttonLeft, layout.row, t.indent, item.expanded());
        const bool selected = item.id == t.caret;
        // A copy, so that TVS_FULLROWSELECT widens the highlight without changing the layout.
        RECT label = layout.label;
        if (style & TVS_FULLROWSELECT)
            label.right = std::max<LONG>(label.right, client.right);
        COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        // Without focus, the selection shows only with TVS_SHOWSELALWAYS, and the text then keeps
        // its normal colour.
        if (selected && (t.focused || (style & TVS_SHOWSELALWAYS)))
            FillSelection(dc, label, t.focused);
        if (selected && t.focused)
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        // Chosen per row, since bold and normal items can alternate.
        SelectObject(dc, (item.state & TVIS_BOLD) ? BoldFont(t) : FontOrDefault(t.font));
        SetTextColor(dc, text);
        RECT textRect = label;
        textRect.left += kLabelPadding;
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &textRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && t.focused && !HidesFocus(hwnd))
            DrawFocusRect(dc, &label);
    }
}

// --- Input --------------------------------------------------------------------------

void KeyDown(HWND hwnd, Tree* t, WPARAM key) {
    // These pointers hold only until a notification is sent, so the cases that call Expand return
    // at once, and Select comes last.
    const std::vector<TreeItem*> rows = t->model.VisibleRows();
    if (rows.empty())
        return;
    TreeItem* caret = Caret(*t);
    // -1 when nothing is selected or the selection is hidden; Down then goes to row 0.
    const int row = caret ? RowOf(rows, caret) : -1;
    const int count = static_cast<int>(rows.size());
    // Clamped, so moves past either end stop at the first or last row.
    auto at = [&](int r) { return rows[static_cast<std::size_t>(std::clamp(r, 0, count - 1))]; };
    TreeItem* target = nullptr;
    switch (key) {
    case VK_UP: target = at(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: target = at(row + 1); break;
    case VK_HOME: target = at(0); break;
    case VK_END: target = at(count - 1); break;
    // A page is one row less than fits, so that one row stays in sight as a reference, but at
    // least 1 so that the key still moves.
    case VK_PRIOR: target = at(row - std::max(RowsThatFit(hwnd, *t) - 1, 1)); break;
    case VK_NEXT: target = at(row + std::max(RowsThatFit(hwnd, *t) - 1, 1)); break;
    case VK_LEFT:
        if (!caret)
            return;
        // An open item is closed first; the next press goes to its parent. For a root the parent
        // is null and nothing happens.
        if (caret->expanded() && caret->hasChildren()) {
            Expand(hwnd, t, caret, TVE_COLLAPSE);
            return;
        }
        target = caret->parent;
        break;
    case VK_RIGHT:
        if (!caret || !caret->hasChildren())
            return;
        if (!caret->expanded()) {
            Expand(hwnd, t, caret, TVE_EXPAND);
            return;
        }
        // front() of an empty list is undefined, so the list is tested even though hasChildren()
        // held.
        target = caret->children.empty() ? nullptr : caret->children.front();
        break;
    case VK_ADD:
        // Expand answers a null item with false, so no selection needs no test here.
        Expand(hwnd, t, caret, TVE_EXPAND);
        return;
    case VK_SUBTRACT:
        Expand(hwnd, t, caret, TVE_COLLAPSE);
        return;
    default:
        return;
    }
    if (target)
        Select(hwnd, t, target, TVC_BYKEYBOARD);
}

void ButtonDown(HWND hwnd, Tree* t, POINT p, bool doubleClick) {
    // Taking the focus sends messages to other windows, whose handlers may destroy this one.
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!Alive(hwnd, t))
            return;
    }
    UINT flags = 0;
    TreeItem* item = HitTest(hwnd, *t, p, flags);
    if (!item)
        return;
    // A click on the button opens or closes the item and leaves the selection alone, unless
    // closing hides it.
    if (flags & TVHT_ONITEMBUTTON) {
        Expand(hwnd, t, item, TVE_TOGGLE);
        return;
    }
    // With TVS_FULLROWSELECT, the indent and the space right of the label also select.
    const bool onItem = (flags & TVHT_ONITEM) || (StyleOf(hwnd) & TVS_FULLROWSELECT);
    if (!onItem)
        return;
    // Select runs the parent's handlers, so for a double click the item has to be found again by
    // id.
    const std::uintptr_t id = item->id;
    // Select can return true after the tree was destroyed, hence the second test.
    if (!Select(hwnd, t, item, TVC_BYMOUSE) || !Alive(hwnd, t))
        return;
    if (doubleClick)
        if (TreeItem* again = t->model.Find(reinterpret_cast<HTREEITEM>(id)))
            Expand(hwnd, t, again, TVE_TOGGLE);
}

// --- Item messages ------------------------------------------------------------------

// Takes the fields the item description's mask names; the selection is the tree's own.
void Apply(TreeItem& item, const TVITEMW& in) {
    // LPSTR_TEXTCALLBACKW is the pointer value -1, not an address to read from; the item then
    // keeps the text it has.
    if ((in.mask & TVIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText;
    if (in.mask & TVIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TVIF_STATE) {
        // Only the bits in the mask change, less the selected bit. State 0x20 (expanded) with a
        // mask and value of 0x12 (bold and selected) uses the mask 0x10 and becomes 0x30.
        const UINT mask = in.stateMask & ~TVIS_SELECTED;
        item.state = (item.state & ~mask) | (in.state & mask);
    }
    if (in.mask & TVIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        item.selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_CHILDREN)
        item.childrenFlag = in.cChildren != 0 ? 1 : 0;
}

LRESULT InsertItem(HWND hwnd, Tree& t, const TVINSERTSTRUCTW* insert) {
    if (!insert)
        return 0;
    TreeItem* parent = nullptr;
    // Null and TVI_ROOT both mean the top level. A handle that no longer exists makes the
    // insertion fail instead of adding a root.
    if (insert->hParent && insert->hParent != TVI_ROOT && !(parent = t.model.Find(insert->hParent)))
        return 0;
    const TVITEMW& in = insert->item;
    const bool hasText = (in.mask & TVIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW;
    // The text goes in with the insertion, not just through Apply, because TVI_SORT compares it to
    // find the place.
    TreeItem* item = t.model.Insert(parent, insert->hInsertAfter, hasText ? std::wstring(in.pszText) : std::wstring());
    Apply(*item, in);
    Relayout(hwnd, t);
    return reinterpret_cast<LRESULT>(item->handle());
}

LRESULT DeleteItem(HWND hwnd, Tree& t, HTREEITEM handle) {
    // Null and TVI_ROOT empty the whole tree. The caret and the top row are reset too, since
    // neither has a meaning without items.
    if (!handle || handle == TVI_ROOT) {
        t.model.Clear();
        t.caret = 0;
        t.top = 0;
    } else {
        TreeItem* item = t.model.Find(handle);
        if (!item)
            return FALSE;
        // Done before the deletion, while the parent chain can still be walked. The selection is
        // cleared without notifying the parent.
        if (TreeItem* caret = Caret(t); caret == item || t.model.IsAncestor(item, caret))
            t.caret = 0;
        t.model.Delete(item);
    }
    Relayout(hwnd, t);
    return TRUE;
}

LRESULT GetItem(Tree& t, TVITEMW* out) {
    const TreeItem* item = out ? t.model.Find(out->hItem) : nullptr;
    if (!item)
        return FALSE;
    // A negative size counts as 0, as the cast would otherwise turn it into a huge one.
    if (out->mask & TVIF_TEXT)
        CopyToBuffer(item->text, static_cast<std::size_t>(std::max(out->cchTextMax, 0)), out->pszText);
    if (out->mask & TVIF_PARAM)
        out->lParam = item->param;
    // The selected bit comes from the caret, and the caller gets only the bits it asked for in
    // stateMask.
    if (out->mask & TVIF_STATE)
        out->state = (item->state | (item->id == t.caret ? TVIS_SELECTED : 0)) & out->stateMask;
    if (out->mask & TVIF_IMAGE)
        out->iImage = item->image;
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = item->selectedImage;
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = item->hasChildren() ? 1 : 0;
    return TRUE;
}

LRESULT SetItem(HWND hwnd, Tree& t, const TVITEMW* in) {
    TreeItem* item = in ? t.model.Find(in->hItem) : nullptr;
    if (!item)
        return FALSE;
    Apply(*item, *in);
    // New text changes the label's width, and a new expanded bit changes the rows.
    Relayout(hwnd, t);
    return TRUE;
}

LRESULT NextItem(HWND hwnd, Tree& t, UINT relation, HTREEITEM handle) {
    // Null for a null or unknown handle; the relations that start from an item then find nothing.
    TreeItem* item = t.model.Find(handle);
    TreeItem* found = nullptr;
    const std::vector<TreeItem*> rows = t.model.VisibleRows();
    switch (relation) {
    case TVGN_ROOT: found = t.model.Roots().empty() ? nullptr : t.model.Roots().front(); break;
    case TVGN_CARET: found = Caret(t); break;
    case TVGN_FIRSTVISIBLE: found = t.top < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(t.top)] : nullptr; break;
    // The last row of the whole open tree, even if it is scrolled out of sight, whereas
    // TVGN_FIRSTVISIBLE is the top row on screen.
    case TVGN_LASTVISIBLE: found = rows.empty() ? nullptr : rows.back(); break;
    case TVGN_DROPHILITE: break;
    case TVGN_CHILD:
        if (!handle || handle == TVI_ROOT)
            found = t.model.Roots().empty() ? nullptr : t.model.Roots().front();
        else if (item && !item->children.empty())
            found = item->children.front();
        break;
    case TVGN_NEXT: found = item ? t.model.Next(item) : nullptr; break;
    case TVGN_PREVIOUS: found = item ? t.model.Previous(item) : nullptr; break;
    case TVGN_PARENT: found = item ? item->parent : nullptr; break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        // A hidden item gives -1 and so has no visible neighbour. Without the row >= 0 test, its
        // next one would be row 0.
        const int row = item ? RowOf(rows, item) : -1;
        const int next = row + (relation == TVGN_NEXTVISIBLE ? 1 : -1);
        if (row >= 0 && next >= 0 && next < static_cast<int>(rows.size()))
            found = rows[static_cast<std::size_t>(next)];
        break;
    }
    default: break;
    }
    (void)hwnd;
    return reinterpret_cast<LRESULT>(found ? found->handle() : nullptr);
}

LRESULT ItemRect(HWND hwnd, Tree& t, bool textOnly, RECT* r) {
    if (!r)
        return FALSE;
    HTREEITEM handle = nullptr;
    // The caller passes the handle in the first bytes of the rectangle that receives the answer.
    // It is copied out before *r is written; memcpy avoids reading a RECT through a pointer of
    // another type.
    std::memcpy(&handle, r, sizeof(handle));
    TreeItem* item = t.model.Find(handle);
    if (!item)
        return FALSE;
    const int row = RowOf(t.model.VisibleRows(), item);
    // An item under a collapsed ancestor has no rectangle. One that is only scrolled away has,
    // with coordinates outside the client area.
    if (row < 0)
        return FALSE;
    const RowLayout layout = LayoutOf(hwnd, t, *item, row);
    *r = textOnly ? layout.label : RECT{0, layout.row.top, ClientRectOf(hwnd).right, layout.row.bottom};
    return TRUE;
}

void Scroll(HWND hwnd, Tree& t, WORD request) {
    const int page = std::max(RowsThatFit(hwnd, t) - 1, 1);
    switch (request) {
    case SB_LINEUP: SetTop(hwnd, t, t.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, t, t.top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, t, t.top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, t, t.top + page); break;
    case SB_TOP: SetTop(hwnd, t, 0); break;
    // Far past the end on purpose; SetTop clamps it to the last possible top row.
    case SB_BOTTOM: SetTop(hwnd, t, 1 << 30); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries the thumb position in 16 bits only, so the full value is asked for,
        // which matters beyond 65535 rows.
        SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        SetTop(hwnd, t, si.nTrackPos);
        break;
    }
    default: break;
    }
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a tree attached to the window, messages get the default handling.
    Tree* t = AttachOrDetach<Tree>(hwnd, message);
    if (!t)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *t);
        return 0;
    case WM_ERASEBKGND:
        // Claims that the background is erased, which avoids flicker; Paint fills it.
        return 1;
    case WM_SIZE:
        // In a taller window more rows fit, so the top row may have to move back to leave no gap
        // at the end.
        SetTop(hwnd, *t, t->top);
        return 0;
    case WM_SETFONT:
        t->font = reinterpret_cast<HFONT>(wParam);
        // Made from the old font; cleared so that BoldFont builds a new one when it is next
        // needed.
        if (t->boldFont)
            DeleteObject(std::exchange(t->boldFont, nullptr));
        Relayout(hwnd, *t);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_SETREDRAW:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (wParam)
            Redraw(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = message == WM_SETFOCUS;
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, t, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(hwnd, t, PointOf(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_VSCROLL:
        Scroll(hwnd, *t, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // A positive delta means the wheel turned away from the user: 240 is two notches, which
        // moves the top row up by 2 * 3 = 6.
        SetTop(hwnd, *t, t->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines);
        return 0;
    case TVM_INSERTITEMW:
        return InsertItem(hwnd, *t, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM:
        return DeleteItem(hwnd, *t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return Expand(hwnd, t, t->model.Find(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT:
        return ItemRect(hwnd, *t, wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(t->model.Count());
    case TVM_GETINDENT:
        return t->indent;
    case TVM_SETINDENT:
        // At least 4 pixels, so that levels stay distinct and the indent cannot become 0 or
        // negative.
        t->indent = std::max(static_cast<int>(wParam), 4);
        Relayout(hwnd, *t);
        return 0;
    case TVM_GETNEXTITEM:
        return NextItem(hwnd, *t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM: {
        HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        TreeItem* item = t->model.Find(handle);
        // A null handle is allowed and clears the selection; a handle that finds no item is an
        // error.
        if (handle && !item)
            return FALSE;
        if (wParam == TVGN_CARET)
            return Select(hwnd, t, item, TVC_UNKNOWN) ? TRUE : FALSE;
        if (wParam == TVGN_FIRSTVISIBLE && item) {
            // Opens the ancestors, so that RowOf finds the item. Near the end of the tree the item
            // may not reach the top: of 20 rows with 6 that fit, row 18 gives a top of 14.
            EnsureVisible(hwnd, *t, item);
            SetTop(hwnd, *t, RowOf(t->model.VisibleRows(), item));
            return TRUE;
        }
        return wParam == TVGN_DROPHILITE ? TRUE : FALSE;
    }
    case TVM_GETVISIBLECOUNT:
        return RowsThatFit(hwnd, *t);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        // The flags go straight into the caller's structure and are set even when no item is hit.
        TreeItem* item = HitTest(hwnd, *t, info->pt, info->flags);
        info->hItem = item ? item->handle() : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        TreeItem* item = t->model.Find(reinterpret_cast<HTREEITEM>(lParam));
        if (!item)
            return FALSE;
        EnsureVisible(hwnd, *t, item);
        // Opening ancestors can change the rows without scrolling, and EnsureVisible redraws only
        // when it scrolls.
        Redraw(hwnd);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        const auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!sort || !t->model.ChildrenOf(sort->hParent))
            return FALSE;
        t->model.SortChildren(sort->hParent, sort->lpfnCompare, sort->lParam, wParam != 0);
        if (Alive(hwnd, t))
            Relayout(hwnd, *t);
        return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
        const int old = ItemHeight(*t);
        // Read as a signed 16-bit value, so that -1 arrives as negative and goes back to the
        // height taken from the font.
        t->itemHeight = static_cast<int>(static_cast<short>(LOWORD(wParam)));
        Relayout(hwnd, *t);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return ItemHeight(*t);
    case TVM_GETITEMSTATE: {
        const TreeItem* item = t->model.Find(reinterpret_cast<HTREEITEM>(wParam));
        if (!item)
            return 0;
        return (item->state | (item->id == t->caret ? TVIS_SELECTED : 0)) & static_cast<UINT>(lParam);
    }
    case TVM_GETITEMW:
        return GetItem(*t, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
        return SetItem(hwnd, *t, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_SETEXTENDEDSTYLE: {
        // A mask of 0 means that all bits are replaced; otherwise the bits outside the mask keep
        // their values.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        t->exStyle = (t->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return S_OK;
    }
    case TVM_GETEXTENDEDSTYLE:
        return t->exStyle;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it a double click comes as two
// plain clicks and does not toggle the item.
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEWW, TreeProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform::controls
