// The end of the desktop session: SIGTERM at logout, SIGHUP when the terminal
// closes, SIGINT on Ctrl+C. The program saves what closing its documents
// saves (a flag just placed) and what closing its main window saves (the
// window maximised, a box hidden), asks nothing, leaves no socket behind and
// ends, wherever its standard error goes. Should its deadline end it first,
// the log names the trace whose changes were not saved.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Cursors.h"
#include "platform/shell/window_socket.h"
#include "platform/user/messagebox.h"
#include "platform/user/sessionend.h"
#include "platform/user/simulate.h"
#include "platform/win32/registry_folder.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "tests/app/AwaitSessionEnd.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/FullPipe.h"
#include "tests/support/PacedReader.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestProcess.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/CVisTable.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/HorzScrollBarPanel.h"

namespace session_end_test {
namespace {

namespace fs = std::filesystem;

// What the program's process is given: its trace, the signal that ends its
// session, and the file where it notes every message box shown once the
// signal is sent.
constexpr const char* kTraceVariable = "ORVALEN_SESSION_END_TRACE";
constexpr const char* kSignalVariable = "ORVALEN_SESSION_END_SIGNAL";
constexpr const char* kBoxesVariable = "ORVALEN_SESSION_END_BOXES";
// The folder of its settings, read here once it has ended.
constexpr const char* kRegistryVariable = "ORVALEN_SESSION_END_REGISTRY";
// Where its standard output and error go from its start: "closed", a pipe
// whose reader has gone; "full", a full pipe nobody reads; else the file of
// that path; without it, where the test's go.
constexpr const char* kOutputVariable = "ORVALEN_SESSION_END_OUTPUT";
// Set: a window of its own, told of the end after the main window, asks a
// question, which the end answers with a line on standard error from the
// interface thread.
constexpr const char* kSpeakerVariable = "ORVALEN_SESSION_END_SPEAKER";
constexpr wchar_t kSpeakersQuestion[] = L"Keep the speaker's notes?";
// Set: the speaking window also writes to descriptor 2 itself, as a library
// does, many times what a pipe holds.
constexpr const char* kLibraryVariable = "ORVALEN_SESSION_END_LIBRARY";
constexpr std::size_t kLibrarysBytes = 1024 * 1024;
// Set: a library's thread writes numbered lines straight to descriptor 2,
// many times what a pipe holds, the last just before the signal.
constexpr const char* kLibraryBurstVariable = "ORVALEN_SESSION_END_LIBRARY_BURST";
constexpr int kBurstLines = 5'000;
std::string BurstLine(int n) { return "a library's line " + std::to_string(n) + " of its burst before the end\n"; }
// Set: a library's thread floods descriptor 2 with numbered lines until the
// process ends, and the interface thread writes a numbered line every 50 ms,
// each telling how long the write of the one before waited; the signal comes
// once the flood has filled the pipes on the way a few times over.
constexpr const char* kFloodVariable = "ORVALEN_SESSION_END_FLOOD";
constexpr int kFloodLinesBeforeTheSignal = 4'000;
constexpr std::chrono::milliseconds kTickPeriod{50};
constexpr char kFloodLinePrefix[] = "a library's flooded line ";
constexpr char kTickLinePrefix[] = "the interface thread's line ";
std::string FloodLine(int n) { return kFloodLinePrefix + std::to_string(n) + " of the flood before the end\n"; }
std::string TickLine(int n, long long waitedMs) {
    return kTickLinePrefix + std::to_string(n) + ", after a write that waited " + std::to_string(waitedMs) + " ms\n";
}
// The file where it notes when it sends the signal (the monotonic clock's
// ns), then how many lines of the flood and of the interface thread it had
// written by then.
constexpr const char* kSignalledAtVariable = "ORVALEN_SESSION_END_SIGNALLED_AT";
// How the program's trace is changed under it before the signal: "removed";
// "written over" in place with the bytes of the file that
// kOtherTraceVariable names; "cut short" to half in place; "touched";
// "replaced" by that file, made beside it and renamed over its name (as
// tools that write whole files do); "folder gone", the trace's folder
// removed with it. What the file holds then goes into the file named as
// the trace and ".left" in the test's folder.
constexpr const char* kTraceChangeVariable = "ORVALEN_SESSION_END_TRACE_CHANGE";
constexpr const char* kOtherTraceVariable = "ORVALEN_SESSION_END_OTHER_TRACE";
// The user's data folder of the program ($XDG_DATA_HOME), when set.
constexpr const char* kDataVariable = "ORVALEN_SESSION_END_DATA";
// The frozen program's: what it changes in the trace before the signal (one
// of the changes below), and how long (ms) its interface thread stops after
// it; "never": for good.
constexpr const char* kChangeVariable = "ORVALEN_SESSION_END_CHANGE";
constexpr const char* kFreezeVariable = "ORVALEN_SESSION_END_FREEZE";
// The file where the frozen and the busy program note what a record that
// holds their changes holds, a line each: the frozen one its change, the
// busy one each flag's name as it starts to add it.
constexpr const char* kMarksVariable = "ORVALEN_SESSION_END_MARKS";
constexpr char kChangeNothing[] = "nothing";
constexpr char kChangeFlags[] = "flags";      // four flags and the red cursor
constexpr char kChangeScroll[] = "scroll";    // the graph scrolled to the trace's middle
// The time bar's thumb pressed and held past the changes check's pause
// before a drag scrolls the graph, then let go; or let go where it was.
constexpr char kChangeSlowDrag[] = "slow drag";
constexpr char kChangeHeldThumb[] = "held thumb";
constexpr char kChangeColumns[] = "columns";  // the table's time and flag columns sized
constexpr int kSizedTimeColumn = 213;          // px
constexpr int kSizedFlagColumn = 177;          // px

constexpr wchar_t kFlagName[] = L"Placed before the logout";
// The flags the busy program saves, numbered from 1.
constexpr wchar_t kSavedFlagPrefix[] = L"Saved ";
// The flags the frozen program places, numbered from 1.
constexpr wchar_t kFrozenFlagPrefix[] = L"Placed before the freeze ";
constexpr int kFrozenFlags = 4;

// Exit codes of the program's process when the session does not end it.
constexpr int kNoSocket = 2;
constexpr int kNotEnded = 3;

// What the program saved in its settings folder: the main window's
// placement (its show command; 0 without one) and whether the saved layout
// shows the box of that id (nothing without a record of it).
struct SavedFrame {
    UINT showCommand = 0;
    std::optional<bool> boxShown;
};

SavedFrame ReadSavedFrame(const fs::path& registry, int box) {
    test::ScopedEnvironment environment;
    environment.Set("ORVALEN_REGISTRY_DIR", registry.string());
    platform::registry::CloseHives();
    const std::wstring program = L"Software\\Vantreol\\Orvalen viewer\\";
    const auto read = [&](const std::wstring& section, const wchar_t* name, void* data, DWORD bytes) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, (program + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        const LONG rc = ::RegQueryValueExW(key, name, nullptr, nullptr, static_cast<BYTE*>(data), &bytes);
        ::RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    };
    SavedFrame saved;
    WINDOWPLACEMENT placement{};
    if (read(L"Settings", L"WindowPlacement", &placement, sizeof placement))
        saved.showCommand = placement.showCmd;
    for (int bar = 0; bar < 64; ++bar) {
        const std::wstring section = L"ControlBarState-Bar" + std::to_wstring(bar);
        DWORD id = 0, visible = 0;
        if (read(section, L"BarID", &id, sizeof id) && static_cast<int>(id) == box &&
            read(section, L"Visible", &visible, sizeof visible))
            saved.boxShown = visible != 0;
    }
    platform::registry::CloseHives();
    return saved;
}

// A small trace: a source of two numeric signals, of samples in one block
// a millisecond apart unless others are asked for.
bool MakeTrace(const fs::path& trace, std::int64_t samplesPerSignal = 200,
               std::int64_t samplePeriod = 1'000'000) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 2;
    options.samplesPerSignal = samplesPerSignal;
    options.samplePeriod = samplePeriod;
    return tools::GenerateTrace(trace.wstring(), options) == DM::StorageResult::Ok;
}

// What a file holds; empty when it cannot be read.
std::string BytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The log the program of a test wrote into the folder (its temporary folder).
std::string LogIn(const fs::path& folder) { return BytesOf(folder / "Orvalen_viewer.log"); }

constexpr char kLostChangesLine[] = "The session ended before \"";
constexpr char kMaybeLostChangesLine[] = "The session ended while a save was under way: the changes to \"";

// The program of a session-end test in a process of its own, with its
// trace, its signal and the folders it shares with the test: its temporary
// folder (the log) and its window socket's; further NAME=VALUE entries after.
pid_t StartProgram(const std::string& filter, const fs::path& trace, int signal, const fs::path& folder,
                   std::vector<std::string> more = {}) {
    more.push_back(std::string(kTraceVariable) + "=" + trace.string());
    if (signal != 0)
        more.push_back(std::string(kSignalVariable) + "=" + std::to_string(signal));
    more.push_back("TMPDIR=" + folder.string());
    more.push_back(app_test::SocketFolderEntry());
    return test::StartTestProcess(filter, more);
}

// The program's side: standard output and error as the variable says, as
// the launcher, shell or pager left them at its start.
void SendOutputWhereAsked() {
    const char* where = std::getenv(kOutputVariable);
    if (where == nullptr)
        return;
    int pipe[2] = {-1, -1};
    if (std::string(where) != "closed" && std::string(where) != "full") {
        pipe[1] = ::open(where, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    } else if (::pipe(pipe) != 0) {
        ::_exit(1);
    } else if (std::string(where) == "closed") {
        ::close(pipe[0]);
    } else {
        // Filled up to the last byte; the reader's end stays open, unread.
        ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
        const char block[4096] = {};
        while (::write(pipe[1], block, sizeof block) > 0 || ::write(pipe[1], block, 1) > 0) {
        }
        ::fcntl(pipe[1], F_SETFL, 0);
    }
    std::fflush(nullptr);
    ::dup2(pipe[1], STDOUT_FILENO);
    ::dup2(pipe[1], STDERR_FILENO);
    ::close(pipe[1]);
}

// The program's side: its settings in the folder of the test's, its window
// socket where the test looks for it, its data folder where asked.
void UseTestsFolders(const char* registry) {
    platform::registry::CloseHives();
    ::setenv("ORVALEN_REGISTRY_DIR", registry, 1);
    app_test::UseTestsSocketFolder();
    if (const char* data = std::getenv(kDataVariable))
        ::setenv("XDG_DATA_HOME", data, 1);
}

// The program's side: the trace opened, and its window drawn.
COrvalenDoc& OpenTrace(const char* trace) {
    auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(fs::path(trace).wstring().c_str()));
    if (document == nullptr)
        ::_exit(1);
    test::PumpMessages();
    return *document;
}

// The program's side: the speaking window, when asked for.
void MakeSpeakerWhenAsked() {
    if (std::getenv(kSpeakerVariable) == nullptr)
        return;
    WNDCLASSW speaker{};
    speaker.lpszClassName = L"SessionEndTestSpeaker";
    speaker.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_ENDSESSION && std::getenv(kLibraryVariable) != nullptr) {
            const std::string complaint(kLibrarysBytes, '!');
            (void)!::write(STDERR_FILENO, complaint.data(), complaint.size());
        }
        if (message == WM_ENDSESSION)
            MessageBoxW(window, kSpeakersQuestion, L"Speaker", MB_YESNO);
        return DefWindowProcW(window, message, wParam, lParam);
    };
    RegisterClassW(&speaker);
    if (CreateWindowExW(0, speaker.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                        nullptr) == nullptr)
        ::_exit(1);
}

