/*
 * Answers WM_ERASEBKGND by filling only the clip box with BackgroundColor, and returns TRUE
 * because nothing is left to erase.
 */
#include "app/CMDIClientWnd.h"

#include "foundation/ModuleVersion.h"

BEGIN_MESSAGE_MAP(CMDIClientWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COLORREF CMDIClientWnd::BackgroundColor() {
    return IsDevelopmentBuild() ? RGB(192, 128, 128) : GetSysColor(COLOR_APPWORKSPACE);
}

BOOL CMDIClientWnd::OnEraseBkgnd(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    pDC->FillSolidRect(&clip, BackgroundColor());
    return TRUE;
}
