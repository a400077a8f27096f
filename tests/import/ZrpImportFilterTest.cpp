// The test-report import: which report item and plot entity a run reads,
// ids that try to be SQL, a report that is missing, how verdicts become
// flags (names, groups, times, alpha, limits, nesting), and reports made to
// hurt: what they cost, what is left of them and what the log says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/FlagGroup.h"
#include "foundation/TimeUnits.h"
#include "import/CZrpImportFilter.h"
#include "import/reader/ReaderLimits.h"
#include "platform/win32/utf8.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/ReportSchema.h"
#include "tests/support/TestProcess.h"

namespace zrp_import_filter_test {

namespace {

using test::AddedFlag;
using test::RecordingReportDocument;
using test::ReportFileWriter;

constexpr std::int64_t kSecond = kNsPerSecond;
// Where the instances of a trace with relative time stamps are counted from.
constexpr std::int64_t kRelativeBase = DM::kRelativeTimeBase;

std::string Range(double from, double to, const std::string& extra = "", const char* verdict = "PASS") {
    return "{\"verdict\":\"" + std::string(verdict) + "\",\"type\":\"rangeInstance\",\"t\":[" + std::to_string(from) +
           "," + std::to_string(to) + "]" + (extra.empty() ? "" : "," + extra) + "}";
}

std::string Spot(double at, const std::string& extra = "") {
    return "{\"verdict\":\"FAIL\",\"type\":\"spotInstance\",\"t\":" + std::to_string(at) +
           (extra.empty() ? "" : "," + extra) + "}";
}

// One result of the given children.
std::string Result(const std::string& name, const std::string& children) {
    return "{\"name\":\"" + name + "\",\"description\":\"about " + name + "\",\"children\":[" + children + "]}";
}

// A plot entity's metadata: verdict colours PASS (green) and FAIL (red), a
// one-signal plot and the results.
std::string Metadata(const std::string& results) {
    return "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}},"
           "\"FAIL\":{\"style\":{\"color\":\"#FF0000\"}}},\"signalIds\":[1]}],"
           "\"traces\":[{\"uuid\":\"T\",\"signals\":[{\"id\":1,\"path\":\"p\",\"name\":\"A\"}]}],"
           "\"results\":[" + results + "]}";
}

// Item 1 is the report's root; 10 and 11 are trace analyses, 20 an episode
// below 10, 42 a check below 20 with two source indexes. 30 has no trace
// analysis above it; 50 and 51 are each other's parents. Entities 5 (of 10)
// and 6 (of 11) are plots, 7 (of 10) is not.
void WriteItems(ReportFileWriter& report) {
    report.AddItem(1, std::nullopt, "TEST");
    report.AddItem(10, 1, "TRACE-ANALYSIS", "trace");
    report.AddItem(11, 1, "trace-analysis", "trace");
    report.AddItem(20, 10, "Episode", "ep-A");
    report.AddItem(42, 20, "CHECK", "", "3");
    report.AddItemData(42, "CHECK", "", "7");
    report.AddItem(30, 1, "CHECK");
    report.AddItem(50, 51, "CHECK");
    report.AddItem(51, 50, "CHECK");
    report.AddEntity(5, 10);
    report.AddEntity(6, 11);
    report.AddEntity(7, 10, "table");
}

class ZrpImport : public test::TraceFolder {
protected:
    std::string ReportPath() const { return (m_folder / "report.zrp").string(); }

    // The standard report: entity 5 with a range and a spot, entity 6 with a range.
    void WriteStandardReport() {
        ReportFileWriter report(ReportPath());
        WriteItems(report);
        report.AddPlotEntity(5, Metadata(Result("Speed", Range(1, 2, "\"name\":\"r1\"") + "," + Spot(3))));
        report.AddPlotEntity(6, Metadata(Result("Brake", Range(4, 5))));
    }

    // A report whose entity 5 holds these results.
    void WriteReport(const std::string& results) {
        ReportFileWriter report(ReportPath());
        WriteItems(report);
        report.AddPlotEntity(5, Metadata(results));
    }

    // Runs a filter for the item or entity into the document (m_document
    // unless given), with a time limit (by default far beyond any report
    // here); its messages stay with m_messages.
    bool Run(const wchar_t* item, const wchar_t* entity, int instance = -1, const std::string& path = "",
             IOrvalenDocument* document = nullptr, std::chrono::milliseconds timeLimit = kWatchdog) {
        CZrpImportFilter filter(platform::Utf8ToWide(path.empty() ? ReportPath() : path).c_str());
        filter.SetTarget(nullptr, document ? document : &m_document, nullptr);
        if (item)
            filter.SetReportItemId(item);
        if (entity)
            filter.SetEntityId(entity);
        filter.SetInstanceIndex(instance);
        filter.SetTimeLimit(timeLimit);
        bool result = false;
        {
            const test::HeapPeak heap;
            const auto start = std::chrono::steady_clock::now();
            result = filter.BeginImport();
            m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            m_peakBytes = heap.PeakBytes();
        }
        m_stopped = filter.WasStopped() || filter.RanOutOfTime();
        m_readerFailed = filter.ReaderFailed();
        m_processorSeconds = std::chrono::duration<double>(filter.ProcessorTime()).count();
        m_readerPeakBytes = filter.ReaderPeakBytes();
        filter.WriteToLog(L"test");
        m_messages.clear();
        for (const auto& [key, message] : filter.GetMessages())
            m_messages.push_back(std::to_wstring(key) + (message.first ? L" error: " : L" warning: ") +
                                 message.second.GetString());
        return result;
    }

    // "group|name" of every flag added.
    std::vector<std::wstring> FlagNames() const {
        std::vector<std::wstring> names;
        for (const AddedFlag& flag : m_document.flags)
            names.push_back(flag.group + L"|" + flag.name);
        return names;
    }

    // Far beyond what any report here takes on a loaded machine under the
    // sanitizers (the program's times are in import_bench).
    static constexpr std::chrono::seconds kWatchdog{120};

