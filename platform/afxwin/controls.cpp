// The standard control classes: creation through the class names, and the
// owner-draw requests their parent reflects to them.
#include "platform/afxwin/controls.h"

// Creates each control as a window of its class name, fetches item text and scroll figures by
// message or API call, and gives owner-draw requests a C++ landing point. A request the parent
// reflects enters the control's OnChildNotify, which hands the message's structure to a virtual
// function; other messages go on to CWnd. List and combo boxes share two helpers, one for reading
// item text and one for the four owner-draw messages. The default drawing functions are empty, so
// an owner-drawn control needs a derived class.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Asks for the length first to size the buffer, then fetches the text. The two message numbers are
// parameters because list and combo boxes use different ones for the same exchange.
CString ItemText(const CWnd& control, UINT lengthMessage, UINT textMessage, int index) {
    // A bad index answers with a negative error code, which must be caught before it becomes a
    // buffer size; the result is then an empty string.
    const auto length = control.SendMessage(lengthMessage, static_cast<WPARAM>(index));
    if (length < 0)
        return CString();
    // The length excludes the terminator, so a 5-character item needs 6 elements.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = control.SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // The clamp turns an error code from the second message into a length of 0 and keeps a larger
    // count from reaching past the text.
    return CString(text.c_str(), static_cast<int>(std::clamp<LRESULT>(copied, 0, length)));
}

}  // namespace

// --- CButton -------------------------------------------------------------------
BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_BUTTONW, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    // For WM_DRAWITEM, lParam points to the DRAWITEMSTRUCT. Returning TRUE marks the request
    // handled, even when DrawItem is the empty default.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

// --- CEdit ---------------------------------------------------------------------
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    // The pointer form of EM_GETSEL gives full 32-bit positions, where the packed return value has
    // 16 bits for each.
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    // EM_SETSEL leaves the view where it is; the second message brings the caret into sight unless
    // the caller declines.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

CString CEdit::GetCueBanner() const {
    // Zeroed, so that a failed request yields an empty string. At most this buffer's worth of
    // banner text comes back.
    wchar_t buffer[256] = {};
    SendMessage(EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), 256);
    return CString(buffer);
}

// --- CStatic -------------------------------------------------------------------
BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_STATICW, lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

// --- List and combo boxes ------------------------------------------------------
namespace {

// The owner-draw requests of list and combo boxes go to their virtual functions.
template <class Control>
BOOL OwnerDrawNotify(Control& control, UINT message, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_COMPAREITEM: {
        const int order = control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        // The comparison is the one request here whose answer travels through pResult, which may
        // be null.
        if (pResult)
            *pResult = order;
        return TRUE;
    }
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const { rString = ItemText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex); }

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
    // LB_SELITEMRANGEEX has no flag for the direction: ascending ends select, descending ends
    // deselect. Deselecting 2 to 5 therefore sends 5, then 2.
    if (bSelect)
        return static_cast<int>(SendMessage(LB_SELITEMRANGEEX, static_cast<WPARAM>(nFirstItem), nLastItem));
    return static_cast<int>(SendMessage(LB_SELITEMRANGEEX, static_cast<WPARAM>(nLastItem), nFirstItem));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    // The answer packs the index in the low word and the outside flag in the high word: 0x00010004
    // means item 4, point outside.
    const auto result = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(result) != 0;
    return LOWORD(result);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Returning 0 calls any two items equal, so a sorted owner-draw list without strings needs an
// override to get an order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_COMBOBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    rString = ItemText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// --- CScrollBar -----------------------------------------------------------------
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_SCROLLBARW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
    // Size and mask are filled in here, overwriting the caller's; fields that nMask leaves out are
    // not retrieved.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

int CScrollBar::GetScrollLimit() {
    // The zeroed fields make the limit 0 if the call below fails.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    // The highest position the thumb can reach, as the page takes up the end of the range: 0 to 99
    // with page 10 gives 99 - 9 = 90. Page 0 takes nothing off, and a page longer than the range
    // gives nMin. nPage is unsigned, so it is cast before the subtraction to keep 0 - 1 from
    // wrapping.
    return std::max(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0));
}
