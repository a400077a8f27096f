/*
 * Replaces the tab row of a property sheet with a tree. OnInitDialog measures the tab row and
 * active page, then hides the tabs, shifts the children and creates the tree in the strip this
 * frees; resizing is set up last, on the finished layout. Each tree item carries its page index as
 * item data, negative for a grouping item. A selection by mouse or key reaches OnSelChanging,
 * which activates the page and can veto the change, whereas code that picks the item itself uses
 * SelectQuietly, whose m_inSelectionChange flag makes that handler stand aside.
 */
#include "controls/CTreePropertySheet.h"

#include "foundation/renderer/GraphEx.h"

namespace {

constexpr int kTreeGap = 8;            // pixels between the tree and the pages
constexpr int kResizableShorter = 4;   // pixels a resizable sheet keeps of the tab row
constexpr int kTreeWidth = 180;        // pixels at 96 dpi
constexpr int kTitleLength = 256;      // characters read of a tab's text
constexpr BYTE kTreeAnchor = 0x21;     // keeps its width, stretches in height
constexpr BYTE kGripAnchor = 0x11;

// Child windows are placed in their parent's client coordinates, so the screen rectangle is
// converted before it is used for moving.
CRect RectInClient(CWnd* window, CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    window->ScreenToClient(&r);
    return r;
}

// True for anything of the window class Button, so check boxes and group boxes count too. A class
// name too long for the buffer is cut short and simply does not match.
bool IsButton(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return CString(name).CompareNoCase(L"Button") == 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTreePropertySheet, CGuiFontPropertySheet)
    ON_NOTIFY(TVN_SELCHANGINGW, CTreePropertySheet::kPageTreeId, OnSelChanging)
    ON_NOTIFY(TVN_SELCHANGINGA, CTreePropertySheet::kPageTreeId, OnSelChanging)
    ON_MESSAGE(PSM_ISDIALOGMESSAGE, OnIsDialogMessage)
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTreePropertySheet::CPageTreeCtrl::CPageTreeCtrl(CTreePropertySheet& sheet)
    : CTreeCtrlEx(true, false, false), m_sheet(sheet) {}

void CTreePropertySheet::CPageTreeCtrl::OnNextItem() { m_sheet.NextPage(); }

void CTreePropertySheet::CPageTreeCtrl::OnPreviousItem() { m_sheet.PreviousPage(); }

CTreePropertySheet::CTreePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CGuiFontPropertySheet(pszCaption, pParentWnd, iSelectPage),
      m_pageTree(*this),
      m_treeWidth(GraphEx_ScaleByDpi(kTreeWidth)) {}

INT_PTR CTreePropertySheet::DoModal() {
    // The callback must be registered before the base class creates the window, because the border
    // styles are changed in the template. m_resizable therefore has to be set before this call.
    if (m_resizable)
        AddCallback(&ModalSheetCallback);
    return CGuiFontPropertySheet::DoModal();
}

int CALLBACK CTreePropertySheet::ModalSheetCallback(HWND, UINT message, LPARAM lParam) {
    // At PSCB_PRECREATE the window does not exist yet and lParam points to its dialog template in
    // memory.
    if (message != PSCB_PRECREATE || !lParam)
        return 0;
    ModifySheetTemplateStyle(reinterpret_cast<BYTE*>(lParam), DS_MODALFRAME, WS_THICKFRAME | WS_MAXIMIZEBOX,
                             WS_EX_DLGMODALFRAME);
    return 0;
}

BOOL CTreePropertySheet::OnInitDialog() {
    EnableStackedTabs(FALSE);  // one row of tabs, whose height comes off
    const BOOL result = CGuiFontPropertySheet::OnInitDialog();
    CTabCtrl* tab = GetTabControl();
    CPropertyPage* active = GetActivePage();
    // Without a tab control or a live active page there is nothing to measure, so the sheet keeps
    // its tabs and gets no tree.
    if (!tab || GetPageCount() == 0 || !active || !active->m_hWnd)
        return 0;

    // All measuring comes before MakeRoomForTree, which moves both the tab control and the page.
    CRect tabItem;
    tab->GetItemRect(0, &tabItem);
    const int tabRowHeight = tabItem.Height();
    const CRect tabRect = RectInClient(this, tab);
    const CRect pageRect = RectInClient(this, active);
    tab->ShowWindow(SW_HIDE);
    tab->EnableWindow(FALSE);
    MakeRoomForTree(tabRowHeight, tabRect, pageRect);

    CRect treeRect = pageRect;
    // pageRect is still the page's old place. With a page at left 10, top 30, a tab row of 20 and
    // a tree 180 wide, the tree spans 10 to 190 from top 10, and the page has moved to left 198.
    treeRect.OffsetRect(0, -tabRowHeight);
    treeRect.right = treeRect.left + m_treeWidth;
    CreatePageTree(treeRect);
    if (m_resizable)
        InitResizing();
    return result;
}

void CTreePropertySheet::MakeRoomForTree(int tabRowHeight, const CRect& tabRect, const CRect& pageRect) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width() + m_treeWidth + kTreeGap, window.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The buttons line up with the page's right edge, not the tab control's.
    const int shift = m_treeWidth + kTreeGap;
    // The tree is not created yet, so it escapes this shift. With a shift of 188, a page ending at
    // 300 and a tab control ending at 306, buttons move 188 - 6 = 182 and the rest 188.
    // SWP_NOZORDER keeps the sibling order that the loop is walking.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r = RectInClient(this, child);
        r.OffsetRect(shift + (IsButton(child->m_hWnd) ? pageRect.right - tabRect.right : 0), -tabRowHeight);
        child->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    GetWindowRect(&window);
    // With a tab row of 20, a resizable sheet loses 16 pixels of height while its children rise by
    // 20, which leaves 4 more pixels below them.
    const int shorter = tabRowHeight - (m_resizable ? kResizableShorter : 0);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - shorter, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();  // at its final size
}

