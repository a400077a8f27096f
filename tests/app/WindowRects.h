// Where a window stands on the screen, as the main frame's tests read it.
#pragma once

#include "platform/afxwin/afxwin.h"

namespace app_test {

// The window's rectangle in screen coordinates.
inline CRect WindowOf(const CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

// The window's client area in screen coordinates.
inline CRect ClientOnScreen(const CWnd& wnd) {
    CRect r;
    wnd.GetClientRect(&r);
    wnd.ClientToScreen(&r);
    return r;
}

}  // namespace app_test
