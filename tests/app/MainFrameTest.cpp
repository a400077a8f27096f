// The program from start to end in this process: its main frame, menus,
// bars and background, dropped files, document windows, thread commands that
// throw, and requests of other programs, some of them malformed.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/CChildFrame.h"
#include "app/CMDIClientWnd.h"
#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "controls/CTreePropertySheet.h"
#include "foundation/FunctionTimings.h"
#include "foundation/Log.h"
#include "foundation/ModuleVersion.h"
#include "foundation/OrvalenCommand.h"
#include "foundation/gui/Thread.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramOptions.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/TestProcess.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"

namespace main_frame_test {

namespace {

std::vector<CString> g_opened;  // the files the test documents opened

// A document that opens any existing file and remembers its path.
class CRecordingDoc : public CDocument {
    DECLARE_DYNCREATE(CRecordingDoc)

public:
    BOOL OnOpenDocument(LPCTSTR path) override {
        if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
            return FALSE;
        g_opened.push_back(path);
        return TRUE;
    }
    BOOL OnNewDocument() override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRecordingDoc, CDocument)

class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

// The scripted program with test documents.
class CScriptedApp : public app_test::CScriptedProgram {
public:
    bool exited = false;

    int ExitInstance() override {
        exited = true;
        return COrvalenApp::ExitInstance();
    }

protected:
    CMultiDocTemplate* CreateDocTemplate() override {
        return new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(CRecordingDoc), RUNTIME_CLASS(CChildFrame),
                                     RUNTIME_CLASS(CPlainView));
    }
};

int RunProgram(CScriptedApp&) { return app_test::RunProgram(); }

std::wstring WindowText(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 255);
    return text;
}

std::filesystem::path ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-app-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

