// How a CWnd gets its window's messages: creation through the creation hook,
// AfxWndProc, the message map (WindowProc -> OnWndMsg), commands and
// notifications, reflection to controls, and the end of a window.
#include "platform/afxwin/internal/state.h"
#include "platform/afxwin/threadstate.h"

using namespace platform::afx;

// Binds C++ objects to windows and carries each message to a handler. CreateEx leaves the object
// in the thread state, the hook attaches it as the window is being made, and from then on
// AfxWndProc finds it by handle. CallWindowProc records the message in the thread state and
// catches CException; WindowProc tries the message map and falls back to the procedure kept in
// m_pfnSuper. Default and the reflection calls read that recorded message rather than arguments,
// so they make sense only while a message is being handled. OnNcDestroy undoes the binding, and
// PostNcDestroy has to come last because the object may delete itself there.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

namespace {

// The message being handled, for Default() and reflection; restored when done.
class CurrentMessage {
public:
    // Handlers often send further messages, so these objects nest on the stack. Each one puts the
    // outer message back when it ends, and a handler that calls Default() after a SendMessage
    // still forwards its own message.
    CurrentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) : saved_(State().currentMessage) {
        MSG& current = State().currentMessage;
        current.hwnd = hwnd;
        current.message = message;
        current.wParam = wParam;
        current.lParam = lParam;
    }
    ~CurrentMessage() { State().currentMessage = saved_; }

private:
    MSG saved_;
};

// A top-level window that is about to hear WM_INITDIALOG: where it stands and
// whether it shows before.
struct BeforeInitDialog {
    RECT rect{};
    bool visible = false;
};

// Has to run before the dialog's WM_INITDIALOG handler, since the handler may move or show the
// window and the comparison afterwards needs the earlier state.
BeforeInitDialog NoteBeforeInitDialog(HWND hwnd) {
    BeforeInitDialog before;
    ::GetWindowRect(hwnd, &before.rect);
    before.visible = ::IsWindowVisible(hwnd) != FALSE;
    return before;
}

// As the class library does for its dialogs: one that is still hidden after
// WM_INITDIALOG, was not placed by it and is modal (its owner disabled, or
// it has none) opens centred on its owner.
void CentreModalDialog(CWnd& dialog, const BeforeInitDialog& before) {
    // The handler may have destroyed the dialog, so the handle is tested again before its style is
    // read.
    if (before.visible || !::IsWindow(dialog.m_hWnd) || (dialog.GetStyle() & (WS_VISIBLE | WS_CHILD)))
        return;
    RECT now{};
    ::GetWindowRect(dialog.m_hWnd, &now);
    // Only the top left corner counts as placing: a handler that merely changes the size still
    // gets a centred dialog, while one that moves it from (0, 0) to (40, 0) keeps its position.
    if (now.left != before.rect.left || now.top != before.rect.top)
        return;
    const HWND owner = ::GetWindow(dialog.m_hWnd, GW_OWNER);
    if (owner && ::IsWindowEnabled(owner))
        return;
    dialog.CenterWindow();
}

}  // namespace

// Attaches the object CreateEx is making a window for to that window, before
// the window's first message, and puts AfxWndProc in front of the class's
// procedure.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    // Windows calls this hook for other window events and for windows made without a CWnd too;
    // those are passed along the hook chain.
    ThreadState& state = State();
    if (code != HCBT_CREATEWND || !state.creating)
        return CallNextHookEx(state.creationHook, code, wParam, lParam);
    CWnd* wnd = state.creating;
    // Cleared before anything else runs, so that a window created from inside PreSubclassWindow or
    // a later creation message is not attached to this same object.
    state.creating = nullptr;
    auto hWnd = reinterpret_cast<HWND>(wParam);
    // The object is in the handle map before AfxWndProc is installed, because AfxWndProc looks it
    // up there for the very first message. PreSubclassWindow still runs with the class's own
    // procedure in place.
    wnd->Attach(hWnd);
    wnd->PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If AfxWndProc was already the window's procedure, storing it as m_pfnSuper would make
    // DefWindowProc call back into AfxWndProc without end.
    if (previous != &AfxWndProc)
        wnd->m_pfnSuper = previous;
    // Zero lets the creation go on; a nonzero answer to HCBT_CREATEWND would cancel it.
    return 0;
}

