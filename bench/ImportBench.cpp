// The test-report import of report shapes that used to cost time or memory
// without bound, each against the least that any import of the same report
// must do, in the same iterations (alternating which goes first): SQLite
// reading the same rows, and RapidJSON parsing the same metadata.
//
// - BM_ItemChain: a chain of report items (item i's parent i + 1, no trace
//   analysis among them; 20,000 and 100,000 items) walked from its first
//   item. Baseline: every row of "reportitem" and "reportitem_data" read once,
//   which a walk over tables without an index cannot do with less.
// - BM_EmptyPlotRows: 50,000 plot-entity rows of {} of the item's entity, each
//   asking for the same signal configuration. Baseline: the rows read and
//   their metadata parsed.
// - BM_ManySignalIds: one plot view listing 4.19 million signal ids (32 MB of
//   metadata). Baseline: the row read and parsed into a RapidJSON document.
//   peak_mib: the import's growth of resident memory (VmHWM), to set against
//   the 384 MiB an import may take.
// - BM_LargestRow: the largest row the reader hands over (64 MiB): 4 Mi JSON
//   values and a text that fills the rest. Baseline and peak_mib as above.
// - BM_DistinctGroups: 9,950 results of distinct names, one range each, into
//   a document's flag list (COrvalenDoc::AddFlag, which looks each flag's
//   group up by name). Baseline: the same import into a document that keeps
//   the flags in a vector.
// - BM_RepeatedItems: items 100 (below the trace analysis 10) and 10 each
//   written 2,000 and 6,000 times over in both item tables (the walk's join
//   of one item was once that many squared rows). Baseline: every row of both
//   tables read once. Warm, and cold (the report dropped from the page cache
//   before each of the two).
// - BM_AlternatingPlotRows: 50,000 plot rows (13.7 MB) that alternate two
//   configurations of two signals, into a document of a generated trace
//   whose signal mapping names them. Baseline: the rows read and their
//   metadata parsed; alike_ms: the same import of 50,000 rows all alike;
//   peak_mib as above. Warm and cold, as above.
// - BM_RefusedShapes: reports SQLite once opened beyond the path checked or
//   read without end: a sound report beside a FIFO named as its journal,
//   one named "file:uf.zrp" beside a FIFO "uf.zrp", and reports whose
//   "plotentity", "entity" or "reportitem" is a view over a query without
//   end. Baseline: SQLite reading every row of the sound report's tables.
// - BM_SchemaShapes: schemas that work in objects the import never reads: a
//   view on a missing table before 40,000 plain tables, and a view whose
//   common table expressions each join two of the level below, 24 levels.
//   Baseline: SQLite loading the report's schema and reading every row of
//   its four tables. reader_mib (here and above): the reader's peak
//   resident memory, beside the import's own.
//
// Every report is written into the benchmark data folder once per run (the
// program under Xvfb is driven with the same files, bench/drive_import.py).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "bench/StorageBenchFiles.h"
#include "document/COrvalenDoc.h"
#include "import/CZrpImportFilter.h"
#include "platform/user/messagebox.h"
#include "platform/win32/utf8.h"
#include "tests/support/MappedSignals.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/ReportSchema.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Execute(sqlite3* database, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// A report file in the data folder, written by fill on first use: the tables
// a report writer makes, without indexes; item 10 is a trace analysis with
// plot entity 5.
std::string Report(const std::string& name, const std::function<void(sqlite3*)>& fill) {
    const std::filesystem::path path = bench::DataFolder() / name;
    std::filesystem::remove(path);
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK)
        throw std::runtime_error("cannot create " + path.string());
    Execute(database,
            "PRAGMA synchronous = OFF; BEGIN;"
            "CREATE TABLE reportitem (id INTEGER PRIMARY KEY, parent_id INTEGER, name TEXT);"
            "CREATE TABLE reportitem_data (reportitem_id INTEGER, src TEXT, src_type TEXT, src_index TEXT);"
            "CREATE TABLE entity (id INTEGER PRIMARY KEY, reportitem_id INTEGER, type TEXT);"
            "CREATE TABLE plotentity (entity_id INTEGER, kind TEXT, metadata TEXT);"
            "INSERT INTO reportitem VALUES (10, NULL, 'item');"
            "INSERT INTO reportitem_data VALUES (10, 'trace', 'TRACE-ANALYSIS', NULL);"
            "INSERT INTO entity VALUES (5, 10, 'plotentity');");
    fill(database);
    Execute(database, "COMMIT;");
    sqlite3_close(database);
    return path.string();
}

