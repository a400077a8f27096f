// The class library's standard controls: thin CWnd classes over the layer's
// "Button", "Edit", "Static", "ListBox", "ComboBox" and "ScrollBar" windows.
// Owner-drawn items come back to the control's own DrawItem, MeasureItem,
// CompareItem and DeleteItem (reflected by the parent's CWnd).
#pragma once

#include "platform/afxwin/wnd.h"
#include "platform/controls/commctrl.h"

// Wraps six kinds of control window in classes whose methods turn typed arguments into a window
// message or scroll-bar API call and cast the answer back. The classes declare no data members of
// their own: text, items, selection and positions live in the window, so the window must exist
// before the other methods are of use. Create comes first, then the accessors in whatever order
// suits. In the other direction, owner-draw requests arrive through the protected OnChildNotify
// overrides and end in the virtual DrawItem family, which derived classes override.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    // dwStyle: WS_* and BS_*; the window is a child of pParentWnd.
    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The answer is a BST_ value: 0 unchecked, 1 checked, 2 indeterminate for three-state buttons.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    // A set of bits, not a single value: the check state together with the pushed and focus flags,
    // so test it with a mask.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes the pushed look alone; the check mark is SetCheck's.
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
    // BS_ styles occupy the low 16 bits and WS_ styles the high ones: 0x50010003 gives 3,
    // BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // Returns the icon shown before, or null. The button does not destroy the replaced icon, so
    // its owner still has to.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    BOOL SetShield(BOOL fElevationRequired) { return static_cast<BOOL>(SendMessage(BCM_SETSHIELD, 0, fElevationRequired)); }
    // The owner-draw button's drawing (BS_OWNERDRAW): derived classes draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Character positions count from 0, and a selection runs from its start up to, but not including,
// its end. Line methods matter mainly for multi-line edits.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void GetSel(int& nStartChar, int& nEndChar) const;
    // Start in the low word, end in the high word: a selection from 2 to 5 gives 0x00050002.
    // Positions beyond 65535 do not fit this form; the two-reference overload handles them.
    DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
    // Start 0 with end -1 selects all the text; start -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
        // The casts through SHORT keep the special value -1: 0xFFFF0000 unpacks to 0 and -1, which
        // selects everything, where an unsigned word would give 65535.
        SetSel(static_cast<SHORT>(LOWORD(dwSelection)), static_cast<SHORT>(HIWORD(dwSelection)), bNoScroll);
    }
    // With nothing selected, the text is inserted at the caret. Undo can take the change back when
    // bCanUndo is TRUE.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    // 0 stands for the control's own maximum, not for an empty edit. The limit holds for what the
    // user enters; text already there or set by the program is not cut.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    void SetMargins(UINT nLeft, UINT nRight) {
        // Both flags are needed for both margins to change; the left one travels in the low word
        // and the right one in the high word, in pixels.
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
    }
    // Packed as in SetMargins: LOWORD is the left margin, HIWORD the right.
    DWORD GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // The edit sets this flag when the user changes the text. It stays set until cleared, for
    // example with SetModify(FALSE) after a save.
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // Gives the position of the line's first character; -1 means the line with the caret. A line
    // past the end answers -1.
    int LineIndex(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine))); }
    // The reverse of LineIndex. -1 asks for the line of the caret, or of the selection's start
    // when there is one.
    int LineFromChar(int nIndex = -1) const {
        return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex)));
    }
    int LineLength(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(nLine))); }
    // The message takes characters first and lines second, the reverse of this signature. Negative
    // counts scroll back.
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
    // The cue banner, shown while the edit is empty; with fDrawIfFocused also while it has the focus.
    BOOL SetCueBanner(LPCWSTR lpszText, BOOL fDrawIfFocused = FALSE) {
        return static_cast<BOOL>(SendMessage(EM_SETCUEBANNER, fDrawIfFocused, reinterpret_cast<LPARAM>(lpszText)));
    }
    CString GetCueBanner() const;
};

// Shows text or an icon and, with SS_OWNERDRAW, leaves its painting to DrawItem.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    // The default id suits labels that no code looks up by id; a control that must be found again
    // needs one of its own.
    virtual BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    // Returns the previous icon or null, which remains the caller's to destroy. The control needs
    // the SS_ICON style to show it.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Items are addressed by index from 0, and failures come back as negative values (LB_ERR is -1),
// so check a result before using it as an index. Some selection methods belong to single-selection
// lists, others to multiple-selection ones.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)

