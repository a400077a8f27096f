/*
 * A property page that can re-lay out its controls on resizing and can paint itself through a
 * memory bitmap. Init at dialog creation records the starting size, and OnSize re-lays out only
 * after that; with own painting on, OnEraseBkgnd leaves the background to OnPaint, which fills it
 * before DrawPage.
 */
#include "controls/CTreePropertyPage.h"

BEGIN_MESSAGE_MAP(CTreePropertyPage, CPropertyPage)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTreePropertyPage::CTreePropertyPage(UINT nIDTemplate, UINT nIDCaption, bool resizable)
    : CPropertyPage(nIDTemplate, nIDCaption), m_resizable(resizable) {}

BOOL CTreePropertyPage::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    if (m_resizable)
        Init(this);
    return result;
}

void CTreePropertyPage::DrawPage(CDC*) {}

void CTreePropertyPage::OnSize(UINT nType, int cx, int cy) {
    CPropertyPage::OnSize(nType, cx, cy);
    if (IsInitialized())
        Resize(this, cx, cy);
}

BOOL CTreePropertyPage::OnEraseBkgnd(CDC* pDC) {
    if (m_ownPainting)
        return TRUE;  // the paint covers everything
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CTreePropertyPage::OnPaint() {
    if (!m_ownPainting) {
        CPropertyPage::OnPaint();
        return;
    }
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC buffer;
    buffer.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // Made from dc: a new memory context holds a monochrome bitmap and would give another.
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* previous = buffer.SelectObject(&bitmap);
    buffer.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    DrawPage(&buffer);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it is destroyed.
    buffer.SelectObject(previous);
}
