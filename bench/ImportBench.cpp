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
// - BM_DistinctGroups: 9,950 results of distinct names, one range each, into
//   a document's flag list (COrvalenDoc::AddFlag, which looks each flag's
//   group up by name). Baseline: the same import into a document that keeps
//   the flags in a vector.
//
// Every report is written into the benchmark data folder once per run.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <sqlite3.h>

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
#include "platform/win32/utf8.h"
#include "tests/support/ReportFixtures.h"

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

// The baseline of the plot rows: each row's metadata read and parsed.
void ReadAndParseMetadata(const std::string& report) {
    sqlite3* database = OpenReadOnly(report);
    ReadAll(database, "SELECT metadata FROM plotentity", [](std::string_view text) {
        rapidjson::Document json;
        json.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        benchmark::DoNotOptimize(json.IsObject());
    });
    sqlite3_close(database);
}

// The import of the item into the document; the flags it made.
std::int32_t Import(const std::string& report, IOrvalenDocument& document, const wchar_t* item) {
    CZrpImportFilter filter(platform::Utf8ToWide(report).c_str());
    filter.SetTarget(nullptr, &document, nullptr);
    filter.SetReportItemId(item);
    filter.BeginImport();
    return filter.GetFlagCount();
}

// Times one iteration's import and baseline, alternating which goes first.
template <class ImportStep, class BaselineStep>
void RunAgainstBaseline(benchmark::State& state, ImportStep import, BaselineStep baseline) {
    double importSeconds = 0;
    double baselineSeconds = 0;
    bool importFirst = true;
    for (auto _ : state) {
        double imported = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool importing = (pass == 0) == importFirst;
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

void BM_ManySignalIds(benchmark::State& state) {
    const std::string report = Report("many-signal-ids.zrp", [](sqlite3* database) {
        std::string text = "{\"views\":[{\"signalIds\":[0";
        for (std::size_t i = 1; i < CPlotViewReader::kMaxJsonValues - 8; ++i)
            text += "," + std::to_string(i);
        InsertMetadata(database, text + "]}],\"traces\":[]}");
    });
    double peakMib = 0;
    RunAgainstBaseline(
        state,
        [&] {
            test::RecordingReportDocument document;
            bench::ResetPeakResidentMemory();
            const double before = static_cast<double>(bench::StatusBytes("VmRSS"));
            Import(report, document, L"10");
            peakMib = std::max(peakMib, (static_cast<double>(bench::StatusBytes("VmHWM")) - before) / (1 << 20));
        },
        [&] { ReadAndParseMetadata(report); });
    state.counters["peak_mib"] = peakMib;
}
BENCHMARK(BM_ManySignalIds)->UseManualTime()->Iterations(3);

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

}  // namespace

BENCHMARK_MAIN();
