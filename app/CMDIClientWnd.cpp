#include "app/CMDIClientWnd.h"

#include "foundation/ModuleVersion.h"

BEGIN_MESSAGE_MAP(CMDIClientWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void QueryOwnFileVersion(CString& fileVersion, unsigned& versionMS, unsigned& versionLS) {
    CModuleVersion version;
    if (version.GetFileVersionInfo(nullptr)) {
        fileVersion = version.GetValue(L"FileVersion");
        versionMS = version.dwFileVersionMS;
        versionLS = version.dwFileVersionLS;
    } else {
        fileVersion.Empty();
        versionMS = versionLS = 0;
    }
}

bool IsDevelopmentBuild() {
    CString text;
    unsigned ms = 0, ls = 0;
    QueryOwnFileVersion(text, ms, ls);
    return LOWORD(ls) == 0;
}

COLORREF CMDIClientWnd::BackgroundColor() {
    return IsDevelopmentBuild() ? RGB(192, 128, 128) : GetSysColor(COLOR_APPWORKSPACE);
}

BOOL CMDIClientWnd::OnEraseBkgnd(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    pDC->FillSolidRect(&clip, BackgroundColor());
    return TRUE;
}
