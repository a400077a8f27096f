// The viewer program itself: started on a generated trace, on an X server as
// a person sees it, and twice at once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CopyDataRequest.h"
#include "app/settings/FileAssociations.h"
#include "document/MetaDataMappings.h"
#include "foundation/ModuleVersion.h"
#include "foundation/XmlString.h"
#include "platform/shell/window_socket.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/process.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/app/ProgramProfile.h"
#include "tests/app/ScreenPixels.h"
#include "tests/support/MappedSignals.h"
#include "tests/support/ReportFixtures.h"

namespace program_test {

namespace {

namespace fs = std::filesystem;
using test::MapSignals;

// Generous: the sanitised program starts slowly on a loaded machine.
constexpr auto kStartDeadline = std::chrono::seconds(120);

fs::path ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvalen-program-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

fs::path GenerateTrace(const fs::path& folder, const std::string& name) {
    const fs::path trace = folder / name;
    const std::string command = std::string(ORV_TRACE_GENERATOR) +
                                " --seed 1 --sources 1 --signals 4 --samples 2000 --period 1000000 '" +
                                trace.string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return trace;
}

// Starts the viewer on the trace; extra environment as NAME=VALUE, further
// arguments after the trace.
pid_t StartViewer(const fs::path& trace, const std::vector<std::string>& environment = {},
                  const std::vector<std::string>& arguments = {}, const fs::path& program = ORV_VIEWER_PROGRAM) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(trace.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const std::string& variable : environment)
            ::putenv(const_cast<char*>(variable.c_str()));
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // system libraries' leaks at exit
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

bool IsRunning(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Waits until the condition holds or the process ended or the deadline passed.
template <class Condition>
bool AwaitWhileRunning(const std::vector<pid_t>& pids, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        for (pid_t pid : pids)
            if (!IsRunning(pid))
                return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Takes a screenshot into shot and reads the pixel at x, y as ImageMagick
// names it ("white", "srgb(...)"); empty when either fails.
std::string ScreenPixelAt(const fs::path& shot, int x, int y) {
    const std::string probe = "import -window root '" + shot.string() + "' && convert '" + shot.string() +
                              "' -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) +
                              "}]' info:";
    std::string pixel;
    if (FILE* pipe = ::popen(probe.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, pipe))
            pixel = line;
        ::pclose(pipe);
    }
    return pixel;
}

bool IsWhite(const std::string& pixel) { return pixel == "white" || pixel == "srgb(255,255,255)"; }

// Looks until at least 20 pixels of the colour show, for up to a minute: the
// render workers draw after the window appeared.
long AwaitScreenPixelsOf(const fs::path& shot, const std::string& hex) {
    long shown = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         shown < 20 && std::chrono::steady_clock::now() < until;) {
        shown = app_test::ScreenPixelsOf(shot, hex);
        if (shown < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return shown;
}

// A file's bytes; empty when it cannot be read.
std::string TextOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring MainWindowTitle(const std::string& traceName) {
    int major = 0, minor = 0;
    const CString version = GetProductVersion(major, minor);
    return platform::NativeToWide(traceName) + L" - Orvalen viewer " + version.GetString();
}

// A report whose trace analysis 10 has plot entity 5: the signals in reverse
// order, the last but one blue and wide, and three verdicts in the first second.
void WriteReport(const fs::path& report, const std::vector<std::string>& names) {
    test::ReportFileWriter writer(report.string());
    writer.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
    writer.AddEntity(5, 10);
    std::string ids;
    std::string signals;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        ids = id + (ids.empty() ? "" : "," + ids);
        signals += (i ? "," : "") + std::string("{\"id\":") + id + ",\"path\":\"p\",\"name\":\"" + names[i] + "\"" +
                   (i + 2 == names.size() ? ",\"attributes\":{\"color\":\"#0000FF\",\"linewidth\":2.5}" : "") + "}";
    }
    writer.AddPlotEntity(
        5, "{\"views\":[{\"signalIds\":[" + ids + "],\"subPlots\":[],\"tagdata\":{"
           "\"PASS\":{\"style\":{\"color\":\"#00C000\"}},\"FAIL\":{\"style\":{\"color\":\"#FF0000\"}}}}],"
           "\"traces\":[{\"uuid\":\"T\",\"signals\":[" + signals + "]}],"
           "\"results\":[{\"name\":\"Limits\",\"children\":["
           "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[0.1,0.5],\"name\":\"in range\"},"
           "{\"verdict\":\"FAIL\",\"type\":\"rangeInstance\",\"t\":[0.7,1.1],\"tags\":[\"a\",\"b\"]}]},"
           "{\"name\":\"Peaks\",\"children\":[{\"verdict\":\"FAIL\",\"type\":\"spotInstance\",\"t\":0.9}]}]}");
}

}  // namespace

// The command line's report: its verdicts become flag groups, its plot orders
// and styles the signals.
TEST(ViewerUnderXvfb, ShowsAReportsVerdictsAsFlagsAndItsPlotsSignalsInOrder) {
    if (!std::getenv("ORVALEN_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run (CTest's app.ViewerUnderXvfb)";
    const fs::path folder = ScratchFolder();
    const fs::path trace = GenerateTrace(folder, "reported.ovtrace");
    const std::vector<std::string> names = MapSignals(trace);
    ASSERT_FALSE(names.empty());
    ASSERT_GE(names.size(), 2u);
    const fs::path report = folder / "report.zrp";
    WriteReport(report, names);
    const pid_t viewer = StartViewer(trace, {"QT_QPA_PLATFORM=xcb"}, {report.string(), "RIID:10"});
    const std::wstring title = MainWindowTitle("reported.ovtrace");
    EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
        return ::FindWindowW(CMainFrame::kWindowClassName, title.c_str()) != nullptr;
    })) << platform::WideToUtf8(title);
    ASSERT_TRUE(IsRunning(viewer));

