/*
 * Puts the tree view common control behind typed methods. Most of them fill a TVITEMW whose mask
 * names the one field they mean and pass it to GetItem or SetItem, which send it to the control's
 * window. The items live in that window and no copy is kept here, so the window must exist before
 * items are touched. Getters that return a value give an empty or zero result when the control
 * refuses, which callers cannot tell from an item that really holds one.
 */
#include "platform/afxwin/treectrl.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// nMask decides which of the item values the control reads; an argument whose TVIF_ flag is
// missing is ignored.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    // The cast only satisfies the structure, which also serves for reading text back; inserting
    // does not write through the pointer.
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    // The zeros are placeholders: with TVIF_TEXT alone the control does not look at them.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    // The control has no text length: grow the buffer until the text fits.
    std::wstring buffer(256, L'\0');
    for (;;) {
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        if (!GetItem(&item))
            return CString();
        const std::size_t length = std::char_traits<wchar_t>::length(buffer.c_str());
        // A text that fills the buffer may have been cut off, so one spare place is required. With
        // 256 places, 254 characters are accepted; 255 give 256 < 256, which fails, and the read
        // is repeated with 512.
        if (length + 1 < buffer.size())
            return CString(buffer.c_str());
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    // Only the bits in the mask change: state 0 with mask TVIS_BOLD removes bold and leaves
    // selection and expansion alone.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TVITEMW item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    if (!lpRect)
        return FALSE;
    // TVM_GETITEMRECT reads the item handle from the start of the rectangle and then overwrites it
    // with the result. The bytes are copied because a RECT need not be aligned for a handle. The
    // result is FALSE for an item hidden under a collapsed parent.
    std::memcpy(lpRect, &hItem, sizeof(hItem));  // the item travels in the rectangle
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    // The point is in the control's client coordinates. The flags say which part was hit and are
    // filled in even when no item is there and the result is null.
    TVHITTESTINFO info{pt, 0, nullptr};
    HTREEITEM item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}
