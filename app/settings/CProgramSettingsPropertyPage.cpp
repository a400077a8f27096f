/*
 * Erases the page background through CWnd's handler, passing over the tree page's own.
 */
#include "app/settings/CProgramSettingsPropertyPage.h"

BEGIN_MESSAGE_MAP(CProgramSettingsPropertyPage, CSearchableTreePropertyPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CProgramSettingsPropertyPage::OnEraseBkgnd(CDC* pDC) { return CWnd::OnEraseBkgnd(pDC); }