TEST(MainFrame, StartsWithItsMenusBarsAndBackgroundAndEndsWhenClosed) {
    CScriptedApp app;
    std::vector<std::string> steps;
    app.script = [&](CMainFrame* frame) {
        wchar_t className[128] = {};
        ::GetClassNameW(frame->m_hWnd, className, 127);
        EXPECT_EQ(std::wstring(className), CMainFrame::kWindowClassName);
        EXPECT_EQ(WindowText(frame->m_hWnd).rfind(L"Orvalen viewer", 0), 0u) << WindowText(frame->m_hWnd);
        EXPECT_STREQ(AfxGetAppName(), L"Orvalen viewer");

        HMENU menu = ::GetMenu(frame->m_hWnd);
        EXPECT_EQ(menu, frame->m_hMenuDefault);
        EXPECT_EQ(GetMenuItemCount(menu), 3);
        wchar_t about[128] = {};
        GetMenuStringW(menu, ID_APP_ABOUT, about, 127, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(about), L"&About Orvalen viewer...");

        EXPECT_TRUE(frame->m_zoomBar.IsWindowVisible());
        EXPECT_TRUE(frame->m_markBar.IsWindowVisible());
        EXPECT_TRUE(frame->m_statusBar.IsWindowVisible());
        EXPECT_EQ(frame->m_zoomBar.GetCount(), 6);
        EXPECT_EQ(frame->m_markBar.GetCount(), 3);

        // The client between the bars shows the build's colour (the test
        // build is a development build: reddish).
        ::RedrawWindow(frame->m_hWndMDIClient, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        test::PumpMessages();
        CRect client;
        ::GetClientRect(frame->m_hWndMDIClient, &client);
        ASSERT_GT(client.Width(), 20);
        EXPECT_EQ(platform::GetWindowPixel(frame->m_hWndMDIClient, client.Width() / 2, client.Height() / 2),
                  CMDIClientWnd::BackgroundColor());

        // Always on Top, twice: back to normal, no check mark.
        for (bool expected : {true, false}) {
            frame->SendMessage(WM_SYSCOMMAND, ID_ALWAYS_ON_TOP);
            EXPECT_EQ(frame->m_alwaysOnTop, expected);
            const UINT state = GetMenuState(frame->GetSystemMenu(FALSE)->m_hMenu, ID_ALWAYS_ON_TOP, MF_BYCOMMAND);
            EXPECT_EQ((state & MF_CHECKED) != 0, expected);
        }
        // Task-bar progress: one owner at a time.
        CWnd first, second;
        struct Step {
            CWnd* owner;
            int percent;
            CWnd* ownerAfter;
        };
        const Step progress[] = {{&first, 10, &first},  {&second, 50, &first}, {&first, 0, nullptr},
                                 {&second, 50, &second}, {&first, 20, &second}, {&second, -1, nullptr},
                                 {&first, 100, &first},   {&first, -1, nullptr}};
        for (const Step& step : progress) {
            ::SetTaskbarProgress(step.owner, step.percent);
            EXPECT_EQ(frame->GetProgressOwner(), step.ownerAfter) << step.percent;
        }
        steps.push_back("checked");
    };
    EXPECT_EQ(RunProgram(app), 0);
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(steps, std::vector<std::string>{"checked"});
    // The placement was kept for the next start.
    CWinApp probe(L"Orvalen viewer");
    probe.SetRegistryKey(L"Vantreol");
    BYTE* placement = nullptr;
    UINT bytes = 0;
    probe.GetProfileBinary(L"Settings", L"WindowPlacement", &placement, &bytes);
    delete[] placement;
    EXPECT_EQ(bytes, sizeof(WINDOWPLACEMENT));
}

TEST(MainFrame, ADroppedFileOfAnyLengthOpensInAMaximisedDocumentWindow) {
    const std::filesystem::path folder = ScratchFolder();
    // A name longer than 260 characters.
    const std::filesystem::path deep = folder / std::string(120, 'a') / std::string(120, 'b');
    std::filesystem::create_directories(deep);
    const std::filesystem::path file = deep / (std::string(40, 'c') + ".ovtrace");
    std::ofstream(file) << "trace";
    const std::filesystem::path other = folder / "other.ovtrace";
    std::ofstream(other) << "trace";
    g_opened.clear();

    CScriptedApp app;
    app.script = [&](CMainFrame* frame) {
        POINT inside{40, 40};
        platform::SimulateFileDrop(frame->m_hWnd, inside,
                                   {platform::Utf8ToWide("file://" + file.string()),
                                    platform::Utf8ToWide("file://" + other.string())});
        test::PumpMessages();
        ASSERT_EQ(g_opened.size(), 1u);  // only the first file
        EXPECT_EQ(g_opened[0], CString(platform::Utf8ToWide(file.string()).c_str()));
        CChildFrame* child = GetActiveChildFrame();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->IsZoomed());
        EXPECT_EQ(GetRecentFileName(0), g_opened[0]);

        // Dropping it again opens no second document.
        platform::SimulateFileDrop(frame->m_hWnd, inside, {platform::Utf8ToWide("file://" + file.string())});
        test::PumpMessages();
        EXPECT_EQ(app.GetOpenDocumentCount(), 1);
    };
    EXPECT_EQ(RunProgram(app), 0);
    std::filesystem::remove_all(folder);
}