// Only permanent objects are looked up, so a temporary CWnd from FromHandle never receives
// messages here. A window whose object has been detached gets the system's default handling.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd || wnd->m_hWnd != hWnd)
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    return wnd->CallWindowProc(nMsg, wParam, lParam);
}

LRESULT CWnd::CallWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Declared outside the try block so that it is still alive in the catch clause: by then nested
    // messages have been unwound, and currentMessage names the message whose handler threw.
    CurrentMessage current(m_hWnd, message, wParam, lParam);
    try {
        // Other messages return straight away without touching the object again, which matters
        // because WM_NCDESTROY may have deleted it in PostNcDestroy.
        if (message != WM_INITDIALOG)
            return WindowProc(message, wParam, lParam);
        const BeforeInitDialog before = NoteBeforeInitDialog(m_hWnd);
        const LRESULT result = WindowProc(message, wParam, lParam);
        CentreModalDialog(*this, before);
        return result;
    } catch (CException* e) {
        LRESULT result = ProcessWndProcException(e, &State().currentMessage);
        e->Delete();
        return result;
    }
}

namespace platform::afx {

// Turns an exception that escaped a handler into a message result, so it does not travel on
// through the system code that called the window procedure. The caller keeps ownership of e and
// deletes it afterwards. A failed WM_CREATE shows no message box; the creation call simply fails.
LRESULT ProcessWndProcException(CException* e, const MSG* pMsg) {
    if (pMsg->message == WM_CREATE)
        return -1;  // the window is not made
    // Validated before the message box opens, because the box runs its own message loop and the
    // still invalid window would be sent WM_PAINT again, throwing again.
    if (pMsg->message == WM_PAINT)
        ::ValidateRect(pMsg->hwnd, nullptr);  // no endless repainting
    wchar_t text[512] = {};
    if (!e->GetErrorMessage(text, 512) || text[0] == L'\0')
        wcscpy(text, L"An unexpected error occurred.");
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return 0;
}

}  // namespace platform::afx

// By now the derived parts are gone, so virtual calls resolve to CWnd's own versions: messages
// sent during this destruction reach CWnd's map only, and the empty CWnd::PostNcDestroy runs
// instead of an override that would delete the object a second time.
CWnd::~CWnd() {
    // A window that outlives its object is destroyed with it.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
        DestroyWindow();
    Detach();
}

// Runs before the window exists and may change any field of cs, as CreateEx passes the structure's
// values on to the system. Returning FALSE abandons the creation. An override that leaves
// lpszClass null should call this one to get the default class.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = AFX_WND;
        if (!AfxRegisterClass(&wc))
            return FALSE;
        cs.lpszClass = AFX_WND;
    }
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // CREATESTRUCT keeps its fields in the reverse order of CreateWindowEx's parameters, so height
    // comes before width and y before x.
    CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                    static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        // No window means no WM_NCDESTROY, so the cleanup call is made here. An object that
        // deletes itself in PostNcDestroy is gone when FALSE comes back, and the caller must not
        // use it.
        PostNcDestroy();
        return FALSE;
    }
    ThreadState& state = State();
    // One hook serves the thread: it is installed at the first creation and stays for later ones,
    // doing nothing special while state.creating is null.
    if (!state.creationHook)
        state.creationHook = ::SetWindowsHookExW(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    state.creating = this;
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                  cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Compares the pointer only. If WM_CREATE failed, the window was already destroyed and the
    // object may be deleted, which is also why the result below comes from the local hWnd and not
    // from m_hWnd.
    if (state.creating == this)
        state.creating = nullptr;  // the window was never made
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Turns the rectangle's corners into position and size: (10, 20, 110, 70) becomes x 10, y 20,
    // width 100, height 50. The id travels in the menu parameter, where Windows expects a child
    // window's id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    // WS_CHILD is always added, so this makes child windows only. pContext reaches the WM_CREATE
    // handler as lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // The handle and the map test are taken into locals first, since the object may not survive
    // the call below.
    HWND hWnd = m_hWnd;
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL destroyed = ::DestroyWindow(hWnd);
    // A window destroyed without its messages reaching the object leaves it
    // detached. An object whose WM_NCDESTROY ran is out of the map and may be
    // deleted (PostNcDestroy): nothing of it is touched then.
    if (permanent && !::IsWindow(hWnd) && FromHandlePermanent(hWnd) == this)
        Detach();
    return destroyed;
}