void CTreePropertySheet::CreatePageTree(const CRect& rect) {
    m_pageTree.CreateEx(WS_EX_CLIENTEDGE,
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                        rect, this, kPageTreeId);
    // Keeps the sheet's own painting from drawing over the tree and the pages.
    ModifyStyle(0, WS_CLIPCHILDREN);
    BuildPageTree();
    GraphEx_SetExplorerTheme(m_pageTree.m_hWnd);
    // Items are selected quietly while the tree is filled, so OnSelChanging did not run for them;
    // this brings the page into line with whatever item a derived BuildPageTree left selected.
    if (HTREEITEM selected = m_pageTree.GetSelectedItem(); selected && PageOf(selected) >= 0)
        SetActivePage(PageOf(selected));
    m_pageTree.SetFocus();
}

void CTreePropertySheet::InitResizing() {
    CRect window;
    GetWindowRect(&window);
    // The size of the initial layout becomes the smallest one, so it is taken before a recorded
    // size is applied.
    m_minTrackSize = window.Size();
    Init(this);
    SetAnchor(&m_pageTree, kTreeAnchor);
    m_sizeGrip.Create(this);
    SetAnchor(m_sizeGrip.GetSafeHwnd(), kGripAnchor);
    // A record that was never filled in has zero sizes; the sheet then keeps its initial size.
    if (!m_placement || m_placement->width <= 0 || m_placement->height <= 0)
        return;
    SetWindowPos(nullptr, 0, 0, m_placement->width, m_placement->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    if (m_placement->maximised)
        ShowWindow(SW_MAXIMIZE);
}

int CTreePropertySheet::BuildPageTree() {
    const int count = GetPageCount();
    for (int page = 0; page < count; ++page)
        AddPageToTree(page, nullptr, TVI_ROOT);
    return count;
}

HTREEITEM CTreePropertySheet::AddPageToTree(int page, LPCTSTR title, HTREEITEM parent) {
    CString text;
    // Null has to be tested first, since it would also pass IS_INTRESOURCE as string id 0.
    if (!title)
        text = GetPageTitle(page);
    else if (IS_INTRESOURCE(title))
        text.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(title)));
    else
        text = title;
    // A page of -1 widens to kNoPage here, and PageOf narrows it back to -1.
    HTREEITEM item = m_pageTree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, static_cast<LPARAM>(page), parent,
                                           TVI_LAST);
    // Expanding works only once the parent has a child, hence after the insertion.
    if (parent && parent != TVI_ROOT)
        m_pageTree.Expand(parent, TVE_EXPAND);
    // The active page is already showing, so only the tree has to follow. If several items stand
    // for it, the last one added ends up selected.
    if (item && page >= 0 && page == GetActiveIndex())
        SelectQuietly(item);
    return item;
}