// The program's side: the library's burst, when asked for, written whole
// before the signal.
void WriteLibraryBurstWhenAsked() {
    if (std::getenv(kLibraryBurstVariable) == nullptr)
        return;
    std::thread library([] {
        for (int n = 0; n < kBurstLines; ++n)
            (void)!::write(STDERR_FILENO, BurstLine(n).data(), BurstLine(n).size());
    });
    library.join();
}

// The program's side: the flood and the interface thread's lines, when
// asked for, until the flood has written enough before the signal; how many
// lines of each were written then.
std::atomic<int> g_flooded{0};
int g_ticked = 0;
long long g_lastTickWaitedMs = 0;

void CALLBACK WriteTick(HWND, UINT, UINT_PTR, DWORD) {
    const std::string line = TickLine(g_ticked, g_lastTickWaitedMs);
    const auto before = std::chrono::steady_clock::now();
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    g_lastTickWaitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    ++g_ticked;
}

std::pair<int, int> FloodWhenAsked() {
    if (std::getenv(kFloodVariable) == nullptr)
        return {0, 0};
    std::thread([] {
        for (int n = 0;; ++n) {
            (void)!::write(STDERR_FILENO, FloodLine(n).data(), FloodLine(n).size());
            ++g_flooded;
        }
    }).detach();
    SetTimer(nullptr, 0, static_cast<UINT>(kTickPeriod.count()), WriteTick);
    while (g_flooded < kFloodLinesBeforeTheSignal) {
        test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {g_flooded, g_ticked};
}

// The program's side: its trace changed under it as kTraceChangeVariable
// says.
void ChangeTraceAsAnotherProgram(const fs::path& trace, const std::string& change) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
    if (change == "removed")
        fs::remove(trace);
    else if (change == "written over")
        std::ofstream(trace, std::ios::binary | std::ios::trunc)
            << std::ifstream(std::getenv(kOtherTraceVariable), std::ios::binary).rdbuf();
    else if (change == "cut short")
        fs::resize_file(trace, fs::file_size(trace) / 2);
    else if (change == "touched")
        ::utimensat(AT_FDCWD, trace.c_str(), nullptr, 0);
    else if (change == "replaced") {
        fs::copy_file(std::getenv(kOtherTraceVariable), trace.string() + ".new");
        fs::rename(trace.string() + ".new", trace);
    } else if (change == "folder gone")
        fs::remove_all(trace.parent_path());
}