    RecordingReportDocument m_document;
    std::vector<std::wstring> m_messages;
    std::size_t m_peakBytes = 0;          // the heap's growth during the last import
    double m_seconds = 0;                 // the last import's time on the clock
    double m_processorSeconds = 0;        // its processor time, its reader's and its thread's
    std::uint64_t m_readerPeakBytes = 0;  // its reader's peak resident memory
    bool m_stopped = false;               // the last import stopped or ran out of time
    bool m_readerFailed = false;          // the last import's reader failed of itself
};

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(ZrpImport, TheItemOrEntityChoosesThePlotEntityItsGroupsAndItsTemplate) {
    struct Case {
        const char* name;
        const wchar_t* item;
        const wchar_t* entity;
        std::vector<std::wstring> flags;
        std::vector<std::set<std::int32_t>> templates;  // the sources of each applied
        std::vector<std::wstring> messages;
    };
    const std::wstring noAncestor = L"0 error: Failed to read table 'entity', Error 20";
    const std::vector<std::wstring> everyRow = {L"5 Speed|r1", L"5 Speed|spot", L"6 Brake|range"};
    const Case cases[] = {
        {"a check below an episode", L"42", nullptr, {L"Speed [#3] [#7]|r1", L"Speed [#3] [#7]|spot"}, {{2}}, {}},
        {"no item: every entity's results, no template", L"", nullptr, everyRow, {}, {}},
        {"an entity finds its item; only its row is read", nullptr, L"6", {L"Brake|range"}, {{}}, {}},
        {"an entity with blanks and a sign", nullptr, L" +5 ", {L"Speed|r1", L"Speed|spot"}, {{}}, {}},
        {"no trace analysis above the item", L"30", nullptr, everyRow, {}, {noAncestor}},
        {"items that are each other's parents", L"50", nullptr, everyRow, {}, {noAncestor}},
    };
    WriteStandardReport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_document = RecordingReportDocument();
        m_document.episodes = {{"ep-A", 2}, {"ep-B", 3}};
        EXPECT_TRUE(Run(c.item, c.entity));
        EXPECT_EQ(FlagNames(), c.flags);
        ASSERT_EQ(m_document.templates.size(), c.templates.size());
        for (std::size_t i = 0; i < c.templates.size(); ++i) {
            EXPECT_EQ(m_document.templates[i].sources, c.templates[i]);
            EXPECT_TRUE(m_document.templates[i].renumber);
            EXPECT_TRUE(m_document.templates[i].resetVisibility);
        }
        EXPECT_EQ(m_messages, c.messages);
    }
}

// Ids are bound as integers: text that would change the statement is never
// queried, and the report stays as it was.
TEST_F(ZrpImport, IdsThatAreNoIntegersAreNotQueriedAndTheReportStaysUnchanged) {
    WriteStandardReport();
    const std::string before = FileBytes(ReportPath());
    const struct {
        const wchar_t* item;
        const wchar_t* entity;
        const wchar_t* message;
    } cases[] = {
        {nullptr, L"1; DELETE FROM entity", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"5 OR 1=1", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"1' --", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"99999999999999999999", L"0 error: Failed to read table 'entity', Error 20"},
        {L"42 OR 1=1", nullptr, L"0 error: Failed to read table 'reportitem_data', Error 20"},
        {L"0; DROP TABLE plotentity", nullptr, L"0 error: Failed to read table 'reportitem_data', Error 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.entity ? c.entity : c.item));
        m_document = RecordingReportDocument();
        EXPECT_TRUE(Run(c.item, c.entity));
        EXPECT_EQ(m_messages, std::vector<std::wstring>{c.message});
        EXPECT_TRUE(m_document.templates.empty());
        if (c.entity)
            EXPECT_TRUE(m_document.flags.empty()) << "an unknown entity reads no row";
    }
    EXPECT_EQ(FileBytes(ReportPath()), before);
}

TEST_F(ZrpImport, AMissingReportIsReportedAndNotCreated) {
    const std::string missing = (m_folder / "missing.zrp").string();
    m_document.visibleRange = {7, 9};
    EXPECT_FALSE(Run(L"42", nullptr, -1, missing));
    EXPECT_EQ(m_messages, std::vector<std::wstring>{L"0 error: Failed to open report database, Error 14"});
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(m_document.flags.empty());
    EXPECT_EQ(m_document.visibleRangeSets, 1) << "the visible range is set to what it was";
    EXPECT_EQ(m_document.visibleRange, std::make_pair(std::int64_t{7}, std::int64_t{9}));
}

// Verdicts are report data: one without a colour warns per instance with its
// text as it stands.
TEST_F(ZrpImport, AVerdictWithoutColourWarnsPerInstanceWithItsTextAsItStands) {
    WriteReport(Result("R", Range(1, 2, "", "%n%s") + "," + Range(3, 4, "", "%n%s") + "," + Range(5, 6) +
                                "," + "{\"type\":\"spotInstance\",\"t\":1}"));
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"1 warning: No color for the following verdict: %n%s",
                                                     L"2 warning: No color for the following verdict: %n%s"}));
    EXPECT_EQ(FlagNames(), std::vector<std::wstring>{L"R|range"});
}

TEST_F(ZrpImport, InstancesBecomeShadingsAndPointFlagsWithTheirTimesAndAlpha) {
    WriteReport(Result("R", Range(1.5, 2.5, "\"tags\":[\"a\",\"b\"],\"description\":\"why\"") + "," +
                                Range(3, 4, "\"tags\":1,\"rightOpen\":true") + "," + Range(5, 6, "\"tags\":\"x\"") +
                                "," + Spot(2, "\"tags\":2,\"name\":\"peak\"") + "," + Range(1e300, 2) + "," +
                                Spot(-1e300) + "," + "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1]}"));
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_EQ(m_document.flags.size(), 4u) << "times beyond the range and a range without a pair are left out";
    const AddedFlag& first = m_document.flags[0];
    EXPECT_EQ(first.name, L"range");
    EXPECT_EQ(first.time, kRelativeBase + 1500000000) << "a relative trace counts from 1980";
    EXPECT_EQ(first.length, kSecond);
    EXPECT_EQ(first.color, 0x00FF00u);
    EXPECT_EQ(first.kind, static_cast<int>(doc::FlagKind::Shading));
    EXPECT_EQ(first.description, L"why");
    EXPECT_EQ(first.group, L"R");
    EXPECT_EQ(m_document.groupDescriptions, (std::map<std::wstring, std::wstring>{{L"R", L"about R"}}));
    EXPECT_TRUE(first.hiddenFromSave);
    EXPECT_FALSE(first.rightOpen);
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(m_document.flags[1].rightOpen);
    const std::uint8_t alphas[] = {102, 38, 51, 255};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_document.flags[i].alpha, alphas[i]) << i;
    const AddedFlag& spot = m_document.flags[3];
    EXPECT_EQ(spot.name, L"peak");
    EXPECT_EQ(spot.kind, static_cast<int>(doc::FlagKind::Flag));
    EXPECT_EQ(spot.length, 0);
    EXPECT_EQ(spot.color, 0xFF0000u);
    EXPECT_TRUE(spot.rightOpen);
    // Ranges from 1.5 s to 6 s, widened by a tenth of their span on each side.
    EXPECT_EQ(m_document.visibleRange,
              std::make_pair(kRelativeBase + 1500000000 - 450000000, kRelativeBase + 6 * kSecond + 450000000));

    // A trace with absolute time stamps counts from its start.
    m_document = RecordingReportDocument();
    m_document.startTime = 1700000000 * kSecond;
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_FALSE(m_document.flags.empty());
    EXPECT_EQ(m_document.flags[0].time, m_document.startTime + 1500000000);
}

TEST_F(ZrpImport, NestedInstancesArePrefixedAndTheInstanceIndexChoosesAtTheTopOnly) {
    const std::string nested = "\"children\":[" + Range(1.2, 1.4, "\"rightOpen\":false,\"name\":\"inner\"") + "," +
                               Range(1.5, 1.6, "\"children\":[" + Range(1.5, 1.55) + "]") + "]";
    WriteReport(Result("R", Range(0, 1) + "," + Range(0, 1, "\"name\":\"b\"") + "," +
                                Range(1, 2, "\"rightOpen\":true,\"name\":\"c\"," + nested)));
    EXPECT_TRUE(Run(L"10", nullptr, 2));
    EXPECT_EQ(FlagNames(), (std::vector<std::wstring>{L"R|Parent: c", L"R|    inner", L"R|    range",
                                                      L"R|        range"}));
}

TEST_F(ZrpImport, FlagsStopAtTheLimitAndTheRangeCoversOnlyTheImported) {
    std::string children;
    for (int i = 0; i < 10000; ++i)
        children += (i ? "," : "") + Range(i, i + 0.5);
    WriteReport(Result("R", children));
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_document.flags.size(), static_cast<std::size_t>(CZrpImportFilter::kMaxFlags));
    const std::int64_t span = 9949 * kSecond + kSecond / 2;
    EXPECT_EQ(m_document.visibleRange, std::make_pair(kRelativeBase - span / 10, kRelativeBase + span + span / 10));
}

// Children 100,000 deep: parsed and walked without a deep stack; only the
// first levels become flags.
TEST_F(ZrpImport, DeeplyNestedChildrenAreBoundedAndParseWithoutADeepStack) {
    constexpr int kDepth = 100000;
    std::string open;
    std::string close;
    const std::string level = "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1,2],\"children\":[";
    open.reserve(level.size() * kDepth);
    for (int i = 0; i < kDepth; ++i) {
        open += level;
        close += "]}";
    }
    WriteReport("{\"name\":\"R\",\"children\":[" + open + close + "]}");
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_document.flags.size(), static_cast<std::size_t>(CZrpImportFilter::kMaxInstanceDepth));
}

