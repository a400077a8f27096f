/*
 * Shows a tree of property groups as a scrolling two-column grid and runs its selection, keyboard
 * and in-place editing. Painting, hit testing and navigation rebuild one flat row list from the
 * tree when they need it. RecalcLayout must follow a change of tree or collapse state, as it sets
 * the content height, value column and scroll range. Notifications to the parent are synchronous
 * and the parent may swap the tree inside one, so tree pointers obtained earlier have to be
 * checked or dropped afterwards. Editors report back through OnNotify, which ends the edit and
 * passes a changed value on.
 */
#include "controls/CPropertyCtrl.h"

#include <algorithm>

#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"

void SendControlNotify(HWND target, HWND from, UINT id, UINT code) {
    // The header can live on the stack because SendMessage returns after the target has handled
    // it.
    NMHDR header{from, static_cast<UINT_PTR>(id), code};
    ::SendMessageW(target, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

BEGIN_MESSAGE_MAP(CPropertyCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

BOOL CPropertyCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id);
}

BOOL CPropertyCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // The client edge reserves the border that OnNcPaint repaints under a theme.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

// --- Rows ------------------------------------------------------------------------

std::vector<CPropertyCtrl::Row> CPropertyCtrl::BuildRows() const {
    std::vector<Row> rows;
    if (!m_tree)
        return rows;
    // Rows start one pixel above the client area: with 16 pixel rows, no separator and no
    // scrolling the tops are -1, 15, 31.
    int top = -1 - ScrollPosition();
    int index = 0;
    for (POSITION g = m_tree->GetHeadPosition(); g;) {
        CPropertyGroup* group = m_tree->GetNextGroup(g);
        const bool expanded = !group->IsCollapsed();
        rows.push_back(Row{index++, group, nullptr, true, false, top});
        std::size_t lastVisible = rows.size() - 1;
        top += m_rowHeight;
        for (POSITION p = group->GetHeadPosition(); p;) {
            CProperty* property = group->GetNextProperty(p);
            // Properties of a collapsed group keep their index, so a selected row number survives
            // collapsing; their top of 0 means nothing while visible is false.
            rows.push_back(Row{index++, group, property, expanded, false, expanded ? top : 0});
            if (expanded) {
                lastVisible = rows.size() - 1;
                top += m_rowHeight;
            }
        }
        if (group->HasSeparator()) {
            // In a collapsed group the heading carries the separator. The added pixel makes room
            // for its second line.
            rows[lastVisible].lastOfSeparatedGroup = true;
            top += 1;
        }
    }
    return rows;
}

// The range is half open, so neighbouring rows never both match, and the extra pixel of a
// separator belongs to no row and gives null. The result points into rows, which must outlive it.
const CPropertyCtrl::Row* CPropertyCtrl::VisibleRowAt(const std::vector<Row>& rows, int y) const {
    for (const Row& row : rows)
        if (row.visible && row.top <= y && y < row.top + m_rowHeight)
            return &row;
    return nullptr;
}

int CPropertyCtrl::FindRow(const CString& groupName, const CString& propertyName) const {
    for (const Row& row : BuildRows()) {
        if (row.group->GetName() != groupName)
            continue;
        // An empty property name asks for the heading itself. A property inside a collapsed group
        // is not found.
        if (propertyName.IsEmpty() && !row.property)
            return row.index;
        if (!propertyName.IsEmpty() && row.property && row.visible && row.property->GetName() == propertyName)
            return row.index;
    }
    return -1;
}

// With resolve, the group and property are looked up from the row number; without it they stay as
// the caller set them, as HandleClick does.
void CPropertyCtrl::SelectRow(int row, bool resolve) {
    m_selectedRow = row;
    if (row == -1) {
        m_selectedGroup = nullptr;
        m_selectedProperty = nullptr;
    } else if (resolve && m_tree) {
        // Without a match the last group and property stay recorded.
        for (const Row& r : BuildRows()) {
            m_selectedGroup = r.group;
            m_selectedProperty = r.property;
            if (r.index == row && (!r.property || r.visible))
                break;
        }
    }
    // The parent hears of the selection before this returns and may call SetPropertyTree from its
    // handler, so a row list built earlier may be out of date afterwards.
    if (CWnd* parent = GetParent())
        SendControlNotify(parent->m_hWnd, m_hWnd, static_cast<UINT>(GetDlgCtrlID()), OCN_STATECHANGED);
    Invalidate();
}

// --- Tree and layout ----------------------------------------------------------------

void CPropertyCtrl::RememberCollapsedGroups() {
    if (!m_tree)
        return;
    // Names are kept instead of pointers because they have to outlive the tree. A full list takes
    // no further names; a group found expanded gives its entry back.
    for (POSITION g = m_tree->GetHeadPosition(); g;) {
        const CPropertyGroup* group = m_tree->GetNextGroup(g);
        POSITION known = m_collapsedNames.Find(group->GetName());
        if (group->IsCollapsed() && !known && m_collapsedNames.GetCount() < kMaxCollapsedNames)
            m_collapsedNames.AddTail(group->GetName());
        else if (!group->IsCollapsed() && known)
            m_collapsedNames.RemoveAt(known);
    }
}

void CPropertyCtrl::SetPropertyTree(CPropertyTree* tree) {
    // Must come before m_tree changes, since it reads the collapse flags of the tree being left.
    RememberCollapsedGroups();
    m_tree = tree;
    // The old tree still exists here: its caller deletes it after this call.
    const CString groupName = m_selectedGroup ? m_selectedGroup->GetName() : CString();
    const CString propertyName = m_selectedProperty ? m_selectedProperty->GetName() : CString();
    m_selectedGroup = nullptr;
    m_selectedProperty = nullptr;
    // The selection follows the group and property names into the new tree; if they are not found
    // there, the first row is taken.
    const int row = FindRow(groupName, propertyName);
    SelectRow(row == -1 ? 0 : row, m_tree != nullptr);
    if (m_tree) {
        for (POSITION g = m_tree->GetHeadPosition(); g;) {
            CPropertyGroup* group = m_tree->GetNextGroup(g);
            if (m_collapsedNames.Find(group->GetName()))
                group->Collapse();
            else
                group->Expand();
        }
    }
    // Collapsing and expanding changed the heights, so the layout comes last.
    const CSize size = ClientSize();
    RecalcLayout(size.cx, size.cy);
}

void CPropertyCtrl::RecalcLayout(int cx, int cy) {
    m_contentHeight = 0;
    m_nameWidth = 0;
    m_rowCount = 0;
    if (m_tree && m_hWnd) {
        CClientDC dc(this);
        CFont* previous = dc.SelectObject(GraphEx_GetUIFont());
        for (POSITION g = m_tree->GetHeadPosition(); g;) {
            const CPropertyGroup* group = m_tree->GetNextGroup(g);
            m_contentHeight += m_rowHeight;
            ++m_rowCount;
            // Names of collapsed groups count too, so the value column stays put.
            for (POSITION p = group->GetHeadPosition(); p;) {
                const CProperty* property = group->GetNextProperty(p);
                if (!group->IsCollapsed())
                    m_contentHeight += m_rowHeight;
                m_nameWidth = std::max(m_nameWidth, static_cast<int>(dc.GetTextExtent(property->GetName()).cx));
                ++m_rowCount;
            }
            if (group->HasSeparator())
                m_contentHeight += 1;
        }
        dc.SelectObject(previous);
    }
    m_nameWidth += 10;
    m_valueColumn = m_nameWidth + kValueColumnStart;
    // Long names give way so that values keep m_valueRoom: at cx 200 and a room of 48 the limit is
    // 152, though the column does not go left of kValueColumnStart. A width of 0 sets no limit.
    if (cx > 0)
        m_valueColumn = std::max(kValueColumnStart, std::min(m_valueColumn, cx - m_valueRoom));
    if (!m_hWnd)
        return;
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE;
    // A scroll bar stops at nMax - nPage + 1: content of 400 in a window 300 high scrolls to 101.
    // The position is not in fMask, so it is kept where the new range allows.
    info.nMax = m_contentHeight;
    info.nPage = static_cast<UINT>(std::max(cy, 0));
    SetScrollInfo(SB_VERT, &info, TRUE);
    Invalidate();
}

void CPropertyCtrl::ToggleGroup(CPropertyGroup* group) {
    if (group->IsCollapsed())
        group->Expand();
    else
        group->Collapse();
    const CSize size = ClientSize();
    RecalcLayout(size.cx, size.cy);
}

// --- Geometry ------------------------------------------------------------------

int CPropertyCtrl::ScrollPosition() const {
    return m_hWnd ? GetScrollPos(SB_VERT) : 0;
}

void CPropertyCtrl::ScrollTo(int position) {
    SetScrollPos(SB_VERT, position, TRUE);  // the scroll bar keeps it within its range
    Invalidate();
}

CSize CPropertyCtrl::ClientSize() const {
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    return client.Size();
}

CRect CPropertyCtrl::ValueRect(int rowTop) const {
    // One pixel taller than the row, to take in its bottom grid line.
    return CRect(GetValueColumnOffset(), rowTop, ClientSize().cx, rowTop + m_rowHeight + 1);
}

bool CPropertyCtrl::IsFocused() const {
    // During an edit the focus may be in a child window, yet the selection has to stay painted.
    return m_editing || ::GetFocus() == m_hWnd;
}

void CPropertyCtrl::ScrollRowIntoView(int rowTop) {
    const int height = ClientSize().cy;
    // With 16 pixel rows in a client area 100 high, a top of 90 moves by 90 + 16 - 100 + 1 = 7,
    // which puts the bottom line on the last pixel; a top of -5 moves back by 5, and a top of 40
    // not at all.
    const int move = rowTop + m_rowHeight < height ? std::min(rowTop, 0) : rowTop + m_rowHeight - height + 1;
    if (move != 0)
        ScrollTo(ScrollPosition() + move);
}

// --- Messages ------------------------------------------------------------------

int CPropertyCtrl::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    CDC display;
    // An information context is enough to measure the font; nothing is drawn through it.
    display.CreateIC(L"DISPLAY", nullptr, nullptr, nullptr);
    CFont* previous = display.SelectObject(GraphEx_GetUIFont());
    TEXTMETRICW metrics{};
    display.GetTextMetrics(&metrics);
    display.SelectObject(previous);
    // A font 13 high with an internal leading of 1 gives 13 + 2 = 15, raised to 16. The minimum
    // also keeps OnKeyDown from dividing by zero when it counts the rows of a page.
    m_rowHeight = std::max(16, static_cast<int>(metrics.tmHeight + std::max(2L, static_cast<long>(metrics.tmInternalLeading))));
    constexpr int kValueCharacters = 8;  // what a narrow grid keeps for its values
    m_valueRoom = kValueCharacters * static_cast<int>(metrics.tmAveCharWidth);
    return 0;
}

void CPropertyCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout(cx, cy);
}

BOOL CPropertyCtrl::OnEraseBkgnd(CDC*) {
    return TRUE;  // painting covers every pixel from its memory bitmap
}

void CPropertyCtrl::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // The sizes are raised to 1 so that an empty client area still gets a compatible bitmap.
    bitmap.CreateCompatibleBitmap(&screen, std::max(client.Width(), 1), std::max(client.Height(), 1));
    CBitmap* previousBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    if (m_tree)
        PaintRows(memory, client);
    screen.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, and this one is destroyed before
    // the context.
    memory.SelectObject(previousBitmap);
}

void CPropertyCtrl::PaintNameCell(CDC& dc, const CRect& cell, bool selected, bool firstRow, bool heading) {
    if (selected) {
        CRect grown = cell;
        const COLORREF color = GraphEx_AdjustColorHLS(::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9);
        // If this gives false, a plain highlight takes its place and the text turns to the window
        // colour to stand out on it. Otherwise the text colour set by PaintRows stays.
        if (!GraphEx_DrawThemedSelection(&dc, &grown, 1, firstRow ? 0 : 1, heading ? 0 : 1, 1, color, 1)) {
            dc.FillSolidRect(&cell, ::GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(::GetSysColor(COLOR_WINDOW));
        }
    } else if (GraphEx_IsThemeActive()) {
        dc.FillSolidRect(&cell, GraphEx_AdjustColorHLS(::GetSysColor(COLOR_BTNFACE), 1.01, 1.0));
    } else {
        GraphEx_FillHalftoneRect(&dc, &cell, false);
    }
}

void CPropertyCtrl::PaintGridLines(CDC& dc, int top, int right, bool valueLine, int previousLine) {
    // LineTo leaves out its end point, so the vertical lines stop just above the bottom line. The
    // caller's pen is used.
    const int bottom = top + m_rowHeight;
    dc.MoveTo(kValueColumnStart, bottom);
    dc.LineTo(right, bottom);
    dc.MoveTo(kValueColumnStart, previousLine);
    dc.LineTo(kValueColumnStart, bottom);
    if (valueLine) {
        dc.MoveTo(GetValueColumnOffset(), previousLine);
        dc.LineTo(GetValueColumnOffset(), bottom);
    }
}

void CPropertyCtrl::PaintRows(CDC& dc, const CRect& client) {
    dc.SetBkMode(TRANSPARENT);
    CPen gridPen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
    CPen separatorPen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
    CPen* previousPen = dc.SelectObject(&gridPen);
    CFont* previousFont = dc.SelectObject(GraphEx_GetUIFont());
    const bool focused = IsFocused();
    const bool themed = GraphEx_IsThemeActive();
    const int valueColumn = GetValueColumnOffset();
    for (const Row& row : BuildRows()) {
        if (!row.visible)
            continue;
        const int top = row.top;
        const int bottom = top + m_rowHeight;
        // Rows above the client area are skipped, and as the list runs from top to bottom, the
        // loop can end at the first row that reaches past the lower edge.
        if (bottom >= 0) {
            const bool selected = focused && row.index == m_selectedRow;
            dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
            if (!row.property) {
                const CRect cell(18, top + 1, client.right, bottom);
                PaintNameCell(dc, cell, selected, row.index == 0, true);
                // Painting also points the recorded group at the heading that now has the selected
                // number.
                if (selected)
                    m_selectedGroup = row.group;
                dc.SelectObject(GraphEx_GetBoldFont());
                dc.TextOut(kNameLeft, top + 2, row.group->GetName());
                dc.SelectObject(GraphEx_GetUIFont());
                // Keeps later drawing off the finished name cell, so it has to follow the text.
                if (themed)
                    dc.ExcludeClipRect(&cell);
                dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
                dc.SetBkColor(::GetSysColor(COLOR_WINDOW));
                GraphEx_DrawBitmapResource(&dc, row.group->IsCollapsed() ? IDB_GROUP_COLLAPSED : IDB_GROUP_EXPANDED, 4,
                                           top + m_rowHeight / 2 - 4, SRCCOPY);
                PaintGridLines(dc, top, client.right, false, top);
            } else {
                const CRect cell(18, top + 1, valueColumn, bottom);
                PaintNameCell(dc, cell, selected, row.index == 0, false);
                if (selected)
                    m_selectedProperty = row.property;
                CString name = row.property->GetName();
                FitTextToDCWidth(name, &dc, valueColumn - kNameLeft - 2, false, false);
                dc.TextOut(kNameLeft, top + 2, name);
                if (themed)
                    dc.ExcludeClipRect(&cell);
                // A kind's Draw may change fonts, colours or clipping; restoring the state undoes
                // that before the grid lines are drawn.
                const int saved = dc.SaveDC();
                dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
                row.property->Draw(&dc, CRect(valueColumn + 1, top + 1, client.right, bottom));
                dc.RestoreDC(saved);
                PaintGridLines(dc, top, client.right, true, top);
            }
            // The first line covers the row's bottom grid line and the second fills the pixel that
            // BuildRows added: for a row top of 15 and a height of 16 they lie at 31 and 32.
            if (row.lastOfSeparatedGroup) {
                dc.SelectObject(&separatorPen);
                dc.MoveTo(0, bottom);
                dc.LineTo(client.right, bottom);
                dc.MoveTo(0, bottom + 1);
                dc.LineTo(client.right, bottom + 1);
                dc.SelectObject(&gridPen);
            }
        }
        if (bottom > client.bottom)
            break;
    }
    dc.SelectObject(previousFont);
    dc.SelectObject(previousPen);
}

void CPropertyCtrl::OnNcPaint() {
    // The default drawing comes first, and the two frames below then go over its border.
    Default();
    if (!GraphEx_IsThemeActive())
        return;
    CWindowDC dc(this);
    CRect frame;
    GetWindowRect(&frame);
    // A window context has its origin at the window's corner, so the screen rectangle is moved to
    // (0, 0).
    frame.OffsetRect(-frame.left, -frame.top);
    CBrush dark(GraphEx_GetDarkShadowColor());
    CBrush window(::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(&frame, &dark);
    frame.DeflateRect(1, 1);
    dc.FrameRect(&frame, &window);
}

void CPropertyCtrl::OnVScroll(UINT code, UINT position, CScrollBar*) {
    // An open editor lies over a cell: nothing moves under it.
    if (code > 7 || GetWindow(GW_CHILD)) {
        Invalidate();
        return;
    }
    const int current = ScrollPosition();
    const int height = ClientSize().cy;
    // The 3 stays in force if the system setting cannot be read.
    UINT wheelLines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
    const int wheelStep = static_cast<int>(wheelLines) * m_rowHeight;
    int next = current;
    switch (code) {
        case SB_LINEUP: next = current - m_rowHeight; break;
        case SB_LINEDOWN: next = current + m_rowHeight; break;
        case SB_PAGEUP: next = current - height; break;
        case SB_PAGEDOWN: next = current + height; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: next = static_cast<int>(position); break;
        case 6: next = current - wheelStep; break;  // wheel turned away from the user
        case 7: next = current + wheelStep; break;  // wheel turned towards the user
    }
    ScrollTo(next);
}

BOOL CPropertyCtrl::OnMouseWheel(UINT flags, short delta, CPoint) {
    // With Ctrl held the message counts as handled but scrolls nothing.
    if ((flags & MK_CONTROL) || ::GetKeyState(VK_CONTROL) < 0)
        return TRUE;
    // The sign of delta alone decides, so one message moves one wheel step, for example 3 lines of
    // 16 = 48 pixels.
    OnVScroll(delta < 0 ? 7 : 6, 0, nullptr);
    return TRUE;
}

void CPropertyCtrl::HandleClick(CPoint point, bool leftButton) {
    SetFocus();
    if (!m_tree || point.y >= m_contentHeight)
        return;
    const std::vector<Row> rows = BuildRows();
    const Row* hit = VisibleRowAt(rows, point.y);
    if (!hit)
        return;
    const Row row = *hit;
    // Set before SelectRow notifies, so that they are already right during the parent's handler
    // and can be compared afterwards.
    m_selectedGroup = row.group;
    m_selectedProperty = row.property;
    SelectRow(row.index, false);
    // The parent heard OCN_STATECHANGED and may have shown another tree:
    // from here on only the selection as it is now counts.
    if (m_selectedGroup != row.group || m_selectedProperty != row.property)
        return;
    if (!row.property) {
        if (leftButton && point.x <= kMargin)
            ToggleGroup(row.group);
        ScrollRowIntoView(row.top);
        return;
    }
    const int before = ScrollPosition();
    ScrollRowIntoView(row.top);
    // The scroll bar may allow a shorter move than asked, so the distance really scrolled is taken
    // off: a row at 90 is at 83 after a scroll of 7.
    const CRect value = ValueRect(row.top - (ScrollPosition() - before));
    if (!value.PtInRect(point))
        return;
    if (!leftButton) {
        // Stored before the notification, so the text is ready when the parent handles
        // OCN_CONTEXTMENU. The marker means there is nothing to copy, and no notification goes
        // out.
        m_copyText = row.property->GetText();
        if (m_copyText != GetNoTextMarker())
            if (CWnd* parent = GetParent())
                SendControlNotify(parent->m_hWnd, m_hWnd, static_cast<UINT>(GetDlgCtrlID()), OCN_CONTEXTMENU);
    } else if (!row.property->IsReadOnly()) {
        // Set before OnClick, because a kind that commits at once comes back through OnNotify,
        // which clears the flag; set afterwards, it would stay on with no edit running.
        m_editing = true;
        // Last: the property may commit at once, and the parent may then
        // delete it with its tree.
        row.property->OnClick(this, GraphEx_GetUIFont(), value, CPoint(point.x - value.left, point.y - value.top));
    }
}

void CPropertyCtrl::OnLButtonDown(UINT, CPoint point) {
    HandleClick(point, true);
    Default();
}

void CPropertyCtrl::OnRButtonUp(UINT, CPoint point) {
    HandleClick(point, false);
    Default();
}

void CPropertyCtrl::OnLButtonDblClk(UINT, CPoint point) {
    if (!m_tree || point.y >= m_contentHeight)
        return;
    const std::vector<Row> rows = BuildRows();
    const Row* hit = VisibleRowAt(rows, point.y);
    // Left of kMargin the double click goes on to HandleClick as a second click, which toggles the
    // group there.
    if (hit && !hit->property && point.x >= kMargin) {
        ToggleGroup(hit->group);
        return;
    }
    HandleClick(point, true);
    Default();
}

void CPropertyCtrl::MoveSelection(bool down) {
    const std::vector<Row> rows = BuildRows();
    int target = m_selectedRow;
    // Going down stops at the first visible row past the selection; going up keeps the last
    // visible one before it. Hidden rows are passed over, and at either end the target stays the
    // selected row.
    for (const Row& row : rows) {
        if (!row.visible)
            continue;
        if (down && row.index > m_selectedRow) {
            target = row.index;
            break;
        }
        if (!down && row.index < m_selectedRow)
            target = row.index;
    }
    SelectRow(target, true);
    // The list is built anew because SelectRow may have led the parent to show another tree.
    for (const Row& row : BuildRows()) {
        if (row.index != target || !row.visible)
            continue;
        const int height = ClientSize().cy;
        // The first row sits at -1 when nothing is scrolled, so this can ask for position -1,
        // which the scroll bar turns into 0.
        if (!down && row.top < 0)
            ScrollTo(ScrollPosition() + row.top);
        else if (down && row.top + m_rowHeight >= height)
            ScrollTo(ScrollPosition() + row.top + m_rowHeight - height + 1);
    }
    Invalidate();
}

void CPropertyCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_tree)
        return;
    // The first row is selected before the key acts, so Down then lands on the next visible row.
    if (m_selectedRow == -1)
        SelectRow(0, true);
    switch (key) {
        case VK_HOME:
            ScrollTo(0);
            SelectRow(0, true);
            return;
        case VK_END:
            // Negative when the content is shorter than the window; the scroll bar then stays at
            // 0.
            ScrollTo(m_contentHeight - ClientSize().cy);
            SelectRow(m_rowCount - 1, true);
            return;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is as many arrow presses as whole rows fit: 100 / 16 = 6. They are posted, so
            // they are handled one by one after this call has returned.
            const int steps = ClientSize().cy / m_rowHeight;
            for (int i = 0; i < steps; ++i)
                PostMessage(WM_KEYDOWN, key == VK_PRIOR ? VK_UP : VK_DOWN, 0);
            return;
        }
        case VK_RETURN:
        case VK_LEFT:
        case VK_RIGHT:
            // On a heading, Left and Right set a fixed state, so repeating them changes nothing,
            // while Enter flips it. On a property these keys go to the base class.
            if (!m_selectedProperty && m_selectedGroup) {
                if (key == VK_RETURN)
                    ToggleGroup(m_selectedGroup);
                else {
                    if (key == VK_LEFT)
                        m_selectedGroup->Collapse();
                    else
                        m_selectedGroup->Expand();
                    const CSize size = ClientSize();
                    RecalcLayout(size.cx, size.cy);
                }
                return;
            }
            break;
        case VK_UP:
        case VK_DOWN:
            MoveSelection(key == VK_DOWN);
            return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CPropertyCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_ESCAPE) {
        // OnGetDlgCode claims Escape too, so the dialog manager does not turn it into a cancel;
        // the grid sends the command itself.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    for (const Row& row : BuildRows()) {
        if (row.index != m_selectedRow || !row.visible || !row.property)
            continue;
        // A character that the property refuses goes on to the base class.
        if (row.property->IsReadOnly() || !row.property->IsInputChar(ch))
            break;
        // As in HandleClick, the flag is set before the call, and the row is not used after it.
        m_editing = true;
        row.property->OnInputChar(this, GraphEx_GetUIFont(), ValueRect(row.top), ch);
        return;
    }
    CWnd::OnChar(ch, repeat, flags);
}

