// A small MDI program from start to end: its application starts as a program
// does (profile, recent files, template, main frame with tool bar and status
// bar, command line), opens two documents, routes commands, updates its menus
// and buttons inside its message loop, and ends cleanly when its main window
// closes.
#include "platform/tests/appframe/FrameworkFixture.h"

#include <fstream>

namespace platform_mdi_program_test {

using namespace frames_test;

namespace {

constexpr UINT kRunScript = WM_APP + 1;

std::vector<std::string> g_steps;
std::vector<std::string> g_files;

// What a user does with the program, run from inside its message loop.
void RunScript(CMDIFrameWnd* main) {
    CWinApp* program = AfxGetApp();
    CDocument* first = program->OpenDocumentFile(CString(g_files[0].c_str()));
    CDocument* second = program->OpenDocumentFile(CString(g_files[1].c_str()));
    g_steps.push_back(first && second && first != second ? "two documents" : "open failed");
    g_steps.push_back(main->MDIGetActive() && main->GetActiveDocument() == second ? "second active" : "wrong active");
    g_steps.push_back(::GetMenu(main->m_hWnd) != main->m_hMenuDefault ? "document menu" : "default menu");

    // Menus updated through the routing, then commands run.
    HMENU commands = ::GetSubMenu(::GetMenu(main->m_hWnd), 1);
    main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(commands), MAKELPARAM(1, FALSE));
    const bool viewEnabled = !(::GetMenuState(commands, ID_IN_VIEW, MF_BYCOMMAND) & MF_GRAYED);
    const bool nobodyDisabled = (::GetMenuState(commands, ID_HANDLED_BY_NOBODY, MF_BYCOMMAND) & MF_GRAYED) != 0;
    g_steps.push_back(viewEnabled && nobodyDisabled ? "menu updated" : "menu wrong");
    g_log.clear();
    main->SendMessage(WM_COMMAND, ID_IN_DOCUMENT);
    main->SendMessage(WM_COMMAND, ID_IN_APPLICATION);
    g_steps.insert(g_steps.end(), g_log.begin(), g_log.end());
}

// The program's main frame with its tool bar and status bar, as a program makes them in OnCreate.
class CScriptedFrame : public CMainFrame {
public:
    CToolBar m_toolBar;
    CStatusBar m_statusBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        if (CMainFrame::OnCreate(lpcs) == -1)
            return -1;
        static const UINT buttons[] = {ID_IN_VIEW, ID_SEPARATOR, ID_IN_DOCUMENT, ID_HANDLED_BY_NOBODY};
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        if (!m_toolBar.Create(this) || !m_toolBar.SetButtons(buttons, 4) || !m_statusBar.Create(this) ||
            !m_statusBar.SetIndicators(indicators, 4))
            return -1;
        RecalcLayout();
        return 0;
    }
    LRESULT OnRunScript(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedFrame, CMainFrame)
    ON_WM_CREATE()
    ON_MESSAGE(kRunScript, OnRunScript)
END_MESSAGE_MAP()

// The client lies between the bars: the tool bar above it, the status bar below.
void CheckLayout(CScriptedFrame* main) {
    CRect client;
    main->GetClientRect(&client);
    CRect tool, status, mdi;
    main->m_toolBar.GetWindowRect(&tool);
    main->m_statusBar.GetWindowRect(&status);
    ::GetWindowRect(main->m_hWndMDIClient, &mdi);
    main->ScreenToClient(&tool);
    main->ScreenToClient(&status);
    main->ScreenToClient(&mdi);
    const bool placed = tool.top == client.top && tool.Height() > 0 && mdi.top == tool.bottom &&
                        mdi.bottom == status.top && status.bottom == client.bottom && mdi.Width() == client.Width();
    g_steps.push_back(placed ? "bars laid out" : "bars misplaced");
}

LRESULT CScriptedFrame::OnRunScript(WPARAM, LPARAM) {
    CheckLayout(this);
    RunScript(this);
    // Tool-bar buttons follow the same update handlers as the menu items.
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    const bool viewButton = m_toolBar.SendMessage(TB_ISBUTTONENABLED, ID_IN_VIEW) != 0;
    const bool nobodyButton = m_toolBar.SendMessage(TB_ISBUTTONENABLED, ID_HANDLED_BY_NOBODY) != 0;
    g_steps.push_back(viewButton && !nobodyButton ? "buttons updated" : "buttons wrong");
    // A menu prompt shows in the status bar's message pane.
    SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_IN_DOCUMENT, MF_STRING),
                reinterpret_cast<LPARAM>(::GetMenu(m_hWnd)));
    g_steps.push_back(m_statusBar.GetPaneText(0) == CString(L"Runs the document's command") ? "prompt shown"
                                                                                          : "prompt missing");
    // The user quits through the menu.
    PostMessage(WM_COMMAND, ID_APP_EXIT);
    return 0;
}

