// CSizeGrip is the size-grip scroll bar in the lower right corner of a
// sizable window: a triangle that shows the diagonal sizing cursor and
// sizes the window when dragged.
#pragma once

#include "platform/afxwin/afxwin.h"

class CSizeGrip : public CScrollBar {
public:
    CSizeGrip() = default;

    // A visible grip (control id 0) of the vertical scroll bar's width in
    // the window's lower right client corner; false when it was not made.
    BOOL Create(CWnd* pWnd);
    // Back into the corner; hidden while the window is maximised, else
    // shown (or repainted when it was shown already).
    void UpdatePosition();

protected:
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    CRect CornerOf(int side) const;

    CWnd* m_pParent = nullptr;  // the window whose corner it sits in, not owned
};
