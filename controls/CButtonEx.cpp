/*
 * Turns Escape into the parent's IDCANCEL command, swallowing the key even without a parent; other
 * keys reach CButton.
 */
#include "controls/CButtonEx.h"

BEGIN_MESSAGE_MAP(CButtonEx, CButton)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CButtonEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_ESCAPE) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}