// The window already exists, so the object sees only messages from here on; WM_CREATE has long
// passed. When Attach refuses, the window's procedure is left as it was.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (previous != &AfxWndProc)
        m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND control = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // The old procedure goes back while m_hWnd still names the window; Detach comes afterwards.
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Forwards the message as it arrived: values a handler changed in its own parameters have no
// effect here. A handler that wants other values passed on must call DefWindowProc itself.
LRESULT CWnd::Default() {
    const MSG& m = State().currentMessage;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Points into the thread's state, so the contents change while a nested message is handled; copy
// the MSG to keep it.
const MSG* CWnd::GetCurrentMessage() { return &State().currentMessage; }

namespace {

bool IsControlColour(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// Looks for the message's entry from the class's map up to CCmdTarget's.
const AFX_MSGMAP_ENTRY* FindWindowEntry(const AFX_MSGMAP* map, UINT message) {
    // Derived maps come first, so a derived entry hides a base one for the same message. Entries
    // with an id or code belong to commands and notifications and are skipped. Registered messages
    // are compared through a pointer because their numbers are known only at run time, and 0 never
    // matches since it means the registration failed.
    for (; map != nullptr; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
            if (e->nID != 0 || e->nCode != 0)
                continue;
            if (e->pnRegistered ? (*e->pnRegistered == message && message != 0) : e->nMessage == message)
                return e;
        }
    }
    return nullptr;
}

// The wait cursor stays over the application's windows while it is wanted.
bool KeepWaitCursor(UINT message, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    if (message != WM_SETCURSOR || !app || app->m_nWaitCursorCount <= 0)
        return false;
    // The hit code is signed: HTERROR is -2, which arrives as 65534 in the low word and would not
    // compare equal without the cast to SHORT.
    auto hit = static_cast<SHORT>(LOWORD(lParam));
    if (hit == HTERROR || hit == HTNOWHERE)
        return false;
    app->DoWaitCursor(0);
    return true;
}

}  // namespace

// Returns whether the message was handled, and writes *pResult only then. Just the first matching
// entry is tried: if it answers FALSE, no base class entry follows and WindowProc goes on to
// DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    bool handled = false;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam) != FALSE;
        result = 1;
    } else if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        handled = header && header->hwndFrom && OnNotify(wParam, lParam, &result);
    } else if (KeepWaitCursor(message, lParam)) {
        handled = true;
        result = TRUE;
    } else if (IsControlColour(message) || message == WM_REFLECT_BASE + WM_CTLCOLOR) {
        // The colour messages share one entry, with their kind beside them.
        AFX_CTLCOLOR colour{};
        UINT entryMessage = WM_CTLCOLOR;
        if (IsControlColour(message)) {
            // The kind is the distance from WM_CTLCOLORMSGBOX, so WM_CTLCOLORSTATIC (0x0138 -
            // 0x0132) gives 6.
            colour = AFX_CTLCOLOR{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                                  message - WM_CTLCOLORMSGBOX};
        } else {
            // For the reflected form lParam points to the structure ReflectChildNotify built on
            // its stack, valid only during this call.
            colour = *reinterpret_cast<AFX_CTLCOLOR*>(lParam);
            entryMessage = message;
        }
        if (const AFX_MSGMAP_ENTRY* entry = FindWindowEntry(GetMessageMap(), entryMessage))
            handled = entry->pfn(this, 0, 0, wParam, lParam, &colour, &result) != FALSE;
    } else if (const AFX_MSGMAP_ENTRY* entry = FindWindowEntry(GetMessageMap(), message)) {
        handled = entry->pfn(this, 0, 0, wParam, lParam, nullptr, &result) != FALSE;
    }
    if (handled && pResult)
        *pResult = result;
    return handled;
}