void InsertMetadata(sqlite3* database, const std::string& metadata) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO plotentity VALUES (5, 'plot', ?)", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, metadata.data(), static_cast<int>(metadata.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

std::string ChainReport(int items) {
    return Report("chain-" + std::to_string(items) + ".zrp", [&](sqlite3* database) {
        const std::string chain = "WITH RECURSIVE c(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                                  std::to_string(100 + items - 1) + ") ";
        Execute(database, chain + "INSERT INTO reportitem SELECT i, i + 1, 'item' FROM c;");
        Execute(database, chain + "INSERT INTO reportitem_data SELECT i, '', 'CHECK', NULL FROM c;");
    });
}

// The baseline's reading: every row of the statement, every column's bytes.
std::size_t ReadAll(sqlite3* database, const char* sql, const std::function<void(std::string_view)>& onText = {}) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            bytes += length;
            if (onText && text)
                onText({text, length});
        }
    sqlite3_finalize(statement);
    return bytes;
}

sqlite3* OpenReadOnly(const std::string& path) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    return database;
}

// A baseline of the report: every row of its four tables read.
void ReadFourTables(const std::string& report) {
    sqlite3* database = OpenReadOnly(report);
    benchmark::DoNotOptimize(ReadAll(database, "SELECT * FROM reportitem") +
                             ReadAll(database, "SELECT * FROM reportitem_data") +
                             ReadAll(database, "SELECT * FROM entity") + ReadAll(database, "SELECT * FROM plotentity"));
    sqlite3_close(database);
}

// The baseline of the plot rows: each row's metadata read, copied into a
// buffer of its own (as the import gets it from its reader) and parsed there,
// in place.
void ReadAndParseMetadata(const std::string& report) {
    sqlite3* database = OpenReadOnly(report);
    std::string copy;
    ReadAll(database, "SELECT metadata FROM plotentity", [&](std::string_view text) {
        copy = text;
        rapidjson::Document json;
        json.ParseInsitu<rapidjson::kParseIterativeFlag>(copy.data());
        benchmark::DoNotOptimize(json.IsObject());
    });
    sqlite3_close(database);
}

// The import of the item into the document; the flags it made, and with
// readerMib the highest peak of its reader's resident memory so far.
std::int32_t Import(const std::string& report, IOrvalenDocument& document, const wchar_t* item,
                    double* readerMib = nullptr) {
    CZrpImportFilter filter(platform::Utf8ToWide(report).c_str());
    filter.SetTarget(nullptr, &document, nullptr);
    filter.SetReportItemId(item);
    filter.BeginImport();
    if (readerMib)
        *readerMib = std::max(*readerMib, static_cast<double>(filter.ReaderPeakBytes()) / (1 << 20));
    return filter.GetFlagCount();
}

// Times one iteration's import and baseline, alternating which goes first;
// beforeEach runs untimed before each of them (a cold run drops the report
// from the page cache there).
template <class ImportStep, class BaselineStep>
void RunAgainstBaseline(benchmark::State& state, ImportStep import, BaselineStep baseline,
                        const std::function<void()>& beforeEach = {}) {
    double importSeconds = 0;
    double baselineSeconds = 0;
    bool importFirst = true;
    for (auto _ : state) {
        double imported = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool importing = (pass == 0) == importFirst;
            if (beforeEach)
                beforeEach();
            const auto start = Clock::now();
            if (importing)
                import();
            else
                baseline();
            const double taken = Seconds(Clock::now() - start);
            (importing ? imported : baselineSeconds) += taken;
        }
        importSeconds += imported;
        state.SetIterationTime(imported);
        importFirst = !importFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["import_ms"] = importSeconds / n * 1000;
    state.counters["baseline_ms"] = baselineSeconds / n * 1000;
    state.counters["ratio"] = baselineSeconds > 0 ? importSeconds / baselineSeconds : 0;
}

void BM_ItemChain(benchmark::State& state) {
    const std::string report = ChainReport(static_cast<int>(state.range(0)));
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            Import(report, document, L"100");
        },
        [&] {
            sqlite3* database = OpenReadOnly(report);
            benchmark::DoNotOptimize(ReadAll(database, "SELECT * FROM reportitem") +
                                     ReadAll(database, "SELECT * FROM reportitem_data"));
            sqlite3_close(database);
        });
}
BENCHMARK(BM_ItemChain)->ArgName("items")->Arg(20000)->Arg(100000)->UseManualTime()->Iterations(3);

