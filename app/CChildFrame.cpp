/*
 * Connects a document window with the rest of the program. A timer drives the data refresh, and
 * activation changes are passed on to the tool boxes and the data source menu. The maximised state
 * is stored when the last window is deactivated and read back when the next first one opens.
 */
#include "app/CChildFrame.h"

#include <algorithm>

#include "app/TraceDocuments.h"
#include "app/services/ActiveWindows.h"
#include "app/services/ToolBoxAccess.h"
#include "views/COrvalenView.h"

namespace {
constexpr const wchar_t* kSettingsSection = L"Settings";
constexpr const wchar_t* kMaximizedValue = L"MDIChildsMaximized";
}  // namespace

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_GETMINMAXINFO()
    ON_WM_MDIACTIVATE()
    ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

int CChildFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1)
        return -1;
    // Started only after the base class has accepted the creation.
    SetTimer(0, kDataTimerPeriodMs, nullptr);
    return 0;
}

void CChildFrame::OnTimer(UINT_PTR) {
    if (CDocument* document = GetActiveDocument())
        UpdateDocumentData(document);
    Default();
}

void CChildFrame::ActivateFrame(int nCmdShow) {
    // Only the default show command is adjusted. With another document window active its state is
    // followed; otherwise the stored value counts, and without one the window opens maximised.
    if (nCmdShow == -1) {
        BOOL maximized = FALSE;
        CMDIFrameWnd* frame = GetMDIFrame();
        CMDIChildWnd* active = frame ? frame->MDIGetActive(&maximized) : nullptr;
        if (!active || active == this)
            maximized = AfxGetApp()->GetProfileInt(kSettingsSection, kMaximizedValue, 1) != 0;
        if (maximized)
            nCmdShow = SW_SHOWMAXIMIZED;
    }
    CMDIChildWnd::ActivateFrame(nCmdShow);
}

void CChildFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    lpMMI->ptMinTrackSize.x = kMinimumSize;
    lpMMI->ptMinTrackSize.y = kMinimumSize;
    // The panes keep room for their content.
    if (auto* view = dynamic_cast<COrvalenView*>(GetActiveView()))
        view->GetMinMaxInfo(lpMMI);
    Default();
    // Keeps the tracking limit from falling below the maximised size, which it would otherwise cut
    // down.
    lpMMI->ptMaxTrackSize.x = std::max(lpMMI->ptMaxTrackSize.x, lpMMI->ptMaxSize.x);
    lpMMI->ptMaxTrackSize.y = std::max(lpMMI->ptMaxTrackSize.y, lpMMI->ptMaxSize.y);
}

void CChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    const bool anotherActivated = pActivateWnd != nullptr && pActivateWnd != this;
    // No window takes over, so this is the last one.
    if (!bActivate && pActivateWnd == nullptr)
        AfxGetApp()->WriteProfileInt(kSettingsSection, kMaximizedValue, IsZoomed() ? 1 : 0);
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    // When the user switches from A to B, A returns here and only B notifies the tool boxes, so
    // they hear of the change once.
    if (!bActivate && anotherActivated)
        return;
    const bool clear = pActivateWnd == nullptr;
    NotifyToolBoxes(kFlagsToolBox, this, clear);
    NotifyToolBoxes(kSignalsToolBox, this, clear);
    if (bActivate)
        UpdateDocumentDataSourceMenu(GetActiveDocument());
}

BOOL CChildFrame::OnNcActivate(BOOL bActive) {
    if (bActive)
        SendMessageToDescendants(WM_PAINT, 0, 0, TRUE, TRUE);
    return CMDIChildWnd::OnNcActivate(bActive);
}

CChildFrame* GetActiveChildFrame() {
    // Every document window of the program is a CChildFrame (the one document
    // template makes them).
    return static_cast<CChildFrame*>(GetActiveDocumentWindow());
}
