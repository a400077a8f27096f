// CChildFrame is the window of one open trace inside the main frame: it opens
// maximised when the last one was, is never smaller than 200 x 200 pixels,
// refreshes its document's data once a second and tells the tool boxes when
// another document becomes the active one.
#pragma once

#include "platform/afxwin/afxwin.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)

public:
    CChildFrame() = default;
    ~CChildFrame() override = default;

    void ActivateFrame(int nCmdShow = -1) override;

    static constexpr int kMinimumSize = 200;           // pixels, both ways
    static constexpr UINT kDataTimerPeriodMs = 1000;   // the document's data refresh

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    DECLARE_MESSAGE_MAP()
};

// The active document frame of the main window, or null.
CChildFrame* GetActiveChildFrame();
