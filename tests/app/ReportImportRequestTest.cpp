// A test report named in another program's request, and the end of the
// session during a report import: a report path that is no regular file is
// refused at once, so that the sending program does not wait; the session's
// end stops an import where it is and ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "app/CopyDataRequest.h"
#include "platform/user/sessionend.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "tests/app/AwaitSessionEnd.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/TestProcess.h"
#include "tools/TraceGenerator.h"

namespace report_import_request_test {
namespace {

namespace fs = std::filesystem;

// What the program's process is given: its folder (trace, report and log).
constexpr const char* kFolderVariable = "ORVALEN_TEST_REPORT_SESSION_FOLDER";
// Exit code of the program's process when the session's end does not end it.
constexpr int kNotEnded = 3;

fs::path ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvalen-report-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

void GenerateSmallTrace(const fs::path& trace) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 2;
    options.samplesPerSignal = 200;
    ASSERT_EQ(tools::GenerateTrace(trace.wstring(), options), DM::StorageResult::Ok);
}

// The text of every log file in the folder.
std::string LogsIn(const fs::path& folder) {
    std::string text;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") {
            std::ifstream file(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(file), {});
        }
    return text;
}

// An open request as another program sends it: the fields joined by '*',
// as UTF-16 with its NUL.
LRESULT SendOpenRequest(CMainFrame* frame, const std::wstring& fields) {
    std::u16string units = platform::WideToUtf16(fields);
    units.push_back(u'\0');
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(CopyDataCode::kOpen), static_cast<DWORD>(units.size() * 2),
                        units.data()};
    return frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST(ReportImportRequest, AReportPathThatIsAFifoIsRefusedAtOnceWithALogLine) {
    const fs::path folder = ScratchFolder();
    const fs::path trace = folder / "trace.ovtrace";
    GenerateSmallTrace(trace);
    const fs::path fifo = folder / "report.zrp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::optional<test::EnabledLogCategory> logging(std::in_place, nullptr, folder.string());
    CapturedStandardError debugger;

    app_test::CScriptedProgram app;
    double seconds = -1;
    app.script = [&](CMainFrame* frame) {
        const auto start = std::chrono::steady_clock::now();
        SendOpenRequest(frame, platform::Utf8ToWide(trace.string()) + L"*Graph*" +
                                   platform::Utf8ToWide(fifo.string()) + L"*RIID:10");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        test::PumpMessages();
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
    const std::string log = debugger.Text();
    logging.reset();

    // Opening the FIFO would wait for a writer for good: the request is
    // answered within the time the trace takes to open.
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 60);
    EXPECT_NE(log.find("Test report \"" + fifo.string() + "\", item RIID:10: error: Failed to open report database, "
                       "Error 14 (a FIFO, not a regular file)"),
              std::string::npos)
        << log;
    fs::remove_all(folder);
}

// The session ends (SIGTERM) while a report is imported from the command
// line: the import stops where it is, and the program ends without waiting
// for the rest of it.
TEST(ReportImportSessionEnd, TheSessionsEndDuringAnImportEndsTheProgram) {
    const fs::path folder = ScratchFolder();
    GenerateSmallTrace(folder / "trace.ovtrace");
    {
        test::ReportFileWriter report((folder / "report.zrp").string());
        report.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
        report.AddEntity(5, 10);
        std::string ranges;
        for (int i = 0; i < 2000; ++i)
            ranges += (i ? "," : "") + std::string("{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[") +
                      std::to_string(i) + "," + std::to_string(i + 1) + "]}";
        report.AddPlotEntity(5, "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}],"
                                "\"results\":[{\"name\":\"R\",\"children\":[" + ranges + "]}]}");
    }
    const pid_t program = test::StartTestProcess(
        "ReportImportSessionEnd.Program",
        {std::string(kFolderVariable) + "=" + folder.string(), "TMPDIR=" + folder.string()});
    ASSERT_GT(program, 0);
    ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(program));
    const std::string log = LogsIn(folder);
    EXPECT_NE(log.find("item RIID:10: stopped before its end: the session ends"), std::string::npos) << log;
    EXPECT_NE(log.find("item RIID:10: 0 flags made"), std::string::npos) << log;
    fs::remove_all(folder);
}

// The program of the test above, in a process of its own. Its report
// filters ask whether the session ends as the program's do, but the first
// question ends it (the signal a desktop sends at logout), as if the person
// logged out just as the import began.
TEST(ReportImportSessionEnd, Program) {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the program of ReportImportSessionEnd's test";
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.m_reportFilters = ProgramReportFilterFactory([] {
        static bool signalled = false;
        if (!signalled) {
            signalled = true;
            ::raise(SIGTERM);
            // The watching thread takes the signal up in a moment.
            for (int i = 0; i < 1000 && !platform::SessionIsEnding(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return platform::SessionIsEnding();
    });
    app.script = [&](CMainFrame*) {
        const fs::path base = folder;
        app.OpenFromCommandLine(CString((base / "trace.ovtrace").wstring().c_str()), false,
                                {CString((base / "report.zrp").wstring().c_str()), L"RIID:10"});
        app_test::AwaitSessionEnd(kNotEnded);
    };
    app_test::RunProgram();
    ::_exit(kNotEnded);
}

}  // namespace
}  // namespace report_import_request_test