// The monotonic clock (one for every process of the machine) in ns.
std::int64_t MonotonicNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's side: when it sends the signal, where the test looks for
// it, and the lines written by then.
void NoteSignalledAt(std::pair<int, int> written) {
    if (const char* file = std::getenv(kSignalledAtVariable))
        std::ofstream(file) << MonotonicNow() << "\n" << written.first << "\n" << written.second << "\n";
}

// The test's side: the program ends as the session's end ends it (exit code
// 0) within limit of its signal.
void ExpectEndedWithin(pid_t program, const fs::path& signalledAt, std::chrono::nanoseconds limit) {
    std::string stacks;
    const std::optional<int> status = test::AwaitExit(program, std::chrono::minutes(2), &stacks);
    const std::int64_t ended = MonotonicNow();
    EXPECT_TRUE(status.has_value()) << "the program outlives its session; its stacks:\n" << stacks;
    if (!status)
        return;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    std::int64_t sent = 0;
    if (!(std::ifstream(signalledAt) >> sent)) {
        ADD_FAILURE() << "the program never sent its signal";
        return;
    }
    const std::chrono::nanoseconds took(ended - sent);
    EXPECT_LT(took, limit) << "the end took " << took.count() / 1'000'000 << " ms";
}

TEST(SessionEnd, EachSignalOfItSavesTheDocumentsWithoutAskingAndEndsTheProgramWithoutItsSocket) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const std::optional<fs::path> sockets = platform::shell::SocketFolder();
    ASSERT_TRUE(sockets);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const fs::path trace = folder / ("session" + std::to_string(signal) + ".ovtrace");
        ASSERT_TRUE(MakeTrace(trace));
        ASSERT_EQ(app_test::SavedDocumentRecord(trace).find(platform::WideToUtf8(kFlagName)), std::string::npos);
        const fs::path boxes = folder / ("boxes" + std::to_string(signal));
        const fs::path registry = folder / ("registry" + std::to_string(signal));

        const pid_t program = StartProgram("SessionEnd.Program", trace, signal, folder,
                                           {std::string(kBoxesVariable) + "=" + boxes.string(),
                                            std::string(kRegistryVariable) + "=" + registry.string()});
        ASSERT_GT(program, 0);
        ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(program));

        EXPECT_NE(app_test::SavedDocumentRecord(trace).find(platform::WideToUtf8(kFlagName)), std::string::npos)
            << "the flag was saved as a close saves it";
        const SavedFrame saved = ReadSavedFrame(registry, kMeasureToolBox);
        EXPECT_EQ(saved.showCommand, static_cast<UINT>(SW_SHOWMAXIMIZED)) << "the next start opens maximised";
        EXPECT_EQ(saved.boxShown, std::optional<bool>(false)) << "the box hidden stays hidden";
        EXPECT_FALSE(fs::exists(app_test::SocketOf(program)));
        std::ifstream shown(boxes);
        std::string line;
        EXPECT_FALSE(std::getline(shown, line)) << "a message box was shown: " << line;
    }
    EXPECT_EQ(LogIn(folder).find(kLostChangesLine), std::string::npos) << "nothing was lost";
    fs::remove_all(folder);
}

