// CWinThread: a thread of the class library with its message pump and idle
// processing; CWinApp: the application, the thread that runs the program's
// user interface; and the class library's global functions around them.
#pragma once

#include "platform/afxwin/commandline.h"
#include "platform/afxwin/recentfiles.h"
#include "platform/afxwin/wnd.h"
#include "platform/mfc/appname.h"
#include "platform/mfc/registry_profile.h"

#include <vector>

class CDocTemplate;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread();
    // A thread that runs pfnThreadProc(pParam) and no message pump.
    CWinThread(UINT (*pfnThreadProc)(LPVOID), LPVOID pParam);
    ~CWinThread() override;

    // Starts the thread: a user-interface thread runs InitInstance, then
    // Run, then ExitInstance. Unless made suspended, the thread's message
    // queue exists when this returns, so messages may be posted to it at once.
    // FALSE when the system cannot make the thread.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int nPriority);
    int GetThreadPriority();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    operator HANDLE() const { return m_hThread; }

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message pump with idle processing: OnIdle with counts 0, 1, ...
    // while the queue is empty, until it returns FALSE; again after a message
    // that counts as input. Ends with ExitInstance's code on WM_QUIT, and at
    // once with 0 when a message deleted the object (ExitInstance and Delete
    // then do not run).
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One message: FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Count 0 updates the command UI of the main window's descendants
    // (WM_IDLEUPDATECMDUI); count 1 frees the temporary objects. TRUE while
    // more idle time is wanted.
    virtual BOOL OnIdle(LONG lCount);
    // Whether a message ends an idle period (mouse moves in place and paints do not).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd();
    // Deletes the object when m_bAutoDelete; called when the thread ends.
    virtual void Delete();

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    LPVOID m_pThreadParams = nullptr;
    UINT (*m_pfnThreadProc)(LPVOID) = nullptr;
    MSG m_msgCur{};  // the message being pumped

protected:
    // Resets the object as for a new thread.
    void CommonConstruct();
    // Calls the thread-message handlers of the message map (ON_THREAD_MESSAGE).
    BOOL DispatchThreadMessageEx(MSG* pMsg);

    POINT m_ptCursorLast{};
    UINT m_nMsgLast = 0;

    DECLARE_MESSAGE_MAP()

private:
    static DWORD ThreadEntry(LPVOID self);

    HANDLE m_hStarted = nullptr;  // set once the new thread's queue exists
};

class CDocTemplate;
class CDocument;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // The one application object of the program. A name given becomes the
    // application's name (AfxGetAppName); else the default name is kept.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    // AfxMessageBox's box: owned by the main window's enabled pop-up, titled
    // with the application's name; boxes without an icon get the usual one.
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // nCode 1 shows the wait cursor, -1 takes it back, 0 shows it again.
    virtual void DoWaitCursor(int nCode);

    // The application's profile in the registry.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // --- Documents ----------------------------------------------------------
    // The application owns its templates and deletes them at its end.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetOpenDocumentCount();
    // Opens the file, or activates the document that already has it: the
    // template that matches it best opens it. The name is taken as
    // platform::afx::DocumentFileName reads it. Null when it fails.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    // Asks every document whether it may close; FALSE when one refuses.
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The recent-file list of nMaxMRU entries (0: none), read from the
    // section "Recent File List"; ExitInstance writes it back.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    CRecentFileList* m_pRecentFileList = nullptr;

    // --- The command line -------------------------------------------------------
    // Hands each argument to rCmdInfo: one that begins with '-', or with '/'
    // and holds no other '/', is a switch (a full path is not). A command line
    // with an argument that is not valid UTF-8 is refused as a whole: nothing
    // is parsed and nothing opened.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Does what the command line asks: a new document, a file opened, nothing.
    // An automation start leaves the program to its client (not under the
    // user's control). FALSE when the program should end.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    int m_nWaitCursorCount = 0;

protected:
    CRegistryProfile m_profile;
    HCURSOR m_hcurWaitCursorRestore = nullptr;

    afx_msg void OnFileNew();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    CString m_appName;  // storage behind m_pszAppName
    bool m_namedApplication = false;
    CList<CDocTemplate*, CDocTemplate*> m_templateList;
};

namespace platform::afx {

// The file a name given to CWinApp::OpenDocumentFile names: a name in double
// quotes, as a command line of Windows hands it over, without that one pair,
// unless a file has the name as given; any other '"' is part of the name, as
// a file name here may hold one anywhere.
CString DocumentFileName(LPCTSTR given);

}  // namespace platform::afx

// The application object, the thread object of the calling thread, and the
// main window of the calling thread (else of the application).
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();

// A message box of the application (CWinApp::DoMessageBox).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text from the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// Starts a worker thread (a function) or a user-interface thread (a class of
// CWinThread with dynamic creation).
CWinThread* AfxBeginThread(UINT (*pfnThreadProc)(LPVOID), LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Pumps one message of the calling thread as its thread object would.
BOOL AfxPumpMessage();
void AfxPostQuitMessage(int nExitCode);

// The program's start: the application's InitApplication, InitInstance and
// Run; its ExitInstance's code is the result.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// Shows the wait cursor while it exists.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};
