/*
 * Wraps window calls with checks for missing objects and windows, so that callers can pass
 * controls that may not exist.
 */
#include "foundation/gui/WindowHelpers.h"

CString GetWindowClassName(CWnd* window) {
    if (!window)
        return CString();
    wchar_t name[256] = {};
    if (GetClassNameW(window->GetSafeHwnd(), name, 256) <= 0)
        return CString();
    return CString(name);
}

void EnableDlgItems(CWnd* parent, const UINT* ids, int count, bool enable) {
    if (!parent || !ids)
        return;
    HWND parentWindow = parent->GetSafeHwnd();
    // Only direct children are found; a repeated id is harmless, and a count of 0 does nothing.
    for (int i = 0; i < count; ++i) {
        HWND child = GetDlgItem(parentWindow, static_cast<int>(ids[i]));
        if (child && IsWindow(child))
            EnableWindow(child, enable ? TRUE : FALSE);
    }
}

bool SetButtonShield(CWnd* button, bool show) {
    // Checked on every system version: a missing button must not be sent to.
    if (!button || !IsWindow(button->GetSafeHwnd()))
        return false;
    // The reply is ignored, so true does not tell whether the button shows the shield.
    button->SendMessage(BCM_SETSHIELD, 0, show ? TRUE : FALSE);
    return true;
}
