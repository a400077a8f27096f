// Builds a test report from arbitrary SQL text (its schema and rows) and
// imports it as the program does: the database is made in memory under
// SQLite's limits, written to a file, and imported by the program's import,
// whose reader (the program's own, beside this target) reads it with the
// program's own limits of memory, processor time and files. Whatever the
// schema (views, triggers, virtual or generated tables, lies written into
// the schema's own rows, tens of thousands of objects), the import ends
// within its time limit, never stopped by it, its reader never failing of
// itself, with at most the flag limit of flags and warnings within their
// bound. libFuzzer's timeout (shorter than the time a report may take)
// catches an import that would not end.
//
// The first byte chooses the selection: bit 0 the entity id 5 (else the
// report item 10), bit 1 only the instance at position 0.
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "import/CZrpImportFilter.h"
#include "import/ThreadTimeLimit.h"
#include "platform/win32/utf8.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/SqliteWatchdog.h"

namespace {

// What the SQL text may build: values of 16 KiB (no function's work on them
// may run for long, for one call of a function is one step), a database of
// 1,024 pages (a schema of tens of thousands of objects), and half a second
// of SQLite's steps.
constexpr int kLongestValue = 16 * 1024;
constexpr int kLongestLikePattern = 64;
constexpr int kMostPages = 1024;
constexpr std::chrono::milliseconds kBuildTime{500};
// All that SQLite in this process may hold at once.
constexpr sqlite3_int64 kHeapLimit = sqlite3_int64{256} << 20;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// What the SQL text may do: build and change the main database, never
// reach a file (ATTACH, and VACUUM INTO, which is authorised as an ATTACH)
// nor change a setting but writing the schema's own rows.
int AuthorizeBuild(void*, int action, const char* first, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        return first && sqlite3_stricmp(first, "writable_schema") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// The report the SQL text builds, as the bytes of its database file; empty
// when SQLite makes none.
std::string BuildReport(const std::string& sql) {
    sqlite3* database = nullptr;
    std::string bytes;
    // SQLite's memory file system, whose databases it hands out as bytes.
    if (sqlite3_open_v2("report", &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "memdb") == SQLITE_OK) {
        sqlite3_limit(database, SQLITE_LIMIT_LENGTH, kLongestValue);
        sqlite3_limit(database, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLongestLikePattern);
        const std::string pages = "PRAGMA max_page_count = " + std::to_string(kMostPages);
        sqlite3_exec(database, pages.c_str(), nullptr, nullptr, nullptr);
        sqlite3_set_authorizer(database, AuthorizeBuild, nullptr);
        {
            const ThreadTimeLimit limit(kBuildTime);
            const test::SqliteWatchdog watchdog(database, [&] { return limit.Passed(); }, nullptr);
            sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr);  // as far as it goes
        }
        sqlite3_int64 size = 0;
        if (unsigned char* image = sqlite3_serialize(database, "main", &size, 0)) {
            bytes.assign(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
            sqlite3_free(image);
        }
    }
    sqlite3_close(database);
    return bytes;
}

// The folder of the report's file: made once, removed as the process ends.
const std::filesystem::path& ReportFolder() {
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-fuzz-report-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr);
        std::atexit([] { std::filesystem::remove_all(ReportFolder()); });
        return new std::filesystem::path(pattern);  // lives as long as the process
    }();
    return *folder;
}

// The report as the file the import reads; its name.
std::wstring WriteReport(const std::string& bytes) {
    const std::filesystem::path path = ReportFolder() / "report.zrp";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    Require(file.good());
    return platform::Utf8ToWide(path.string());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sqlite3_hard_heap_limit64(kHeapLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t setting = data[0];
    const std::string sql(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes = BuildReport(sql);
    if (bytes.empty())
        return 0;

    test::RecordingReportDocument document;
    CZrpImportFilter filter(WriteReport(bytes).c_str());
    filter.SetTarget(nullptr, &document, nullptr);
    if (setting & 1)
        filter.SetEntityId(L"5");
    else
        filter.SetReportItemId(L"10");
    if (setting & 2)
        filter.SetInstanceIndex(0);
    filter.BeginImport();

    Require(!filter.RanOutOfTime());
    Require(!filter.WasStopped());
    Require(!filter.ReaderFailed());
    Require(document.flags.size() <= static_cast<std::size_t>(CZrpImportFilter::kMaxFlags));
    Require(static_cast<std::size_t>(filter.GetFlagCount()) == document.flags.size());
    // The warnings of verdicts without a colour, and one error at most.
    Require(filter.GetMessages().size() <= static_cast<std::size_t>(CZrpImportFilter::kMaxVerdictWarnings) + 1);
    Require(document.templates.size() <= 1);
    return 0;
}
