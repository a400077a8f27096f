/*
 * Relays a copy of the message, readdressed when it is a move over a button.
 */
#include "toolboxes/ButtonToolTips.h"

void RelayButtonToolTip(CToolTipCtrl& tips, CWnd& box, const MSG& message, std::span<CImageButton> buttons) {
    if (tips.GetSafeHwnd() == nullptr)
        return;
    MSG relayed = message;
    if (message.message == WM_MOUSEMOVE && message.hwnd == box.m_hWnd) {
        const CPoint point(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
        for (CImageButton& button : buttons) {
            CRect rect;
            button.GetWindowRect(&rect);
            box.ScreenToClient(&rect);
            if (!rect.PtInRect(point))
                continue;
            relayed.hwnd = button.m_hWnd;
            // Made relative to the button: box point (50, 12) over a button at (40, 5) becomes
            // (10, 7).
            relayed.lParam = MAKELPARAM(point.x - rect.left, point.y - rect.top);
            break;
        }
    }
    tips.RelayEvent(&relayed);
}
