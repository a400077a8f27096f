// CMDIChildWnd: a document window made through the MDI client; its
// activation puts its template's menu on the frame.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/internal/state.h"

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam);

// The bit is set before the base class sees the structure, since a window inside the MDI client
// has to be a child window.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    // The template's menu and accelerators are shown while this window is active.
    if (pContext)
        if (auto* docTemplate = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate)) {
            // These handles are copied and not loaded, so they stay the template's. They are set
            // before Create because creation may already activate the window, and
            // OnUpdateFrameMenu then reads m_hMenuShared.
            m_hMenuShared = docTemplate->m_hMenuShared;
            m_hAccelTable = docTemplate->m_hAccelTable;
        }
    CString full;
    CString title;
    // The title is the part of the resource string before the first newline: "Sheet\nDoc" gives
    // "Sheet". Without a newline, find gives npos and the whole string is taken; without a string
    // the title stays empty and creation goes on.
    if (full.LoadString(nIDResource)) {
        std::wstring all = full.GetString();
        title = CString(all.substr(0, all.find(L'\n')).c_str());
    }
    LPCTSTR windowClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    return Create(windowClass, title, dwDefaultStyle, rectDefault, dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext);
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
    // LoadFrame's cast gives null for a parent that is not an MDI frame, so this also covers that
    // case.
    if (!pParentWnd)
        if (CWinThread* thread = AfxGetThread())
            pParentWnd = dynamic_cast<CMDIFrameWnd*>(thread->m_pMainWnd);
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
        // Gives the object the same ending as a destroyed window, here and in the failures below,
        // so a caller must not touch it after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = rect.left;
    cs.y = rect.top;
    // The flag keeps CW_USEDEFAULT out of the subtractions below, where it would give a
    // meaningless size. An ordinary rectangle of 10, 20, 410, 320 gives 400 by 300.
    const bool systemPlaces = rect.left == CW_USEDEFAULT;  // rectDefault
    cs.cx = systemPlaces ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = systemPlaces ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Built from cs and not from the parameters, because PreCreateWindow may have changed it. The
    // maximised and visible bits are held back so that the window is made hidden; cs.style still
    // has them for the showing step below.
    MDICREATESTRUCTW mcs{cs.lpszClass, cs.lpszName, cs.hInstance, cs.x, cs.y, cs.cx, cs.cy,
                         static_cast<DWORD>(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE),
                         reinterpret_cast<LPARAM>(cs.lpCreateParams)};
    // Attached to its window by the creation hook, as CreateEx does.
    platform::afx::ThreadState& state = platform::afx::State();
    // The hook is set once and kept in the thread's state for later windows; state.creating tells
    // it which object the next window belongs to.
    if (!state.creationHook)
        state.creationHook = ::SetWindowsHookExW(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    state.creating = this;
    auto hWnd = reinterpret_cast<HWND>(
        ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    // Still set means that no window was ever attached to this object, so no window destruction
    // will clean it up and it is done here.
    if (state.creating == this) {
        state.creating = nullptr;
        PostNcDestroy();  // never made
        return FALSE;
    }
    if (!hWnd)
        return FALSE;  // made and destroyed again (OnCreate failed): the object is gone
    // Shown only now, when OnCreate has finished. The minimised bit wins over the maximised one if
    // both are set, and the menu refresh comes after the activation so that the Window menu's list
    // is current.
    if (cs.style & WS_VISIBLE) {
        ShowWindow((cs.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                   : (cs.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL);
        pParentWnd->MDIActivate(this);
        ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
    // The context travels inside the MDI creation record.
    auto* mcs = static_cast<MDICREATESTRUCTW*>(lpcs->lpCreateParams);
    // Two steps: lpCreateParams points to the MDI record, whose lParam is the pointer that Create
    // stored from cs.lpCreateParams.
    auto* context = mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr;
    return OnCreateHelper(lpcs, context);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The frame is two levels up, with the client window in between. The result is null when the
    // window there has no CMDIFrameWnd attached.
    HWND client = ::GetParent(m_hWnd);
    return client ? dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(client))) : nullptr;
}

BOOL CMDIChildWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    CMDIFrameWnd* frame = GetMDIFrame();
    // Copied to a local because no member may be read after MDIDestroy. The handlers that run
    // during the destruction may close the frame too, so the check below asks for a live window
    // that still has the same object.
    HWND frameWindow = frame ? frame->m_hWnd : nullptr;
    MDIDestroy();  // this object is gone now
    if (frameWindow && ::IsWindow(frameWindow) && CWnd::FromHandlePermanent(frameWindow) == frame)
        frame->OnUpdateFrameTitle(TRUE);
    return TRUE;
}

// Accelerators are not translated here: the frame does it, and its GetDefaultAccelerator picks
// this window's table while it is active.
BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() {
    // Goes through the client and not straight to the window, so that the client can activate the
    // next document window and update its list.
    HWND client = ::GetParent(m_hWnd);
    ::SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIRestore(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    CMDIFrameWnd* frame = GetMDIFrame();
    // -1 means the caller has no wish. If neither state below applies it is passed on as -1 for
    // the base class to settle.
    if (nCmdShow == -1) {
        // The state of the window that was active goes over to this one.
        BOOL maximised = FALSE;
        if (frame)
            frame->MDIGetActive(&maximised);
        DWORD style = GetStyle();
        if (maximised || (style & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    // After the base class, because a window that is still hidden is not to be activated.
    if (frame && nCmdShow != SW_HIDE && IsWindowVisible())
        frame->MDIActivate(this);
    if (frame)
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
    // When the activation passes from A to B, A is called with FALSE and B, so the title keeps a
    // document name. Only when nothing takes over is the name dropped.
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
    if (bActivate)
        if (CView* view = GetActiveView())
            view->OnActivateView(TRUE, view, view);
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    // A menu set through the client is not drawn by itself, so the bar is redrawn last.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        ::DrawMenuBar(frame->m_hWnd);
}

// When A hands over to B, A only refreshes, and B then sets its own menu in its own call; the
// frame's menu does not flash up in between. A window without a menu of its own also just
// refreshes.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) {
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame)
        return;
    if (!hMenuAlt)
        hMenuAlt = m_hMenuShared;
    if (hMenuAlt && bActivate) {
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
                       reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(hMenuAlt)));
    } else if (!bActivate && !pActivateWnd) {
        // The last document window lost the activation: the frame's own menu again.
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frame->m_hMenuDefault),
                       reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(frame->m_hMenuDefault)));
    } else {
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    if (CDocument* doc = GetActiveDocument(); bAddToTitle && doc) {
        // Several windows of one document are told apart by their numbers.
        CString text = doc->GetTitle();
        // Window 2 of "Report" is shown as "Report:2"; a number of 0 or less leaves the bare
        // title.
        if (m_nWindow > 0) {
            CString number;
            number.Format(L":%d", m_nWindow);
            text += number;
        }
        // The text is compared first so that an unchanged caption is not set and repainted again.
        CString current;
        GetWindowText(current);
        if (current != text)
            SetWindowText(text);
    }
}
