// CFrameWnd: loading a frame from its resources, its view, the command
// routing and menu updates through it, its title, status prompts,
// accelerators, layout and closing.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/docking.h"
#include "platform/afxwin/statusbar.h"
#include "platform/afxwin/winthread.h"
#include "platform/gdi/sysicons.h"

#include <string>
#include <vector>

// Runs a frame window from creation to closing. LoadFrame picks a window class and title and calls
// Create, whose context travels through the window's create parameters to OnCreate, which makes
// the view and lays out the bars. The active view, m_pViewActive, is the hub afterwards: focus,
// commands, the title and activation go through it. Delayed work gathers in m_nIdleFlags and is
// done by OnIdleUpdateCmdUI. PostNcDestroy deletes the object, so a frame must come from new and
// must not be touched once its window is gone.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_ENDSESSION()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_ERASEBKGND()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

constexpr LPCTSTR kFrameClass = L"AfxFrameOrView";

// The first line of a resource string (the rest are other parts).
CString FirstPart(const CString& text) {
    // Without a newline find gives npos and substr returns the whole text; "Draw\nDrawing" gives
    // "Draw".
    std::wstring all = text.GetString();
    return CString(all.substr(0, all.find(L'\n')).c_str());
}

}  // namespace

CFrameWnd::~CFrameWnd() {
    // Bars that outlive the frame (or go after it) no longer reach it.
    ReleaseControlBars();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // Windows takes a small number in place of a brush as a system colour index plus one,
        // hence the + 1.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kFrameClass;
        if (!AfxRegisterClass(&wc))
            return FALSE;
        cs.lpszClass = kFrameClass;
    }
    // The document's title comes first: "document - program".
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

// Gives the class PreCreateWindow chose, or a variant of it with the same style, cursor and brush
// that carries the frame's icon. The class stays as it is when there is no icon resource, the
// class can't be looked up or it has that icon already; null means PreCreateWindow refused.
LPCTSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource) {
    // PreCreateWindow is asked once for the class here and once more for the
    // window itself; an override may choose or register its class in either.
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    if (!PreCreateWindow(cs) || !cs.lpszClass)
        return nullptr;
    HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    WNDCLASS wc{};
    if (!icon || !::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc) || wc.hIcon == icon)
        return cs.lpszClass;
    return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, icon);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    LPCTSTR windowClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    CString full;
    if (full.LoadString(nIDResource))
        m_strTitle = FirstPart(full);
    // A copy, because Create assigns m_strTitle from the very pointer it is given.
    CString title = m_strTitle;
    // After a failure the frame may already have deleted itself, so no member is touched on this
    // path.
    if (!Create(windowClass, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEW(nIDResource), 0,
                pContext))
        return FALSE;
    // Kept so that OnUpdateFrameMenu can return to it and OnDestroy can put it back after another
    // menu was shown.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    // With a context the initial update is left to the caller, since InitialUpdateFrame sends it
    // once the document is ready.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU menu = nullptr;
    if (lpszMenuName) {
        menu = ::LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
        if (!menu) {
            PostNcDestroy();  // a frame made with new goes with its failure
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    // rectDefault leaves place and size to the system.
    const bool systemPlaces = rect.left == CW_USEDEFAULT;
    // CreateEx wants a size, not edges: left 10 and right 210 give a width of 200.
    const int cx = systemPlaces ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = systemPlaces ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    // lpCreateParams is the pContext that Create handed to CreateEx; it is null for a frame made
    // without one.
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

// Returning -1 from WM_CREATE makes Windows destroy the window and fail the creation. The layout
// comes after OnCreateClient because it places the view made there.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    // A main window's status bar starts with the idle prompt, once its bars exist.
    if (!(GetStyle() & WS_CHILD))
        PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return 0;
}

// A frame without a context or view class is valid and simply has no view. The id
// AFX_IDW_PANE_FIRST is what RecalcLayout and InitialUpdateFrame later look for.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// pContext and its view class must not be null. The view starts with an empty rectangle, as
// RecalcLayout gives it its place.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    // A view that fails to be made has deleted itself.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, nID, pContext))
        return nullptr;
    return view;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy() {
    // The bars let go of the frame while its window still exists; the destructor's call covers a
    // frame that never got this far.
    ReleaseControlBars();
    // The default menu goes with the window; a shared menu stays with its template.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CWnd::OnDestroy();
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

// Going from A to B sends A (FALSE, B, A) and then B (TRUE, B, A). Without bNotify just the
// pointer changes, and choosing the current view again does nothing.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // While the old view hears of its loss no view is active, so code it calls can't take it for
    // the active one.
    m_pViewActive = nullptr;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // -1 lets the frame decide: a hidden one is shown, a minimized one restored, and a visible one
    // keeps its state.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    // The commands listed leave the frame inactive or out of sight, so they must not raise it. A
    // remaining -1 passes the test, which brings an already visible frame to the top.
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE &&
        nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CView* view = nullptr;
    // If a view is active already, view stays null and the activation calls below are skipped.
    // Otherwise the first pane is adopted silently, and it is notified only after the frame has
    // been shown.
    if (!GetActiveView()) {
        view = dynamic_cast<CView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
        if (view)
            SetActiveView(view, FALSE);
    }
    if (bMakeVisible) {
        // Sent before ActivateFrame, so the views have their contents when the window first
        // appears.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (view)
            view->OnActivateFrame(WA_INACTIVE, this);
        int show = -1;
        CWinApp* app = AfxGetApp();
        // With no main window yet this is the program's first frame: it takes the start-up show
        // command, which is then reset to -1 so that later use doesn't repeat it.
        if (app && !app->m_pMainWnd) {
            show = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(show);
        if (view)
            view->OnActivateView(TRUE, view, view);
        if (pDoc)
            pDoc->UpdateFrameCounts();
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving the bars can send size messages that lead back here; such nested calls are dropped.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // Cleared before the work, so this layout satisfies a pending request while one raised during
    // it stays for the next idle pass.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The control bars and dock bars take their sides; the view (or MDI client) what they leave.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no client area to share out, and the bars keep their places until it
    // is restored.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

// The view is that of the active frame, which need not be this one in a derived class, but it is
// told that this frame changed state.
void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (CFrameWnd* active = GetActiveFrame())
        if (CView* view = active->GetActiveView())
            view->OnActivateFrame(nState, this);
}

void CFrameWnd::OnEnable(BOOL bEnable) {
    CWnd::OnEnable(bEnable);
    NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

// Reaches windows owned through others too: a dialog owned by a floating frame that this frame
// owns is included. Handles are gathered first because a handler may reorder or destroy windows
// during the walk.
void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
    std::vector<HWND> owned;
    for (HWND top = ::GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT))
        for (HWND owner = ::GetWindow(top, GW_OWNER); owner; owner = ::GetWindow(owner, GW_OWNER))
            if (owner == m_hWnd) {
                owned.push_back(top);
                break;
            }
    // An earlier handler may have destroyed this window.
    for (HWND window : owned)
        if (::IsWindow(window))
            ::SendMessageW(window, WM_FLOATSTATUS, dwFlags, 0);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
    if (m_pViewActive)
        return TRUE;  // the view paints everything
    return CWnd::OnEraseBkgnd(pDC);
}

// With title "Editor" and document "Notes" the result is "Notes - Editor" under FWS_PREFIXTITLE,
// else "Editor - Notes". A null or empty name leaves the title alone, with no dash.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
    CString text;
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (lpszDocName && *lpszDocName) {
            text = lpszDocName;
            text += L" - ";
        }
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (lpszDocName && *lpszDocName) {
            text += L" - ";
            text += lpszDocName;
        }
    }
    CString current;
    GetWindowText(current);
    // Setting an equal text would only repaint the caption.
    if (current != text)
        SetWindowText(text);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    // Null for the name brings back the bare title, as when no view or document is active.
    UpdateFrameTitleForDocument(bAddToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
    if (!hMenuAlt)
        hMenuAlt = m_hMenuDefault;
    if (hMenuAlt && ::GetMenu(m_hWnd) != hMenuAlt) {
        ::SetMenu(m_hWnd, hMenuAlt);
        ::DrawMenuBar(m_hWnd);
    }
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

// A child frame without a status bar asks the frame at its root window. The test against this
// keeps the call from recursing for ever.
CWnd* CFrameWnd::GetMessageBar() {
    if (CWnd* bar = GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE))
        return bar;
    // A document window shows its prompts in its main frame's bar.
    if (GetStyle() & WS_CHILD)
        if (auto* top = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetAncestor(m_hWnd, GA_ROOT))))
            if (top != this)
                return top->GetMessageBar();
    return nullptr;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    // Sent, not posted: the text pointer has to stay valid until the handler has used it.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    CString full;
    // Emptied first, so a missing string clears the prompt and doesn't leave the caller's old
    // text.
    rMessage.Empty();
    if (full.LoadString(nID))
        rMessage = FirstPart(full);
}

