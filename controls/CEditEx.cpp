/*
 * Handles two characters before the edit control sees them: Escape becomes the parent's IDCANCEL
 * command, and Ctrl+A selects the whole text.
 */
#include "controls/CEditEx.h"

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {

constexpr UINT kCtrlA = 1;  // the character Ctrl+A types

}  // namespace

void CEditEx::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_ESCAPE) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (nChar == kCtrlA && ::GetKeyState(VK_CONTROL) < 0) {
        // 0 to -1 means everything, whatever the length.
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
        return;
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}