// The program's trace changed under it before the session ends. Removed, it
// is written again at its name as the program closes, with the flag; touched,
// it is saved as ever. Written over or cut short in place by another
// program, it stays byte for byte as that program left it, and the log says
// the changes it lacks are lost. Another file put at its name, or its folder
// gone with it: the program still holds the whole trace, which goes with
// the flag into a new file beside the name (else into the user's data
// folder), named in the log and on standard error; the other file stays
// as it is.
TEST(SessionEnd, ATraceChangedUnderTheProgramIsWrittenAgainKeptOrLeftAsTheOtherProgramLeftIt) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path other = folder / "other.ovtrace";
    ASSERT_TRUE(MakeTrace(other, 500));
    const fs::path data = folder / "data";
    enum class Outcome { SavedAtItsName, LeftAsWritten, KeptBeside, KeptInDataFolder };
    struct Case {
        std::string change;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"removed", Outcome::SavedAtItsName},      {"touched", Outcome::SavedAtItsName},
        {"written over", Outcome::LeftAsWritten},  {"cut short", Outcome::LeftAsWritten},
        {"replaced", Outcome::KeptBeside},         {"folder gone", Outcome::KeptInDataFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each trace in a folder of its own, which a change may take away.
        const fs::path trace = folder / c.change / (c.change + ".ovtrace");
        fs::create_directories(trace.parent_path());
        ASSERT_TRUE(MakeTrace(trace));
        const fs::path output = folder / (c.change + ".output");
        const pid_t program = StartProgram("SessionEnd.Program", trace, SIGTERM, folder,
                                           {std::string(kBoxesVariable) + "=" + (folder / "boxes").string(),
                                            std::string(kRegistryVariable) + "=" + (folder / "registry").string(),
                                            std::string(kTraceChangeVariable) + "=" + c.change,
                                            std::string(kOtherTraceVariable) + "=" + other.string(),
                                            std::string(kDataVariable) + "=" + data.string(),
                                            std::string(kOutputVariable) + "=" + output.string()});
        ASSERT_GT(program, 0);
        ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(program));
        const std::string log = LogIn(folder);
        const std::string told = "Another program wrote to the file \"" + trace.string() + "\" while it was open here";
        const std::string stem = c.change + " - Kept Changes.ovtrace";
        const fs::path kept = c.outcome == Outcome::KeptBeside ? trace.parent_path() / stem
                                                               : data / "Orvalen viewer" / stem;
        const std::string keptLine = "The file \"" + trace.string() +
                                     "\" could no longer be reached under its name when the session ended. The "
                                     "trace, with all changes made to it here, was kept as \"" +
                                     kept.string() + "\"";
        const std::string leftBytes = BytesOf(folder / (c.change + ".ovtrace.left"));
        const std::string nowBytes = BytesOf(trace);
        const std::string standardError = BytesOf(output);
        switch (c.outcome) {
        case Outcome::SavedAtItsName:
            EXPECT_NE(app_test::SavedDocumentRecord(trace).find(platform::WideToUtf8(kFlagName)), std::string::npos);
            EXPECT_EQ(log.find(told), std::string::npos);
            break;
        case Outcome::LeftAsWritten:
            EXPECT_EQ(nowBytes, leftBytes) << "as the other program left it";
            EXPECT_FALSE(leftBytes.empty());
            EXPECT_NE(log.find(told), std::string::npos) << log;
            break;
        case Outcome::KeptBeside:
        case Outcome::KeptInDataFolder:
            EXPECT_NE(app_test::SavedDocumentRecord(kept).find(platform::WideToUtf8(kFlagName)), std::string::npos)
                << kept;
            EXPECT_NE(log.find(keptLine), std::string::npos) << log;
            EXPECT_NE(standardError.find(keptLine), std::string::npos) << standardError;
            EXPECT_EQ(log.find("changes made to it are lost"), std::string::npos) << log;
            EXPECT_EQ(nowBytes, leftBytes) << "the file at the name as it was";
            if (c.outcome == Outcome::KeptBeside)
                EXPECT_EQ(nowBytes, BytesOf(other));
            else
                EXPECT_FALSE(fs::exists(trace.parent_path()));
            break;
        }
    }
    fs::remove_all(folder);
}

// The number of a whole line of the flood; of the interface thread's, its
// number and how long the write before it waited.
std::optional<int> FloodLineNumber(const std::string& line) {
    if (line.rfind(kFloodLinePrefix, 0) != 0)
        return std::nullopt;
    const int n = std::atoi(line.c_str() + std::strlen(kFloodLinePrefix));
    return line == FloodLine(n) ? std::optional<int>(n) : std::nullopt;
}

std::optional<std::pair<int, long long>> TickLineNumber(const std::string& line) {
    const std::size_t waited = line.find("waited ");
    if (line.rfind(kTickLinePrefix, 0) != 0 || waited == std::string::npos)
        return std::nullopt;
    const int n = std::atoi(line.c_str() + std::strlen(kTickLinePrefix));
    const long long ms = std::atoll(line.c_str() + waited + std::strlen("waited "));
    return line == TickLine(n, ms) ? std::optional<std::pair<int, long long>>({n, ms}) : std::nullopt;
}

// The numbers of one writer's lines as they came: in their order, and none
// left out of those written before the signal.
struct NumberedLines {
    int writtenBefore = 0;
    int last = -1;
    bool Take(int n) {
        if (n <= last || (n != last + 1 && last + 1 < writtenBefore))
            return false;
        last = n;
        return true;
    }
};

// The test's side: what a slow reader read of the flood and the interface
// thread's lines. Every one written before the signal (as the program
// noted) came whole and in its order, later ones in their order; the
// interface thread's writes waited no longer than the reader and the
// flood's turns at its pages make them; the program's line on the signal
// came.
void ExpectFloodAndTicksCameWhole(const std::string& read, const fs::path& signalled) {
    std::int64_t sentAt = 0;
    NumberedLines flood;
    NumberedLines ticks;
    ASSERT_TRUE(std::ifstream(signalled) >> sentAt >> flood.writtenBefore >> ticks.writtenBefore)
        << "the program never signalled";
    long long longestWait = 0;
    std::vector<std::string> strays;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
        line += "\n";
        bool taken = false;
        if (const std::optional<int> n = FloodLineNumber(line))
            taken = flood.Take(*n);
        else if (const auto tick = TickLineNumber(line); tick && (taken = ticks.Take(tick->first)))
            longestWait = std::max(longestWait, tick->second);
        // After the signal, what the window writes during the end may cut
        // into the lines.
        const bool beforeTheSignal =
            flood.last + 1 < flood.writtenBefore || ticks.last + 1 < ticks.writtenBefore;
        const bool ours = line.find(kFloodLinePrefix) != std::string::npos ||
                          line.find(kTickLinePrefix) != std::string::npos;
        if (ours && !taken && beforeTheSignal && strays.size() < 5)
            strays.push_back(line);
    }
    EXPECT_GE(flood.last + 1, flood.writtenBefore) << "the flood's lines came in their order up to this one";
    EXPECT_GE(ticks.last + 1, ticks.writtenBefore) << "the interface thread's lines came in their order up to here";
    EXPECT_TRUE(strays.empty()) << "lost, cut, glued or out of order, the first: " << strays.front();
    EXPECT_LE(std::chrono::milliseconds(longestWait), platform::kStandardErrorStall + test::kFloodsTurnsAtThePages)
        << "a write from the interface thread waited " << longestWait << " ms";
    EXPECT_NE(read.find("\nsignal " + std::to_string(SIGTERM) + ": the session ends\n"), std::string::npos);
}

