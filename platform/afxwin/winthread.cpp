// CWinThread: threads of the class library, their message pump and idle
// processing.
#include "platform/afxwin/internal/state.h"

#include <utility>

using namespace platform::afx;

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() { CommonConstruct(); }

CWinThread::CWinThread(UINT (*pfnThreadProc)(LPVOID), LPVOID pParam) {
    CommonConstruct();
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (State().thread == this)
        State().thread = nullptr;
}

void CWinThread::CommonConstruct() {
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    m_bAutoDelete = TRUE;
    if (m_hThread)
        ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_nThreadID = 0;
    m_msgCur = MSG{};
    m_ptCursorLast = POINT{-1, -1};
    m_nMsgLast = 0;
}

DWORD CWinThread::ThreadEntry(LPVOID self) {
    auto* thread = static_cast<CWinThread*>(self);
    State().thread = thread;
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts to it
    if (HANDLE started = std::exchange(thread->m_hStarted, nullptr))
        ::SetEvent(started);
    DWORD exitCode = 0;
    if (thread->m_pfnThreadProc)
        exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    else
        exitCode = static_cast<DWORD>(thread->InitInstance() ? thread->Run() : thread->ExitInstance());
    // An object deleted on its own thread took itself out of the state.
    const bool objectLives = State().thread == thread;
    State().thread = nullptr;
    CWnd::DeleteTempMap();
    if (objectLives)
        thread->Delete();
    return exitCode;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    DWORD id = 0;
    // Made suspended, so that the object knows its thread before the thread runs.
    m_hStarted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                               dwCreateFlags | CREATE_SUSPENDED, &id);
    if (!m_hThread) {
        ::CloseHandle(std::exchange(m_hStarted, nullptr));
        return FALSE;
    }
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ResumeThread();
    return TRUE;
}

DWORD CWinThread::ResumeThread() {
    // The first start waits until the thread's queue exists; the object may
    // be gone after that (auto-delete), so nothing of it is touched then.
    HANDLE started = m_hStarted;
    DWORD previous = ::ResumeThread(m_hThread);
    if (started && previous == 1) {
        ::WaitForSingleObject(started, INFINITE);
        ::CloseHandle(started);
    }
    return previous;
}
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }

void CWinThread::Delete() {
    if (m_bAutoDelete)
        delete this;
}

int CWinThread::Run() {
    // A thread started here is this object's; deleting the object takes it out
    // of the thread's state, which tells the loop to touch nothing of it.
    const bool started = State().thread == this;
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // Idle work while nothing waits.
        while (idle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++))
                idle = false;
        // Then every waiting message; input starts a new idle period.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (started && State().thread != this)
                return 0;  // the message deleted this object
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
        return TRUE;
    CWnd* main = AfxGetMainWnd();
    HWND mainWindow = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(mainWindow, pMsg))
        return TRUE;
    // Windows outside the main window (modeless pop-ups) still pass through it.
    if (main && pMsg->hwnd && ::GetAncestor(pMsg->hwnd, GA_ROOT) != mainWindow &&
        !::IsChild(mainWindow, pMsg->hwnd))
        return main->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
            if (e->nID != 0 || e->nCode != 0)
                continue;
            bool matches = e->pnRegistered ? (*e->pnRegistered == pMsg->message && pMsg->message != 0)
                                           : e->nMessage == pMsg->message;
            if (!matches)
                continue;
            LRESULT ignored = 0;
            return e->pfn(this, 0, 0, pMsg->wParam, pMsg->lParam, nullptr, &ignored);
        }
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && main->IsWindowVisible()) {
            // wParam TRUE: commands without a handler are disabled.
            if (CWnd::FromHandlePermanent(main->m_hWnd))
                main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    if (lCount == 1) {
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CMenu::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    constexpr UINT kSystemTimer = 0x0118;  // the caret's blinking
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A mouse that stays where it was is no activity.
        if (pMsg->message == m_nMsgLast && pMsg->pt.x == m_ptCursorLast.x && pMsg->pt.y == m_ptCursorLast.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != kSystemTimer;
}

namespace {

// Priorities are advice here, so the thread may start before it gets its own.
CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    // The object may be gone (auto-delete) once the thread ran: its handle is taken first.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

}  // namespace

CWinThread* AfxBeginThread(UINT (*pfnThreadProc)(LPVOID), LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    CObject* object = pThreadClass ? pThreadClass->CreateObject() : nullptr;
    auto* thread = dynamic_cast<CWinThread*>(object);
    if (!thread) {
        delete object;
        return nullptr;
    }
    return StartThread(thread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

BOOL AfxPumpMessage() {
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    MSG msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0))
        return FALSE;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    return TRUE;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }
