// CView: a window that shows its document, routes commands to it and is
// told of its changes.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    // Takes the view off its document's list, which would otherwise keep a pointer to a deleted
    // object.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    // Climbs past windows in between, such as splitters, to the nearest frame. The permanent map
    // is used because a temporary wrapper would never be a CFrameWnd.
    for (HWND parent = ::GetParent(m_hWnd); parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(parent)))
            return frame;
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // A class chosen by a derived view is left as it is.
    if (!cs.lpszClass) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // Windows expects the colour index plus one, so that index 0 is not taken for a null
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"AfxFrameOrView";
        if (!AfxRegisterClass(&wc))
            return FALSE;
        cs.lpszClass = wc.lpszClassName;
    }
    return CWnd::PreCreateWindow(cs);
}

// The view deletes itself after its window's last message, so it must be made with new, and nobody
// may use it after that.
void CView::PostNcDestroy() { delete this; }

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // lpCreateParams must be null or a CCreateContext, since the cast cannot check it. Without a
    // document the view is created unattached.
    if (auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams); context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // Done while the window still has its parents, so that the frame can be found and does not
    // keep a view that is going away.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    PAINTSTRUCT ps;
    CDC* dc = BeginPaint(&ps);
    if (dc)
        OnDraw(dc);
    // Runs even without a device context, since it closes what BeginPaint began.
    EndPaint(&ps);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A refusal from the base class is respected: the view does not become active.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The document may close itself with the command: nothing is touched after.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
    // The sender is taken to show its own change already. A null sender redraws every view that
    // gets the call.
    if (pSender != this)
        Invalidate();
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // The focus moves only for the view being activated, and not when it already has it, which
    // spares needless focus messages.
    if (bActivate && pActivateView == this && ::GetFocus() != m_hWnd) {
        if (CFrameWnd* frame = GetParentFrame(); frame && ::IsChild(frame->m_hWnd, m_hWnd))
            SetFocus();
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}