namespace {

// What the update handler says of a command before it runs.
class CommandStateProbe : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        enabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}

    // Starts as TRUE, so a command without an update handler is allowed to run.
    BOOL enabled = TRUE;
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        // A menu item or an accelerator: refused when its update handler disables it now.
        if (id == 0)
            return FALSE;
        CommandStateProbe probe;
        probe.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        // Answering TRUE marks the disabled command as dealt with, so it does not go on to
        // DefWindowProc.
        if (!probe.enabled)
            return TRUE;
        // The high word is 0 from a menu and 1 from an accelerator; both become the same command
        // code.
        code = CN_COMMAND;
    } else {
        // A control's notification goes to the control first.
        if (ReflectLastMsg(control))
            return TRUE;
        if (id == 0)
            return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, header};
    // Code and message share one int, the code in the low word: NM_CLICK (-2) with WM_NOTIFY
    // (0x004E) gives 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
        int code = HIWORD(wParam);
        // The qualified call bypasses an override of OnCmdMsg, so the offer stays with the
        // control's own message map and is not routed elsewhere. The id is 0 because the control
        // is handling its own notification.
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                 nullptr)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{pResult, header};
        return CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY)),
                                    &notify, nullptr);
    }
    default:
        if (IsControlColour(message)) {
            AFX_CTLCOLOR colour{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
            LRESULT brush = 0;
            // A null brush counts as not taken, leaving the colour to the parent.
            if (OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&colour), &brush) && brush) {
                if (pResult)
                    *pResult = brush;
                return TRUE;
            }
        }
        return FALSE;
    }
}

// Only a child with a permanent object can take the message; for others FALSE lets the parent
// carry on.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    const MSG& m = State().currentMessage;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

void CWnd::OnNcDestroy() {
    // The main window going away ends its thread's message loop.
    if (CWinThread* thread = AfxGetThread()) {
        if (thread->m_pMainWnd == this) {
            AfxPostQuitMessage(0);
            thread->m_pMainWnd = nullptr;
        }
        if (thread->m_pActiveWnd == this)
            thread->m_pActiveWnd = nullptr;
    }
    // Covers a window that is the application's main window but lives in another thread: the
    // pointer is cleared without posting a quit.
    if (CWinApp* app = AfxGetApp(); app && app != AfxGetThread() && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    if (_AFX_THREAD_STATE* tips = AfxGetThreadState(); tips->m_pLastHit == this) {
        tips->m_pLastHit = nullptr;
        tips->m_nLastHit = -1;
    }
    // Needs m_hWnd and m_pfnSuper, so it runs before both are cleared. The procedure is then put
    // back only if AfxWndProc is still in front, so that one installed over it later is not cut
    // off.
    Default();
    // The window goes on without the object: its own procedure back in place.
    if (m_pfnSuper &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    m_hWndOwner = nullptr;
    Detach();
    PostNcDestroy();
}

// Owner-drawn items and control colours go to the control that sent them
// when it takes them.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // For a menu, hwndItem holds a menu handle and not a window, so it must not be looked up as a
    // control.
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        // MEASUREITEMSTRUCT carries no window handle, so the control is found by its id.
        if (HWND control = ::GetDlgItem(m_hWnd, nIDCtl); control && ReflectLastMsg(control))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
    LRESULT result = 0;
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &result))
        return static_cast<int>(result);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    LRESULT result = 0;
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // The pointer is null for the window's own scroll bars, which have no control to ask.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
    // Only for these two events is lParam a child's handle; for mouse buttons it holds the cursor
    // position.
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}
