// CMDIClientWnd is the main frame's client area behind the document windows:
// it paints only its background, reddish in a development build.
#pragma once

#include "platform/afxwin/afxwin.h"

class CMDIClientWnd : public CWnd {
public:
    // The background: COLOR_APPWORKSPACE, or RGB(192, 128, 128) in a
    // development build (build number 0).
    static COLORREF BackgroundColor();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
