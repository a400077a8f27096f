// A test report named in another program's request, and the end of the
// session during a report import: a report path that is no regular file is
// refused at once, so that the sending program does not wait; the session's
// end stops an import where it is and ends the program. Start-up's import of
// its command line's report keeps the window with the trace on the screen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "app/CopyDataRequest.h"
#include "import/reader/ReportReader.h"
#include "platform/user/sessionend.h"
#include "platform/win32/build_slowdown.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "tests/app/AwaitSessionEnd.h"
#include "tests/app/ScreenPixels.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/ReportSchema.h"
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

// The seconds the program took to answer a request to open the trace with
// the report's item RIID:10.
double SecondsToAnswer(CMainFrame* frame, const fs::path& trace, const fs::path& report) {
    const auto start = std::chrono::steady_clock::now();
    SendOpenRequest(frame, platform::Utf8ToWide(trace.string()) + L"*Graph*" + platform::Utf8ToWide(report.string()) +
                               L"*RIID:10");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        seconds = SecondsToAnswer(frame, trace, fifo);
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
                       "Error 14 (a FIFO, not a regular file; after "),
              std::string::npos)
        << log;
    fs::remove_all(folder);
}

// Reports that once held the request in the kernel (SQLite opened the FIFO
// beside it as its journal) or without end (a view over a query that never
// ends, beside a trigger of its name or not; a column that one call of a
// function takes hours to compute; a schema that does its work in objects
// the import never reads, or takes more memory than the reader has): each is
// answered with its import, and the log says how it went and, for a
// refusal, when. A watchdog lets a hanging open go, so that the test fails
// instead of hanging.
TEST(ReportImportRequest, ReportsThatOnceHeldTheSenderAreAnsweredWithTheirImport) {
    const fs::path folder = ScratchFolder();
    const fs::path trace = folder / "trace.ovtrace";
    GenerateSmallTrace(trace);
    const std::string plot =
        "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}],\"results\":[{\"name\":\"R\","
        "\"children\":[{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[0.1,0.2]}]}]}";
    const struct {
        const char* name;
        std::string sql;     // run on the sound report
        const char* fifo;    // made beside the report, or null
        std::string line;    // of the log, after the report's name and item
    } cases[] = {
        {"a FIFO named as the report's journal", "", "-journal", "1 flags made"},
        {"a plot-entity table that is a view without end",
         "DROP TABLE plotentity; CREATE VIEW plotentity AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM c) SELECT 5 AS entity_id, '{}' AS metadata FROM c;",
         nullptr, "error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a view, not a table; after "},
        {"a plot-entity view without end beside a trigger of that name",
         "DROP TABLE plotentity; CREATE VIEW plotentity AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM c) SELECT 5 AS entity_id, '{}' AS metadata FROM c; CREATE TRIGGER plotentity AFTER INSERT ON entity "
         "BEGIN SELECT 1; END;",
         nullptr, "error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a view, not a table; after "},
        {"plot-entity metadata that one call of a function takes hours to compute at every read",
         "ALTER TABLE plotentity RENAME COLUMN metadata TO m; ALTER TABLE plotentity ADD COLUMN metadata TEXT "
         "GENERATED ALWAYS AS (CASE WHEN " + std::string(test::kHoursLongCondition) + " THEN m ELSE m END) VIRTUAL;",
         nullptr,
         "error: Failed to read table 'plotentity', Error 1 (column \"metadata\" of \"plotentity\" is generated: "
         "the report computes it at every read; after "},
        // Schemas that do their work in objects the import never reads.
        {"a view on a missing table before 40,000 plain tables", test::ManyTablesBehindABrokenViewSql(40000), nullptr,
         "1 flags made"},
        {"a view that doubles its work at each of 24 levels", test::DoublingViewSql(24), nullptr, "1 flags made"},
        {"a CHECK of 10 million characters on a table the import never reads", test::LongCheckSql(10000000), nullptr,
         "error: Failed to read table 'reportitem_data', Error 7 (reading it needs more than the 256 MiB of memory its "
         "reader may give SQLite, while SQLite loaded the report's schema; after "},
        {"a DEFAULT of 30 million characters on the parent of 401 items written before it",
         test::ItemsWithALongDefaultParentSql(401, 30000000), nullptr,
         "error: Failed to read table 'reportitem', 'reportitem_data', Error 7 (reading it needs more than the 256 MiB "
         "of memory its reader may give SQLite, while it copied the report items; after "},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path report = folder / ("report-" + std::to_string(++number) + ".zrp");
        {
            test::ReportFileWriter writer(report.string());
            writer.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
            writer.AddEntity(5, 10);
            writer.AddPlotEntity(5, plot);
            if (!c.sql.empty())
                writer.Execute(c.sql);
        }
        const std::string fifo = c.fifo ? report.string() + c.fifo : "";
        if (!fifo.empty())
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::optional<test::EnabledLogCategory> logging(std::in_place, nullptr, folder.string());
        CapturedStandardError debugger;
        std::atomic<bool> answered = false;
        std::thread watchdog([&] {
            for (int i = 0; i < 600 && !answered; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!answered && !fifo.empty()) {
                if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close(writer);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

        app_test::CScriptedProgram app;
        double seconds = -1;
        app.script = [&](CMainFrame* frame) {
            seconds = SecondsToAnswer(frame, trace, report);
            answered = true;
            test::PumpMessages();
        };
        EXPECT_EQ(app_test::RunProgram(), 0);
        answered = true;
        watchdog.join();
        const std::string log = debugger.Text();
        logging.reset();

        EXPECT_GE(seconds, 0);
        EXPECT_LT(seconds, 60) << "the request waited for the import";
        EXPECT_NE(log.find("Test report \"" + report.string() + "\", item RIID:10: " + c.line), std::string::npos)
            << log;
    }
    fs::remove_all(folder);
}

// A report whose item RIID:10 has a plot entity, in a schema of that many
// plain tables behind a view that never resolves: its reader works on the
// schema for seconds, where SQLite asks no interrupt.
void WriteManyTablesReport(const fs::path& report, int tables) {
    test::ReportFileWriter writer(report.string());
    writer.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
    writer.AddEntity(5, 10);
    writer.AddPlotEntity(5, "{}");
    writer.Execute(test::ManyTablesBehindABrokenViewSql(tables));
}

// The program run by this program's test of that name, in a process of its
// own on the folder, and the report's reader its import started, once it
// runs; no reader (0) when none came within a minute, and the program is
// gone then.
struct ProgramAndReader {
    pid_t program = 0;
    pid_t reader = 0;
};
ProgramAndReader StartUntilTheReaderWorks(const char* programTest, const fs::path& folder) {
    ProgramAndReader started;
    started.program = test::StartTestProcess(
        programTest, {std::string(kFolderVariable) + "=" + folder.string(), "TMPDIR=" + folder.string()});
    if (started.program <= 0)
        return started;
    started.reader =
        test::AwaitChildRunning(started.program, report_reader::kProgramFileName, std::chrono::minutes(1));
    if (started.reader <= 0)
        test::KillAndReap(started.program);
    return started;
}

// SIGTERM from outside, as a desktop sends it at logout, while the reader
// works: the program ends the reader, and itself at once rather than at its
// windows' deadline (which would end it without the import's line), and the
// log says where the import was when it was cut.
void ExpectTheSessionsEndEndsItAtOnce(const ProgramAndReader& started, const fs::path& folder) {
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(started.program, SIGTERM), 0);
    ASSERT_NO_FATAL_FAILURE(app_test::ExpectEndedBySessionEnd(started.program));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_LT(seconds, 4.0 * platform::kBuildSlowdown) << "ended by the session end's deadline";
    const std::string log = LogsIn(folder);
    EXPECT_NE(log.find("item RIID:10: stopped before its end: the session ends (while "), std::string::npos) << log;
    EXPECT_NE(log.find("item RIID:10: 0 flags made"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(started.reader) + "/exe")) << "the reader outlived the program";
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

// The session ends (SIGTERM from outside, as a desktop sends it at logout)
// while the report's reader works on a schema of 40,000 tables, where
// SQLite asks no interrupt: the program ends the reader, and itself at once
// rather than at its windows' deadline, and the log says where the import
// was when it was cut. So for the import of a request and for start-up's own
// (whose window shows meanwhile, what other threads send held back).
TEST(ReportImportSessionEnd, TheSessionsEndWhileTheReaderWorksEndsTheProgramAtOnce) {
    const struct {
        const char* name;
        const char* program;  // this program's test that runs it
    } cases[] = {
        {"an import opened after start-up", "ReportImportSessionEnd.ProgramOfTheSession"},
        {"start-up's import of its command line", "ReportImportSessionEnd.ProgramStartedOnTheReport"},
    };
    const fs::path folder = ScratchFolder();
    GenerateSmallTrace(folder / "trace.ovtrace");
    WriteManyTablesReport(folder / "report.zrp", 40000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".log")
                fs::remove(entry.path());
        const ProgramAndReader started = StartUntilTheReaderWorks(c.program, folder);
        ASSERT_GT(started.program, 0);
        ASSERT_GT(started.reader, 0) << "the import started no reader";
        ASSERT_NO_FATAL_FAILURE(ExpectTheSessionsEndEndsItAtOnce(started, folder));
    }
    fs::remove_all(folder);
}

// Start-up imports the report its command line names with the window on
// the screen: on an X server with its window manager (CTest's
// app.ReportImportOnX11) the screen shows the graph of the trace, its first
// signal in that signal's colour, while the report's reader still works on
// a schema of 120,000 tables; then the session's end ends the program at
// once, with the import's log line.
TEST(ReportImportOnX11, TheWindowShowsTheTraceWhileStartUpsReaderWorks) {
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    if (std::getenv("DISPLAY") == nullptr || platformName == nullptr || std::strcmp(platformName, "xcb") != 0)
        GTEST_SKIP() << "runs on an X display (CTest's app.ReportImportOnX11)";
    const fs::path folder = ScratchFolder();
    GenerateSmallTrace(folder / "trace.ovtrace");
    WriteManyTablesReport(folder / "report.zrp", 120000);
    const ProgramAndReader started =
        StartUntilTheReaderWorks("ReportImportSessionEnd.ProgramStartedOnTheReport", folder);
    ASSERT_GT(started.program, 0);
    ASSERT_GT(started.reader, 0) << "the import started no reader";

    // The window system may show the window a little after the reader
    // started; the reader works for seconds more.
    const std::string colour = app_test::FirstSignalColourText();
    const fs::path shot = folder / "screen.png";
    long shown = 0;
    bool readerWorks = true;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         readerWorks && shown < 20 && std::chrono::steady_clock::now() < until;) {
        shown = app_test::ScreenPixelsOf(shot, colour);
        readerWorks = fs::exists("/proc/" + std::to_string(started.reader) + "/exe");
    }
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(keep) / "viewer-during-import.png", fs::copy_options::overwrite_existing);
    EXPECT_GE(shown, 20) << "pixels of" << colour << " on the screen while the reader works";
    EXPECT_TRUE(readerWorks) << "the reader ended before the screen showed the trace";

    ExpectTheSessionsEndEndsItAtOnce(started, folder);
    fs::remove_all(folder);
}

