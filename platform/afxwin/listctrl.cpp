// The list control class.
#include "platform/afxwin/listctrl.h"

#include "platform/afxwin/imagelist.h"

#include <utility>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN column{};
    // The mask tells the control which fields to read. A width or subitem of -1 means not given:
    // its bit stays off and the control uses its own default.
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The cast only satisfies the structure's type; the control reads the text when inserting and
    // does not write to it.
    column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

// Prefers the program's own object attached to the header, and otherwise lends a member that is
// pointed at the header again on each call. The caller must not delete the result, and the lent
// one lives only as long as this list control.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    // The IsKindOf check is what makes the cast below valid, as the header may be attached to an
    // object of another CWnd class.
    if (CWnd* permanent = CWnd::FromHandlePermanent(header); permanent && permanent->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)))
        return static_cast<CHeaderCtrl*>(permanent);
    // A view of the header that is not attached: it never destroys the window.
    m_headerView.m_hWnd = header;
    return &m_headerView;
}

// The short forms fill the unused arguments with zeros; the mask keeps the control from reading
// them.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

// Every field is filled in, but only those named in nMask count. The result is the index the item
// really got, which can differ from nItem in a sorted list, or -1.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed read gives 0, which a caller cannot tell from a stored 0.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    // With LVIF_PARAM alone in the mask, the null text and the zeros are ignored and the rest of
    // the item is unchanged.
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

// The item index travels in wParam and only the subitem in the structure. nLen includes the
// terminating zero, and the result is the number of characters copied without it.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // Grows the buffer until the text fits, as the class library does.
    for (int length = 256;; length *= 2) {
        CString text;
        const int copied = GetItemText(nItem, nSubItem, text.GetBuffer(length), length);
        text.ReleaseBuffer(copied);
        // A full buffer may mean cut text. With 256 characters of room, 254 copied surely fit, but
        // 255 could be either, so the loop tries again with 512. At 1048576 it stops and returns
        // what it has, which bounds the loop.
        if (copied < length - 1 || length >= (1 << 20))
            return text;
    }
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEM item{};
    // Only the bits set in nMask change; the item's other state bits stay as they are.
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

// A position is the item index plus one, so that item 0 does not look like the null that ends the
// walk. When nothing is selected, GetNextItem gives -1 and the position becomes null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// Returns the item pos stands for and moves pos to the next selected one. With items 2 and 5
// selected, pos 3 returns 2 and becomes 6, then returns 5 and becomes null. Call it only while pos
// is not null. The next item is looked up during the call, so changing the selection during the
// walk changes what follows.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int index = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(GetNextItem(index, LVNI_SELECTED) + 1));
    return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (!lpRect)
        return FALSE;
    // The message takes its input through the rectangle: left carries the code for the wanted part
    // and is overwritten by the result. Hence the null check before it.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    // Here too the rectangle is input first: top carries the subitem and left the wanted area, so
    // whatever the caller had in ref is lost.
    ref.top = iSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&ref)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info{};
    info.pt = pt;
    // The structure overload does the test and leaves the flags in info; pFlags may be null when
    // the caller wants only the row.
    const int row = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return row;
}

CImageList* CListCtrl::GetImageList(int nImageList) const {
    // The range check guards the array index. The answer comes from the pointers SetImageList
    // stored, so a handle given to the control by a direct message does not show up here.
    return nImageList >= LVSIL_NORMAL && nImageList <= LVSIL_STATE ? m_imageLists[nImageList] : nullptr;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE)
        return nullptr;
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr));
    // Returns the object set before, or null. Only the pointer is kept, so the caller's image list
    // must outlive its use here. A null pImageList removes the list from the control.
    return std::exchange(m_imageLists[nImageListType], pImageList);
}

// Draws nothing by itself; an owner-drawn list needs a derived class that supplies the drawing.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Only WM_DRAWITEM is taken here, and TRUE reports it as handled. Everything else goes on to
    // CWnd.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}
