// Start-up with no folder of the user's alone (a home another user may
// change): the message names where the program's own files go, and they
// land there: the window socket of other programs' requests, the log, a
// crash's dump. The program runs in a process of its own for each case, its
// folders as the case makes them; the test looks at what it left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CrashHandlers.h"
#include "foundation/Log.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "platform/shell/window_socket.h"
#include "platform/user/messagebox.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/TestProcess.h"

namespace own_file_places_test {

namespace {

namespace fs = std::filesystem;

// What the test hands its program: the folder it reports to, the folder
// under which it looks for its sockets, and the program's HOME, TMPDIR and
// XDG_RUNTIME_DIR (empty: none).
constexpr const char* kReportVariable = "ORVALEN_TEST_OWN_FILES_REPORT";
constexpr const char* kRootVariable = "ORVALEN_TEST_OWN_FILES_ROOT";
constexpr const char* kHomeVariable = "ORVALEN_TEST_OWN_FILES_HOME";
constexpr const char* kTemporaryVariable = "ORVALEN_TEST_OWN_FILES_TMPDIR";
constexpr const char* kRuntimeVariable = "ORVALEN_TEST_OWN_FILES_RUNTIME";
// The line the program logs once it runs.
constexpr const wchar_t* kLogMarker = L"own file places: the program runs";

std::string TextOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under the folder for which the test holds.
std::vector<fs::path> EntriesUnder(const fs::path& root, const std::function<bool(const fs::path&)>& test) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto at = fs::recursive_directory_iterator(root, error); !error && at != fs::recursive_directory_iterator();
         at.increment(error))
        if (test(at->path()))
            found.push_back(at->path());
    return found;
}

bool IsSocket(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The program's side: started by the test below with its folders.
TEST(OwnFilePlaces, Program) {
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr)
        GTEST_SKIP() << "the program of OwnFilePlaces.StartUpNamesWhereItsOwnFilesLand, which starts it";
    ::setenv("HOME", std::getenv(kHomeVariable), 1);
    ::setenv("TMPDIR", std::getenv(kTemporaryVariable), 1);
    ::setenv("XDG_RUNTIME_DIR", std::getenv(kRuntimeVariable), 1);
    ::unsetenv("XDG_CACHE_HOME");
    std::wstring message;
    platform::SetProcessMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (request.dialog == nullptr)
            message += request.text;
        return IDOK;
    });
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame*) {
        LogMessage(CAT_GENERAL, L"%s", kLogMarker);
        CString dump;
        const HANDLE file = CreateCrashDumpFile(GetTempFolder(), L"Orvalen viewer", 1, L"20270101000000", dump);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        std::ofstream sockets(fs::path(report) / "sockets");
        for (const fs::path& socket : EntriesUnder(std::getenv(kRootVariable), IsSocket))
            sockets << socket.string() << "\n";
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
    platform::SetProcessMessageBoxAnswerer({});
    std::ofstream(fs::path(report) / "message", std::ios::binary) << platform::WideToUtf8(message);
}

std::string Formatted(UINT id, const std::string& place) {
    CString text;
    text.Format(LoadText(id), platform::Utf8ToWide(place).c_str());
    return platform::WideToUtf8(text.GetString());
}

// The message's list of places; an empty place is nowhere.
std::string PlacesList(const std::string& requests, const std::string& log, const std::string& crashReports) {
    const std::string nowhere = platform::WideToUtf8(LoadText(IDS_OWN_FILES_NOWHERE).GetString());
    const auto place = [&](const std::string& where) { return where.empty() ? nowhere : where; };
    return Formatted(IDS_OWN_FILES_REQUESTS, place(requests)) + "\n" + Formatted(IDS_OWN_FILES_LOG, place(log)) +
           "\n" + Formatted(IDS_OWN_FILES_CRASH_REPORTS, place(crashReports));
}

// The folders of one case: a home whose cache another user made, and what
// the case makes of the temporary and runtime folders.
struct Folders {
    fs::path root;
    fs::path home;
    fs::path temporary;
    fs::path runtime;  // empty: none
};

// Where the case expects the program's own files, given the session's
// folder it finds (empty where none was made).
struct Expected {
    std::string requests;
    std::string log;
    std::string crashReports;
    bool atAll = false;  // not even a session's folder
};