void BM_EmptyPlotRows(benchmark::State& state) {
    const std::string report = Report("empty-rows.zrp", [](sqlite3* database) {
        Execute(database, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 50000) "
                          "INSERT INTO plotentity SELECT 5, 'plot', '{}' FROM c;");
    });
    std::size_t applied = 0;
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            Import(report, document, L"10");
            applied = document.templates.size();
        },
        [&] { ReadAndParseMetadata(report); });
    state.counters["applied"] = static_cast<double>(applied);
}
BENCHMARK(BM_EmptyPlotRows)->UseManualTime()->Iterations(3);

// One big plot row's import against its baseline, with the import's growth
// of resident memory (peak_mib) and its reader's peak (reader_mib).
void RunOneBigRow(benchmark::State& state, const std::string& report) {
    double peakMib = 0;
    double readerMib = 0;
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            bench::ResetPeakResidentMemory();
            const double before = static_cast<double>(bench::StatusBytes("VmRSS"));
            Import(report, document, L"10", &readerMib);
            peakMib = std::max(peakMib, (static_cast<double>(bench::StatusBytes("VmHWM")) - before) / (1 << 20));
        },
        [&] { ReadAndParseMetadata(report); });
    state.counters["peak_mib"] = peakMib;
    state.counters["reader_mib"] = readerMib;
}

void BM_ManySignalIds(benchmark::State& state) {
    const std::string report = Report("many-signal-ids.zrp", [](sqlite3* database) {
        std::string text = "{\"views\":[{\"signalIds\":[0";
        for (std::size_t i = 1; i < CPlotViewReader::kMaxJsonValues - 8; ++i)
            text += "," + std::to_string(i);
        InsertMetadata(database, text + "]}],\"traces\":[]}");
    });
    RunOneBigRow(state, report);
}
BENCHMARK(BM_ManySignalIds)->UseManualTime()->Iterations(3);

// The largest row the reader hands over: as many JSON values as the parse
// takes, and a text that fills the rest.
void BM_LargestRow(benchmark::State& state) {
    const std::string report = Report("largest-row.zrp", [](sqlite3* database) {
        std::string text = "{\"results\":[{\"children\":[0";
        for (std::size_t i = 9; i < CPlotViewReader::kMaxJsonValues; ++i)
            text += ",0";
        text += "],\"description\":\"";
        text.append(CZrpImportFilter::kMaxValueBytes - text.size() - 5, 'x');
        InsertMetadata(database, text + "\"}]}");
    });
    RunOneBigRow(state, report);
}
BENCHMARK(BM_LargestRow)->UseManualTime()->Iterations(3);

void BM_DistinctGroups(benchmark::State& state) {
    const std::string report = Report("distinct-groups.zrp", [](sqlite3* database) {
        std::string results;
        for (int i = 0; i < CZrpImportFilter::kMaxFlags; ++i)
            results += (i ? ",{\"name\":\"R" : "{\"name\":\"R") + std::to_string(i) +
                       "\",\"children\":[{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[" +
                       std::to_string(i) + "," + std::to_string(i + 1) + "]}]}";
        InsertMetadata(database, "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}],"
                                 "\"results\":[" + results + "]}");
    });
    std::int32_t made = 0;
    RunAgainstBaseline(
        state,
        [&] {
            COrvalenDoc document;
            made = Import(report, document, L"10");
        },
        [&] {
            test::RecordingReportDocument document;
            Import(report, document, L"10");
        });
    state.counters["flags"] = made;
}
BENCHMARK(BM_DistinctGroups)->UseManualTime()->Iterations(3);

// One range of the verdict PASS, as a plot row's metadata.
constexpr char kOneRange[] =
    "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}],\"results\":[{\"name\":\"R\","
    "\"children\":[{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[0.1,0.2]}]}]}";

std::string RepeatedItemsReport(int times) {
    return Report("repeated-items-" + std::to_string(times) + ".zrp", [&](sqlite3* database) {
        const std::string repeat =
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(times) + ") ";
        Execute(database, "DROP TABLE reportitem; CREATE TABLE reportitem (id INTEGER, parent_id INTEGER, name TEXT);"
                          "DELETE FROM reportitem_data;" +
                              repeat + "INSERT INTO reportitem SELECT id, parent, 'item' FROM c, (SELECT 100 AS id, 10 "
                                       "AS parent UNION ALL SELECT 10, NULL);" +
                              repeat + "INSERT INTO reportitem_data SELECT id, src, kind, NULL FROM c, (SELECT 100 AS "
                                       "id, '' AS src, 'CHECK' AS kind UNION ALL SELECT 10, 'trace', 'TRACE-ANALYSIS');");
        InsertMetadata(database, kOneRange);
    });
}

