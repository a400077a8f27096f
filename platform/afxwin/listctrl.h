// The class library's list control: a thin CWnd class over the layer's
// "SysListView32" window (report view); its header is a CHeaderCtrl.
// Owner-drawn rows come back to CListCtrl::DrawItem (reflected by the
// parent's CWnd); a derived class measures them with ON_WM_MEASUREITEM_REFLECT.
#pragma once

#include "platform/afxwin/headerctrl.h"
#include "platform/afxwin/wnd.h"
#include "platform/mfc/position.h"
#include "platform/controls/commctrl.h"

class CImageList;

// Adds little state of its own: the inline members pack their arguments into one LVM_ message and
// cast the control's answer back, so rows and columns live in the window. What this class keeps is
// the header view and the three image list pointers at the end.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Columns.
    int InsertColumn(int nCol, const LVCOLUMN* pColumn) {
        // The answer is the index of the new column, or -1 when the control refused it.
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const {
        // The caller sets pColumn->mask first, since it selects the fields that are filled; for
        // the heading text, pszText and cchTextMax must also describe a buffer of the caller's.
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn) {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    int GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol))); }
    BOOL SetColumnWidth(int nCol, int cx) {
        // The width travels in the low word, so it is cut to 16 bits: 120 becomes 0x00000078 and
        // LVSCW_AUTOSIZE, which is -1, becomes 0x0000FFFF.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
    }
    // The list's header: the object attached to it, else a view of it that
    // lives as long as this list object.
    CHeaderCtrl* GetHeaderCtrl() const;

    // Items.
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // Adds no rows to an ordinary list, where the number is a hint for reserving memory; for an
    // LVS_OWNERDATA list it sets the number of rows.
    void SetItemCount(int nItems) { SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(nItems)); }
    int InsertItem(const LVITEM* pItem) {
        // iSubItem must be 0 here, as the other cells are filled afterwards with SetItem or
        // SetItemText. Use the returned index and not pItem->iItem, because a list with a sort
        // style may put the row elsewhere; -1 means failure.
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    BOOL GetItem(LVITEM* pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEM* pItem) {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    UINT GetItemState(int nItem, UINT nMask) const {
        // The answer holds just the bits asked for in nMask, so a mask of LVIS_SELECTED gives
        // nonzero exactly when the row is selected.
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nMask)));
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, LVITEM* pItem) {
        // The control reads state and stateMask from pItem and changes the bits set in stateMask.
        // An nItem of -1 applies the change to all rows.
        return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pItem)));
    }
    int GetNextItem(int nItem, int nFlags) const {
        // The search starts after nItem and leaves it out, so -1 starts at the top. With rows 2
        // and 5 selected and LVNI_SELECTED, -1 gives 2, 2 gives 5, and 5 gives -1 for no more.
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Walks the selected rows: the position is the row index + 1.
    POSITION GetFirstSelectedItemPosition() const;
    // The offset of one keeps row 0 apart from the null position that ends a walk: row 0 travels
    // as 1 and row 4 as 5.
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    // The mark is the row from which a multiple selection is extended; setting it selects nothing,
    // and the answer is the previous mark.
    int SetSelectionMark(int iIndex) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, iIndex)); }
    UINT GetCallbackMask() const { return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK)); }
    // Bits set here are item states that the application stores itself; the control then asks the
    // parent for them instead of remembering them.
    BOOL SetCallbackMask(UINT nMask) { return static_cast<BOOL>(SendMessage(LVM_SETCALLBACKMASK, nMask)); }

    // Sorting: pfnCompare gets the items' lParams (SortItems) or their
    // indexes before the sort (SortItemsEx).
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
        // dwData goes in wParam and reaches the comparison as its third argument. Since the
        // comparison sees the rows' lParams, each row needs one that leads to its sort key.
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
    }
    BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
        // With indexes the comparison can read cell text from the list itself, so the rows need no
        // lParam; it must not change the list while the sort runs.
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMSEX, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
    }

    // Geometry and scrolling.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const {
        // The caller fills in pt in client coordinates; the control writes the flags and the row
        // into the same structure and also returns the row, or -1 when none was hit.
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int SubItemHitTest(LPLVHITTESTINFO pInfo) {
        return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo)));
    }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
        // With bPartialOK nonzero, a row that already shows in part is left where it is.
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
    }
    BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL RedrawItems(int nFirst, int nLast) {
        // Both ends are included. The rows are only marked for repainting, so they change on
        // screen at the next WM_PAINT.
        return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast));
    }
    int GetStringWidth(LPCTSTR lpsz) const {
        return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(lpsz)));
    }

    // Styles and image lists. The list remembers the objects it was given
    // (LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE) and hands back the previous one.
    CImageList* GetImageList(int nImageList) const;
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    DWORD SetExtendedStyle(DWORD dwNewStyle) {
        // The zero in wParam means no mask, so the whole extended style is replaced. To add one
        // bit, combine it with GetExtendedStyle() first, or the others are lost.
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
    }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // Mutable because GetHeaderCtrl is const but gives out a non-const pointer.
    mutable CHeaderCtrl m_headerView;
    // Indexed by the LVSIL_ constants, which are 0, 1 and 2. These are plain pointers that start
    // null, and the class declares no destructor to delete them, so the objects must outlive their
    // use here.
    CImageList* m_imageLists[3] = {};
};
