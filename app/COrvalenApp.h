// COrvalenApp is the program's application object: it starts the program
// (settings, command line, main frame, trimmed menus), opens traces from the
// menu, the recent files, dropped files, the command line and other programs'
// requests, keeps the recent-file list in normalised form and ends the
// program's services in order.
#pragma once

#include <chrono>
#include <vector>

#include "app/ReportHandOff.h"
#include "platform/afxwin/afxwin.h"

class COrvalenCommandLineInfo;

class COrvalenApp : public CWinApp {
public:
    COrvalenApp();
    ~COrvalenApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // A person's key or button, and a drag's moves, count as a change of the
    // active trace, until the idle time after it finds that trace as last
    // saved.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // How long a person's input rests before the traces are checked for what
    // it changed: a held key repeats some 30 times a second.
    static constexpr std::chrono::milliseconds kChangesCheckPause{200};
    // Once a person's input rests, the traces are checked for what it
    // changed, a slice per idle pass.
    BOOL OnIdle(LONG lCount) override;

    // Opens a trace, or activates the window of one that is open already.
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU) override;
    void AddToRecentFileList(LPCTSTR lpszPathName) override;
    virtual void RemoveFromRecentFileList(LPCTSTR lpszPathName);

    // The requests of the command line and of other programs.
    bool OpenFromCommandLine(const CString& file, bool deleteOnClose, const std::vector<CString>& extraArguments);
    bool ImportTestReportFromCommandLine(CDocument* document, const std::vector<CString>& extraArguments);
    bool NewFromTemplate(const CString& templateName, const CString& targetName);
    CDocument* CreateDocumentFromTemplate(const CString& templateName, bool& wasOpen);

    // Every open document updates its views with the hint.
    void UpdateAllDocuments(LPARAM hint);
    // Runs the program options sheet, owned by the main window, at the page.
    void ShowProgramSettings(int page);

    // The program's registry profile (section "Settings" and the others).
    CRegistryProfile& Profile() { return m_profile; }

    // Start-up's steps that stand alone.
    void LoadSettings();
    void MigrateOldSettings();

    // The report filters the hand-off makes (tests put their own here); the
    // program's let the screen show the windows while start-up's import
    // reads.
    ReportFilterFactory m_reportFilters;
    // The last server port named among the extra arguments.
    unsigned m_serverPort = 0;
    // The path a new document from a template is to be saved as.
    CString m_pendingTargetPath;

    // Whether the system is new enough for the drawing services that exit
    // releases (Windows 6.0 or later).
    static bool HasGraphicsServices();

protected:
    // The trace documents' template (resource 128); tests put their own.
    virtual CMultiDocTemplate* CreateDocTemplate();

    afx_msg void OnAppAbout();
    afx_msg void OnFileNew();
    afx_msg void OnFileNewFromCurrent();
    afx_msg void OnUpdateFileNewFromCurrent(CCmdUI* pCmdUI);
    afx_msg void OnFileOpen();
    afx_msg void OnProgramOptions();
    afx_msg void OnRepair();
    afx_msg void OnNothing();
    DECLARE_MESSAGE_MAP()

private:
    bool CheckWindowsVersion();
    void TrimMenus(HMENU documentMenu, HMENU mainMenu);
    // Tells the user when the program's own files go to a folder of this
    // session's, for want of one of the user's alone.
    static void TellOfSessionFolder();
    void SetAboutText(HMENU mainMenu, HMENU documentMenu);
    bool ActOnCommandLine(COrvalenCommandLineInfo& info);
    // At start-up the window, with the trace just opened, stays on the
    // screen while the command line's report imports: the views paint now
    // and the window system shows them, then again and again while the
    // report's reader works. A request's import leaves the screen alone.
    void ShowWindowsBeforeImport();
    void ShowWindowsWhileReading();

    bool m_showWindowsDuringImport = false;  // while start-up acts on the command line
    // When a person last pressed a key or a button, or dragged.
    std::chrono::steady_clock::time_point m_lastPersonsAction;

    CString m_name;  // string 100, behind m_pszAppName and m_pszProfileName
};

// The application object, or null in a program without one.
COrvalenApp* GetOrvalenApp();

// The full path of recent file index, or an empty text.
CString GetRecentFileName(int index);

// The process-wide flags that the application raises around its own opens.
extern bool g_repairOpen;
extern bool g_templateOpen;
extern CDocument* g_pendingTemplateDocument;