CString CTreePropertySheet::GetPageTitle(int page) const {
    CString title;
    CTabCtrl* tab = GetTabControl();
    if (page < 0 || page >= GetPageCount())
        return title;
    // One character longer than the control is told and zeroed, so the text is terminated even if
    // it is cut off or GetItem fails.
    wchar_t text[kTitleLength + 1] = {};
    if (tab) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = kTitleLength;
        tab->GetItem(page, &item);
    }
    title = text;
    if (title.IsEmpty())
        title.Format(L"%i", page + 1);
    return title;
}

int CTreePropertySheet::PageOf(HTREEITEM item) const {
    return static_cast<int>(static_cast<INT_PTR>(m_pageTree.GetItemData(item)));
}

// The tree sends its selection notification during SelectItem, so the flag need only span that
// call. The former value is restored, not cleared, so that a call made inside OnSelChanging leaves
// that handler's guard in place.
void CTreePropertySheet::SelectQuietly(HTREEITEM item) {
    const bool was = m_inSelectionChange;
    m_inSelectionChange = true;
    m_pageTree.SelectItem(item);
    m_inSelectionChange = was;
}

BOOL CTreePropertySheet::SelectPage(int page) {
    HTREEITEM root = m_pageTree.GetRootItem();
    HTREEITEM item = root;
    while (item) {
        if (PageOf(item) == page) {
            SelectQuietly(item);
            return SetActivePage(page);
        }
        // Walks backwards from the first root item and stops on coming round to it: roots A, B, C
        // are tried as A, C, B.
        item = GetPreviousTreeItem(item);
        if (item == root)
            break;
    }
    return 0;
}

// Goes to the first child, else to the next sibling of the item or of its nearest ancestor that
// has one. With A holding A1 and A2, followed by B, the order is A, A1, A2, B and then A again.
HTREEITEM CTreePropertySheet::GetNextTreeItem(HTREEITEM item) const {
    if (HTREEITEM child = m_pageTree.GetChildItem(item))
        return child;
    for (HTREEITEM at = item; at; at = m_pageTree.GetParentItem(at))
        if (HTREEITEM next = m_pageTree.GetNextSiblingItem(at))
            return next;
    return m_pageTree.GetRootItem();
}

HTREEITEM CTreePropertySheet::GetPreviousTreeItem(HTREEITEM item) const {
    HTREEITEM at = m_pageTree.GetPrevSiblingItem(item);
    if (!at) {
        if (HTREEITEM parent = m_pageTree.GetParentItem(item))
            return parent;
        // From the first root item to the deepest last item of the tree.
        at = m_pageTree.GetRootItem();
        for (HTREEITEM next = at; next; next = m_pageTree.GetNextSiblingItem(next))
            at = next;
    }
    // Descends through the last child at each level, so that B is preceded by A2, the last item
    // under A, and not by A itself.
    for (HTREEITEM child = at ? m_pageTree.GetChildItem(at) : nullptr; child; child = m_pageTree.GetChildItem(at)) {
        at = child;
        for (HTREEITEM next = at; next; next = m_pageTree.GetNextSiblingItem(next))
            at = next;
    }
    return at;
}