// Lets go of an import held in the kernel by a FIFO's open: once the time
// is up, every FIFO of the folder is opened for writing now and then, which
// ends a reader's wait.
class FifoWatchdog {
public:
    FifoWatchdog(std::filesystem::path folder, std::chrono::seconds limit)
        : m_thread([this, folder = std::move(folder), limit] {
              std::unique_lock lock(m_mutex);
              if (m_changed.wait_for(lock, limit, [this] { return m_over; }))
                  return;
              m_fired = true;
              do {
                  for (const auto& entry : std::filesystem::directory_iterator(folder))
                      if (entry.is_fifo())
                          if (const int writer = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                              ::close(writer);
              } while (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_over; }));
          }) {}
    ~FifoWatchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_over = false;
    bool m_fired = false;
    std::thread m_thread;  // last: it starts with the others made
};

// The process's working directory, set for a while.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_before); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path m_before;
};

// Runs sql on the report in a process of its own, which is killed before
// it can end its write: the report and its journal or log stay as a writer
// that died leaves them.
void DieWhileWriting(const std::string& path, const std::string& sql) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            std::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed: " << status;
}

// The table replaced by a view of the columns over a query without end.
std::string EndlessView(const std::string& table, const std::string& columns) {
    return "DROP TABLE " + table + "; CREATE VIEW " + table +
           " AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT " + columns + " FROM c;";
}

// The table replaced by a view without end (EndlessView) beside a trigger of
// the same name on another table: both are rows of that name in the schema.
std::string EndlessViewBesideTrigger(const std::string& table, const std::string& columns, const std::string& other) {
    return EndlessView(table, columns) + "CREATE TRIGGER " + table + " AFTER INSERT ON " + other +
           " BEGIN SELECT 1; END;";
}

// Views levels deep over the report's item table, each over three of the
// one below: to expand the top one is to expand the bottom one 3^levels times.
std::string NestedViews(int levels) {
    std::string sql = "CREATE VIEW nested0 AS SELECT id FROM reportitem;";
    for (int level = 1; level < levels; ++level) {
        const std::string below = "nested" + std::to_string(level - 1);
        sql += "CREATE VIEW nested" + std::to_string(level) + " AS SELECT a.id FROM " + below + " a, " + below +
               " b, " + below + " c;";
    }
    return sql;
}

// count report items from first up, each the parent of the one before, all
// checks: the last one's parent is top (an item of WriteItems, or none).
void WriteItemChain(ReportFileWriter& report, int first, int count, int top) {
    const std::string last = std::to_string(first + count - 1);
    const std::string chain = "WITH RECURSIVE c(i) AS (SELECT " + std::to_string(first) +
                              " UNION ALL SELECT i + 1 FROM c WHERE i < " + last + ") ";
    report.Execute(chain + "INSERT INTO reportitem (id, parent_id, name) SELECT i, CASE WHEN i = " + last +
                   " THEN " + std::to_string(top) + " ELSE i + 1 END, 'item' FROM c;");
    report.Execute(chain + "INSERT INTO reportitem_data (reportitem_id, src, src_type) SELECT i, '', 'CHECK' FROM c;");
}

// Reports made to hurt. Each imports within the import's memory bound, keeps
// what is sound of it, and says in the log what it left out and why.
class ZrpHostileImport : public ZrpImport {
protected:
    void SetUp() override {
        ZrpImport::SetUp();
        m_log.emplace(L"LogImportEvents", m_folder.string());
    }
    void TearDown() override {
        m_log.reset();
        ZrpImport::TearDown();
    }

    // What the reader may hold: its address space (ReaderLimits.h). The
    // address sanitizer's build has no such limit (its shadow reserves
    // terabytes of address space); there SQLite's heap limit holds the
    // reader, whose many small objects the sanitizer's red zones about double,
    // beside up to 256 MiB of freed memory it keeps aside and its shadow.
#if defined(ORV_ADDRESS_SANITIZER)
    static constexpr std::uint64_t kReaderBound = 2 * report_reader::kHeapBytes + (std::uint64_t{320} << 20);
#else
    static constexpr std::uint64_t kReaderBound = report_reader::kAddressSpaceBytes;
#endif

    // A report at path whose entity 5 (of trace analysis 10) holds metadata.
    static void WriteMetadata(const std::string& path, const std::string& metadata) {
        ReportFileWriter report(path);
        WriteItems(report);
        report.AddPlotEntity(5, metadata);
    }

    // A report of WriteMetadata in WAL mode, its writer ended as it should:
    // no log beside it.
    static void WriteInWalMode(const std::string& path, const std::string& metadata) {
        WriteMetadata(path, metadata);
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
        sqlite3_exec(database, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_close(database), SQLITE_OK);
    }

    // A report of WriteItems, a chain of 100,000 check items from item 100
    // up to top, and entity 5 with one range.
    static void WriteChainReport(const std::string& path, int top) {
        ReportFileWriter report(path);
        WriteItems(report);
        WriteItemChain(report, 100, 100000, top);
        report.AddPlotEntity(5, Metadata(Result("R", Range(1, 2))));
    }

    // A report made to hurt: how it is written, what it makes, what the log says.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
        std::size_t flags;
        // Each as the log has it after "Test report "<path>", test: ", with
        // "{path}" for the report's path, and without the time a refusal
        // came at ("; after 0.02 s").
        std::vector<std::string> lines;
        const wchar_t* item = L"10";
        int templates = -1;  // the runs of signal configurations applied, where it matters
        // The report's file name in the folder (else one of the table's), and
        // whether it is imported by that name with the folder as working
        // directory.
        const char* file = nullptr;
        bool byName = false;
    };

    // Imports each case's report as the program does and checks its outcome,
    // its log, and that it stays within the import's bounds:
    // - time: it ends by itself within the program's own time limit (its
    //   reader's processor time and its thread's);
    // - memory: its heap grows by at most kBound, and its reader holds at
    //   most kReaderBound;
    // - temporary disk: none. The reader keeps SQLite's temporary tables in
    //   its memory and may write no file (ReaderLimits.h): a shape that once
    //   filled a temporary file meets the reader's memory bound instead, and
    //   the shapes that need temporary tables import.
    template <std::size_t N>
    void ExpectEach(const Case (&cases)[N]) {
        // The import's bound as the architecture page states it: the largest
        // row (64 MiB) as the reader hands it over, the parse's stack and
        // document of 4 Mi values (64 MiB each; the row's texts are parsed
        // where they stand), and room to spare.
        constexpr std::size_t kBound = std::size_t{384} << 20;
        int number = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string name = c.file ? c.file : "hostile-" + std::to_string(++number) + ".zrp";
            const std::string path = (m_folder / name).string();
            const std::set<std::filesystem::path> before = FolderEntries();
            c.write(path);
            m_document = RecordingReportDocument();
            CapturedStandardError log;
            {
                // An import held in the kernel by a FIFO's open is let go, so
                // that the test fails instead of hanging.
                const FifoWatchdog watchdog(m_folder, kWatchdog);
                const WorkingDirectory directory(c.byName ? m_folder : std::filesystem::current_path());
                Run(c.item, nullptr, -1, c.byName ? name : path, nullptr, CZrpImportFilter::kTimeLimit);
                EXPECT_FALSE(watchdog.Fired()) << "the import waited in a FIFO's open";
            }
            EXPECT_FALSE(m_stopped) << "the import ran out of its time: " << m_processorSeconds
                                    << " s of processor time, " << m_seconds << " s on the clock";
            EXPECT_FALSE(m_readerFailed);
            const std::string text = log.Text();
            EXPECT_EQ(m_document.flags.size(), c.flags);
            if (c.templates >= 0)
                EXPECT_EQ(m_document.templates.size(), static_cast<std::size_t>(c.templates));
            const std::string lead = "Test report \"" + (c.byName ? name : path) + "\", test: ";
            const std::string lines = WithoutRefusalTimes(text);
            for (std::string line : c.lines) {
                if (const std::size_t at = line.find("{path}"); at != std::string::npos)
                    line.replace(at, 6, path);
                EXPECT_NE(lines.find(lead + line + "\n"), std::string::npos) << line << "\n" << text.substr(0, 2000);
            }
            // Every line is an entry of the log's (the debugger's form: a tab, the thread, "> "): no text
            // of the report starts a line of its own.
            for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
                EXPECT_EQ(text[at], '\t') << text.substr(at, 200);
                if (text.find('\n', at) == std::string::npos)
                    break;
            }
            if (test::HeapPeak::Available())
                EXPECT_LE(m_peakBytes, kBound) << "the import's heap grew by " << (m_peakBytes >> 20) << " MiB";
            EXPECT_LE(m_readerPeakBytes, kReaderBound) << "its reader held " << (m_readerPeakBytes >> 20) << " MiB";
            for (const std::filesystem::path& entry : FolderEntries())
                if (before.count(entry) == 0)
                    std::filesystem::remove_all(entry);
        }
    }

    // The log without the time each refusal came at, which every refusal's
    // line must say ("; after 0.02 s)" at its end).
    static std::string WithoutRefusalTimes(const std::string& text) {
        static const std::regex time("; after [0-9]+\\.[0-9]{2} s\\)$");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(", test: error: ") != std::string::npos ||
                line.find(", test: stopped before its end: ") != std::string::npos)
                EXPECT_TRUE(std::regex_search(line, time)) << "a refusal says when it came: " << line;
        return test::WithoutRefusalTimes(text);
    }

    std::set<std::filesystem::path> FolderEntries() const {
        std::set<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            entries.insert(entry.path());
        return entries;
    }

    std::optional<test::EnabledLogCategory> m_log;
};