// The test's side: the program of the tests of standard error in the run's
// folder, with its trace, its settings, a speaking window, SIGTERM and the
// test's socket folder, the entries more, and the descriptors closed or its
// standard error given as test::StartTestProcess takes them.
pid_t StartStreamsProgram(const fs::path& run, std::vector<std::string> more, const std::vector<int>& closed = {},
                          int standardError = -1) {
    fs::create_directories(run);
    if (!MakeTrace(run / "streams.ovtrace"))
        return 0;
    more.push_back(std::string(kBoxesVariable) + "=" + (run / "boxes").string());
    more.push_back(std::string(kRegistryVariable) + "=" + (run / "registry").string());
    more.push_back(std::string(kSpeakerVariable) + "=1");
    more.push_back(std::string(kSignalledAtVariable) + "=" + (run / "signalled").string());
    more.push_back(std::string(kTraceVariable) + "=" + (run / "streams.ovtrace").string());
    more.push_back(std::string(kSignalVariable) + "=" + std::to_string(SIGTERM));
    more.push_back("TMPDIR=" + run.string());
    more.push_back(app_test::SocketFolderEntry());
    return test::StartTestProcess("SessionEnd.Program", more, closed, standardError);
}

// The test's side: that program ended of itself before the windows'
// deadline, saved its flag, left no socket behind and named nothing lost.
void ExpectStreamsProgramEndedAndSaved(pid_t program, const fs::path& run) {
    ExpectEndedWithin(program, run / "signalled", platform::kSessionEndDeadline);
    EXPECT_NE(app_test::SavedDocumentRecord(run / "streams.ovtrace").find(platform::WideToUtf8(kFlagName)),
              std::string::npos);
    EXPECT_FALSE(fs::exists(app_test::SocketOf(program)));
    EXPECT_EQ(LogIn(run).find(kLostChangesLine), std::string::npos) << "nothing was lost";
}

// Where standard output and error go, as launchers, shells and pagers leave
// them: closed from the start (then the program's first descriptors must not
// take their numbers), a pipe whose reader has gone (the terminal that ran
// "orvalen trace 2>&1 | tee log" was closed), a full pipe nobody reads (a
// pager, a terminal stopped with Ctrl+S), a full disk. A window says a line
// on standard error from the interface thread during the end; the program
// saves all the same, leaves no socket behind and ends before the windows'
// deadline, of itself. So too when a library writes to descriptor 2 itself
// into a full pipe: the font configuration's complaint about its broken
// file as the first window opens, a flood from the interface thread during
// the end. Standard error a file: a library's burst from its own thread
// just before the signal arrives there whole and in its order, before the
// program's line on the signal.
TEST(SessionEnd, WhereStandardOutputAndErrorGoNeitherEndsTheProgramNorHoldsItsSave) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    struct Case {
        const char* what;
        std::vector<int> closedAtStart;
        std::string output;  // kOutputVariable's value; empty: as started
        bool fullFromTheStart = false;  // standard error a full pipe from the start
        bool brokenFonts = false;       // FONTCONFIG_FILE names a broken file
        bool libraryWrites = false;     // kLibraryVariable
        bool libraryBurst = false;      // kLibraryBurstVariable
    };
    const fs::path written = folder / "standard-error";
    const fs::path burstWritten = folder / "standard-error-of-the-burst";
    const std::vector<Case> cases = {
        {"both closed from the start", {STDOUT_FILENO, STDERR_FILENO}, ""},
        {"standard error closed from the start", {STDERR_FILENO}, ""},
        {"a pipe whose reader has gone", {}, "closed"},
        {"a full pipe nobody reads", {}, "full"},
        {"a full disk", {}, "/dev/full"},
        {"a file", {}, written.string()},
        {"a full pipe from the start, and the font configuration broken", {}, "", true, true},
        {"a full pipe, and a library's flood during the end", {}, "full", false, false, true},
        {"a file, and a library's burst before the signal", {}, burstWritten.string(), false, false, false, true},
    };
    std::ofstream(folder / "fonts.conf") << "<fontconfig><broken";
    std::vector<pid_t> programs;
    std::vector<int> fullPipesReadEnds;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<std::string> more;
        if (!c.output.empty())
            more.push_back(std::string(kOutputVariable) + "=" + c.output);
        if (c.brokenFonts)
            more.push_back("FONTCONFIG_FILE=" + (folder / "fonts.conf").string());
        if (c.libraryWrites)
            more.push_back(std::string(kLibraryVariable) + "=1");
        if (c.libraryBurst)
            more.push_back(std::string(kLibraryBurstVariable) + "=1");
        int full[2] = {-1, -1};
        if (c.fullFromTheStart) {
            ASSERT_TRUE(test::MakeFullPipe(full));
            fullPipesReadEnds.push_back(full[0]);
        }
        programs.push_back(StartStreamsProgram(folder / std::to_string(i), more, c.closedAtStart, full[1]));
        if (full[1] >= 0)
            ::close(full[1]);
        ASSERT_GT(programs.back(), 0);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ExpectStreamsProgramEndedAndSaved(programs[i], folder / std::to_string(i));
    }
    for (const int readEnd : fullPipesReadEnds)
        ::close(readEnd);
    // Where it could be read: the window's line, written during the end.
    std::ifstream file(written);
    const std::string said{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(said.find(platform::WideToUtf8(kSpeakersQuestion)), std::string::npos) << said;
    EXPECT_NE(said.find("the session ends"), std::string::npos) << said;
    // The burst: every line whole and in its order, then the signal's line.
    std::ifstream burstFile(burstWritten);
    const std::string burst{std::istreambuf_iterator<char>(burstFile), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    for (int n = 0; n < kBurstLines; ++n) {
        const std::size_t line = burst.find(BurstLine(n), at);
        ASSERT_TRUE(line != std::string::npos && (line == 0 || burst[line - 1] == '\n'))
            << "line " << n << " lost, cut or out of order";
        at = line + BurstLine(n).size();
    }
    EXPECT_NE(burst.find("\nsignal " + std::to_string(SIGTERM) + ": the session ends\n", at - 1), std::string::npos)
        << burst.substr(at > 500 ? at - 500 : 0);
    fs::remove_all(folder);
}

// Standard error a pipe read all along, but slowly: a page every 200 ms (a
// busy terminal), 256 bytes every 16 ms (a remote session). A library's
// thread floods descriptor 2, and a library on the interface thread writes a
// line there every 50 ms up to the signal, and a megabyte as the window
// hears of the end. Those lines wait no longer than such a reader makes
// them, the megabyte for nothing: the program saves and ends before its
// deadline, and every line written before the signal arrives, whole and in
// its order, then the program's line on the signal.
TEST(SessionEnd, AStandardErrorReadSlowlyHoldsNeitherAWriteNorTheSaveAndLosesNoLine) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const test::ReadingPace paces[] = {test::kAPageEvery200Ms, test::kQuarterKiBEvery16Ms};
    constexpr std::size_t kRows = std::size(paces);
    std::vector<pid_t> programs;
    std::string read[kRows];
    // Each reads until nobody can write to its pipe; joined however the test goes on.
    struct Readers {
        std::vector<std::thread> threads;
        ~Readers() {
            for (std::thread& reader : threads)
                reader.join();
        }
    } readers;
    for (std::size_t i = 0; i < kRows; ++i) {
        int pipe[2] = {-1, -1};
        ASSERT_TRUE(test::MakeOnePagePipe(pipe));
        programs.push_back(
            StartStreamsProgram(folder / std::to_string(i),
                                {std::string(kFloodVariable) + "=1", std::string(kLibraryVariable) + "=1"}, {},
                                pipe[1]));
        ::close(pipe[1]);
        readers.threads.emplace_back([&read, i, readEnd = pipe[0], pace = paces[i]] {
            read[i] = test::ReadAtPace(readEnd, pace);
            ::close(readEnd);
        });
        ASSERT_GT(programs.back(), 0);
    }
    for (std::size_t i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i == 0 ? "a page every 200 ms" : "256 bytes every 16 ms");
        ExpectStreamsProgramEndedAndSaved(programs[i], folder / std::to_string(i));
    }
    for (std::thread& reader : readers.threads)
        reader.join();
    readers.threads.clear();
    for (std::size_t i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i == 0 ? "a page every 200 ms" : "256 bytes every 16 ms");
        ExpectFloodAndTicksCameWhole(read[i], folder / std::to_string(i) / "signalled");
    }
    fs::remove_all(folder);
}

