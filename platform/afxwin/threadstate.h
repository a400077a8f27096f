// The class library's per-thread state that the program sees: the thread's
// tool tip, which windows with EnableToolTips share. The program may install
// a tool tip of its own (m_pToolTip); one the class library made is made on
// demand and deleted when its window is gone.
#pragma once

#include "platform/controls/tooltip.h"

class CToolTipCtrl;
class CWnd;

struct _AFX_THREAD_STATE {
    CToolTipCtrl* m_pToolTip = nullptr;
    // The last tool added for a window's hit test.
    CWnd* m_pLastHit = nullptr;
    INT_PTR m_nLastHit = -1;
    TOOLINFOW m_lastInfo{};
    bool m_bToolTipMadeHere = false;  // m_pToolTip is the class library's own
};

_AFX_THREAD_STATE* AfxGetThreadState();
