/*
 * Paints the dock bar in the panel colour while a theme is active, the client area in OnEraseBkgnd
 * and the border in OnNcPaint, and otherwise leaves both to CDockBar.
 */
#include "docking/COrvalenDockBar.h"

#include "docking/NonClientArea.h"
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
    CWindowDC dc(this);
    // The client area is clipped out first, so filling the whole window rectangle touches the
    // border only.
    const CRect whole = ClipToNonClientArea(*this, dc).whole;
    dc.FillSolidRect(&whole, GraphEx_GetPanelColor());
}