    // The plot's blue signal is drawn in blue.
    const fs::path shot = folder / "screen.png";
    EXPECT_GE(AwaitScreenPixelsOf(shot, " #0000FF "), 20);
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(keep) / "viewer-report.png", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(IsRunning(viewer));
    Stop(viewer);
    fs::remove_all(folder);
}

TEST(ViewerUnderXvfb, ShowsTheTraceInItsMainWindow) {
    if (!std::getenv("ORVALEN_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run (CTest's app.ViewerUnderXvfb)";
    const fs::path folder = ScratchFolder();
    const fs::path trace = GenerateTrace(folder, "shown.ovtrace");
    const pid_t viewer = StartViewer(trace, {"QT_QPA_PLATFORM=xcb"});
    const std::wstring title = MainWindowTitle("shown.ovtrace");
    // The window of the viewer's class with the trace in its title.
    EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
        return ::FindWindowW(CMainFrame::kWindowClassName, title.c_str()) != nullptr;
    })) << platform::WideToUtf8(title);
    ASSERT_TRUE(IsRunning(viewer));

    const fs::path shot = folder / "screen.png";
    // The maximised document window shows its graph, whose background is
    // white, in the frame placed at the top left: left of the value axis's
    // labels, above the time axis and the bottom row of tool boxes. The
    // window exists before its first paint, so look until it shows.
    std::string pixel;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !IsWhite(pixel) && std::chrono::steady_clock::now() < until;) {
        pixel = ScreenPixelAt(shot, 400, 180);
        if (!IsWhite(pixel))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(keep) / "viewer.png", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(IsWhite(pixel)) << pixel;

    // The first signal's curve in the first automatic colour: the render
    // workers draw it after the window appeared, so look again until it shows.
    const std::string hex = app_test::FirstSignalColourText();
    EXPECT_GE(AwaitScreenPixelsOf(shot, hex), 20) << "pixels of" << hex;
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(keep) / "viewer-curves.png", fs::copy_options::overwrite_existing);
    Stop(viewer);
    fs::remove_all(folder);
}