TEST(OwnFilePlaces, StartUpNamesWhereItsOwnFilesLand) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    const std::string uid = std::to_string(::geteuid());
    const std::string sockets = "orvalen-windows-" + uid + "/";
    struct Case {
        const char* name;
        std::function<void(Folders&)> make;
        std::function<Expected(const Folders&, const std::string& session)> expected;
    };
    const Case cases[] = {
        {"TMPDIR set, no runtime folder: all in TMPDIR",
         [](Folders&) {},
         [&](const Folders& f, const std::string&) {
             return Expected{(f.temporary / sockets).string(), (f.temporary / "Orvalen_viewer.log").string(),
                             f.temporary.string() + "/"};
         }},
        {"a runtime folder another user may change: the sockets in the session's folder",
         [](Folders& f) {
             f.runtime = f.root / "runtime";
             fs::create_directory(f.runtime);
             ::chown(f.runtime.c_str(), static_cast<uid_t>(-1), test::AnotherUsersGroup());
             ::chmod(f.runtime.c_str(), 0770);
         },
         [&](const Folders& f, const std::string& session) {
             return Expected{session + "/" + sockets, (f.temporary / "Orvalen_viewer.log").string(),
                             f.temporary.string() + "/"};
         }},
        {"another user's FIFO at the log's name in everyone's TMPDIR: the log in the session's folder",
         [](Folders& f) {
             ::chmod(f.temporary.c_str(), 01777);
             ASSERT_EQ(::mkfifo((f.temporary / "Orvalen_viewer.log").c_str(), 0666), 0);
             ASSERT_EQ(::lchown((f.temporary / "Orvalen_viewer.log").c_str(), test::kAnotherUser, test::kAnotherUser),
                       0);
         },
         [&](const Folders& f, const std::string& session) {
             return Expected{(f.temporary / sockets).string(), session + "/Orvalen_viewer.log",
                             f.temporary.string() + "/"};
         }},
        {"another user's TMPDIR: nowhere",
         [](Folders& f) {
             ::chown(f.temporary.c_str(), test::kAnotherUser, test::kAnotherUser);
             ::chmod(f.temporary.c_str(), 01777);
         },
         [](const Folders&, const std::string&) { return Expected{"", "", "", true}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In /tmp itself: the session's socket folder, two levels below the
        // temporary folder, must leave room for a socket's name (108 bytes).
        std::string pattern = "/tmp/ofp-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folders folders{pattern, fs::path(pattern) / "h", fs::path(pattern) / "t", {}};
        const fs::path report = folders.root / "report";
        for (const fs::path& folder : {folders.home, folders.home / ".cache", folders.temporary, report})
            fs::create_directories(folder);
        ::chmod(folders.root.c_str(), 0755);
        ::chown((folders.home / ".cache").c_str(), test::kAnotherUser, test::kAnotherUser);
        c.make(folders);

        const pid_t program = test::StartTestProcess(
            "OwnFilePlaces.Program", {std::string(kReportVariable) + "=" + report.string(),
                                      std::string(kRootVariable) + "=" + folders.root.string(),
                                      std::string(kHomeVariable) + "=" + folders.home.string(),
                                      std::string(kTemporaryVariable) + "=" + folders.temporary.string(),
                                      std::string(kRuntimeVariable) + "=" + folders.runtime.string()});
        ASSERT_GT(program, 0);
        const std::optional<int> status = test::AwaitExit(program, std::chrono::minutes(2));
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

        const std::vector<fs::path> sessions = EntriesUnder(folders.temporary, [&](const fs::path& path) {
            return path.parent_path() == folders.temporary &&
                   path.filename().string().rfind("orvalen-" + uid + "-", 0) == 0 && fs::is_directory(path);
        });
        ASSERT_LE(sessions.size(), 1u);
        const std::string session = sessions.empty() ? std::string() : sessions[0].string();
        const Expected expected = c.expected(folders, session);
        EXPECT_EQ(session.empty(), expected.atAll);

        const std::wstring places =
            platform::Utf8ToWide(PlacesList(expected.requests, expected.log, expected.crashReports));
        CString told;
        if (expected.atAll)
            told.Format(LoadText(IDS_NO_PRIVATE_FOLDER_AT_ALL),
                        platform::Utf8ToWide(folders.temporary.string() + "/").c_str(), places.c_str());
        else
            told.Format(LoadText(IDS_NO_PRIVATE_FOLDER), places.c_str());
        EXPECT_EQ(TextOf(report / "message"), platform::WideToUtf8(told.GetString()));

        // Where each landed: the program's socket, the log with its line, the dump.
        std::vector<std::string> socketsMade;
        std::istringstream listed(TextOf(report / "sockets"));
        for (std::string line; std::getline(listed, line);)
            socketsMade.push_back(fs::path(line).parent_path().string() + "/");
        EXPECT_EQ(socketsMade, expected.requests.empty() ? std::vector<std::string>()
                                                         : std::vector<std::string>{expected.requests});
        const std::string marker = platform::WideToUtf8(kLogMarker);
        const std::vector<fs::path> logs = EntriesUnder(folders.root, [&](const fs::path& path) {
            return fs::is_regular_file(fs::symlink_status(path)) && TextOf(path).find(marker) != std::string::npos;
        });
        EXPECT_EQ(logs, expected.log.empty() ? std::vector<fs::path>() : std::vector<fs::path>{expected.log});
        const std::vector<fs::path> dumps =
            EntriesUnder(folders.root, [](const fs::path& path) { return path.extension() == ".dmp"; });
        ASSERT_EQ(dumps.size(), expected.crashReports.empty() ? 0u : 1u);
        if (!dumps.empty())
            EXPECT_EQ(dumps[0].parent_path().string() + "/", expected.crashReports);
        fs::remove_all(folders.root);
    }
}

}  // namespace

}  // namespace own_file_places_test