public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // Returns where the item landed, which in a sorted list need not be the end; use that index
    // for SetItemData.
    int AddString(LPCTSTR lpszItem) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    // Index -1 appends. The given place is kept even in a list with LBS_SORT, so mixing this with
    // AddString can break the order.
    int InsertString(int nIndex, LPCTSTR lpszItem) {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Returns the number of items left. Later items move down by one, so delete several from the
    // highest index to the lowest.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // The buffer must hold GetTextLen(nIndex) + 1 characters, as on Windows.
    int GetText(int nIndex, LPTSTR lpszBuffer) const {
        return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex))); }
    // For single-selection lists: -1 when nothing is selected. Multiple-selection lists use
    // GetSelCount and GetSelItems.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // -1 clears the selection, and the answer is then LB_ERR although nothing failed.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    // Positive when selected, 0 when not, and LB_ERR on a bad index; a plain truth test would take
    // the error for a selection.
    int GetSel(int nIndex) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex))); }
    // For multiple-selection lists; index -1 applies bSelect to all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex)); }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // rgIndex must have room for nMaxItems integers. Returns how many were written, or LB_ERR in a
    // single-selection list.
    int GetSelItems(int nMaxItems, int* rgIndex) const {
        return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
    }
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    // The message's flag has the opposite sense, hence the negation: FALSE there scrolls until the
    // item is fully visible, TRUE is content with a part of it.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) {
        return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), MAKELONG(!bScroll, 0)));
    }
    int GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }
    void SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(nIndex)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
    // LB_ERR is also what a stored value of -1 looks like, so avoid that value where errors must
    // be told apart.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    // The list stores the bare pointer and does not own the object; whoever set it must free it,
    // for instance from DeleteItem.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // The rectangle is in the list box's client coordinates.
    int GetItemRect(int nIndex, LPRECT lpRect) const {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    // The index counts only with LBS_OWNERDRAWVARIABLE; otherwise all items share one height and
    // the index should be 0.
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0)));
    }
    int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
    // Matches a prefix, ignoring case. The search begins after nStartAfter and wraps around to it;
    // -1 searches from the top.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const {
        return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
    }
    // As FindString, but the whole string must match.
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
    }
    // The nearest item; bOutside is TRUE when the point is outside the client area or below the last item.
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Negative when the first item sorts before the second, 0 when equal, positive when after.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    // Called as an item goes away, the place to free what its item data points to.
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Mirrors the list box interface with CB_ messages, which have numbers of their own; indexes again
// start at 0 and CB_ERR is -1.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    // rect's height is the dropped list's; the field keeps its own height.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int AddString(LPCTSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int InsertString(int nIndex, LPCTSTR lpszString) {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    // Empties the list and also the text of the edit field, if there is one.
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection and the field's text; the answer is then CB_ERR without anything
    // having failed.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters, as on Windows.
    int GetLBText(int nIndex, LPTSTR lpszText) const {
        return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
    // Matches whole strings without regard to case, starting after nIndexStart and wrapping; -1
    // searches from the top.
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Index -1 sets the height of the selection field, 0 that of the list items; other indexes
    // have a meaning in CBS_OWNERDRAWVARIABLE boxes.
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0)));
    }
    int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    // Screen coordinates of the dropped list, unlike the client coordinates of
    // CListBox::GetItemRect.
    void GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect)); }
    BOOL SetMinVisibleItems(int iMinVisible) { return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(iMinVisible))); }
    int GetMinVisible() const { return static_cast<int>(SendMessage(CB_GETMINVISIBLE)); }
    int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
    // The caller must set pcbi->cbSize before the call, or it fails.
    BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const { return ::GetComboBoxInfo(m_hWnd, pcbi); }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A scroll bar that is a window of its own, hence SB_CTL in the scroll calls: the handle names the
// bar itself, not a window with standard bars on its edges.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)

public:
    // dwStyle: WS_* and SBS_* (SBS_SIZEGRIP for a size grip).
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position, not the new one.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
        ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
    }
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
        ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
        // The API function returns the thumb position, where 0 is an ordinary value, so its result
        // is not passed on as success.
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    // Subtracts the page from the range's end, so it can lie below the maximum GetScrollRange
    // reports.
    int GetScrollLimit();
    BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
    // Shows or hides the whole control through its window.
    void ShowScrollBar(BOOL bShow = TRUE) { ::ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE); }
};