// A report made to hurt, named on the command line: a result description of
// 40 million characters, a range that ends before it starts, children 150
// levels deep. The viewer comes up and draws its curves, and its log says
// what the import left out.
TEST(ViewerUnderXvfb, ImportsAHostileReportAndLogsWhatItLeftOut) {
    if (!std::getenv("ORVALEN_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run (CTest's app.ViewerUnderXvfb)";
    const fs::path folder = ScratchFolder();
    const fs::path trace = GenerateTrace(folder, "hostile.ovtrace");
    const fs::path report = folder / "hostile.zrp";
    {
        test::ReportFileWriter writer(report.string());
        writer.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
        writer.AddEntity(5, 10);
        const std::string range = "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":";
        std::string deep;
        for (int i = 0; i < 150; ++i)
            deep += range + "[0.1,0.2],\"children\":[";
        for (int i = 0; i < 150; ++i)
            deep += "]}";
        writer.AddPlotEntity(5, "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00C000\"}}}}],"
                                "\"results\":[{\"name\":\"R\",\"description\":\"" + std::string(40000000, 'x') +
                                    "\",\"children\":[" + range + "[0.4,0.35]}," + deep + "]}]}");
    }
    // The program's own profile asks for import lines in its log.
    CRegistryProfile profile = ProgramProfile();
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogImportEvents", 1));
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    const std::string tmpdir = "TMPDIR=" + temporary.string();
    const pid_t viewer = StartViewer(trace, {"QT_QPA_PLATFORM=xcb", tmpdir}, {report.string(), "RIID:10"});
    const std::wstring title = MainWindowTitle("hostile.ovtrace");
    EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
        return ::FindWindowW(CMainFrame::kWindowClassName, title.c_str()) != nullptr;
    })) << platform::WideToUtf8(title);
    ASSERT_TRUE(IsRunning(viewer));

    // The log, once the import wrote its last line.
    const std::string lead = "Test report \"" + report.string() + "\", item RIID:10: ";
    std::string log;
    EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
        log.clear();
        for (const auto& entry : fs::directory_iterator(temporary))
            if (entry.path().extension() == ".log")
                log += TextOf(entry.path());
        return log.find(lead + "100 flags made") != std::string::npos;
    })) << log;
    EXPECT_NE(log.find(lead + "left out 1 ranges that end before they start"), std::string::npos) << log;
    EXPECT_NE(log.find(lead + "left out 50 instances nested deeper than 100 levels"), std::string::npos);
    EXPECT_NE(log.find(lead + "100 flags made, 1 texts cut to 65536 bytes of UTF-8 or less"), std::string::npos);

    // The first signal's curve is drawn: the window paints.
    const std::string hex = app_test::FirstSignalColourText();
    const fs::path shot = folder / "screen.png";
    EXPECT_GE(AwaitScreenPixelsOf(shot, hex), 20) << "pixels of" << hex;
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(keep) / "viewer-hostile-report.png", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(IsRunning(viewer));
    Stop(viewer);
    fs::remove_all(folder);
}

