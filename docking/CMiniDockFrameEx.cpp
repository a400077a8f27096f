/*
 * Sets a flag when the border or the caption is pressed, before the base class runs its mouse
 * loop, and clears it once the base class has handled the resulting size or position message.
 */
#include "docking/CMiniDockFrameEx.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameEx, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameEx, CMiniDockFrameWnd)
    ON_WM_NCLBUTTONDOWN()
    ON_WM_SIZE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

void CMiniDockFrameEx::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT)
        m_sizing = true;
    else if (nHitTest == HTCAPTION)
        m_moving = true;
    // The dock context's resize or drag loop runs in here.
    CMiniDockFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameEx::OnSize(UINT nType, int cx, int cy) {
    CMiniDockFrameWnd::OnSize(nType, cx, cy);
    m_sizing = false;
}

// The default handling of this message is what sends WM_SIZE, so without the base call OnSize
// would not run and m_sizing would stay set.
void CMiniDockFrameEx::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CMiniDockFrameWnd::OnWindowPosChanged(lpwndpos);
    m_moving = false;
}

BOOL CMiniDockFrameEx::OnNcActivate(BOOL bActive) {
    if (bActive)
        SendMessageToDescendants(WM_PAINT, 0, 0, TRUE, TRUE);
    return CMiniDockFrameWnd::OnNcActivate(bActive);
}