// Drops the report from the page cache before each pass when the run is cold.
std::function<void()> ColdWhen(bool cold, const std::string& report) {
    if (!cold)
        return {};
    return [report] { bench::DropFromPageCache(report); };
}

void BM_RepeatedItems(benchmark::State& state) {
    const std::string report = RepeatedItemsReport(static_cast<int>(state.range(0)));
    std::int32_t flags = 0;
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            flags = Import(report, document, L"100");
        },
        [&] {
            sqlite3* database = OpenReadOnly(report);
            benchmark::DoNotOptimize(ReadAll(database, "SELECT * FROM reportitem") +
                                     ReadAll(database, "SELECT * FROM reportitem_data"));
            sqlite3_close(database);
        },
        ColdWhen(state.range(1) != 0, report));
    state.counters["flags"] = flags;
}
BENCHMARK(BM_RepeatedItems)
    ->ArgNames({"times", "cold"})
    ->ArgsProduct({{2000, 6000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3);

// --- Plot rows into a document whose trace maps their signals.

// A generated trace (2 sources, 8 numeric signals) whose signal mapping names
// each signal "T/<name>", as a recording program leaves it; the names.
std::vector<std::string> WriteMappedTrace(const std::filesystem::path& path) {
    tools::TraceGeneratorOptions options;
    options.samplesPerSignal = 2000;
    if (tools::GenerateTrace(path.wstring(), options) != DM::StorageResult::Ok)
        throw std::runtime_error("cannot generate " + path.string());
    std::vector<std::string> names = test::MapSignals(path);
    if (names.empty())
        throw std::runtime_error("cannot write the signal mapping of " + path.string());
    return names;
}

const std::filesystem::path& MappedTracePath() {
    static const std::filesystem::path path = bench::DataFolder() / "import-mapped.ovtrace";
    return path;
}

const std::vector<std::string>& MappedTraceNames() {
    static const std::vector<std::string> names = WriteMappedTrace(MappedTracePath());
    return names;
}

// A plot definition of the trace's first two signals on one axis, the first
// of the given colour and width (274 bytes, as a report writer writes them).
std::string TwoSignalPlot(const char* color, const char* width) {
    const std::vector<std::string>& names = MappedTraceNames();
    return std::string("{\"views\":[{\"signalIds\":[1,2],\"subPlots\":[{\"axes\":[{\"signals\":[1,2],"
                       "\"valueLimits\":[-1000.0,1000.0]}]}]}],\"traces\":[{\"uuid\":\"") +
           test::kMappedTraceUuid + "\",\"signals\":[{\"id\":1,\"path\":\"p/a\",\"name\":\"" + names.at(0) +
           "\",\"attributes\":{\"color\":\"" + color + "\",\"linewidth\":" + width +
           ",\"markerstyle\":\"o\"}},{\"id\":2,\"path\":\"p/b\",\"name\":\"" + names.at(1) + "\"}]}]}";
}

// 50,000 plot rows of entity 5: alternating two configurations, or all alike.
std::string PlotRowsReport(const std::string& name, bool alternating) {
    return Report(name, [&](sqlite3* database) {
        const std::string first = TwoSignalPlot("#FF0000", "1.5");
        const std::string second = alternating ? TwoSignalPlot("#0000FF", "2.5") : first;
        for (int i = 0; i < 50000; ++i)
            InsertMetadata(database, i % 2 == 0 ? first : second);
    });
}

// The mapped trace open in a document, as the program opens it.
class MappedDocument {
public:
    MappedDocument() {
        static const int registered = test::UseNumericPlugins();
        (void)registered;
        platform::SetMessageBoxAnswerer([](const platform::MessageBoxRequest&) { return IDOK; });
        MappedTraceNames();
        m_document = static_cast<COrvalenDoc*>(RUNTIME_CLASS(COrvalenDoc)->CreateObject());
        if (!m_document->OnOpenDocument(MappedTracePath().wstring().c_str())) {
            delete m_document;
            throw std::runtime_error("the mapped trace does not open");
        }
    }
    ~MappedDocument() { m_document->OnCloseDocument(); }
    MappedDocument(const MappedDocument&) = delete;
    MappedDocument& operator=(const MappedDocument&) = delete;
    COrvalenDoc& Get() { return *m_document; }

private:
    COrvalenDoc* m_document;
};

void BM_AlternatingPlotRows(benchmark::State& state) {
    const std::string alternating = PlotRowsReport("alternating-plot-rows.zrp", true);
    const std::string alike = PlotRowsReport("alike-plot-rows.zrp", false);
    MappedDocument document;
    double peakMib = 0;
    double readerMib = 0;
    RunAgainstBaseline(
        state,
        [&] {
            bench::ResetPeakResidentMemory();
            const double before = static_cast<double>(bench::StatusBytes("VmRSS"));
            Import(alternating, document.Get(), L"10", &readerMib);
            peakMib = std::max(peakMib, (static_cast<double>(bench::StatusBytes("VmHWM")) - before) / (1 << 20));
        },
        [&] { ReadAndParseMetadata(alternating); }, ColdWhen(state.range(0) != 0, alternating));
    double alikeSeconds = 0;
    for (int i = 0; i < 3; ++i) {
        if (state.range(0) != 0)
            bench::DropFromPageCache(alike);
        const auto start = Clock::now();
        Import(alike, document.Get(), L"10");
        alikeSeconds += Seconds(Clock::now() - start) / 3;
    }
    state.counters["alike_ms"] = alikeSeconds * 1000;
    state.counters["peak_mib"] = peakMib;
    state.counters["reader_mib"] = readerMib;
}
BENCHMARK(BM_AlternatingPlotRows)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3);

// --- Reports SQLite once opened beyond the path checked, or read without end.

std::string SoundReport(const std::string& name) {
    return Report(name, [](sqlite3* database) { InsertMetadata(database, kOneRange); });
}

// The table replaced by a view of the columns over a query without end.
std::string EndlessViewReport(const std::string& table, const std::string& columns) {
    return Report("endless-" + table + ".zrp", [&](sqlite3* database) {
        InsertMetadata(database, kOneRange);
        Execute(database, "DROP TABLE " + table + "; CREATE VIEW " + table +
                              " AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT " + columns +
                              " FROM c;");
    });
}

void MakeFifo(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + path.string());
}

