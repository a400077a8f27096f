/*
 * Fills a dock bar's background and its border with the panel colour while a theme is active, and
 * leaves both to CDockBar otherwise.
 */
#include "app/docking/COrvalenDockBar.h"

#include "foundation/renderer/GraphEx.h"

IMPLEMENT_DYNAMIC(COrvalenDockBar, CDockBar)

BEGIN_MESSAGE_MAP(COrvalenDockBar, CDockBar)
    ON_WM_ERASEBKGND()
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

BOOL COrvalenDockBar::OnEraseBkgnd(CDC* pDC) {
    if (!GraphEx_IsThemeActive())
        return CDockBar::OnEraseBkgnd(pDC);
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GraphEx_GetPanelColor());
    return TRUE;
}

void COrvalenDockBar::OnNcPaint() {
    if (!GraphEx_IsThemeActive()) {
        CDockBar::OnNcPaint();
        return;
    }
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // A window DC counts from the window's corner: window left 100 and client left 102 on the
    // screen make 2 here. Excluding that part confines the fill to the border.
    client.OffsetRect(-window.left, -window.top);
    CWindowDC dc(this);
    dc.ExcludeClipRect(&client);
    CRect whole(0, 0, window.Width(), window.Height());
    dc.FillSolidRect(&whole, GraphEx_GetPanelColor());
}