void CTreePropertySheet::StepPage(bool forward) {
    HTREEITEM start = m_pageTree.GetSelectedItem();
    if (!start)
        start = m_pageTree.GetRootItem();
    if (!start)
        return;
    // Passes over grouping items and ends after one round if no other item has a page.
    for (HTREEITEM item = forward ? GetNextTreeItem(start) : GetPreviousTreeItem(start); item && item != start;
         item = forward ? GetNextTreeItem(item) : GetPreviousTreeItem(item)) {
        if (PageOf(item) >= 0) {
            // Selected without the quiet flag on purpose, so that OnSelChanging activates the
            // page. If the page refuses, the step ends here and later items are not tried.
            m_pageTree.SelectItem(item);  // shows the page
            return;
        }
    }
}

void CTreePropertySheet::NextPage() { StepPage(true); }

void CTreePropertySheet::PreviousPage() { StepPage(false); }

void CTreePropertySheet::OnSelChanging(NMHDR* pNotifyStruct, LRESULT* pResult) {
    *pResult = 0;
    if (m_inSelectionChange)
        return;
    // Stays set until the end, so that a selection change caused by activating the page or moving
    // the focus does not enter this handler again.
    m_inSelectionChange = true;
    // The ANSI notification arrives here too; its structure has the same layout, and only the item
    // handle is read.
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(pNotifyStruct);
    const int page = change->itemNew.hItem ? PageOf(change->itemNew.hItem) : -1;
    // A grouping item, or a page that refuses to show, keeps the old selection.
    if (page < 0 || !SetActivePage(page))
        *pResult = TRUE;
    // The focus goes to the tree even when the step came from Ctrl+Tab pressed inside a page.
    m_pageTree.SetFocus();
    m_inSelectionChange = false;
}

LRESULT CTreePropertySheet::OnIsDialogMessage(WPARAM, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0) {
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        // Handled here because the sheet's own handling would step in tab order, not tree order.
        // Shift matters only for Tab: Ctrl+Shift+Page Down still goes forward.
        if ((msg->wParam == VK_TAB && !shift) || msg->wParam == VK_NEXT) {
            NextPage();
            return TRUE;
        }
        if ((msg->wParam == VK_TAB && shift) || msg->wParam == VK_PRIOR) {
            PreviousPage();
            return TRUE;
        }
    }
    return Default();
}

void CTreePropertySheet::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    // The minimum is zero until InitResizing, so the size changes made while the sheet is built
    // are not limited by it.
    if (m_resizable && m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0)
        lpMMI->ptMinTrackSize = CPoint(m_minTrackSize.cx, m_minTrackSize.cy);
    CGuiFontPropertySheet::OnGetMinMaxInfo(lpMMI);
}

// Size changes before Init, such as those in MakeRoomForTree, must neither run the layout nor
// overwrite the caller's record.
void CTreePropertySheet::OnSize(UINT nType, int cx, int cy) {
    CGuiFontPropertySheet::OnSize(nType, cx, cy);
    // SIZE_MAXSHOW and SIZE_MAXHIDE tell of other windows.
    if (!m_resizable || !IsInitialized() || nType == SIZE_MAXSHOW || nType == SIZE_MAXHIDE)
        return;
    if (m_placement) {
        m_placement->maximised = nType == SIZE_MAXIMIZED;
        // While maximised, width and height keep their earlier values. The window's size is
        // recorded, not cx and cy, which give only the client area.
        if (!m_placement->maximised) {
            CRect window;
            GetWindowRect(&window);
            m_placement->width = window.Width();
            m_placement->height = window.Height();
        }
    }
    Resize(this, cx, cy);
    m_sizeGrip.UpdatePosition();
}
