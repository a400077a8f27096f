#include "controls/CResizableDialog.h"

BEGIN_MESSAGE_MAP(CResizableDialog, CGuiFontDialog)
    ON_WM_CREATE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CResizableDialog::CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd) : CGuiFontDialog(nIDTemplate, pParentWnd) {}

int CResizableDialog::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CGuiFontDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The same client area inside a sizing border.
    CRect window;
    GetClientRect(&window);
    ModifyStyle(DS_MODALFRAME, WS_POPUP | WS_CLIPCHILDREN | WS_THICKFRAME);
    ::AdjustWindowRectEx(&window, GetStyle(), ::GetMenu(m_hWnd) != nullptr, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(),
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    m_minTrackSize = window.Size();

    Init(this);
    m_sizeGrip.Create(this);
    // UpdatePosition moves the grip, not the resizer.
    SetAnchor(m_sizeGrip.GetSafeHwnd(), kKeep | (kKeep << 4));
    return 0;
}

void CResizableDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    if (m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0)
        lpMMI->ptMinTrackSize = CPoint(m_minTrackSize.cx, m_minTrackSize.cy);
    CGuiFontDialog::OnGetMinMaxInfo(lpMMI);
}

void CResizableDialog::OnSize(UINT nType, int cx, int cy) {
    CGuiFontDialog::OnSize(nType, cx, cy);
    // SIZE_MAXSHOW and SIZE_MAXHIDE tell of other windows.
    if (!IsInitialized() || nType == SIZE_MAXSHOW || nType == SIZE_MAXHIDE)
        return;
    Resize(this, cx, cy);
    m_sizeGrip.UpdatePosition();
}
