// The session ends (SIGTERM at logout, SIGHUP as the terminal closes, SIGINT
// on Ctrl+C) while a person has a loop of its own open in the program on an X
// server: a menu of the menu bar opened by a click or by Alt+F, a submenu,
// the Flags box's context menu, its filter's drop-down, a tool box dragged
// and held. The flag placed before is in the trace all the same, and the
// program leaves no socket behind. Another program's request sent while the
// File menu is open is answered, the menu still open. The program runs in a
// process of its own, which the signal ends.
#include "ProgramPerson.h"
#include "X11Desktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/CMainFrame.h"
#include "app/CopyDataRequest.h"
#include "document/COrvalenDoc.h"
#include "platform/shell/window_socket.h"
#include "platform/user/sessionend.h"
#include "platform/win32/utf8.h"
#include "tests/app/AwaitSessionEnd.h"
#include "tests/toolboxes/CaptionPoint.h"
#include "toolboxes/flags/CFlagToolBox.h"
#include "toolboxes/flags/CFlagListCtrl.h"
#include "tools/TraceGenerator.h"

namespace session_end_on_x11_test {
namespace {

namespace fs = std::filesystem;
using x11_test::Person;

// What the program's process is given: its case, its trace, and the file it
// makes once the case's loop is open.
constexpr const char* kCaseVariable = "ORVALEN_SESSION_END_X11_CASE";
constexpr const char* kTraceVariable = "ORVALEN_SESSION_END_X11_TRACE";
constexpr const char* kReadyVariable = "ORVALEN_SESSION_END_X11_READY";

constexpr wchar_t kFlagName[] = L"Placed before the logout";

// Exit codes of the program's process when the session's end does not end it.
constexpr int kNotEnded = 3;
constexpr int kLoopNotOpen = 4;

// Where the person's hand goes, in screen pixels.
struct Places {
    POINT fileMenu{};        // the menu bar's File
    POINT flagRow{};         // the Flags box's first row
    POINT filterDropDown{};  // the arrow of the Flags box's filter
    POINT measureCaption{};  // the docked Measure box's caption
    bool operator==(const Places& o) const {
        const auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
        return same(fileMenu, o.fileMenu) && same(flagRow, o.flagRow) && same(filterDropDown, o.filterDropDown) &&
               same(measureCaption, o.measureCaption);
    }
};

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// On the user-interface thread.
Places FindPlaces(CMainFrame& frame) {
    Places places;
    POINT client{0, 0};
    ::ClientToScreen(frame.m_hWnd, &client);
    places.fileMenu = POINT{client.x + 15, client.y - GetSystemMetrics(SM_CYMENU) / 2};
    auto* flags = dynamic_cast<CFlagToolBox*>(frame.GetBox(kFlagsToolBox));
    if (flags != nullptr) {
        CRect row;
        if (flags->GetList().GetItemRect(0, &row, LVIR_LABEL)) {
            flags->GetList().ClientToScreen(&row);
            places.flagRow = Middle(row);
        }
        CRect arrow;
        flags->GetButton(CFlagToolBox::kFilterMenuButtonId).GetWindowRect(&arrow);
        places.filterDropDown = Middle(arrow);
    }
    if (CToolBox* measure = frame.GetBox(kMeasureToolBox))
        places.measureCaption = toolbox_test::CaptionPoint(*measure);
    return places;
}

// A loop the person opens and leaves open.
struct LoopCase {
    const char* name;
    int signal;
    int menus;  // the menus it shows; 0 for a drag, which holds the mouse instead
    std::function<void(Person&, const Places&)> open;
};

const LoopCase kCases[] = {
    {"FileMenuByClick", SIGTERM, 1, [](Person& at, const Places& p) { at.Click(p.fileMenu); }},
    {"FileMenuByAltF", SIGINT, 1, [](Person& at, const Places&) { at.OpenMenu('f'); }},
    {"ScrollRangeSubmenu", SIGHUP, 2,
     [](Person& at, const Places&) {
         at.OpenMenu('v');
         at.Type("r");
     }},
    {"FlagsBoxContextMenu", SIGTERM, 1, [](Person& at, const Places& p) { at.RightClick(p.flagRow); }},
    {"FlagFilterDropDown", SIGHUP, 1, [](Person& at, const Places& p) { at.Click(p.filterDropDown); }},
    {"ToolBoxDragHeld", SIGINT, 0,
     [](Person& at, const Places& p) {
         at.Press(p.measureCaption);
         at.MoveMouse(POINT{p.measureCaption.x + 40, p.measureCaption.y - 40});
         at.MoveMouse(POINT{p.measureCaption.x + 80, p.measureCaption.y - 120});
     }},
};
const LoopCase kPeerRequestCase{"PeerRequestWithFileMenuOpen", SIGTERM, 1,
                                [](Person& at, const Places&) { at.OpenMenu('f'); }};

const LoopCase* CaseNamed(const std::string& name) {
    if (name == kPeerRequestCase.name)
        return &kPeerRequestCase;
    for (const LoopCase& c : kCases)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The places once the maximised window's layout stands still.
std::optional<Places> SettledPlaces(Person& at, CMainFrame* frame) {
    std::optional<Places> last;
    for (int round = 0; round < 50; ++round) {
        Places now;
        if (!at.OnUiThread([&] { now = FindPlaces(*frame); }))
            return std::nullopt;
        if (last && *last == now)
            return now;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return std::nullopt;
}

// Whether the case's loop runs: its menus show, or a window of the program
// holds the mouse (the drag's loop hands the person's work its timer).
bool LoopOpen(Person& at, const LoopCase& c) {
    return Person::Within(x11_test::kShowsWithinMs, [&] {
        if (c.menus > 0)
            return at.MenusShown() >= c.menus;
        bool held = false;
        at.OnUiThread([&] { held = ::GetCapture() != nullptr; });
        return held;
    });
}

// The test's side: the program's process started with the case, and the
// loop open in it; nothing when it did not open in time.
struct Started {
    pid_t program = 0;
    bool open = false;
};

Started StartWithLoopOpen(const LoopCase& c, const fs::path& trace, const fs::path& ready) {
    Started started;
    started.program = test::StartTestProcess(
        "SessionEndOnX11Program.Run",
        {std::string(kCaseVariable) + "=" + c.name, std::string(kTraceVariable) + "=" + trace.string(),
         std::string(kReadyVariable) + "=" + ready.string(), app_test::SocketFolderEntry()});
    if (started.program <= 0)
        return started;
    // Room for the program's start under the sanitizers on a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(started.program, &status, WNOHANG) == started.program) {
            ADD_FAILURE() << "the program ended before its loop was open, status " << status;
            started.program = 0;
            return started;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    started.open = fs::exists(ready);
    return started;
}

class SessionEndOnX11 : public ::testing::TestWithParam<LoopCase> {
protected:
    void SetUp() override {
        if (!x11_test::Desktop::Available())
            GTEST_SKIP() << "runs on an X server: x11_session -- <this program>";
        std::string pattern = (fs::temp_directory_path() / "orvalen-session-x11-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        trace_ = folder_ / "session.ovtrace";
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 2;
        options.samplesPerSignal = 2000;
        ASSERT_EQ(tools::GenerateTrace(trace_.wstring(), options), DM::StorageResult::Ok);
    }
    void TearDown() override {
        if (!folder_.empty())
            fs::remove_all(folder_);
        // The program's person may have ended with a button held (a drag).
        if (x11_test::Desktop::Available())
            x11_test::Desktop().LetGoOfWhatIsHeld();
    }

    // The signal ends the program, which saved the flag and removed its socket.
    void ExpectEndedSaved(pid_t program) {
        ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(program));
        EXPECT_NE(app_test::SavedDocumentRecord(trace_).find(platform::WideToUtf8(kFlagName)), std::string::npos)
            << "the flag is in the trace";
        EXPECT_FALSE(fs::exists(app_test::SocketOf(program))) << "no socket is left behind";
    }

    fs::path folder_;
    fs::path trace_;
};

TEST_P(SessionEndOnX11, TheFlagPlacedIsSavedWithTheLoopOpen) {
    const LoopCase& c = GetParam();
    const Started started = StartWithLoopOpen(c, trace_, folder_ / "ready");
    ASSERT_GT(started.program, 0);
    if (!started.open) {
        test::KillAndReap(started.program);
        FAIL() << "the loop did not open in time";
    }
    ASSERT_EQ(::kill(started.program, c.signal), 0);
    ExpectEndedSaved(started.program);
}

INSTANTIATE_TEST_SUITE_P(Loops, SessionEndOnX11, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PeerRequestOnX11 : public SessionEndOnX11 {};

// A request as another viewer started on a trace sends it: bring the window
// to the front. It is answered while the File menu stays open, and the
// session's end then saves as before.
TEST_F(PeerRequestOnX11, IsAnsweredWhileTheFileMenuIsOpen) {
    const Started started = StartWithLoopOpen(kPeerRequestCase, trace_, folder_ / "ready");
    ASSERT_GT(started.program, 0);
    if (!started.open) {
        test::KillAndReap(started.program);
        FAIL() << "the menu did not open in time";
    }
    // A request that waits longer than this has not been taken.
    platform::shell::SetSendTimeoutsForTesting(std::nullopt, std::chrono::seconds(20));
    const HWND viewer = FindWindowW(CMainFrame::kWindowClassName, nullptr);
    EXPECT_NE(viewer, nullptr) << "the viewer answers a search";
    COPYDATASTRUCT request{static_cast<ULONG_PTR>(CopyDataCode::kBringToFront), 0, nullptr};
    SetLastError(ERROR_SUCCESS);
    const auto sent = std::chrono::steady_clock::now();
    SendMessageW(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
    const DWORD error = GetLastError();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    platform::shell::SetSendTimeoutsForTesting(std::nullopt, std::nullopt);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS)) << "answered, not timed out, after " << seconds << " s";
    std::printf("the request took %.3f s\n", seconds);
    x11_test::Desktop screen;
    EXPECT_TRUE(screen.PopupShown()) << "the menu is still open";

    ASSERT_EQ(::kill(started.program, SIGTERM), 0);
    ExpectEndedSaved(started.program);
}

// The program of the tests above: maximised on the trace with a flag placed,
// the loop of its case opened by the person and left open until the signal
// ends the program.
TEST(SessionEndOnX11Program, Run) {
    const char* name = std::getenv(kCaseVariable);
    const char* trace = std::getenv(kTraceVariable);
    const char* ready = std::getenv(kReadyVariable);
    if (name == nullptr || trace == nullptr || ready == nullptr)
        GTEST_SKIP() << "runs only as the program of SessionEndOnX11's tests";
    const LoopCase* c = CaseNamed(name);
    ASSERT_NE(c, nullptr) << name;
    app_test::UseTestsSocketFolder();
    platform::EndSessionOnSignals();
    CMainFrame* main = nullptr;
    x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            main = frame;
            frame->ShowWindow(SW_SHOWMAXIMIZED);
            auto* document =
                dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(platform::Utf8ToWide(trace).c_str()));
            if (document == nullptr)
                ::_exit(1);
            document->AddFlag(kFlagName, document->GetStartTime() + 1'000'000, 0x00FF00, 255, true, L"", 0, 0, L"",
                              L"", false, false);
            document->UpdateAllViews(nullptr, kHintFlags);
            frame->NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        },
        [&](Person& at) {
            const std::optional<Places> places = SettledPlaces(at, main);
            if (!places)
                ::_exit(kLoopNotOpen);
            c->open(at, *places);
            if (!LoopOpen(at, *c))
                ::_exit(kLoopNotOpen);
            std::ofstream(ready) << "open\n";
            std::this_thread::sleep_for(std::chrono::minutes(1));
            ::_exit(kNotEnded);
        });
    ::_exit(kNotEnded);
}

}  // namespace
}  // namespace session_end_on_x11_test