// The program of the tests above, in a process of its own: it opens the
// trace with the report's item RIID:10 named after it, as on its command
// line, with report filters that ask whether the session ends.
void RunProgramImportingTheReport(ReportFilterFactory filters) {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the program of ReportImportSessionEnd's tests";
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.m_reportFilters = std::move(filters);
    app.script = [&](CMainFrame*) {
        const fs::path base = folder;
        app.OpenFromCommandLine(CString((base / "trace.ovtrace").wstring().c_str()), false,
                                {CString((base / "report.zrp").wstring().c_str()), L"RIID:10"});
        app_test::AwaitSessionEnd(kNotEnded);
    };
    app_test::RunProgram();
    ::_exit(kNotEnded);
}

// Its first question ends the session (the signal a desktop sends at
// logout), as if the person logged out just as the import began.
TEST(ReportImportSessionEnd, Program) {
    RunProgramImportingTheReport(ProgramReportFilterFactory([] {
        static bool signalled = false;
        if (!signalled) {
            signalled = true;
            ::raise(SIGTERM);
            // The watching thread takes the signal up in a moment.
            for (int i = 0; i < 1000 && !platform::SessionIsEnding(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return platform::SessionIsEnding();
    }));
}

// The program's own filters: the session's end comes from outside.
TEST(ReportImportSessionEnd, ProgramOfTheSession) { RunProgramImportingTheReport(ProgramReportFilterFactory()); }

// The program started as on the command line "<trace> <report> RIID:10",
// with its own filters: start-up imports the report.
TEST(ReportImportSessionEnd, ProgramStartedOnTheReport) {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the program of ReportImportSessionEnd's tests";
    platform::EndSessionOnSignals();
    app_test::CScriptedProgram app;
    app.script = [](CMainFrame*) { app_test::AwaitSessionEnd(kNotEnded); };
    const fs::path base = folder;
    app_test::RunProgram({(base / "trace.ovtrace").string(), (base / "report.zrp").string(), "RIID:10"});
    ::_exit(kNotEnded);
}

}  // namespace
}  // namespace report_import_request_test