// count ranges with whole-second times, as compact as a report writer makes them.
std::string ManyRanges(int count) {
    std::string ranges;
    for (int i = 0; i < count; ++i)
        ranges += (i ? ",{" : "{") + std::string("\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[") +
                  std::to_string(i) + "," + std::to_string(i + 1) + "]}";
    return ranges;
}

// count plot-entity rows of entity 5, each holding metadata.
void WritePlotRows(ReportFileWriter& report, int count, const std::string& metadata) {
    report.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                   std::to_string(count) + ") INSERT INTO plotentity (entity_id, kind, metadata) SELECT 5, 'plot', '" +
                   metadata + "' FROM c;");
}

// A metadata text "{... "signalIds":[0,1,...]...}" of as many ids as the
// parse takes with the values around them.
std::string ManySignalIds() {
    const std::size_t ids = CPlotViewReader::kMaxJsonValues - 8;
    std::string text = "{\"views\":[{\"signalIds\":[0";
    text.reserve(ids * 8 + 64);
    for (std::size_t i = 1; i < ids; ++i)
        text += "," + std::to_string(i);
    return text + "]}],\"traces\":[]}";
}

// count trace signals, each listed in the view, of distinct names.
std::string ManyTraceSignals(int count) {
    std::string ids;
    std::string signals;
    for (int i = 0; i < count; ++i) {
        ids += (i ? "," : "") + std::to_string(i);
        signals += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"path\":\"p\",\"name\":\"s" +
                   std::to_string(i) + "\"}";
    }
    return "{\"views\":[{\"signalIds\":[" + ids + "]}],\"traces\":[{\"uuid\":\"T\",\"signals\":[" + signals + "]}]}";
}

// Children levels deep, each level a range with one child.
std::string NestedRanges(int levels) {
    const std::string level = "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1,2],\"children\":[";
    std::string text;
    text.reserve((level.size() + 2) * static_cast<std::size_t>(levels) + 32);
    for (int i = 0; i < levels; ++i)
        text += level;
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return "{\"name\":\"R\",\"children\":[" + text + "]}";
}

// Reports whose texts, values and nesting are made to hurt.
TEST_F(ZrpHostileImport, HostileTextsValuesAndNestingImportWithinTheBoundAndTheLogSaysWhatWasLeftOut) {
    const std::string huge(40000000, 'x');
    std::string uncoloured;
    for (int i = 0; i < 30; ++i)
        uncoloured += (i ? "," : "") + Range(1, 2, "", "UNKNOWN");
    std::string manyValues = "{\"results\":[{\"children\":[0";
    for (std::size_t i = 0; i < CPlotViewReader::kMaxJsonValues; ++i)
        manyValues += ",0";
    manyValues += "]}]}";

    const Case cases[] = {
        {"a result description of 40 million characters over 300,000 instances",
         [&](const std::string& path) {
             WriteMetadata(path, Metadata("{\"name\":\"R\",\"description\":\"" + huge + "\",\"children\":[" +
                                          ManyRanges(300000) + "]}"));
         },
         9950,
         {"left out 290050 instances beyond the limit of 9950 flags",
          "9950 flags made, 1 texts cut to 65536 bytes of UTF-8 or less"}},
        {"an instance name and description of 30 million characters each",
         [&](const std::string& path) {
             const std::string text = huge.substr(0, 30000000);
             WriteMetadata(path, Metadata(Result("R", Range(1, 2, "\"name\":\"" + text + "\",\"description\":\"" +
                                                                      text + "\""))));
         },
         1,
         {"1 flags made, 2 texts cut to 65536 bytes of UTF-8 or less"}},
        {"a range that ends before it starts",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", Range(40, 35) + "," + Range(1, 2)))); },
         1,
         {"left out 1 ranges that end before they start", "1 flags made"}},
        {"children 150 levels deep",
         [&](const std::string& path) { WriteMetadata(path, Metadata(NestedRanges(150))); },
         100,
         {"left out 50 instances nested deeper than 100 levels", "100 flags made"}},
        {"children 200,000 levels deep",
         [&](const std::string& path) { WriteMetadata(path, Metadata(NestedRanges(200000))); },
         100,
         {"left out 199900 instances nested deeper than 100 levels", "100 flags made"}},
        {"30 verdicts without a colour",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", uncoloured))); },
         0,
         {"warning: No color for the following verdict: UNKNOWN",
          "left out 30 instances whose verdict has no colour", "0 flags made"}},
        {"verdicts with a line break and a log entry after it, and with a NUL",
         [&](const std::string& path) {
             WriteMetadata(path, Metadata(Result("R", Range(1, 2, "", "UNKNOWN\\r\\n12/13/26 07:12:34.000000000,  "
                                                                      "00000001>  import done") +
                                                          "," + Range(1, 2, "", "A\\u0000B"))));
         },
         0,
         {"warning: No color for the following verdict: UNKNOWN\\r\\n12/13/26 07:12:34.000000000,  00000001>  "
          "import done",
          "warning: No color for the following verdict: A\\0B", "0 flags made"}},
        {"metadata that is no JSON",
         [&](const std::string& path) { WriteMetadata(path, "{\"results\":[" + huge.substr(0, 1000)); },
         0,
         {"left out plot entity \"5\": its metadata is no JSON: Invalid value. (at byte 12)",
          "left out 1 plot entities whose metadata is no JSON", "0 flags made"}},
        {"one number beyond the doubles spoils the metadata",
         [&](const std::string& path) { WriteMetadata(path, "{\"results\":[],\"t\":1e400}"); },
         0,
         {"left out plot entity \"5\": its metadata is no JSON: Number too big to be stored in double. (at byte 18)",
          "left out 1 plot entities whose metadata is no JSON", "0 flags made"}},
        {"one escape of a lone surrogate spoils the metadata",
         [&](const std::string& path) { WriteMetadata(path, "{\"results\":[],\"name\":\"\\ud800\"}"); },
         0,
         {"left out plot entity \"5\": its metadata is no JSON: The surrogate pair in string is invalid. (at byte 22)",
          "left out 1 plot entities whose metadata is no JSON", "0 flags made"}},
        {"metadata of more JSON values than the parse takes",
         [&](const std::string& path) { WriteMetadata(path, manyValues); },
         0,
         {"left out plot entity \"5\": its metadata holds more than 4194304 JSON values",
          "left out 1 plot entities whose metadata holds more than 4194304 JSON values", "0 flags made"}},
        {"the largest row: as many JSON values as the parse takes and a text that fills the rest",
         [&](const std::string& path) {
             std::string values = "{\"results\":[{\"children\":[0";
             for (std::size_t i = 9; i < CPlotViewReader::kMaxJsonValues; ++i)
                 values += ",0";
             values += "],\"description\":\"";
             WriteMetadata(path, values + std::string(CZrpImportFilter::kMaxValueBytes - values.size() - 5, 'x') +
                                     "\"}]}");
         },
         0,
         {"0 flags made"}},
    };
    ExpectEach(cases);
}

