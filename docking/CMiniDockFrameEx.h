// CMiniDockFrameEx: the floating frame of the main frame's bars and boxes.
// It tells whether the user is moving it by its caption or sizing it by its
// border, from the press until the frame has moved or been sized, so that a
// box that closes itself when it loses the focus stays open meanwhile.
#pragma once

#include "platform/afxwin/afxwin.h"

class CMiniDockFrameEx : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameEx)

public:
    CMiniDockFrameEx() = default;

    bool IsMoving() const { return m_moving; }
    bool IsSizing() const { return m_sizing; }

protected:
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    DECLARE_MESSAGE_MAP()

private:
    bool m_sizing = false;
    bool m_moving = false;
};