// The program of the tests above, in a process of its own: opens the trace,
// places a flag and then gets the signal, as a program does at logout.
TEST(SessionEnd, Program) {
    const char* trace = std::getenv(kTraceVariable);
    const char* signal = std::getenv(kSignalVariable);
    const char* boxes = std::getenv(kBoxesVariable);
    const char* registry = std::getenv(kRegistryVariable);
    if (trace == nullptr || signal == nullptr || boxes == nullptr || registry == nullptr)
        GTEST_SKIP() << "runs only as the program of SessionEnd's test";
    // Where the launcher left standard output and error; then as the
    // program's start does, before the first window.
    SendOutputWhereAsked();
    platform::TakeOverStandardError();
    UseTestsFolders(registry);
    bool signalled = false;
    platform::SetProcessMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (signalled)
            std::ofstream(boxes, std::ios::app) << platform::WideToUtf8(request.text) << "\n";
        return request.dialog != nullptr ? IDCANCEL : platform::DefaultMessageBoxAnswer(request.type);
    });
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.script = [&](CMainFrame* frame) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        frame->SendMessage(WM_COMMAND, ID_VIEW_MEASURE_BOX);
        COrvalenDoc* document = &OpenTrace(trace);
        document->AddFlag(kFlagName, document->GetStartTime() + 1'000'000, 0x00FF00, 255, true, L"", 0, 0, L"",
                          L"", false, false);
        if (const char* change = std::getenv(kTraceChangeVariable)) {
            ChangeTraceAsAnotherProgram(trace, change);
            std::ofstream(fs::path(boxes).parent_path() / (fs::path(trace).filename().string() + ".left"),
                          std::ios::binary)
                << std::ifstream(trace, std::ios::binary).rdbuf();
        }
        if (!fs::exists(app_test::SocketOf(::getpid())))
            ::_exit(kNoSocket);
        signalled = true;
        MakeSpeakerWhenAsked();
        WriteLibraryBurstWhenAsked();
        NoteSignalledAt(FloodWhenAsked());
        ::raise(std::atoi(signal));
        app_test::AwaitSessionEnd(kNotEnded);
    };
    app_test::RunProgram();
    ::_exit(kNotEnded);
}

// The session ends while the interface thread is in a call that does not
// return for a minute: it saves the document again and again (a flag more
// each time) and never comes back to its messages. The program ends within
// the session end's deadline all the same, without its socket, and its
// trace holds the flags of one whole save: the end cut no save into a mix.
// The end takes the save lock between two saves, before or after the next
// flag is added: the file lacks that flag at most, and the log names the
// trace only when it does.
TEST(SessionEnd, AnInterfaceThreadThatDoesNotAnswerDoesNotHoldTheEndNorSpoilASave) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path trace = folder / "busy.ovtrace";
    ASSERT_TRUE(MakeTrace(trace));
    const std::optional<fs::path> sockets = platform::shell::SocketFolder();
    ASSERT_TRUE(sockets);

    const fs::path marks = folder / "marks";
    const pid_t program = StartProgram("SessionEnd.BusyProgram", trace, 0, folder,
                                       {std::string(kRegistryVariable) + "=" + (folder / "registry").string(),
                                        std::string(kMarksVariable) + "=" + marks.string()});
    ASSERT_GT(program, 0);
    ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(program));

    const std::string record = app_test::SavedDocumentRecord(trace);
    ASSERT_FALSE(record.empty()) << "the trace no longer opens";
    // Save n holds the flags "Saved 1" to "Saved n", and nothing else of theirs.
    const std::string name = platform::WideToUtf8(kSavedFlagPrefix);
    int saved = 0;
    for (std::size_t at = record.find(name); at != std::string::npos; at = record.find(name, at + 1))
        ++saved;
    EXPECT_GT(saved, 0) << "no save before the end";
    for (int n = 1; n <= saved; ++n) {
        const std::string flag = name + std::to_string(n);
        const std::size_t at = record.find(flag);
        ASSERT_NE(at, std::string::npos) << flag << " is missing from a save of " << saved << " flags";
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(record[at + flag.size()]))) << flag;
    }
    EXPECT_FALSE(fs::exists(app_test::SocketOf(program)));
    // The flags the program started to add: the file holds all but the last
    // at least, whose save the end's lock may have held off.
    int started = 0;
    std::ifstream marksFile(marks);
    for (std::string mark; std::getline(marksFile, mark);)
        ++started;
    EXPECT_LE(saved, started) << "a save holds a flag never added";
    EXPECT_GE(saved, started - 1) << "the file lacks flags added before the end took the lock";
    const std::string log = LogIn(folder);
    // No save holds the lock beyond a moment: the end takes it between two.
    EXPECT_EQ(log.find(kMaybeLostChangesLine), std::string::npos) << log;
    if (log.find(kLostChangesLine + trace.string() + "\" was saved: its changes since its last save are lost") !=
        std::string::npos)
        EXPECT_LT(saved, started) << "named, yet its file holds every flag added";
    fs::remove_all(folder);
}

// The program of the test above: opens the trace, gets SIGTERM, and saves
// a flag more, again and again, for a minute on the interface thread. Each
// flag's name is noted before it is added, out of the process at once, so
// that the note is in the file when the end's report could name the flag.
TEST(SessionEnd, BusyProgram) {
    const char* trace = std::getenv(kTraceVariable);
    const char* registry = std::getenv(kRegistryVariable);
    const char* marks = std::getenv(kMarksVariable);
    if (trace == nullptr || registry == nullptr || marks == nullptr || std::getenv(kSignalVariable) != nullptr ||
        std::getenv(kChangeVariable) != nullptr)
        GTEST_SKIP() << "runs only as the program of SessionEnd's busy test";
    UseTestsFolders(registry);
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.script = [&](CMainFrame*) {
        COrvalenDoc* document = &OpenTrace(trace);
        std::ofstream noted(marks);
        ::raise(SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
            const std::wstring name = kSavedFlagPrefix + std::to_wstring(n);
            noted << platform::WideToUtf8(name) << std::endl;
            document->AddFlag(name, document->GetStartTime() + n, 0x00FF00, 255, true, L"", 0, 0, L"", L"", false,
                              false);
            document->SaveDocumentMetaData();
        }
        ::_exit(kNotEnded);
    };
    app_test::RunProgram();
    ::_exit(kNotEnded);
}

// The interface thread stops just before the signal and comes back about the
// windows' deadline: well before it, just before it, at it, just after it, or
// never. Whether its save or the deadline comes first, the log names the
// trace exactly when its file lacks what was changed before the signal (the
// flags placed, the graph scrolled, also by a drag whose button was held
// past the changes check's pause before it moved, the table's columns
// sized), and a trace nobody changed is never named, also one that was never
// opened before, whose value ranges are still being found as the person
// looks at it, or one whose thumb a person held and let go where it was.
TEST(SessionEnd, TheLostWorkLineAppearsExactlyWhenTheFileLacksTheChanges) {
    using std::chrono::milliseconds;
    std::string pattern = (fs::temp_directory_path() / "orvalen-session-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const milliseconds deadline = platform::kSessionEndDeadline;
    const milliseconds moment{50 * platform::kBuildSlowdown};
    // Samples in many blocks, whose values the viewer finds block by block.
    constexpr std::int64_t kSamplesInManyBlocks = 100'000;
    // Samples a second apart: more time than the graph shows at first.
    constexpr std::int64_t kSecond = 1'000'000'000;  // ns
    struct Case {
        std::string what;
        const char* change;
        std::optional<milliseconds> freeze;  // none: for good
        std::int64_t samples = 200;          // per signal
        std::int64_t samplePeriod = 1'000'000;  // ns
    };
    const std::vector<Case> cases = {
        {"changed, back well before the deadline", kChangeFlags, deadline / 2},
        {"changed, back just before the deadline", kChangeFlags, deadline - moment},
        {"changed, back at the deadline", kChangeFlags, deadline},
        {"changed, back just after the deadline", kChangeFlags, deadline + moment},
        {"changed, never back", kChangeFlags, std::nullopt},
        {"nobody changed it, back at the deadline", kChangeNothing, deadline},
        {"nobody changed it, never back", kChangeNothing, std::nullopt},
        {"opened for the first time and looked at, nobody changed it, never back", kChangeNothing,
         std::nullopt, kSamplesInManyBlocks},
        {"the graph scrolled, back well before the deadline", kChangeScroll, deadline / 2, 200, kSecond},
        {"the graph scrolled, never back", kChangeScroll, std::nullopt, 200, kSecond},
        {"the graph scrolled by a slow drag, back well before the deadline", kChangeSlowDrag, deadline / 2, 200,
         kSecond},
        {"the graph scrolled by a slow drag, never back", kChangeSlowDrag, std::nullopt, 200, kSecond},
        {"the graph's thumb held and let go where it was, never back", kChangeHeldThumb, std::nullopt, 200,
         kSecond},
        {"the table's columns sized, never back", kChangeColumns, std::nullopt},
    };
    std::vector<pid_t> programs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const fs::path run = folder / std::to_string(i);
        fs::create_directories(run);
        ASSERT_TRUE(MakeTrace(run / "frozen.ovtrace", cases[i].samples, cases[i].samplePeriod));
        const std::string freeze = cases[i].freeze ? std::to_string(cases[i].freeze->count()) : "never";
        programs.push_back(StartProgram("SessionEnd.FrozenProgram", run / "frozen.ovtrace", 0, run,
                                        {std::string(kRegistryVariable) + "=" + (run / "registry").string(),
                                         std::string(kChangeVariable) + "=" + cases[i].change,
                                         std::string(kFreezeVariable) + "=" + freeze,
                                         std::string(kMarksVariable) + "=" + (run / "marks").string()}));
        ASSERT_GT(programs.back(), 0);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path run = folder / std::to_string(i);
        const fs::path trace = run / "frozen.ovtrace";
        ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(programs[i]));
        const std::string record = app_test::SavedDocumentRecord(trace);
        ASSERT_FALSE(record.empty()) << "the trace no longer opens";
        std::vector<std::string> marks;
        std::ifstream marksFile(run / "marks");
        for (std::string mark; std::getline(marksFile, mark);)
            marks.push_back(mark);
        const bool changes = std::string(c.change) != kChangeNothing && std::string(c.change) != kChangeHeldThumb;
        EXPECT_EQ(marks.empty(), !changes) << "the program made its change";
        std::size_t saved = 0;
        for (const std::string& mark : marks)
            saved += record.find(mark) != std::string::npos;
        EXPECT_TRUE(saved == 0 || saved == marks.size()) << saved << " of " << marks.size() << " in one save";
        const bool lacksChanges = !marks.empty() && saved == 0;
        const bool named = LogIn(run).find(kLostChangesLine + trace.string() + "\"") != std::string::npos;
        // A save that held its lock beyond the end's step may have ended either way; the log says so.
        const bool unsure = LogIn(run).find(kMaybeLostChangesLine + trace.string() + "\"") != std::string::npos;
        if (!unsure)
            EXPECT_EQ(named, lacksChanges) << "changes saved: " << saved << "; the log:\n" << LogIn(run);
        else
            EXPECT_FALSE(marks.empty()) << "a trace nobody changed was named";
        if (!marks.empty() && !c.freeze)
            EXPECT_TRUE(named) << "a thread that never comes back saves nothing";
    }
    fs::remove_all(folder);
}