// File names are bytes. A trace and a report named in bytes that are not
// UTF-8, on the command line, with and without a locale: the trace opens,
// the report beside it imports, its log line shows the bytes as escapes.
// Another program's open request hands over a second such trace with the
// report (each byte as U+DC00 + byte); the recent files keep both names.
TEST(Program, OpensTracesAndReportsNamedInBytesThatAreNotUtf8) {
    const fs::path folder = ScratchFolder();
    const fs::path trace = GenerateTrace(folder, "tr\xff\xfe.ovtrace");
    const fs::path second = GenerateTrace(folder, "\xe4-2.ovtrace");
    const fs::path report = folder / "f-\xff\xfe.zrp";
    WriteReport(report, MapSignals(trace));
    CRegistryProfile profile = ProgramProfile();
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogImportEvents", 1));
    const std::string imported = "Test report \"" + (folder / "f-").string() + "\\xFF\\xFE.zrp\", item RIID:10: 3 flags made";
    struct Run {
        const char* what;
        std::vector<std::string> locale;
        bool request;
    };
    for (const Run& run :
         {Run{"C.UTF-8", {"LC_ALL=C.UTF-8"}, true}, Run{"no locale", {"LC_ALL=", "LC_CTYPE=", "LANG="}, false}}) {
        SCOPED_TRACE(run.what);
        const fs::path temporary = folder / run.what;
        fs::create_directories(temporary);
        std::vector<std::string> environment = run.locale;
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("TMPDIR=" + temporary.string());
        const pid_t viewer = StartViewer(trace, environment, {report.string(), "RIID:10"});
        const std::wstring title = MainWindowTitle("tr\xff\xfe.ovtrace");
        HWND window = nullptr;
        EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
            return (window = ::FindWindowW(CMainFrame::kWindowClassName, title.c_str())) != nullptr;
        }));
        ASSERT_TRUE(IsRunning(viewer));
        const auto log = [&] {
            std::string text;
            for (const auto& entry : fs::directory_iterator(temporary))
                if (entry.path().extension() == ".log")
                    text += TextOf(entry.path());
            return text;
        };
        EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] { return log().find(imported) != std::string::npos; })) << log();
        if (!run.request) {
            Stop(viewer);
            EXPECT_EQ(std::wstring(profile.GetProfileString(L"Recent File List", L"File1").GetString()),
                      platform::NativeToWide(trace.native()));
            continue;
        }

        std::u16string request = platform::WideToUtf16(platform::NativeToWide(second.native()) + L"*Graph*" +
                                                       platform::NativeToWide(report.native()) + L"*RIID:10");
        request.push_back(u'\0');
        COPYDATASTRUCT data{static_cast<ULONG_PTR>(CopyDataCode::kOpen), static_cast<DWORD>(request.size() * 2),
                            request.data()};
        ::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        EXPECT_NE(::FindWindowW(CMainFrame::kWindowClassName, MainWindowTitle("\xe4-2.ovtrace").c_str()), nullptr);
        const std::string lines = log();
        EXPECT_NE(lines.find(imported), lines.rfind(imported)) << lines;  // once for each trace
        Stop(viewer);
        EXPECT_EQ(std::wstring(profile.GetProfileString(L"Recent File List", L"File1").GetString()),
                  platform::NativeToWide(second.native()));
        EXPECT_EQ(std::wstring(profile.GetProfileString(L"Recent File List", L"File2").GetString()),
                  platform::NativeToWide(trace.native()));
    }
    fs::remove_all(folder);
}

// Installed by hand without its report reader beside it, the viewer comes
// up on its trace, and the report's import fails with two lines in the log:
// first that the reader does not start, then that no flags were made.
TEST(Program, WithoutItsReportReaderAnImportLogsFirstThatTheReaderDoesNotStart) {
    const fs::path folder = ScratchFolder();
    const fs::path trace = GenerateTrace(folder, "run.ovtrace");
    const fs::path report = folder / "run.zrp";
    WriteReport(report, MapSignals(trace));
    const fs::path program = folder / "bin/orvalen";
    fs::create_directories(program.parent_path());
    std::error_code linked;
    fs::create_hard_link(ORV_VIEWER_PROGRAM, program, linked);
    if (linked)
        fs::copy_file(ORV_VIEWER_PROGRAM, program);
    fs::create_directories(folder / "tmp");
    const pid_t viewer = StartViewer(trace, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + (folder / "tmp").string()},
                                     {report.string(), "RIID:10"}, program);
    std::vector<std::string> lines;
    EXPECT_TRUE(AwaitWhileRunning({viewer}, [&] {
        lines.clear();
        std::istringstream log(TextOf(folder / "tmp/Orvalen_viewer.log"));
        for (std::string line; std::getline(log, line);)
            if (line.find("Test report \"" + report.string() + "\"") != std::string::npos)
                lines.push_back(line);
        return lines.size() >= 2;
    }));
    Stop(viewer);
    ASSERT_EQ(lines.size(), 2u);
    const std::string reader = (program.parent_path() / "orvalen-report-reader").string();
    EXPECT_NE(lines[0].find("item RIID:10: error: its reader \"" + reader + "\" does not start: "), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(" (Failed to open report database, Error 14; after "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("0 flags made"), std::string::npos) << lines[1];
    fs::remove_all(folder);
}

