// A dialog's controls by id: text, numbers and messages.
#include "platform/dialogs/dialogs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <string>

// Finds a dialog's control by id and passes text, a number or a message to or from it. The number
// functions go through the text ones, so a number is whatever the control's text spells. A missing
// control is no error beyond the return value: FALSE, 0 or an empty string.
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SetWindowTextW(control, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
        if (lpString && cchMax > 0)
            lpString[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    std::wstring text = bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

// Returns 0 for every failure, so only *lpTranslated tells a failed read from a real zero; it
// starts as FALSE and turns TRUE after the last check.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated)
        *lpTranslated = FALSE;
    wchar_t text[64] = {};
    if (!GetDlgItemTextW(hDlg, nIDDlgItem, text, 64))
        return 0;
    const wchar_t* p = text;
    while (std::iswspace(*p))
        ++p;
    // Refused before parsing, so even "-0" fails when unsigned.
    if (!bSigned && *p == L'-')
        return 0;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(p, &end, 10);
    if (end == p || errno == ERANGE)
        return 0;
    while (std::iswspace(*end))
        ++end;
    if (*end != L'\0')
        return 0;
    if (bSigned ? (value < INT_MIN || value > INT_MAX) : (value < 0 || value > static_cast<long long>(UINT_MAX)))
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    // A signed -5 comes back as 4294967291; the caller casts it to int to get -5 again.
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
}