class CProgram : public CWinApp {
public:
    CProgram() : CWinApp(L"Frames program") {}

    BOOL InitInstance() override {
        SetRegistryKey(L"Frames company");
        LoadStdProfileSettings(4);
        AddDocTemplate(new CMultiDocTemplate(IDR_TRACETYPE, RUNTIME_CLASS(CTraceDoc), RUNTIME_CLASS(CChildFrame),
                                             RUNTIME_CLASS(CTraceView)));
        auto* main = new CScriptedFrame;
        if (!main->LoadFrame(IDR_MAINFRAME))
            return FALSE;
        m_pMainWnd = main;
        // No file named: a new document, which this document type refuses.
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (!ProcessShellCommand(info))
            return FALSE;
        main->ShowWindow(SW_SHOWNORMAL);
        main->UpdateWindow();
        main->PostMessage(kRunScript);
        return TRUE;
    }

    int ExitInstance() override {
        exited = true;
        return CWinApp::ExitInstance();
    }

    bool exited = false;

protected:
    afx_msg void OnInApplication() { g_log.push_back("application " + std::to_string(ID_IN_APPLICATION)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProgram, CWinApp)
    ON_COMMAND(ID_IN_APPLICATION, OnInApplication)
END_MESSAGE_MAP()

}  // namespace

TEST(MdiProgram, OpensRoutesUpdatesItsMenusAndClosesCleanly) {
    g_steps.clear();
    g_documentsAlive = 0;
    HMODULE module = LoadLibraryExW(L"" ORV_TEST_FRAMES_MODULE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "frames-program";
    std::filesystem::create_directories(folder);
    g_files = {(folder / "one.trace").string(), (folder / "two.trace").string()};
    for (const std::string& file : g_files)
        std::ofstream(file) << "trace";

    {
        CProgram program;
        const char* args[] = {"frames"};
        AfxSetProgramArguments(1, args);
        const int code = AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
        AfxSetProgramArguments(0, nullptr);

        EXPECT_EQ(code, 0);
        EXPECT_TRUE(program.exited);
        EXPECT_EQ(program.m_pMainWnd, nullptr);
        EXPECT_EQ(program.GetOpenDocumentCount(), 0);
    }
    EXPECT_EQ(g_documentsAlive, 0);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"bars laid out", "two documents", "second active", "document menu",
                                                 "menu updated", "document 40002", "application 40005",
                                                 "buttons updated", "prompt shown"}));
    // The recent files were written when the program ended, the last opened first.
    CRegistryProfile profile;
    profile.SetApplicationName(L"Frames program");
    profile.SetRegistryKey(L"Frames company");
    EXPECT_EQ(profile.GetProfileString(L"Recent File List", L"File1"), AfxFullPath(CString(g_files[1].c_str())));
    EXPECT_EQ(profile.GetProfileString(L"Recent File List", L"File2"), AfxFullPath(CString(g_files[0].c_str())));

    AfxSetResourceHandle(previous);
    FreeLibrary(module);
    std::filesystem::remove_all(folder);
}

}  // namespace platform_mdi_program_test