// A command line of Windows quotes a name whole; here a name may hold '"'
// anywhere. One pair around the name is no part of it where no file has the
// name as given, but no more: ""q.ovtrace"" names no file of q.ovtrace. So
// for a name of any length, and for one given relative to the current folder;
// a lone '"' names no file either.
TEST(MainFrame, OnlyOnePairOfQuotesAroundANameIsTakenOff) {
    const std::filesystem::path folder = ScratchFolder();
    const std::filesystem::path deep = folder / std::string(150, 'd') / std::string(120, 'e');
    std::filesystem::create_directories(deep);
    for (const std::filesystem::path& place : {folder, deep})
        std::ofstream(place / "q.ovtrace") << "trace";
    std::ofstream(folder / "\"named\"") << "trace";  // quotes of its own
    std::ofstream(folder / "named") << "trace";
    const auto quoted = [](const std::string& name, int pairs) {
        return std::string(pairs, '"') + name + std::string(pairs, '"');
    };
    struct Case {
        std::string given;
        std::filesystem::path opened;  // empty: none
    };
    const Case cases[] = {
        {quoted((folder / "q.ovtrace").string(), 1), folder / "q.ovtrace"},
        {quoted((folder / "q.ovtrace").string(), 2), {}},
        {quoted((deep / "q.ovtrace").string(), 1), deep / "q.ovtrace"},
        {quoted((deep / "q.ovtrace").string(), 2), {}},
        {quoted("named", 1), folder / "\"named\""},
        {quoted("\"named\"", 1), folder / "\"named\""},
        {"\"", {}},  // no pair at all, and no file of that name
    };
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    CScriptedApp app;
    app.script = [&](CMainFrame*) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.given);
            g_opened.clear();
            CDocument* document = app.OpenDocumentFile(platform::Utf8ToWide(c.given).c_str());
            test::PumpMessages();
            EXPECT_EQ(document != nullptr, !c.opened.empty());
            std::vector<CString> opened;
            if (!c.opened.empty())
                opened.push_back(platform::Utf8ToWide(c.opened.string()).c_str());
            EXPECT_EQ(g_opened, opened);
            app.CloseAllDocuments(FALSE);
            test::PumpMessages();
        }
    };
    EXPECT_EQ(RunProgram(app), 0);
    std::filesystem::current_path(current);
    std::filesystem::remove_all(folder);
}

TEST(MainFrame, OnlyABuildNumberOfZeroInTheVersionMakesADevelopmentBuild) {
    CString text;
    unsigned ms = 0, ls = 0;
    QueryOwnFileVersion(text, ms, ls);
    EXPECT_EQ(LOWORD(ls), ORV_BUILD_NUMBER);
    EXPECT_EQ(IsDevelopmentBuild(), ORV_BUILD_NUMBER == 0);
    EXPECT_EQ(CMDIClientWnd::BackgroundColor(),
              ORV_BUILD_NUMBER == 0 ? RGB(192, 128, 128) : ::GetSysColor(COLOR_APPWORKSPACE));
}

