// CWinApp: the application object, its message boxes, wait cursor and
// profile; the program's start.
#include "platform/afxwin/internal/state.h"
#include "platform/afxwin/docview.h"

#include "platform/win32/thread.h"

using namespace platform::afx;

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

// Set by the constructor of CWinApp and cleared by its destructor; with several objects the one
// made last counts.
CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_app = this;
    if (lpszAppName) {
        // Must come before AfxGetAppName below, which then yields the given name. The flag makes
        // the destructor take back only a name that was set here.
        platform::SetAppName(lpszAppName);
        m_namedApplication = true;
    }
    m_appName = AfxGetAppName();
    // Points into m_appName, so that string must stay unchanged as long as the pointer is used.
    m_pszAppName = m_appName.GetString();
    // The application runs on the thread that made it, without a thread of its own.
    m_nThreadID = ::GetCurrentThreadId();
    // The application object is usually a global, which the thread code must not delete.
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
    // The templates are the application's; their documents are closed by now.
    while (!m_templateList.IsEmpty())
        delete m_templateList.RemoveHead();
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    // An application object made later stays registered.
    if (g_app == this)
        g_app = nullptr;
    if (m_namedApplication)
        platform::SetAppName(nullptr);
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

// The exit code is the wParam of the last message fetched, which after the loop is WM_QUIT with
// the code given to AfxPostQuitMessage. It is 0 if no message was ever fetched.
int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run() {
    // Without a main window nothing could end the loop.
    if (!m_pMainWnd)
        AfxPostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    CWnd* owner = CWnd::GetSafeOwner();
    // An icon is added only if the caller chose none: MB_YESNO alone gets the question mark, while
    // MB_YESNO with MB_ICONERROR is left alone. Other button sets, such as MB_RETRYCANCEL, stay
    // without one.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return ::MessageBoxW(owner ? owner->m_hWnd : nullptr, lpszPrompt, m_pszAppName ? m_pszAppName : L"", nType);
}

// Counts nested wait cursors: 1 begins, -1 ends and 0 shows the cursor again. Two nested waits go
// 1, 2, 1, 0; the old cursor is saved at the first step and comes back only at the last.
void CWinApp::DoWaitCursor(int nCode) {
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // A deeper level would save the hourglass itself as the cursor to restore.
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = previous;
        return;
    }
    // A surplus -1 must not leave the count negative, or the next wait would not lift it above
    // zero.
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_profile.SetApplicationName(m_pszAppName ? m_pszAppName : L"");
    m_profile.SetRegistryKey(lpszRegistryKey);
    // Both pointers are read back only after the key is set, so that they match what m_profile now
    // uses.
    m_pszRegistryKey = m_profile.GetRegistryKey();
    m_pszProfileName = m_profile.GetProfileName();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    m_profile.SetApplicationName(m_pszAppName ? m_pszAppName : L"");
    m_profile.SetRegistryKey(nIDRegistryKey);
    m_pszRegistryKey = m_profile.GetRegistryKey();
    m_pszProfileName = m_profile.GetProfileName();
}

HKEY CWinApp::GetAppRegistryKey() { return m_profile.GetAppRegistryKey(); }
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) { return m_profile.GetSectionKey(lpszSection); }

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    return m_profile.GetProfileInt(lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    return m_profile.GetProfileString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    return m_profile.GetProfileBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    return m_profile.WriteProfileInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    return m_profile.WriteProfileString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    return m_profile.WriteProfileBinary(lpszSection, lpszEntry, pData, nBytes);
}

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() {
    // Threads started through CWinThread have their object in the state. The application's thread
    // may have none there and is recognised by its ID; any other thread gets null.
    if (CWinThread* thread = State().thread)
        return thread;
    // The application object is the thread object of the thread it runs on.
    if (g_app && g_app->m_nThreadID == ::GetCurrentThreadId())
        return g_app;
    return nullptr;
}

CWnd* AfxGetMainWnd() {
    CWinThread* thread = AfxGetThread();
    // Only a thread without an object falls back to the application; one whose object has no
    // window gets null.
    if (!thread)
        thread = g_app;
    return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    // Until AfxWinMain fills in m_hInstance, the module of the executable is used, so global
    // constructors can call this too.
    if (g_app && g_app->m_hInstance)
        return g_app->m_hInstance;
    return ::GetModuleHandleW(nullptr);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    // With an application object an override of DoMessageBox sees the call; without one the box
    // appears with nType as given and no default icon.
    if (g_app)
        return g_app->DoMessageBox(lpszText, nType, nIDHelp);
    CWnd* owner = CWnd::GetSafeOwner();
    return ::MessageBoxW(owner ? owner->m_hWnd : nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    prompt.LoadString(nIDPrompt);
    // The default help ID of -1 is replaced by the prompt's own ID.
    return AfxMessageBox(prompt.GetString(), nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    // The application object must exist before this runs, normally as a global of the program.
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    // The start parameters are stored first because InitApplication and InitInstance may read
    // them.
    app->m_hInstance = hInstance ? hInstance : ::GetModuleHandleW(nullptr);
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    if (!app->InitApplication())
        return -1;
    // FALSE means that the program does not enter its message loop. ExitInstance still runs, so
    // the settings are saved, unlike after a failed InitApplication.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

// The cursor lasts as long as the object: the destructor gives back the one count taken here, so
// the objects may be nested.
CWaitCursor::CWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore() {
    // A step of 0 keeps the count and sets the hourglass again, for use after something like a
    // message box has changed the cursor.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
