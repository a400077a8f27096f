// CMDIFrameWnd: the main window of a multiple-document program around its
// "MDICLIENT": the active document window, the menus while a document is
// active, the Window commands, accelerators and routing through the active
// document window.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

namespace {

// The Window commands' range: a pop-up holding one of them is the Window menu.
constexpr UINT kWindowCommandsFirst = 0xE130;
constexpr UINT kWindowCommandsLast = 0xE13F;

}  // namespace

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // Remembered now because the bar changes with the active document; this is the menu that comes
    // back when the last document window goes.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
    if (!hMenuBar)
        return nullptr;
    // Searches from the right, where the Window menu usually is. Only direct items count:
    // separators have the ID 0 and nested pop-ups give 0xFFFFFFFF, both outside the range.
    for (int item = ::GetMenuItemCount(hMenuBar) - 1; item >= 0; --item) {
        HMENU popup = ::GetSubMenu(hMenuBar, item);
        if (!popup)
            continue;
        const int count = ::GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            UINT id = ::GetMenuItemID(popup, i);
            if (id >= kWindowCommandsFirst && id <= kWindowCommandsLast)
                return popup;
        }
    }
    return nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
    // The client is made while LoadFrame is still creating the window, before m_hMenuDefault is
    // set, so the first time the bar is asked of the window itself.
    HMENU bar = m_hMenuDefault ? m_hMenuDefault : ::GetMenu(m_hWnd);
    HMENU windowMenu = GetWindowMenuPopup(bar);
    // A bar of five items gives index 3. The result may still be null when that item opens no
    // pop-up, and the client is then made without a Window menu.
    if (!windowMenu && bar && ::GetMenuItemCount(bar) >= 2)
        windowMenu = ::GetSubMenu(bar, ::GetMenuItemCount(bar) - 2);  // the one left of Help
    return CreateClient(lpcs, CMenu::FromHandle(windowMenu));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu) {
    // MDIS_ALLCHILDSTYLES makes the client respect the styles a document window asks for instead
    // of imposing its own set.
    DWORD style = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
    // Scroll bars asked of the frame belong to the client.
    if (lpCreateStruct && (lpCreateStruct->style & (WS_HSCROLL | WS_VSCROLL))) {
        // The bits move: they are added to the client and then taken off the frame, which would
        // otherwise show a second pair of bars.
        style |= static_cast<DWORD>(lpCreateStruct->style) & (WS_HSCROLL | WS_VSCROLL);
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_NOREDRAW | SWP_FRAMECHANGED);
    }
    // The client numbers its document windows upwards from this ID, and their entries in the
    // Window menu arrive in OnCommand under these numbers.
    CLIENTCREATESTRUCT ccs{pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr, AFX_IDM_FIRST_MDICHILD};
    // Made with no size, since RecalcLayout places it later. AFX_IDW_PANE_FIRST marks it as the
    // pane that takes the space left by the bars.
    m_hWndMDIClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, MDICLIENT_CLASS, nullptr, style, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                        AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The frame procedure needs the client's handle to handle the Window menu's list and the
    // commands of a maximised document window.
    return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The flag is cleared before the early return, so it is defined on each path. A null or foreign
// active window gives a null child, and the flag then stays FALSE whatever the client reported.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    if (pbMaximized)
        *pbMaximized = FALSE;
    if (!m_hWndMDIClient)
        return nullptr;
    BOOL maximised = FALSE;
    auto active = reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                        reinterpret_cast<LPARAM>(&maximised)));
    auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(active));
    if (pbMaximized)
        *pbMaximized = child ? maximised : FALSE;
    return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->GetSafeHwnd()), 0);
}
void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
    ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}
void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
    ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}
// A null window in wParam means counting from the active one; lParam chooses the direction, 0 for
// next and 1 for previous.
void CMDIFrameWnd::MDINext() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIPrev() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
void CMDIFrameWnd::MDICascade() { ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
void CMDIFrameWnd::MDITile(int nType) { ::SendMessageW(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0); }
void CMDIFrameWnd::MDIIconArrange() { ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

// The old menu comes back through FromHandle, so it may be a temporary object that should not be
// kept. The caller redraws the menu bar.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
    auto old = reinterpret_cast<HMENU>(::SendMessageW(
        m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu ? pFrameMenu->GetSafeHmenu() : nullptr),
        reinterpret_cast<LPARAM>(pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr)));
    return CMenu::FromHandle(old);
}

// Falls back to the frame itself, so the result is never null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

// The active document window decides first, since a null hMenuAlt there means its template's menu,
// while here it means the frame's own.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
    if (CMDIChildWnd* child = MDIGetActive()) {
        child->OnUpdateFrameMenu(TRUE, child, hMenuAlt);
        return;
    }
    if (!hMenuAlt)
        hMenuAlt = m_hMenuDefault;
    ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
                   reinterpret_cast<LPARAM>(GetWindowMenuPopup(hMenuAlt)));
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator() {
    // The active document window's (its template's) table, else the frame's own.
    CMDIChildWnd* child = MDIGetActive();
    if (child && child->m_hAccelTable)
        return child->m_hAccelTable;
    return m_hAccelTable;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    // The client draws no "[document]" into a maximised window's title here,
    // so the frame names the active document whether it is maximised or not.
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    // Three cases: the document's title, the window's own title when it has no document, and null
    // when there is no name to add.
    if (bAddToTitle && doc) {
        UpdateFrameTitleForDocument(doc->GetTitle());
    } else if (bAddToTitle && child) {
        CString title = child->GetTitle();
        UpdateFrameTitleForDocument(title.IsEmpty() ? nullptr : title.GetString());
    } else {
        UpdateFrameTitleForDocument(nullptr);
    }
}

// The child pointer is not used again after its call, and a command that the document window
// leaves alone goes on to the frame's own routing.
BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active document window (its view, document and itself) first; it
    // may be gone when it handled the command.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A zero lParam rules out messages from controls. The mask accepts the top ID range: 0xFF01 and
// SC_CLOSE, 0xF060, both give 0xF000, while ID_WINDOW_CASCADE gives 0xE000 and does not match. The
// base class goes first, so a handler in the program can take such an ID before the client does.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The document windows listed in the Window menu, and the maximised
    // window's system commands, are the client's.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Calls CWnd's version and not CFrameWnd's, because the choice of accelerator table is made
    // below.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // The client's own keys, such as Ctrl+F4 and Ctrl+F6, come before the tables and make sense
    // only with a document window active.
    if (MDIGetActive() && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
        return TRUE;
    HACCEL accelerators = GetDefaultAccelerator();
    // The command is sent to the frame even when the table is the document window's; OnCmdMsg then
    // brings it back to that window.
    return accelerators && ::TranslateAcceleratorW(m_hWnd, accelerators, pMsg);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int) {
    // Not the default: it would give the client the whole frame.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// FALSE for an unknown ID lets the command routing go on looking for a handler.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
    switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    default: return FALSE;
    }
}

// Greys the commands while no document window is active.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// Opens a second window on the active document. Each step gives null when the one before did, so
// without a window, document or template nothing happens.
void CMDIFrameWnd::OnWindowNew() {
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    CDocTemplate* docTemplate = doc ? doc->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return;
    // The active window is passed as the model for the new one. The views get their first update
    // from InitialUpdateFrame, which must follow the creation.
    if (CFrameWnd* frame = docTemplate->CreateNewFrame(doc, child))
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
}