// The program's own loop for a while, as its message loop runs it: each
// message through the application's pre-translation, and idle time
// whenever none waits (which the windows' timers bring back).
void RunProgramLoopFor(std::chrono::milliseconds duration) {
    CWinApp* app = AfxGetApp();
    LONG idle = 0;
    for (const auto until = std::chrono::steady_clock::now() + duration; std::chrono::steady_clock::now() < until;) {
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            app->PumpMessage();
            idle = 0;
        } else if (!app->OnIdle(idle++)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// The slow drag: the graph's time bar's thumb pressed, held without a move
// until well past the changes check's pause, then dragged to the right in
// steps (none: not moved) and let go, through the program's loop.
void DragTheThumbSlowly(CVisGraphNg& graph, int steps) {
    // The main window maximised, as a person has it: the graph has room
    // beside the tool boxes.
    AfxGetMainWnd()->ShowWindow(SW_SHOWMAXIMIZED);
    test::PumpMessages();
    const auto& thumb = graph.GetContext().horzScrollBar->GetPart(vis::layout::ScrollBarPanel::kThumb).rect;
    POINT at{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ::ClientToScreen(graph.m_hWnd, &at);
    ASSERT_EQ(::WindowFromPoint(at), graph.m_hWnd) << "the thumb is out of reach";
    platform::SimulateMouseMove(at);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, at);
    RunProgramLoopFor(3 * COrvalenApp::kChangesCheckPause);
    for (int step = 0; step < steps; ++step) {
        at.x += 20;
        platform::SimulateMouseMove(at);
        RunProgramLoopFor(std::chrono::milliseconds(10));
    }
    platform::SimulateMouseButton(platform::MouseButton::Left, false, at);
    RunProgramLoopFor(std::chrono::milliseconds(10));
}

// The frozen program's change, made as a person makes it: what a record
// that holds it holds. Nothing for a change it could not make.
std::vector<std::string> MakeChange(COrvalenDoc& document, const std::string& change) {
    std::vector<std::string> marks;
    POSITION position = document.GetFirstViewPosition();
    auto* view = dynamic_cast<COrvalenView*>(document.GetNextView(position));
    if (change == kChangeFlags) {
        for (int n = 1; n <= kFrozenFlags; ++n) {
            const std::wstring name = kFrozenFlagPrefix + std::to_wstring(n);
            document.AddFlag(name, document.GetStartTime() + n, 0x00FF00, 255, true, L"", 0, 0, L"", L"",
                             false, false);
            marks.push_back(platform::WideToUtf8(name));
        }
        document.GetFlagList().PlaceCursor(doc::Cursor::Red, document.GetStartTime() + 10);
    } else if ((change == kChangeScroll || change == kChangeSlowDrag || change == kChangeHeldThumb) &&
               view != nullptr && view->GetGraph() != nullptr) {
        CVisGraphNg& graph = *view->GetGraph();
        if (change == kChangeScroll)
            graph.ScrollToTime(document.GetStartTime() + (document.GetEndTime() - document.GetStartTime()) / 2);
        else
            DragTheThumbSlowly(graph, change == kChangeSlowDrag ? 10 : 0);
        const std::int64_t position = graph.GetContext().horzScrollBar->GetPosition();
        if (position != document.GetStartTime())
            marks.push_back("<ScrollPos>" + std::to_string(position) + "</ScrollPos>");
    } else if (change == kChangeColumns && view != nullptr) {
        if (auto* table = dynamic_cast<CVisTable*>(view->GetPane(1))) {
            table->SetColumnWidths(kSizedTimeColumn, kSizedFlagColumn);
            marks.push_back("<TimeColumn>" + std::to_string(kSizedTimeColumn) + "</TimeColumn>");
            marks.push_back("<FlagColumn>" + std::to_string(kSizedFlagColumn) + "</FlagColumn>");
        }
    }
    return marks;
}

// The program of the test above: opens the trace, looks at it while the
// viewer refreshes its data a few times, then makes its change (or none)
// with a person's click, or a slow drag through its own loop, and the idle
// time checks what the click changed; then it sends SIGTERM and stops its
// interface thread for a while or for good, and takes its messages again.
TEST(SessionEnd, FrozenProgram) {
    const char* trace = std::getenv(kTraceVariable);
    const char* registry = std::getenv(kRegistryVariable);
    const char* change = std::getenv(kChangeVariable);
    const char* freeze = std::getenv(kFreezeVariable);
    const char* marks = std::getenv(kMarksVariable);
    if (trace == nullptr || registry == nullptr || change == nullptr || freeze == nullptr || marks == nullptr)
        GTEST_SKIP() << "runs only as the program of SessionEnd's lost-work test";
    UseTestsFolders(registry);
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.script = [&](CMainFrame*) {
        COrvalenDoc* document = &OpenTrace(trace);
        for (int refresh = 0; refresh < 3; ++refresh) {
            document->UpdateData(false);
            test::PumpMessages();
        }
        if (std::string(change) != kChangeSlowDrag && std::string(change) != kChangeHeldThumb)
            document->NotePersonsAction();
        std::ofstream noted(marks);
        for (const std::string& mark : MakeChange(*document, change))
            noted << mark << "\n";
        noted.close();
        while (document->ContinueChangesCheck(std::chrono::steady_clock::time_point::max())) {
        }
        ::raise(SIGTERM);
        if (std::string(freeze) == "never") {
            std::this_thread::sleep_for(std::chrono::minutes(1));
            ::_exit(kNotEnded);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(freeze)));
        app_test::AwaitSessionEnd(kNotEnded);
    };
    app_test::RunProgram();
    ::_exit(kNotEnded);
}

}  // namespace
}  // namespace session_end_test
