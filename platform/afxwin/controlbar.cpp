#include "platform/afxwin/controlbar.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect r;
    GetWindowRect(&r);
    CSize size(r.Width(), r.Height());
    if (bStretch)
        (bHorz ? size.cx : size.cy) = 32767;
    return size;
}

DWORD CControlBar::SplitStyle(DWORD style, DWORD* barStyle) {
    *barStyle = style & CBRS_ALL;
    return style & ~CBRS_ALL;
}

void CControlBar::SizeParent(AFX_SIZEPARENTPARAMS* layout) {
    if (!(GetStyle() & WS_VISIBLE))
        return;
    bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, horizontal);
    RECT& free = layout->rect;
    CRect place(free);
    int freeWidth = free.right - free.left, freeHeight = free.bottom - free.top;
    size.cx = std::min<LONG>(size.cx, freeWidth);
    size.cy = std::min<LONG>(size.cy, freeHeight);
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        place.bottom = place.top + size.cy;
        free.top += size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        place.top = place.bottom - size.cy;
        free.bottom -= size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        place.right = place.left + size.cx;
        free.left += size.cx;
    } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
        place.left = place.right - size.cx;
        free.right -= size.cx;
    } else {
        return;
    }
    if (horizontal)
        layout->sizeTotal.cy += size.cy, layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, size.cx);
    else
        layout->sizeTotal.cx += size.cx, layout->sizeTotal.cy = std::max<LONG>(layout->sizeTotal.cy, size.cy);
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, place.left, place.top, place.Width(),
                                        place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZEPARENT:
        SizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
        return 0;
    case WM_IDLEUPDATECMDUI:
        if (GetStyle() & WS_VISIBLE)
            if (CWnd* owner = GetOwner())
                OnUpdateCmdUI(owner, static_cast<BOOL>(wParam));
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
        // The bar's commands and its controls' notifications are its owner's.
        if (CWnd* owner = GetOwner())
            return owner->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