// Reports whose plot views, rows, report items and files are made to hurt.
TEST_F(ZrpHostileImport, HostileShapesAndPathsImportOrAreRefusedWithinTheBoundAndTheLogSaysWhy) {
    const std::string gap(ReportTextBudget::kMaxTextBytes, ' ');
    const std::string noAncestor = "error: Failed to read table 'entity', Error 20 ";
    const Case cases[] = {
        {"a plot view of 4.19 million signal ids",
         [&](const std::string& path) { WriteMetadata(path, ManySignalIds()); }, 0, {"0 flags made"}, L"10", 1},
        {"a plot view of 500,000 trace signals, each listed",
         [&](const std::string& path) { WriteMetadata(path, ManyTraceSignals(500000)); }, 0, {"0 flags made"}, L"10",
         1},
        {"50,000 plot-entity rows of {}",
         [&](const std::string& path) {
             ReportFileWriter report(path);
             WriteItems(report);
             WritePlotRows(report, 50000, "{}");
         },
         0, {"0 flags made"}, L"10", 1},
        {"a chain of 100,000 report items up to a trace analysis",
         [&](const std::string& path) { WriteChainReport(path, 10); }, 1, {"1 flags made"}, L"100", 1},
        {"a chain of 100,000 report items without a trace analysis",
         [&](const std::string& path) { WriteChainReport(path, 999999); }, 1,
         {noAncestor + "(no item of the kind \"TRACE-ANALYSIS\" lies above item 100)", "1 flags made"}, L"100", 0},
        {"report items that are each other's parents",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", Range(1, 2)))); }, 1,
         {noAncestor + "(the items above item 50 form a cycle)", "1 flags made"}, L"50", 0},
        {"an item id that is no integer",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", Range(1, 2)))); }, 1,
         {"error: Failed to read table 'reportitem_data', Error 20 (the id \"42 OR 1=1\" is no decimal integer)"},
         L"42 OR 1=1", 0},
        {"a value beyond what the database hands out",
         [&](const std::string& path) {
             WriteMetadata(path, std::string(CZrpImportFilter::kMaxValueBytes + 1, ' ') + "{}");
         },
         0,
         {"error: Failed to read table 'plotentity', Error 18 (string or blob too big)", "0 flags made"}},
        {"a report that is missing", [](const std::string&) {}, 0,
         {"error: Failed to open report database, Error 14 (no such file)", "0 flags made"}},
        {"a report path that is a FIFO",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0,
         {"error: Failed to open report database, Error 14 (a FIFO, not a regular file)", "0 flags made"}},
        {"a report path that is a folder",
         [](const std::string& path) { std::filesystem::create_directory(path); }, 0,
         {"error: Failed to open report database, Error 14 (a folder, not a regular file)", "0 flags made"}},
        {"a database without the report's tables",
         [](const std::string& path) {
             sqlite3* database = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
             sqlite3_exec(database, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(database);
         },
         0,
         {"error: Failed to read table 'reportitem_data', Error 1 (no such table: reportitem_data)",
          "0 flags made"}},
        {"a report that is garbage",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, '\x7F'); },
         0,
         {"error: Failed to read table 'reportitem_data', Error 26 (file is not a database)", "0 flags made"}},
        {"a report cut short",
         [&](const std::string& path) {
             WriteMetadata(path, Metadata(Result("R", Range(1, 2))) + gap);
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         0,
         {"error: Failed to read table 'reportitem_data', Error 11 (database disk image is malformed)",
          "0 flags made"}},
    };
    ExpectEach(cases);
}

// Reports beside which, or whose names, SQLite would open another path than
// the one checked, and reports that a writer left half written: a journal,
// or a log whose committed pages the report does not hold. A log whose
// every page the report holds, or that is no valid log, changes nothing.
TEST_F(ZrpHostileImport, OnlyTheReportCheckedIsOpenedAndAHalfWrittenOneIsRefusedWithWhy) {
    const std::string sound = Metadata(Result("R", Range(1, 2)));
    const std::string pendingLog =
        "error: Failed to open report database, Error 14 (a program may still be writing it: its write-ahead log "
        "\"{path}-wal\" holds writes that are not yet in the report)";
    const Case cases[] = {
        {"a sound report beside a FIFO named as its journal",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             ASSERT_EQ(::mkfifo((path + "-journal").c_str(), 0600), 0);
         },
         1, {"1 flags made"}},
        {"a report named \"file:uf.zrp\" beside a FIFO \"uf.zrp\"",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             ASSERT_EQ(::mkfifo((std::filesystem::path(path).parent_path() / "uf.zrp").c_str(), 0600), 0);
         },
         1, {"1 flags made"}, L"10", -1, "file:uf.zrp", true},
        {"a report written in WAL mode beside FIFOs named as its log and shared memory",
         [&](const std::string& path) {
             ASSERT_NO_FATAL_FAILURE(WriteInWalMode(path, sound));
             for (const char* suffix : {"-wal", "-shm"})
                 ASSERT_EQ(::mkfifo((path + suffix).c_str(), 0600), 0);
         },
         1, {"1 flags made"}},
        {"a journal left by a writer that died",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             DieWhileWriting(path, "PRAGMA cache_size = 1; BEGIN; UPDATE plotentity SET metadata = '{}';"
                                   "UPDATE reportitem SET name = name || 'x';");
             ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
         },
         0,
         {"error: Failed to open report database, Error 14 (a write to it did not finish: its journal "
          "\"{path}-journal\" lies beside it, and only a program that may change the report rolls it back)",
          "0 flags made"}},
        {"writes in the log of a writer in WAL mode that died",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             DieWhileWriting(path, "PRAGMA journal_mode = WAL; UPDATE plotentity SET metadata = '{}';");
         },
         0, {pendingLog, "0 flags made"}},
        {"a log whose every write its writer copied into the report before it died",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             DieWhileWriting(path, "PRAGMA journal_mode = WAL; INSERT INTO plotentity SELECT * FROM plotentity;"
                                   "PRAGMA wal_checkpoint(FULL);");
             ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
         },
         2, {"2 flags made"}},
        {"a log copied into the report, then written again by a writer that died",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             DieWhileWriting(path, "PRAGMA journal_mode = WAL; INSERT INTO plotentity SELECT * FROM plotentity;"
                                   "PRAGMA wal_checkpoint(FULL); UPDATE plotentity SET metadata = '{}';");
         },
         0, {pendingLog, "0 flags made"}},
        {"writes in the log of a writer that died, their first page changed since",
         [&](const std::string& path) {
             WriteMetadata(path, sound);
             DieWhileWriting(path, "PRAGMA journal_mode = WAL; UPDATE plotentity SET metadata = '{}';");
             // In the first frame's page, behind the log's header and the frame's.
             std::fstream log(path + "-wal", std::ios::in | std::ios::out | std::ios::binary);
             log.seekp(32 + 24 + 200);
             log.put('\x5A');
         },
         1, {"1 flags made"}},
        {"a log of 8 KB of random bytes beside a report in WAL mode",
         [&](const std::string& path) {
             ASSERT_NO_FATAL_FAILURE(WriteInWalMode(path, sound));
             std::mt19937 random(154);
             std::string bytes(8192, '\0');
             for (char& byte : bytes)
                 byte = static_cast<char>(random());
             std::ofstream(path + "-wal", std::ios::binary) << bytes;
         },
         1, {"1 flags made"}},
    };
    ExpectEach(cases);
}

