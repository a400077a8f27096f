/*
 * Helpers for report lists that cover the background erase, header clipping and texts,
 * notifications to the parent and the context menu's place. Where the header's position matters,
 * its window rectangle is first converted to the list's client coordinates. Nothing is kept
 * between calls.
 */
#include "toolboxes/ToolBoxLists.h"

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
        rows.bottom = std::max<int>(rows.bottom, top);
    }
    // Below the rows, then right of them.
    dc->FillSolidRect(client.left, rows.bottom, client.Width(), std::max<int>(client.bottom - rows.bottom, 0), color);
    dc->FillSolidRect(rows.right, top, std::max<int>(client.right - rows.right, 0), rows.bottom - top, color);
    return TRUE;
}

std::vector<CString> HeadingTexts(CHeaderCtrl& header) {
    std::vector<CString> headings;
    for (int column = 0; column < header.GetItemCount(); ++column) {
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        // One less than the buffer, so that the zeroed last element still ends the text; a longer
        // heading is cut.
        item.cchTextMax = 63;
        header.GetItem(column, &item);
        headings.emplace_back(text);
    }
    return headings;
}

void ExcludeHeader(CListCtrl& list, CDC& dc) {
    CHeaderCtrl* header = list.GetHeaderCtrl();
    if (!header || !header->IsWindowVisible())
        return;
    CRect headerRect;
    header->GetWindowRect(&headerRect);
    list.ScreenToClient(&headerRect);
    dc.ExcludeClipRect(&headerRect);
}

void NotifyParent(CWnd& list, UINT code) {
    CWnd* parent = list.GetParent();
    if (!parent)
        return;
    NMHDR header{list.m_hWnd, static_cast<UINT_PTR>(list.GetDlgCtrlID()), code};
    // SendMessage returns only once the parent has handled the message, so the NMHDR can live on
    // the stack; a posted message would outlive it.
    parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

std::optional<CPoint> ContextMenuPoint(CListCtrl& list, CPoint screen, int row) {
    CPoint client = screen;
    if (screen.x == -1 && screen.y == -1) {
        CRect bounds;
        if (row < 0 || !list.GetItemRect(row, &bounds, LVIR_BOUNDS))
            return std::nullopt;
        CRect area;
        list.GetClientRect(&area);
        client = bounds.CenterPoint();
        // A row from -100 to 500 in a list 200 wide has its centre at 200, on the list's edge, so
        // the list's own centre, 100, is used.
        if (bounds.Width() > area.Width())
            client.x = area.CenterPoint().x;
        return client;
    }
    list.ScreenToClient(&client);
    CRect first;
    // The first shown row's upper edge stands for the header's lower one; an empty list has no row
    // to measure, so its points all pass.
    if (list.GetItemCount() > 0 && list.GetItemRect(list.GetTopIndex(), &first, LVIR_BOUNDS) && client.y < first.top)
        return std::nullopt;  // on the header
    return client;
}
