#include "controls/CSizeGrip.h"

#include "platform/user/windowregion.h"

namespace {

// The lower right triangle of a square of the side: row r (0 at the top)
// holds the pixels from x = side - r to the right edge, so the first row is
// empty and the last all but its first pixel.
HRGN LowerRightTriangle(int side) {
    HRGN triangle = CreateRectRgn(0, 0, 0, 0);
    for (int r = 1; r < side; ++r) {
        HRGN row = CreateRectRgn(side - r, r, side, r + 1);
        CombineRgn(triangle, triangle, row, RGN_OR);
        DeleteObject(row);
    }
    return triangle;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSizeGrip, CScrollBar)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CRect CSizeGrip::CornerOf(int side) const {
    CRect client;
    m_pParent->GetClientRect(&client);
    return CRect(client.right - side, client.bottom - side, client.right, client.bottom);
}

BOOL CSizeGrip::Create(CWnd* pWnd) {
    m_pParent = pWnd;
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    if (!CScrollBar::Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEGRIP, CornerOf(side), pWnd, 0))
        return FALSE;
    ::SetWindowRgn(m_hWnd, LowerRightTriangle(side), FALSE);
    return TRUE;
}

void CSizeGrip::UpdatePosition() {
    if (!m_hWnd || !m_pParent)
        return;
    CRect own;
    GetWindowRect(&own);
    const CRect corner = CornerOf(own.Width());
    SetWindowPos(nullptr, corner.left, corner.top, corner.Width(), corner.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pParent->IsZoomed()) {
        if (IsWindowVisible())
            ShowWindow(SW_HIDE);
    } else if (IsWindowVisible()) {
        Invalidate();
    } else {
        ShowWindow(SW_SHOW);
    }
}

BOOL CSizeGrip::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (pWnd == this) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENWSE));
        return TRUE;
    }
    return CScrollBar::OnSetCursor(pWnd, nHitTest, message);
}
