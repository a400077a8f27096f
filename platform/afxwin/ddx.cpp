// Dialog data exchange: the DDX_ routines between controls and members.
#include "platform/afxwin/dialog.h"

#include "platform/afxwin/winthread.h"
#include "platform/controls/commctrl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>

// Records the control so that Fail knows where to put the focus. The exception for a missing
// control comes before the record changes.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!control)
        throw new CInvalidArgException();  // a programming error: the template has no such control
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

// The flag is set after PrepareCtrl, which clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND control = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return control;
}

// Does not return. When saving, the user is taken back to the control, with an edit's text all
// selected for retyping; CDialog::UpdateData catches the exception and returns FALSE.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// Runs in both directions but attaches the object just once: later exchanges find m_hWnd set and
// leave it.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd == nullptr)
        rControl.SubclassWindow(pDX->PrepareCtrl(nIDC));
}

namespace {

CString TextOf(HWND control) {
    CString text;
    // The reported length can be larger than the text, so ReleaseBuffer below measures the copied
    // string again. The count passed to the copy has one more for the terminator.
    const int length = ::GetWindowTextLengthW(control);
    ::GetWindowTextW(control, text.GetBufferSetLength(length), length + 1);
    text.ReleaseBuffer();
    return text;
}

// A whole number in the text, blanks around it allowed; false when there is none or it is out of range.
bool ParseWhole(const CString& text, long long low, long long high, long long* value) {
    const wchar_t* p = text;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long v = std::wcstoll(p, &end, 10);
    // A text without digits leaves end at p. This has to be tested before the blanks are skipped,
    // or a blank text would pass as 0.
    if (end == p || errno == ERANGE)
        return false;
    while (std::iswspace(*end))
        ++end;
    // "12 " passes, "12a" and "3.5" do not. The limits are checked in long long, so 4294967296 is
    // refused for a UINT and not wrapped to 0.
    if (*end != L'\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

template <class T>
void ExchangeWhole(CDataExchange* pDX, int nIDC, T& value, long long low, long long high, LPCTSTR complaint) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format(low < 0 ? L"%lld" : L"%llu", static_cast<long long>(value));
        ::SetWindowTextW(control, text);
        return;
    }
    long long parsed = 0;
    if (!ParseWhole(TextOf(control), low, high, &parsed)) {
        AfxMessageBox(complaint, MB_ICONEXCLAMATION);
        // Fail throws, so the member keeps its old value when the text is refused.
        pDX->Fail();
    }
    value = static_cast<T>(parsed);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(control);
    else
        ::SetWindowTextW(control, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeWhole(pDX, nIDC, value, INT_MIN, INT_MAX, L"Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeWhole(pDX, nIDC, value, 0, UINT_MAX, L"Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeWhole(pDX, nIDC, value, LONG_MIN, LONG_MAX, L"Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        // Fifteen significant digits show 0.1 as 0.1, without the binary rounding error behind it.
        text.Format(L"%.15g", value);
        ::SetWindowTextW(control, text);
        return;
    }
    CString text = TextOf(control);
    const wchar_t* p = text;
    wchar_t* end = nullptr;
    double parsed = std::wcstod(p, &end);
    while (end && std::iswspace(*end))
        ++end;
    if (end == p || !end || *end != L'\0') {
        AfxMessageBox(L"Please enter a number.", MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = parsed;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// value is the index among the group's radio buttons, or -1 when none is checked. With the second
// of three checked it is 1; loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group's radio buttons, from nIDC to the next WS_GROUP control.
    int index = 0;
    for (HWND w = control; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        // The first button may carry WS_GROUP itself as the start of the group, so it is exempt
        // from the test.
        if (w != control && (::GetWindowLongW(w, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls inside the group take no index.
        if (!(::SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageW(w, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}