void BM_RefusedShapes(benchmark::State& state) {
    const std::filesystem::path folder = bench::DataFolder();
    std::string report;
    bool byName = false;  // imported by its name from the data folder
    switch (state.range(0)) {
    case 0:
        report = SoundReport("beside-fifo-journal.zrp");
        MakeFifo(report + "-journal");
        break;
    case 1:
        SoundReport("file:uf.zrp");
        MakeFifo(folder / "uf.zrp");
        report = "file:uf.zrp";
        byName = true;
        break;
    case 2:
        report = EndlessViewReport("plotentity", "5 AS entity_id, 'plot' AS kind, '{}' AS metadata");
        break;
    case 3:
        report = EndlessViewReport("entity", "i AS id, 10 AS reportitem_id, 'plotentity' AS type");
        break;
    default:
        report = EndlessViewReport("reportitem", "i AS id, i + 1 AS parent_id, 'item' AS name");
        break;
    }
    const std::string sound = SoundReport("sound.zrp");
    const std::filesystem::path working = std::filesystem::current_path();
    std::int32_t flags = 0;
    RunAgainstBaseline(
        state,
        [&] {
            if (byName)
                std::filesystem::current_path(folder);
            test::RecordingReportDocument document;
            flags = Import(report, document, L"10");
            std::filesystem::current_path(working);
        },
        [&] { ReadFourTables(sound); });
    state.counters["flags"] = flags;
}
BENCHMARK(BM_RefusedShapes)
    ->ArgName("shape")  // FIFO journal, "file:" name, view plotentity, view entity, view reportitem
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Iterations(3);

// --- Schemas that work in objects the import never reads.

void BM_SchemaShapes(benchmark::State& state) {
    const bool manyTables = state.range(0) == 0;
    const std::string report = Report(manyTables ? "many-tables.zrp" : "doubling-view.zrp", [&](sqlite3* database) {
        InsertMetadata(database, kOneRange);
        Execute(database, manyTables ? test::ManyTablesBehindABrokenViewSql(40000) : test::DoublingViewSql(24));
    });
    std::int32_t flags = 0;
    double readerMib = 0;
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            flags = Import(report, document, L"10", &readerMib);
        },
        // SQLite loads the whole schema for the first statement.
        [&] { ReadFourTables(report); });
    state.counters["flags"] = flags;
    state.counters["reader_mib"] = readerMib;
}
BENCHMARK(BM_SchemaShapes)
    ->ArgName("shape")  // 40,000 tables behind a view that never resolves, a view doubling at each of 24 levels
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
