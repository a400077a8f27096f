// CTreePropertyPage is a page of a CTreePropertySheet: a property page on the
// button face that, when resizable, re-lays out its controls with a CResizer
// as the sheet sizes it.
#pragma once

#include "controls/CResizer.h"
#include "platform/afxwin/afxwin.h"

class CTreePropertyPage : public CPropertyPage, public CResizer {
public:
    CTreePropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, bool resizable = false);

    BOOL OnInitDialog() override;

protected:
    // Draws the whole page into a buffer when own painting is on; nothing here.
    virtual void DrawPage(CDC* pDC);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    bool m_resizable;
    bool m_ownPainting = false;  // DrawPage paints, double-buffered, instead of the dialog
};
