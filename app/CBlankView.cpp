/*
 * Fills the entire client area with the system's window colour.
 */
#include "app/CBlankView.h"

IMPLEMENT_DYNCREATE(CBlankView, CView)

void CBlankView::OnDraw(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
}
