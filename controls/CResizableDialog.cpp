#include "controls/CResizableDialog.h"

#include "foundation/gui/ScreenGeometry.h"

#include <algorithm>
#include <limits>

BEGIN_MESSAGE_MAP(CResizableDialog, CGuiFontDialog)
    ON_WM_CREATE()
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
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

    // The client size the template's controls are laid out for.
    Init(this);
    m_sizeGrip.Create(this);
    // UpdatePosition moves the grip, not the resizer.
    SetAnchor(m_sizeGrip.GetSafeHwnd(), kKeep | (kKeep << 4));
    return 0;
}

LRESULT CResizableDialog::HandleInitDialog(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CGuiFontDialog::HandleInitDialog(wParam, lParam);
    // After the dialog's own initialisation, so that the anchors it gives
    // its controls (and the controls it makes) take part, as in any resize.
    if (::IsWindow(m_hWnd))
        FitIntoWorkArea();
    return result;
}

void CResizableDialog::FitIntoWorkArea() {
    CRect window;
    GetWindowRect(&window);
    // CenterWindow keeps a window's top-left corner on its owner's work area.
    const CRect work = GetMonitorRect(window.TopLeft(), true);
    const CSize fitted(std::min(window.Width(), work.Width()), std::min(window.Height(), work.Height()));
    if (work.IsRectEmpty() || (fitted.cx == window.Width() && fitted.cy == window.Height()))
        return;
    SetWindowPos(nullptr, 0, 0, fitted.cx, fitted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_minTrackSize = fitted;
    CenterWindow();
}

void CResizableDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    if (m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0) {
        lpMMI->ptMinTrackSize = CPoint(m_minTrackSize.cx, m_minTrackSize.cy);
    } else {
        // Being made: its template's size whole, however large, for that is
        // the size the resizer must start from; FitIntoWorkArea shrinks it.
        constexpr LONG kUnlimited = std::numeric_limits<int>::max();
        lpMMI->ptMaxTrackSize = CPoint(kUnlimited, kUnlimited);
    }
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