// A text in lParam wins over an id in wParam, and with both zero the bar is cleared. The ids are
// recorded even without a message bar; the result is the previous id.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    const UINT last = m_nIDLastMessage;
    if (CWnd* bar = GetMessageBar()) {
        CString message;
        if (lParam)
            message = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam)
            GetMessageString(static_cast<UINT>(wParam), message);
        bar->SetWindowText(message);
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return last;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    // Windows reports a closed menu with flags 0xFFFF and a null menu handle.
    if (nFlags == 0xFFFF && !hSysMenu) {
        // The menu closed: back to the idle prompt.
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    } else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK))) {
        m_nIDTracking = 0;
    } else if (nItemID >= AFX_IDM_FIRST_MDICHILD && !(nFlags & MF_SYSMENU)) {
        m_nIDTracking = 0;  // a document window of the Window menu has no prompt
    } else {
        m_nIDTracking = nItemID;
    }
    // Sends only on a change: moving from command 100 to a separator clears the prompt once, and a
    // second separator sends nothing, as both ids are then 0.
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a sub-menu.
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // a separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A pop-up item is updated on behalf of its sub-menu's first command;
            // pop-ups are never disabled for want of a handler.
            state.m_pSubMenu = pMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!state.m_pSubMenu)
                continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.DoUpdate(this, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            // Automatic disabling needs m_bAutoMenuEnable and an id below 0xF000; from there up an
            // item without a handler keeps its state.
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // An update handler may have added or removed items (the recent files).
        const UINT count = pMenu->GetMenuItemCount();
        // If the handler at index 5 cuts 10 items to 7, the index drops to 2, then moves past
        // items that still have the handled id, so entries that shifted up are not missed.
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // The flags are taken and cleared before any work, so a request made by the updates below
    // survives to the next idle pass.
    const UINT flags = m_nIdleFlags;
    m_nIdleFlags = 0;
    if (flags & idleMenu)
        OnUpdateFrameMenu(nullptr);
    if (flags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (flags & idleLayout)
        RecalcLayout((flags & idleNotify) != 0);
    // Floating frames are no descendants of this frame: their layout and
    // their bars' updates come from here.
    std::vector<HWND> floating;
    // Handles are collected before any message goes out, since an update may destroy a frame or
    // change the bar list under the loop.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* dockBar = dynamic_cast<CDockBar*>(static_cast<CControlBar*>(m_listControlBars.GetNext(pos)));
        if (dockBar && dockBar->m_bFloating && dockBar->m_hWnd)
            floating.push_back(::GetParent(dockBar->m_hWnd));
    }
    for (HWND frame : floating) {
        CWnd* wnd = CWnd::FromHandlePermanent(frame);
        if (!wnd || !::IsWindow(frame))
            continue;
        wnd->SendMessage(WM_IDLEUPDATECMDUI, wParam, 0);
        // A hidden floating frame gets its own idle message above, but its bars are not updated
        // until it shows.
        if (::IsWindow(frame) && ::IsWindowVisible(frame))
            wnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
    }
    return 0;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view first (and through it the document); the view or document may
    // close this frame with the command, so nothing of it is touched after a TRUE.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A document window leaves the application to its MDI frame, which asks it after itself.
    if (GetStyle() & WS_CHILD)
        return FALSE;
    // The application comes last, so a view or frame handler takes a command ahead of it.
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    HACCEL accelerators = GetDefaultAccelerator();
    // The command goes to this frame's window whichever child has the focus, and from there
    // through OnCmdMsg.
    return accelerators && ::TranslateAcceleratorW(m_hWnd, accelerators, pMsg);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    UINT key = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: key = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: key = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: key = VK_SCROLL; break;
    default: return;
    }
    // The low bit of GetKeyState is the toggle state, so the indicator follows the lock and not
    // the key being held down.
    pCmdUI->Enable((::GetKeyState(static_cast<int>(key)) & 0x01) != 0);
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
    CWinApp* app = AfxGetApp();
    if (!bEnding || !app || app->m_pMainWnd != this)
        return;
    // Windows may end the process as soon as this message returns, so the documents are closed and
    // ExitInstance is run here and not left to the message loop's end.
    app->CloseAllDocuments(TRUE);
    app->ExitInstance();
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window closes every document first; any may refuse.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
    } else if (CDocument* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this))
            return;
        if (doc->m_bAutoDelete) {
            // With two frames on one document, closing the first finds the other and only this
            // window goes; closing the second finds none and closes the document.
            bool otherFrame = false;
            for (POSITION pos = doc->GetFirstViewPosition(); pos && !otherFrame;)
                otherFrame = doc->GetNextView(pos)->GetParentFrame() != this;
            if (!otherFrame) {
                doc->OnCloseDocument();  // closes this frame too
                return;
            }
            doc->PreCloseFrame(this);
        }
    }
    DestroyWindow();
}