TEST(MainFrame, FileQuitIsOfferedAndEndsTheProgram) {
    CScriptedApp app;
    bool offered = false;
    bool closed = false;
    app.script = [&](CMainFrame* frame) {
        HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
        offered = (::GetMenuState(file, ID_APP_EXIT, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
        const HWND window = frame->m_hWnd;
        frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
        closed = !::IsWindow(window);
    };
    EXPECT_EQ(RunProgram(app), 0);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(app.exited);
}

TEST(MainFrame, TheExitWritesTheTimingTableToTheLog) {
    // The profiler's lines are switched on, and the program's table has a line.
    CWinApp probe(L"Orvalen viewer");
    probe.SetRegistryKey(L"Vantreol");
    ASSERT_TRUE(probe.WriteProfileInt(L"Settings", L"LogProfilerEvents", 1));
    const FunctionTiming timings[] = {{"Render", 30000000, 1000, 25000000, 3}};
    const std::span<const FunctionTiming> previous = SetProgramTimings(timings);
    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    std::string output;
    {
        CapturedStandardError debugger;
        CScriptedApp app;
        app.script = [](CMainFrame*) {};
        EXPECT_EQ(RunProgram(app), 0);
        output = debugger.Text();
    }
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");
    SetProgramTimings(previous);
    ResetLogForTests();
    EXPECT_NE(output.find("Render was called 3 times"), std::string::npos) << output;
    // The drawing services were released: this system is newer than Windows 6.0.
    EXPECT_TRUE(COrvalenApp::HasGraphicsServices());
}

// Counts the commands alive; the first one throws.
std::atomic<int> g_commandsAlive{0};
std::vector<std::string> g_commandsRun;

class CTestCommand : public COrvalenCommand {
public:
    explicit CTestCommand(bool throws) : m_throws(throws) { ++g_commandsAlive; }
    ~CTestCommand() override { --g_commandsAlive; }
    void Execute(UINT, WPARAM, LPARAM) override {
        g_commandsRun.push_back(m_throws ? "throws" : "runs");
        if (m_throws)
            AfxThrowUserException();
    }

private:
    bool m_throws;
};

TEST(MainFrame, AThreadCommandThatThrowsIsDeletedAndTheNextOneStillRuns) {
    g_commandsRun.clear();
    CScriptedApp app;
    app.script = [&](CMainFrame* frame) {
        ASSERT_TRUE(PostThreadCommand(frame->m_hWnd, new CTestCommand(true)));
        ASSERT_TRUE(PostThreadCommand(frame->m_hWnd, new CTestCommand(false)));
        test::PumpMessages();
        EXPECT_EQ(g_commandsRun, (std::vector<std::string>{"throws", "runs"}));
        EXPECT_EQ(g_commandsAlive, 0);
        // Commands still queued when the frame goes are deleted without running.
        ASSERT_TRUE(PostThreadCommand(frame->m_hWnd, new CTestCommand(false)));
        EXPECT_EQ(g_commandsAlive, 1);
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(g_commandsAlive, 0);
    };
    EXPECT_EQ(RunProgram(app), 0);
    EXPECT_EQ(g_commandsRun.size(), 2u);
    EXPECT_EQ(g_commandsAlive, 0);
}

// The File menu's "Program Options..." opens the options sheet on its first
// page, owned by the main window; the views' hook (their "Adjust Time
// Format..." command) at the second page, while the sheet has one.
TEST(MainFrame, TheOptionsCommandAndTheViewsHookOpenTheOptionsSheet) {
    struct Shown {
        std::wstring caption;
        bool ownedByFrame;
        int page;
        int pages;
    };
    std::vector<Shown> shown;
    CScriptedApp app;
    HWND frameWindow = nullptr;
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        if (!r.dialog)
            return IDOK;
        test::PumpMessages();
        auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(r.dialog, CTreePropertySheet::kPageTreeId)));
        const HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
        shown.push_back({WindowText(r.dialog), ::GetWindow(r.dialog, GW_OWNER) == frameWindow,
                         selected ? static_cast<int>(tree->GetItemData(selected)) : -1,
                         tree ? static_cast<int>(tree->GetCount()) : 0});
        return IDCANCEL;
    });
    app.script = [&](CMainFrame* frame) {
        frameWindow = frame->m_hWnd;
        frame->SendMessage(WM_COMMAND, ID_PROGRAM_OPTIONS);
        ShowProgramOptions(1);
        test::PumpMessages();
    };
    EXPECT_EQ(RunProgram(app), 0);
    platform::SetMessageBoxAnswerer(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.caption, L"Program Options");
        EXPECT_TRUE(s.ownedByFrame);
        EXPECT_GE(s.pages, 1);
    }
    EXPECT_EQ(shown[0].page, 0);
    EXPECT_EQ(shown[1].page, shown[1].pages > 1 ? 1 : 0);
}

// --- Requests from another process -------------------------------------------

constexpr const char* kSenderVariable = "ORVALEN_TEST_REQUEST_FILES";

LRESULT SendRequest(HWND target, ULONG_PTR code, const std::vector<char>& bytes) {
    COPYDATASTRUCT data{code, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    return ::SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

std::vector<char> Payload(const std::wstring& text, bool withNul = true) {
    std::u16string units = platform::WideToUtf16(text);
    if (withNul)
        units.push_back(u'\0');
    std::vector<char> bytes(units.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), units.data(), bytes.size());
    return bytes;
}

}  // namespace