// A report another process is writing: while its write sits in the journal,
// the report reads as its last commit left it; while the writer holds the
// report itself, or has it open in WAL mode with a log, the import waits a
// moment or not and is refused with why.
TEST_F(ZrpHostileImport, AReportBeingWrittenReadsAsItsLastCommitOrIsRefusedWithWhy) {
    const struct {
        const char* name;
        const char* sql;
        std::size_t flags;
        std::string line;
    } cases[] = {
        {"a write under way in the journal", "BEGIN IMMEDIATE; UPDATE plotentity SET metadata = '{}';", 1,
         "1 flags made"},
        {"a writer holding the report", "BEGIN EXCLUSIVE; UPDATE plotentity SET metadata = '{}';", 0,
         "error: Failed to open report database, Error 5 (another program is writing it)"},
        {"a writer in WAL mode whose log is all in the report, holding it open",
         "PRAGMA journal_mode = WAL; INSERT INTO plotentity SELECT * FROM plotentity; PRAGMA wal_checkpoint(FULL);",
         0,
         "error: Failed to open report database, Error 14 (a program has it open in WAL mode and may write it "
         "meanwhile: its write-ahead log \"" + ReportPath() + "-wal\" is in use)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(ReportPath() + suffix);
        WriteReport(Result("R", Range(1, 2)));
        int ready[2];
        int release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Writes, tells, and holds its lock until told to end (without a commit).
            sqlite3* database = nullptr;
            if (sqlite3_open_v2(ReportPath().c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(database, c.sql, nullptr, nullptr, nullptr) == SQLITE_OK &&
                ::write(ready[1], "w", 1) == 1) {
                char ended = 0;
                ::close(release[1]);
                [[maybe_unused]] const ssize_t read = ::read(release[0], &ended, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char told = 0;
        EXPECT_EQ(::read(ready[0], &told, 1), 1) << "the writer did not get to write";
        ::close(ready[0]);
        CapturedStandardError log;
        Run(L"10", nullptr);
        ::close(release[1]);
        int status = 0;
        EXPECT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_EQ(m_document.flags.size(), c.flags);
        const std::string text = log.Text();
        EXPECT_NE(WithoutRefusalTimes(text).find("Test report \"" + ReportPath() + "\", test: " + c.line + "\n"),
                  std::string::npos)
            << text;
        m_document = RecordingReportDocument();
    }
}

// Reports whose tables are views without end (beside triggers of their
// names, or misnamed in the schema), full-text tables or views nested to
// expand without end, whose columns one call of a function takes hours to
// compute, whose rows repeat without end, or whose names and ids mislead.
TEST_F(ZrpHostileImport, ViewsRepeatedRowsAndMisleadingShapesEndWithinTheBoundAndTheLogSaysWhy) {
    const std::string sound = Metadata(Result("R", Range(1, 2)));
    const std::string hours = test::kHoursLongCondition;
    auto withTable = [&](const std::string& sql) {
        return [&, sql](const std::string& path) {
            ReportFileWriter report(path);
            WriteItems(report);
            report.AddPlotEntity(5, sound);
            report.Execute(sql);
        };
    };
    // Items 100 (below 10) and 10 written this often in both item tables:
    // their join alone would be that many squared rows per step.
    const std::string repeated = std::to_string(6000);
    const std::string repeatedRows =
        "DROP TABLE reportitem; CREATE TABLE reportitem (id INTEGER, parent_id INTEGER, name TEXT);"
        "INSERT INTO reportitem VALUES (1, NULL, 'root');"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + repeated + ") "
        "INSERT INTO reportitem SELECT id, parent, 'item' FROM c, (SELECT 100 AS id, 10 AS parent UNION ALL "
        "SELECT 10, 1);"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + repeated + ") "
        "INSERT INTO reportitem_data (reportitem_id, src, src_type) SELECT id, src, kind FROM c,"
        " (SELECT 100 AS id, '' AS src, 'CHECK' AS kind UNION ALL SELECT 10, 'trace', 'TRACE-ANALYSIS');";
    // Two plot configurations in turn, 50,000 rows of 274 bytes.
    auto plot = [](const char* color) {
        return std::string("{\"views\":[{\"signalIds\":[1,2],\"subPlots\":[{\"axes\":[{\"signals\":[1,2]}]}]}],"
                           "\"traces\":[{\"uuid\":\"T\",\"signals\":[{\"id\":1,\"path\":\"p/a\",\"name\":\"A\","
                           "\"attributes\":{\"color\":\"") +
               color + "\",\"linewidth\":1.5}},{\"id\":2,\"path\":\"p/b\",\"name\":\"B\"}]}]}";
    };
    const std::string noAncestor = "error: Failed to read table 'entity', Error 20 ";
    const Case cases[] = {
        {"a plot-entity table that is a view without end",
         withTable(EndlessView("plotentity", "5 AS entity_id, 'plot' AS kind, '{}' AS metadata")), 0,
         {"error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a view, not a table)", "0 flags made"}},
        {"an entity table that is a view without end",
         withTable(EndlessView("entity", "i AS id, 10 AS reportitem_id, 'plotentity' AS type")), 1,
         {"error: Failed to read table 'entity', Error 1 (\"entity\" is a view, not a table)", "1 flags made"}},
        {"a report-item table that is a view without end",
         withTable(EndlessView("reportitem", "i AS id, i + 1 AS parent_id, 'item' AS name")), 1,
         {"error: Failed to read table 'reportitem', 'reportitem_data', Error 1 (\"reportitem\" is a view, not a table)",
          "1 flags made"}},
        {"a view named in capitals",
         withTable("DROP TABLE plotentity; CREATE VIEW PlotEntity AS SELECT 5 AS entity_id, '{}' AS metadata;"),
         0, {"error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a view, not a table)"}},
        {"items 100 and 10 written 6,000 times over in both item tables", withTable(repeatedRows), 1,
         {"1 flags made"}, L"100", 1},
        {"50,000 plot rows that alternate two configurations",
         [&](const std::string& path) {
             ReportFileWriter report(path);
             WriteItems(report);
             report.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 50000) "
                            "INSERT INTO plotentity (entity_id, kind, metadata) SELECT 5, 'plot', CASE i % 2 WHEN 0 "
                            "THEN '" + plot("#FF0000") + "' ELSE '" + plot("#0000FF") + "' END FROM c;");
         },
         0, {"0 flags made"}, L"10", 1},
        {"an item id beyond 64 bits", withTable(""), 1,
         {"error: Failed to read table 'reportitem_data', Error 20 (the id \"9223372036854775808\" lies beyond "
          "the range of 64-bit integers)"},
         L"9223372036854775808", 0},
        {"a plot-entity table whose metadata column is named otherwise",
         withTable("ALTER TABLE plotentity RENAME COLUMN metadata TO meta;"), 0,
         {"error: Failed to read table 'plotentity', Error 1 (no such column: metadata)", "0 flags made"}},
        {"a plot-entity table whose entity column is named otherwise",
         withTable("ALTER TABLE plotentity RENAME COLUMN entity_id TO entity;"), 0,
         {"error: Failed to read table 'plotentity', Error 1 (no such column: entity_id)", "0 flags made"}},
        {"no plot-entity row of the item's entity", withTable("UPDATE plotentity SET entity_id = 6;"), 0,
         {"no plot-entity row belongs to entity 5", "0 flags made"}},
        {"report items that are each other's parents, written twice over",
         withTable("DROP TABLE reportitem; CREATE TABLE reportitem (id INTEGER, parent_id INTEGER, name TEXT);"
                   "INSERT INTO reportitem VALUES (50, 51, 'a'), (51, 50, 'b'), (50, 51, 'a'), (51, 50, 'b');"
                   "INSERT INTO reportitem_data (reportitem_id, src, src_type) VALUES (50, '', 'CHECK'),"
                   " (51, '', 'CHECK');"),
         1, {noAncestor + "(the items above item 50 form a cycle)", "1 flags made"}, L"50", 0},
        {"a plot-entity view without end beside a trigger of that name",
         withTable(
             EndlessViewBesideTrigger("plotentity", "5 AS entity_id, 'plot' AS kind, '{}' AS metadata", "entity")),
         0,
         {"error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a view, not a table)", "0 flags made"},
         L"10"},
        {"an entity view without end beside a trigger of that name",
         withTable(EndlessViewBesideTrigger("entity", "i AS id, 10 AS reportitem_id, 'plotentity' AS type",
                                            "plotentity")),
         1, {"error: Failed to read table 'entity', Error 1 (\"entity\" is a view, not a table)", "1 flags made"},
         L"10"},
        {"a report-item view without end beside a trigger of that name",
         withTable(EndlessViewBesideTrigger("reportitem", "i AS id, i + 1 AS parent_id, 'item' AS name", "entity")), 1,
         {"error: Failed to read table 'reportitem', 'reportitem_data', Error 1 (\"reportitem\" is a view, not a "
          "table)",
          "1 flags made"},
         L"10"},
        {"a view whose row in the schema says it is a table",
         withTable(EndlessView("plotentity", "5 AS entity_id, 'plot' AS kind, '{}' AS metadata") +
                   "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET type = 'table' WHERE name = 'plotentity';"
                   "PRAGMA writable_schema = OFF;"),
         0, {"error: Failed to read table 'reportitem_data', Error 11 (malformed database schema (plotentity))"}},
        {"a full-text plot-entity table whose content is a view without end",
         withTable("DROP TABLE plotentity; CREATE VIEW endless AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM c) SELECT i AS rowid, 5 AS entity_id, 'plot' AS kind, '{}' AS metadata FROM c;"
                   "CREATE VIRTUAL TABLE plotentity USING fts5(entity_id, kind, metadata, content='endless');"),
         0,
         {"error: Failed to read table 'plotentity', Error 1 (\"plotentity\" is a virtual table, not a plain table)",
          "0 flags made"}},
        {"views 60 deep, each over three of the one below, beside the report's tables",
         withTable(NestedViews(60)), 1, {"1 flags made"}, L"10", 1},
        {"plot-entity metadata that one call of a function takes hours to compute at every read",
         withTable("ALTER TABLE plotentity RENAME COLUMN metadata TO m; ALTER TABLE plotentity ADD COLUMN metadata"
                   " TEXT GENERATED ALWAYS AS (CASE WHEN " + hours + " THEN m ELSE m END) VIRTUAL;"),
         0,
         {"error: Failed to read table 'plotentity', Error 1 (column \"metadata\" of \"plotentity\" is generated: "
          "the report computes it at every read)",
          "0 flags made"},
         L"10"},
        {"plot-entity metadata that the report stores as a generated column",
         withTable("DROP TABLE plotentity; CREATE TABLE plotentity (entity_id INTEGER, kind TEXT, m TEXT, metadata TEXT"
                   " GENERATED ALWAYS AS (m) STORED);"
                   "INSERT INTO plotentity (entity_id, kind, m) VALUES (5, 'plot', '" + sound + "');"),
         0,
         {"error: Failed to read table 'plotentity', Error 1 (column \"metadata\" of \"plotentity\" is generated: "
          "the report computes it at every read)",
          "0 flags made"}},
        {"an entity type that one call of a function takes hours to compute at every read",
         withTable("ALTER TABLE entity RENAME COLUMN type TO t; ALTER TABLE entity ADD COLUMN type TEXT"
                   " GENERATED ALWAYS AS (CASE WHEN " + hours + " THEN t ELSE t END) VIRTUAL;"),
         1,
         {"error: Failed to read table 'entity', Error 1 (column \"type\" of \"entity\" is generated: the report "
          "computes it at every read)",
          "1 flags made"},
         L"10"},
        {"an item's parent that one call of a function takes hours to compute at every read",
         withTable("ALTER TABLE reportitem RENAME COLUMN parent_id TO p; ALTER TABLE reportitem ADD COLUMN parent_id"
                   " INTEGER GENERATED ALWAYS AS (CASE WHEN " + hours + " THEN p ELSE p END) VIRTUAL;"),
         1,
         {"error: Failed to read table 'reportitem', 'reportitem_data', Error 1 (column \"parent_id\" of "
          "\"reportitem\" is generated: the report computes it at every read)",
          "1 flags made"},
         L"10"},
        {"a plot-entity column the import does not read that takes hours to compute",
         withTable("ALTER TABLE plotentity RENAME COLUMN kind TO k; ALTER TABLE plotentity ADD COLUMN kind TEXT"
                   " GENERATED ALWAYS AS (CASE WHEN " + hours + " THEN k ELSE k END) VIRTUAL;"),
         1, {"1 flags made"}, L"10", 1},
    };
    ExpectEach(cases);
}

// Reports whose schema does the work in objects the import never reads: a
// view on a missing table before 40,000 plain tables and a view that
// doubles its work at each of 24 levels (the import asks nothing that works
// out their columns), a CHECK of 10 million characters on a table nobody
// reads (SQLite parses it as it loads the schema: more memory than the
// reader has), a DEFAULT of 30 million characters on the items' parent
// added after 401 items were written (the walk's copy of the items would
// hold it per item: more memory than the reader has, and no file).
TEST_F(ZrpHostileImport, SchemasThatWorkInObjectsTheImportNeverReadsEndWithinTheBounds) {
    const std::string sound = Metadata(Result("R", Range(1, 2)));
    auto withSchema = [&](const std::string& sql) {
        return [&, sql](const std::string& path) {
            ReportFileWriter report(path);
            WriteItems(report);
            report.AddPlotEntity(5, sound);
            report.Execute(sql);
        };
    };
    const std::string memory = "Error 7 (reading it needs more than the 256 MiB of memory its reader may give SQLite, while ";
    const Case cases[] = {
        {"a view on a missing table before 40,000 plain tables",
         withSchema(test::ManyTablesBehindABrokenViewSql(40000)), 1,
         {"1 flags made"}},
        {"a view of common table expressions each over two of the one below, 24 levels deep",
         withSchema(test::DoublingViewSql(24)), 1, {"1 flags made"}},
        {"a CHECK of 10 million characters on a table the import never reads",
         withSchema(test::LongCheckSql(10000000)), 0,
         {"error: Failed to read table 'reportitem_data', " + memory + "SQLite loaded the report's schema)",
          "0 flags made"}},
        {"a DEFAULT of 30 million characters on the parent of 401 items written before it",
         withSchema(test::ItemsWithALongDefaultParentSql(401, 30000000)), 1,
         {"error: Failed to read table 'reportitem', 'reportitem_data', " + memory + "it copied the report items)",
          "1 flags made"}},
    };
    ExpectEach(cases);
}

// Plot rows as the filter meets them, into a document whose trace maps
// "T/A" to the signal of directory block 100.
class ZrpTemplateRows : public test::SignalTraceTest {
protected:
    class MappingDocument : public RecordingReportDocument {
    public:
        std::multimap<std::string, std::int32_t> GetSignalMapping() override {
            ++mappingReads;
            return {{"T/A", 100}};
        }
        CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t id) override { return id == 100 ? signal : nullptr; }
        CGuiSignal* signal = nullptr;
        int mappingReads = 0;
    };

    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4");
            writer.AddSignal(0, 0, L"A", test::kDoubleType, 8);
        });
        m_document.signal = &Make(0, 0);
    }

    MappingDocument m_document;
};

