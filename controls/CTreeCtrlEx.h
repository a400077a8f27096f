// CTreeCtrlEx is a tree control with three switches, set when it is made:
// Up and Down call virtual operations instead of moving the selection; the
// control takes every key but Tab and swallows the Enter character; a right
// button press acts as a left one.
#pragma once

#include "platform/afxwin/afxwin.h"

class CTreeCtrlEx : public CTreeCtrl {
public:
    CTreeCtrlEx(bool upDownToVirtual, bool wantEnter, bool rightAsLeft);

    // Down and Up, with the first switch on; nothing here.
    virtual void OnNextItem();
    virtual void OnPreviousItem();

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool m_upDownToVirtual;
    bool m_wantEnter;
    bool m_rightAsLeft;
};
