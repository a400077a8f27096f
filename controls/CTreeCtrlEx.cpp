/*
 * Each handler tests its switch and leaves the message to CTreeCtrl when the switch is off, so
 * with all three off the control behaves like the plain one.
 */
#include "controls/CTreeCtrlEx.h"

BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeCtrl)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CTreeCtrlEx::CTreeCtrlEx(bool upDownToVirtual, bool wantEnter, bool rightAsLeft)
    : m_upDownToVirtual(upDownToVirtual), m_wantEnter(wantEnter), m_rightAsLeft(rightAsLeft) {}

void CTreeCtrlEx::OnNextItem() {}

void CTreeCtrlEx::OnPreviousItem() {}

UINT CTreeCtrlEx::OnGetDlgCode() {
    UINT code = CTreeCtrl::OnGetDlgCode();
    if (!m_wantEnter)
        return code;
    // The dialog manager asks with the key message it is about to route; Tab still moves the focus.
    const auto* key = reinterpret_cast<const MSG*>(GetCurrentMessage()->lParam);
    // Without a message key is null, and all keys are claimed.
    if (!(key && key->message == WM_KEYDOWN && key->wParam == VK_TAB))
        code |= DLGC_WANTALLKEYS;
    return code;
}

void CTreeCtrlEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base is not called, so the selection stays unless the override moves it.
    if (m_upDownToVirtual && nChar == VK_UP) {
        OnPreviousItem();
        return;
    }
    if (m_upDownToVirtual && nChar == VK_DOWN) {
        OnNextItem();
        return;
    }
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CTreeCtrlEx::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The key press itself went through OnKeyDown; the tree would take this character as
    // type-to-find input.
    if (m_wantEnter && nChar == VK_RETURN)
        return;
    CTreeCtrl::OnChar(nChar, nRepCnt, nFlags);
}

void CTreeCtrlEx::OnRButtonDown(UINT nFlags, CPoint point) {
    if (m_rightAsLeft) {
        // Sent, not posted: the left press is handled before this returns.
        SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
        return;
    }
    CTreeCtrl::OnRButtonDown(nFlags, point);
}