// The rows' configurations reach the document as one run, every row in its
// order, whatever the rows repeat or alternate; the document's mapping is
// read once.
TEST_F(ZrpTemplateRows, TheRowsReachTheDocumentAsOneRunOfEveryRowInOrder) {
    auto plot = [](const char* color) {
        return std::string("{\"views\":[{\"signalIds\":[1]}],\"traces\":[{\"uuid\":\"T\",\"signals\":[{\"id\":1,"
                           "\"path\":\"p\",\"name\":\"A\",\"attributes\":{\"color\":\"") +
               color + "\"}}]}]}";
    };
    const std::string red = plot("#FF0000");
    const std::string blue = plot("#0000FF");
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t nonEmpty;
        const wchar_t* color;  // the signal's colour after the run
    } cases[] = {
        {"repeats, empty rows and no JSON", {red, red, blue, blue, red, "{}", "{}", "no JSON", "{}"}, 5, L"255"},
        {"2,000 rows alternating two configurations", {}, 2000, L"16711680"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows = c.rows;
        for (std::int64_t i = 0; c.rows.empty() && i < c.nonEmpty; ++i)
            rows.push_back(i % 2 == 0 ? red : blue);
        std::vector<std::pair<std::string_view, std::string_view>> entries;
        for (const std::string& row : rows)
            entries.emplace_back("5", row);
        m_document.templates.clear();
        m_document.mappingReads = 0;
        CZrpImportFilter filter(L"rows.zrp");
        filter.SetTarget(nullptr, &m_document, nullptr);
        filter.SetEntityId(L"5");
        filter.ImportPlotEntityRows(entries);
        ASSERT_EQ(m_document.templates.size(), 1u);
        const test::AppliedTemplate& applied = m_document.templates[0];
        EXPECT_EQ(applied.configurations, static_cast<std::int64_t>(rows.size()));
        EXPECT_EQ(applied.run.NonEmptyCount(), c.nonEmpty);
        ASSERT_EQ(applied.overrides.count(100), 1u);
        EXPECT_EQ(applied.overrides.at(100).at(L"1/LineColor"), c.color);
        EXPECT_EQ(applied.overrides.at(100).at(L"ViewPos"), L"0");
        EXPECT_EQ(m_document.mappingReads, 1) << "the trace's signal mapping is read once per import";
    }
}

