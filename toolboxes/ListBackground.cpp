/*
 * Erases only the two areas a list's rows leave bare, below them and to their right, so that the
 * rows' own pixels are not overwritten.
 */
#include "toolboxes/ListBackground.h"

#include <algorithm>

BOOL EraseOutsideRows(CListCtrl& list, CDC* dc) {
    CRect client;
    list.GetClientRect(&client);
    int top = client.top;
    if (CHeaderCtrl* header = list.GetHeaderCtrl(); header && header->IsWindowVisible()) {
        CRect headerRect;
        header->GetWindowRect(&headerRect);
        list.ScreenToClient(&headerRect);
        top = std::max<int>(top, headerRect.bottom);
    }
    const COLORREF color = ::GetSysColor(list.IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE);
    const int count = list.GetItemCount();
    CRect rows(client.left, top, client.left, top);  // no rows: an empty block
    if (count > 0) {
        list.GetItemRect(count - 1, &rows, LVIR_BOUNDS);
        // Keeps the height of the right-hand strip from going negative: with top 20 and a last row
        // ending at 12, bottom becomes 20 and the strip is empty.
        rows.bottom = std::max<int>(rows.bottom, top);
    }
    // Below the rows, then right of them.
    dc->FillSolidRect(client.left, rows.bottom, client.Width(), std::max<int>(client.bottom - rows.bottom, 0), color);
    dc->FillSolidRect(rows.right, top, std::max<int>(client.right - rows.right, 0), rows.bottom - top, color);
    return TRUE;
}