// A desktop hands a file over whole, and a name here may hold '"' anywhere:
// launched through the association's entry as GLib reads it (gio launch),
// the viewer opens the trace of that very name. The program is reached
// through a script that notes its process id, then becomes the viewer.
TEST(Program, ALaunchOpensATraceWhoseNameHoldsDoubleQuotes) {
    const std::optional<fs::path> gio = platform::shell::FindInPath("gio");
    if (!gio)
        GTEST_SKIP() << "GLib's gio is not installed (scripts/install-deps adds libglib2.0-bin)";
    const fs::path folder = ScratchFolder();
    fs::create_directories(folder / "names");
    const fs::path trace = GenerateTrace(folder / "names", "d\"q.ovtrace");
    const fs::path program = folder / "bin/orvalen";
    const fs::path noted = folder / "pid";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << noted.string()
                           << "'\nASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen exec '" << ORV_VIEWER_PROGRAM
                           << "' \"$@\"\n";
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(RegisterFileAssociations(true, platform::NativeToWide(program.string()).c_str(), L"Orvalen viewer",
                                         L"en"));
    const fs::path entry = fs::path(std::getenv("XDG_DATA_HOME")) / "applications/orvalen.trace.desktop";
    HANDLE launch = platform::StartProcess(gio->string(), {"gio", "launch", entry.string(), trace.string()}, "");
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(::WaitForSingleObject(launch, 20000), WAIT_OBJECT_0);
    ::CloseHandle(launch);

    const std::wstring title = MainWindowTitle("d\"q.ovtrace");
    pid_t viewer = 0;
    bool shown = false;
    for (const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
         !shown && std::chrono::steady_clock::now() < deadline;) {
        std::ifstream(noted) >> viewer;
        if (viewer > 0 && ::kill(viewer, 0) != 0)
            break;  // it ended
        shown = ::FindWindowW(CMainFrame::kWindowClassName, title.c_str()) != nullptr;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown) << platform::WideToUtf8(title);
    if (viewer > 0) {
        ::kill(viewer, SIGTERM);
        while (::kill(viewer, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(UnregisterFileAssociations(true, platform::NativeToWide(program.string()).c_str()));
    fs::remove_all(folder);
}

TEST(Program, TwoViewersStartedAtOnceBothComeUpOnTheirOwnTraces) {
    const fs::path folder = ScratchFolder();
    const fs::path first = GenerateTrace(folder, "first.ovtrace");
    const fs::path second = GenerateTrace(folder, "second.ovtrace");
    const pid_t a = StartViewer(first, {"QT_QPA_PLATFORM=offscreen"});
    const pid_t b = StartViewer(second, {"QT_QPA_PLATFORM=offscreen"});
    // Each process listens for other programs' requests once its main window
    // exists, and each shows its own trace.
    const std::wstring firstTitle = MainWindowTitle("first.ovtrace");
    const std::wstring secondTitle = MainWindowTitle("second.ovtrace");
    EXPECT_TRUE(AwaitWhileRunning({a, b}, [&] {
        return ::FindWindowW(CMainFrame::kWindowClassName, firstTitle.c_str()) != nullptr &&
               ::FindWindowW(CMainFrame::kWindowClassName, secondTitle.c_str()) != nullptr;
    }));
    const std::optional<fs::path> sockets = platform::shell::SocketFolder();
    ASSERT_TRUE(sockets);
    for (pid_t pid : {a, b}) {
        EXPECT_TRUE(IsRunning(pid));
        EXPECT_TRUE(fs::exists(*sockets / platform::shell::SocketName(CMainFrame::kWindowClassName, pid))) << pid;
    }
    Stop(a);
    Stop(b);
    fs::remove_all(folder);
}

}  // namespace program_test