UINT CPropertyCtrl::OnGetDlgCode() {
    // Tab moves the focus on; every other key is the grid's.
    const MSG* current = GetCurrentMessage();
    const auto* key = current ? reinterpret_cast<const MSG*>(current->lParam) : nullptr;
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
        return 0;
    return DLGC_WANTALLKEYS;
}

void CPropertyCtrl::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    Invalidate();  // the selection shows only while the grid has the focus
}

void CPropertyCtrl::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    Invalidate();
}

void CPropertyCtrl::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
    // The active popup answers for the item height; id and structure are passed on unchanged.
    if (m_activePopup)
        m_activePopup->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(measure));
    else
        CWnd::OnMeasureItem(id, measure);
}

BOOL CPropertyCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const UINT code = header->code;
    if (code != OCN_VALUECHANGED && code != OCN_STATECHANGED)
        return CWnd::OnNotify(wParam, lParam, pResult);
    // Cleared before the parent hears of the value, so a handler that repaints or swaps the tree
    // finds no edit in progress.
    m_editing = false;
    if (code == OCN_VALUECHANGED)
        if (CWnd* parent = GetParent())
            SendControlNotify(parent->m_hWnd, m_hWnd, static_cast<UINT>(GetDlgCtrlID()), OCN_VALUECHANGED);
    // The parent may have shown another tree and deleted the one that sent
    // this: nothing read before the forwarding is used after it.
    m_editing = false;
    m_activePopup = nullptr;
    // Takes the focus back from the editor, so that the arrow keys move the selection again.
    SetFocus();
    Invalidate();
    *pResult = 0;
    return TRUE;
}
