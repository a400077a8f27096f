// CWnd::RepositionBars: the parent's side of the control bars' layout.
#include "platform/afxwin/controlbar.h"

// Shares the client area among the child windows. Each bar with an id from nIDFirst to nIDLast
// gets WM_SIZEPARENT with the same layout structure and takes its part from the rectangle in it,
// so z-order decides who comes first. The rest goes to the nIDLeftOver child, or back to the
// caller for reposQuery.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // A query leaves hDWP null, so no window is moved.
    if (nFlags != reposQuery)
        layout.hDWP = ::BeginDeferWindowPos(8);
    HWND leftOver = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id == nIDLeftOver)
            leftOver = child;
        else if (id >= nIDFirst && id <= nIDLast)
            ::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (nFlags == reposQuery) {
        if (lpRectParam) {
            if (bStretch)
                *lpRectParam = layout.rect;
            else
                *lpRectParam = RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
        }
        return;
    }
    // Here lpRectParam holds four border widths, not a rectangle.
    if (nFlags == reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    // Placed last, since its rectangle is known only after every bar has answered.
    if (leftOver && layout.hDWP) {
        RECT& r = layout.rect;
        layout.hDWP = ::DeferWindowPos(layout.hDWP, leftOver, nullptr, r.left, r.top, std::max(0L, static_cast<long>(r.right - r.left)),
                                       std::max(0L, static_cast<long>(r.bottom - r.top)), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}