// Runs only in the process that MainFrame.RequestsFromAnotherProgram starts:
// the other program, which finds the viewer by its class and sends requests.
TEST(RequestSender, SendsTheRequests) {
    const char* files = std::getenv(kSenderVariable);
    if (!files)
        GTEST_SKIP() << "runs only as the other program of MainFrame.RequestsFromAnotherProgram";
    const std::filesystem::path folder = files;
    // The test main gave this process folders of its own: the viewer's
    // sockets are in those of the process that started it.
    ::setenv("XDG_RUNTIME_DIR", std::getenv("ORVALEN_TEST_VIEWER_RUNTIME"), 1);
    HWND viewer = ::FindWindowW(CMainFrame::kWindowClassName, nullptr);
    ASSERT_NE(viewer, nullptr);
    const std::wstring good = platform::Utf8ToWide((folder / "good.ovtrace").string());
    const std::wstring fifo = platform::Utf8ToWide((folder / "fifo.ovtrace").string());
    // Malformed: no NUL within the bytes, an odd byte count, an unknown code.
    SendRequest(viewer, 0x0BE2F11E, Payload(good, false));
    std::vector<char> odd = Payload(good);
    odd.push_back('x');
    SendRequest(viewer, 0x0BE2F11E, odd);
    SendRequest(viewer, 0x11111111, Payload(good));
    // Not a regular file, and a folder.
    SendRequest(viewer, 0x0BE2F11E, Payload(fifo));
    SendRequest(viewer, 0x0BE2F11E, Payload(platform::Utf8ToWide(folder.string())));
    // The one request that opens a file, with white space around its fields.
    SendRequest(viewer, 0x0BE2F11E, Payload(L"  " + good + L" * Graph,Zoom * r.zrp"));
    // A template that does not exist, and one that is a FIFO: the viewer
    // says it found none, and opens neither.
    SendRequest(viewer, 0x2E37E3B1, Payload(L"no such template*target"));
    SendRequest(viewer, 0x2E37E3B1, Payload(platform::Utf8ToWide((folder / "plan").string()) + L"*target"));
    SendRequest(viewer, 0x54031257, {});
    std::ofstream(folder / "sent") << "yes";
}

TEST(MainFrame, RequestsFromAnotherProgramOpenOnlyWellFormedRegularFiles) {
    const std::filesystem::path folder = ScratchFolder();
    std::ofstream(folder / "good.ovtrace") << "trace";
    ASSERT_EQ(::mkfifo((folder / "fifo.ovtrace").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "plan.ovtemplate").c_str(), 0600), 0);
    g_opened.clear();
    std::vector<std::wstring> boxes;
    platform::SetProcessMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });

    CScriptedApp app;
    app.script = [&](CMainFrame*) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv(kSenderVariable, folder.c_str(), 1);
            ::setenv("ORVALEN_TEST_VIEWER_RUNTIME", std::getenv("XDG_RUNTIME_DIR"), 1);
            const std::string program = platform::WideToUtf8(platform::ProgramFilePath());
            ::execl(program.c_str(), program.c_str(), "--gtest_filter=RequestSender.*", nullptr);
            ::_exit(127);
        }
        // The viewer answers while the other program waits for each answer.
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                test::KillAndReap(child);
                FAIL() << "the other program did not end";
            }
            test::PumpMessages();
            ::usleep(2000);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };
    EXPECT_EQ(RunProgram(app), 0);
    platform::SetProcessMessageBoxAnswerer({});

    EXPECT_TRUE(std::filesystem::exists(folder / "sent"));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], CString(platform::Utf8ToWide((folder / "good.ovtrace").string()).c_str()));
    EXPECT_EQ(boxes, std::vector<std::wstring>(2, L"The specified template was not found."));
    std::filesystem::remove_all(folder);
}

namespace {

// The program with its own trace documents and views.
class CTraceApp : public CScriptedApp {
protected:
    CMultiDocTemplate* CreateDocTemplate() override { return COrvalenApp::CreateDocTemplate(); }
};

}  // namespace