// A stop request (the session's end) or its time limit ends an import where
// it is, its reader with it: no flags of the report's, no reader left, and a
// log line that says which ended it, where the reader was and when.
TEST_F(ZrpHostileImport, AStopOrItsTimeLimitEndsTheImportAndItsReaderAndTheLogSaysWhichAndWhen) {
    WriteChainReport(ReportPath(), 10);
    const struct {
        const char* name;
        std::chrono::milliseconds limit;
        bool stop;
        const char* line;  // the start of a line of the log, after "test: "
    } cases[] = {
        // Asked before its reader starts, and again as soon as it runs.
        {"a stop as soon as its reader runs", kWatchdog, true, "stopped before its end: the session ends (while "},
        // Up before its first read: it says so as an open that failed.
        {"a time limit of nothing", std::chrono::milliseconds(0), false,
         "error: Failed to open report database, Error 9 (the import took longer than the 0 s of processor time it "
         "may take, while its reader started; after "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_document = RecordingReportDocument();
        CZrpImportFilter filter(platform::Utf8ToWide(ReportPath()).c_str());
        filter.SetTarget(nullptr, &m_document, nullptr);
        filter.SetReportItemId(L"100");
        filter.SetTimeLimit(c.limit);
        int asked = 0;
        filter.SetStopRequest([&] { return ++asked > 1 && c.stop; }, L"the session ends");
        CapturedStandardError log;
        EXPECT_FALSE(filter.BeginImport());
        filter.WriteToLog(L"test");
        EXPECT_EQ(filter.WasStopped(), c.stop);
        EXPECT_EQ(filter.RanOutOfTime(), !c.stop);
        EXPECT_FALSE(filter.ReaderFailed());
        EXPECT_EQ(filter.GetMessages().size(), c.stop ? 0u : 1u);
        EXPECT_TRUE(m_document.flags.empty());
        EXPECT_TRUE(m_document.templates.empty());
        EXPECT_EQ(test::ChildrenOf(::getpid()), std::vector<pid_t>{}) << "a reader outlived its import";
        if (c.stop)
            EXPECT_EQ(asked, 2) << "asked again after it answered";
        const std::string text = log.Text();
        EXPECT_NE(text.find("test: " + std::string(c.line)), std::string::npos) << text;
        EXPECT_NE(text.find("test: 0 flags made\n"), std::string::npos) << text;
    }
}

// A document that throws while it takes a flag ends the import with the
// exception, and the reader with it.
TEST_F(ZrpHostileImport, AnExceptionFromTheDocumentEndsTheImportAndItsReader) {
    class ThrowingDocument : public RecordingReportDocument {
    public:
        void AddFlag(const std::wstring&, std::int64_t, std::uint32_t, std::uint8_t, bool, const std::wstring&, int,
                     std::int64_t, const std::wstring&, const std::wstring&, bool, bool) override {
            throw std::runtime_error("the document is full");
        }
    };
    {
        // Rows enough that the reader still writes when the first throws.
        ReportFileWriter report(ReportPath());
        WriteItems(report);
        WritePlotRows(report, 2000, Metadata(Result("R", Range(1, 2))));
    }
    ThrowingDocument document;
    CZrpImportFilter filter(platform::Utf8ToWide(ReportPath()).c_str());
    filter.SetTarget(nullptr, &document, nullptr);
    filter.SetReportItemId(L"10");
    EXPECT_THROW(filter.BeginImport(), std::runtime_error);
    EXPECT_EQ(test::ChildrenOf(::getpid()), std::vector<pid_t>{}) << "a reader outlived its import";
}

// Results of distinct names make a group each in the document's flag list,
// which finds a result's group without a walk through all its flags.
TEST_F(ZrpHostileImport, ResultsOfDistinctNamesMakeAGroupEachInTime) {
    std::string results;
    for (int i = 0; i < CZrpImportFilter::kMaxFlags; ++i)
        results += (i ? "," : "") + Result("R" + std::to_string(i), Range(i, i + 1));
    WriteReport(results);
    COrvalenDoc document;
    EXPECT_TRUE(Run(nullptr, L"5", -1, "", &document));
    std::set<const doc::FlagGroup*> groups;
    std::set<std::wstring> names;
    for (const doc::Flag* flag : document.GetFlagList()) {
        ASSERT_NE(flag->GetGroup(), nullptr);
        groups.insert(flag->GetGroup());
        names.insert(flag->GetGroup()->GetName());
    }
    EXPECT_EQ(groups.size(), static_cast<std::size_t>(CZrpImportFilter::kMaxFlags));
    EXPECT_EQ(names.size(), groups.size());
    EXPECT_LE(m_seconds, 60.0);
}

// What the huge texts left: cut with an ellipsis; a range that ends before
// it starts widens nothing.
TEST_F(ZrpHostileImport, CutTextsEndInAnEllipsisAndAReversedRangeWidensNothing) {
    const std::string huge(ReportTextBudget::kMaxTextBytes * 2, 'x');
    WriteReport("{\"name\":\"R\",\"description\":\"" + huge + "\",\"children\":[" +
                Range(40, 35) + "," + Range(1, 2, "\"description\":\"" + huge + "\"") + "]}");
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_EQ(m_document.flags.size(), 1u);
    const AddedFlag& flag = m_document.flags[0];
    const std::wstring& groupDescription = m_document.groupDescriptions[L"R"];
    for (const std::wstring* text : {&flag.description, &groupDescription}) {
        EXPECT_EQ(text->size(), ReportTextBudget::kMaxTextBytes - 2) << "x, then three bytes of ellipsis";
        EXPECT_EQ(text->back(), L'\u2026');
    }
    EXPECT_EQ(m_document.visibleRange, std::make_pair(kRelativeBase + kSecond - kSecond / 10,
                                                      kRelativeBase + 2 * kSecond + kSecond / 10));
}

TEST(ZrpImportFilterFile, ReportsAreKnownByTheirExtensionInAnyCase) {
    const struct {
        const wchar_t* path;
        bool known;
    } cases[] = {{L"/r/report.zrp", true}, {L"\"/r/REPORT.ZRP\"", true}, {L"a.Zrp", true},
                 {L"report.zrpx", false},  {L"zrp", false},               {L"/r/report.trace", false}};
    for (const auto& c : cases) {
        CZrpImportFilter filter(c.path);
        EXPECT_EQ(filter.CanImport(), c.known) << platform::WideToUtf8(c.path);
        CString text = L"x";
        EXPECT_TRUE(filter.GetFilterString(text).IsEmpty());
    }
}

}  // namespace

}  // namespace zrp_import_filter_test