TEST(MainFrame, AnOpenRequestWhoseFileDoesNotOpenStillSetsTheActiveViewsState) {
    const std::filesystem::path folder = ScratchFolder();
    tools::TraceGeneratorOptions small;
    small.sources = 1;
    small.numericSignals = 2;
    small.samplesPerSignal = 200;
    small.samplesPerBlock = 100;
    const std::wstring trace = platform::Utf8ToWide((folder / "shown.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(trace, small), DM::StorageResult::Ok);
    ASSERT_EQ(::mkfifo((folder / "fifo.ovtrace").c_str(), 0600), 0);

    CTraceApp app;
    app.script = [&](CMainFrame* frame) {
        ASSERT_NE(app.OpenDocumentFile(trace.c_str()), nullptr);
        test::PumpMessages();
        COrvalenView* view = GetActiveOrvalenView();
        ASSERT_NE(view, nullptr);
        // Files that do not open (missing, a FIFO), each with a view state for
        // the other pane than the one shown.
        const struct {
            std::wstring file;
            const wchar_t* state;
            int pane;
        } requests[] = {
            {platform::Utf8ToWide((folder / "missing.ovtrace").string()), L"Table", 1},
            {platform::Utf8ToWide((folder / "fifo.ovtrace").string()), L"Graph", 0},
        };
        for (const auto& request : requests) {
            SendRequest(frame->m_hWnd, 0x0BE2F11E, Payload(request.file + L"*" + request.state));
            test::PumpMessages();
            EXPECT_EQ(view->GetActivePane(), view->GetPane(request.pane)) << request.state;
        }
        EXPECT_EQ(app.GetOpenDocumentCount(), 1);
        app.CloseAllDocuments(FALSE);
        test::PumpMessages();
    };
    EXPECT_EQ(RunProgram(app), 0);
    std::filesystem::remove_all(folder);
}

// A trace opened from the command line with a report: once the report's
// flags are in, the Flags box hears of them; without a report item it does not.
TEST(MainFrame, ACommandLineReportThatRanTellsTheFlagsBox) {
    const std::filesystem::path folder = ScratchFolder();
    tools::TraceGeneratorOptions small;
    small.sources = 1;
    small.numericSignals = 1;
    small.samplesPerSignal = 100;
    small.samplesPerBlock = 100;
    const std::wstring trace = platform::Utf8ToWide((folder / "reported.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(trace, small), DM::StorageResult::Ok);
    const std::string report = (folder / "report.zrp").string();
    {
        test::ReportFileWriter writer(report);
        writer.AddItem(10, std::nullopt, "TRACE-ANALYSIS");
        writer.AddEntity(5, 10);
        writer.AddPlotEntity(5, "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}],"
                                "\"results\":[{\"name\":\"R\",\"children\":[{\"verdict\":\"PASS\","
                                "\"type\":\"spotInstance\",\"t\":0}]}]}");
    }

    CTraceApp app;
    app.script = [&](CMainFrame*) {
        const struct {
            std::vector<CString> extras;
            bool told;
        } cases[] = {
            {{platform::Utf8ToWide(report).c_str(), L"RIID:10"}, true},
            {{platform::Utf8ToWide(report).c_str()}, false},
        };
        for (const auto& c : cases) {
            test::RecordingToolBoxHub hub;
            EXPECT_TRUE(app.OpenFromCommandLine(trace.c_str(), false, c.extras));
            test::PumpMessages();
            const test::RecordingToolBoxHub::Notification told{3000, nullptr, false};
            EXPECT_EQ(std::count(hub.notifications.begin(), hub.notifications.end(), told), c.told ? 1 : 0)
                << c.extras.size();
        }
        app.CloseAllDocuments(FALSE);
        test::PumpMessages();
    };
    EXPECT_EQ(RunProgram(app), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace main_frame_test
