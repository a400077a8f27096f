#include "import/reader/ReportReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "import/reader/ReaderLimits.h"
#include "import/reader/ReaderRecords.h"
#include "import/reader/ReportDatabase.h"
#include "import/reader/Utf8Prefix.h"

namespace report_reader {
namespace {

using reader_records::RecordWriter;
using reader_records::Step;

// Tables as the read-error text names them.
constexpr const char* kEntityTable = "entity";
constexpr const char* kItemDataTable = "reportitem_data";
constexpr const char* kItemTables = "reportitem', 'reportitem_data";
constexpr const char* kPlotEntityTable = "plotentity";
// The plot-entity columns read.
constexpr const char* kMetadataColumn = "metadata";
constexpr const char* kEntityIdColumn = "entity_id";
// The source-index suffix is held to about this many bytes: beyond what a
// flag group's name keeps of it (ReportTextBudget), however many rows the
// item has.
constexpr std::size_t kMaxSuffixBytes = 64 * 1024;

// The command line's options, each followed by its value.
constexpr std::string_view kPathOption = "--report";
constexpr std::string_view kEntityOption = "--entity";
constexpr std::string_view kItemOption = "--item";
constexpr std::string_view kTimeOption = "--processor-ms";

// Whether two names are one to SQLite, which folds ASCII letters only.
bool EqualNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The digits of a decimal integer with blanks around it and an optional
// sign, with whether it is negative; nothing for any other text.
std::optional<std::pair<std::string_view, bool>> DecimalDigits(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t at = 0;
    while (at < text.size() && blank(text[at]))
        ++at;
    std::size_t end = text.size();
    while (end > at && blank(text[end - 1]))
        --end;
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::string_view digits = text.substr(at, end - at);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::make_pair(digits, negative);
}

// A decimal integer as DecimalDigits reads it; nothing for any other text
// or a number beyond 64 bits.
std::optional<std::int64_t> DecimalInteger(std::string_view text) {
    const auto digits = DecimalDigits(text);
    if (!digits)
        return std::nullopt;
    // Accumulated negative, so that the lowest value fits.
    std::int64_t value = 0;
    for (const char c : digits->first) {
        const int digit = c - '0';
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!digits->second) {
        if (value == std::numeric_limits<std::int64_t>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

// A column's text as SQLite keeps it until the statement moves on; NULL
// gives empty text.
std::string_view ColumnView(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

std::string ColumnText(sqlite3_stmt* statement, int column) { return std::string(ColumnView(statement, column)); }

// Reads one request; every outcome goes out as a record.
class Reader {
public:
    explicit Reader(int output) : m_out(output) {}
    ~Reader() { sqlite3_close(m_database); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The whole read, its end record last; false when a record could not be
    // written.
    bool Read(const Request& request);

private:
    // Takes one row of a query; false ends the query as aborted.
    using RowHandler = std::function<bool(sqlite3_stmt* statement)>;

    void Announce(Step step, const char* table) { m_out.Write(reader_records::StepRecord{step, table}); }
    // Opens the report for reading; SQLite's result code (its error sent).
    int Open(const std::string& path);
    // Runs sql, with key bound to its one parameter when given (text:
    // bound as text instead), as the one statement open. SQLite's result
    // code; SQLITE_ABORT when a row has not the given number of columns
    // (-1: any) or its handler refused it.
    int Query(const char* sql, const std::int64_t* key, int columns, const RowHandler& onRow,
              const char* text = nullptr);
    // The error of a read of table; reason empty: SQLite's message.
    void ReadError(const char* table, int code, std::string reason = {});
    // An id as the statements take it; false (and the read error naming the
    // table) for anything but a decimal integer.
    bool IdForQuery(const std::string& id, const char* table, std::int64_t& key);
    // Of the columns wanted (this program's own names), those that the
    // report's table of that name has; nothing, with the read error for
    // errorTable, when the name is not a plain table's or a wanted column is
    // generated. A table that does not exist has them all: its read then
    // says that it does not.
    std::optional<std::set<std::string>> CheckedColumns(const char* table, const char* errorTable,
                                                        std::initializer_list<const char*> wanted);
    std::string QueryEntityColumn(const char* column, const char* keyColumn, const std::string& value);
    void ReadSourceIndexSuffix();
    // Indexed copies of the two item tables for the walk; SQLite's code.
    int CopyItemTables();
    // The "TRACE-ANALYSIS" ancestor of the item (or the item itself), empty
    // when the walk runs out of parents or meets an item again; sets the
    // episode source.
    std::string FindTraceAnalysisItem(std::string itemId);
    int ReadPlotEntities();

    RecordWriter m_out;
    sqlite3* m_database = nullptr;
    bool m_schemaLoaded = false;  // by the first statement that names a table
    int m_schemaFailure = SQLITE_OK;  // SQLite's code when that did not load it
    std::string m_schemaFailureReason;
    std::string m_entityId;
    std::string m_reportItemId;
    std::string m_episodeSource;
    std::string m_sourceIndexSuffix;
    std::string m_walkFailure;  // why the walk up the items found no trace analysis
};

bool Reader::Read(const Request& request) {
    m_entityId = request.entityId;
    m_reportItemId = request.reportItemId;
    int result = Open(request.path);
    if (result == SQLITE_OK) {
        if (!m_entityId.empty())
            m_reportItemId = QueryEntityColumn("reportitem_id", "id", m_entityId);
        if (!m_reportItemId.empty()) {
            ReadSourceIndexSuffix();
            m_reportItemId = FindTraceAnalysisItem(m_reportItemId);
            if (m_entityId.empty())
                m_entityId = QueryEntityColumn("id", "reportitem_id", m_reportItemId);
        }
        m_out.Write(reader_records::SelectionRecord{m_entityId, m_episodeSource, m_sourceIndexSuffix});
        result = ReadPlotEntities();
    }
    const auto peak = PeakResidentBytes("/proc/self/status") >> 10;
    return m_out.Write(reader_records::EndRecord{result, static_cast<std::uint32_t>(peak)});
}

int Reader::Open(const std::string& path) {
    Announce(Step::kOpening, "");
    // Read-only, through the descriptor of the regular file it checked: no
    // other path (a journal, a URI's target) is opened by its name.
    const report_database::Opened opened = report_database::OpenForReading(path);
    m_database = opened.database;
    int result = opened.code;
    std::string reason = opened.reason;
    if (result == SQLITE_OK) {
        // Values are held to a length, so that one row cannot take memory without end.
        sqlite3_limit(m_database, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        // Defensive: the schema cannot reach outside the database. Nor can
        // a view's query run, nor a function of the schema that may do harm:
        // the import reads plain tables only.
        result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Temporary tables and sorts in memory, where the heap limit holds them.
        if (result == SQLITE_OK)
            result = sqlite3_exec(m_database, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        // One read transaction for the whole import: one state of the report.
        if (result == SQLITE_OK)
            result = sqlite3_exec(m_database, "BEGIN", nullptr, nullptr, nullptr);
    }
    if (result != SQLITE_OK) {
        if (reason.empty() && m_database)
            reason = sqlite3_errmsg(m_database);
        m_out.Write(reader_records::ErrorRecord{true, result, "", reason});
    }
    return result;
}

int Reader::Query(const char* sql, const std::int64_t* key, int columns, const RowHandler& onRow, const char* text) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK && key)
        result = sqlite3_bind_int64(statement, 1, *key);
    if (result == SQLITE_OK && text)
        result = sqlite3_bind_text(statement, 1, text, -1, SQLITE_STATIC);
    while (result == SQLITE_OK || result == SQLITE_ROW) {
        result = sqlite3_step(statement);
        if (result != SQLITE_ROW)
            break;
        if ((columns >= 0 && sqlite3_column_count(statement) != columns) || !onRow(statement))
            result = SQLITE_ABORT;
    }
    sqlite3_finalize(statement);
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

void Reader::ReadError(const char* table, int code, std::string reason) {
    if (reason.empty() && m_database)
        reason = sqlite3_errmsg(m_database);
    m_out.Write(reader_records::ErrorRecord{false, code, table, reason});
}

bool Reader::IdForQuery(const std::string& id, const char* table, std::int64_t& key) {
    const std::optional<std::int64_t> value = DecimalInteger(id);
    if (!value) {
        // An empty id is what a walk that found no trace analysis leaves.
        std::string reason = "the id \"" + ShownText(id) + "\" ";
        if (id.empty() && !m_walkFailure.empty())
            reason = m_walkFailure;
        else if (DecimalDigits(id))
            reason += "lies beyond the range of 64-bit integers";
        else
            reason += "is no decimal integer";
        ReadError(table, SQLITE_MISMATCH, std::move(reason));
        return false;
    }
    key = *value;
    return true;
}

std::optional<std::set<std::string>> Reader::CheckedColumns(const char* table, const char* errorTable,
                                                            std::initializer_list<const char*> wanted) {
    // The first statement that names a table has SQLite load the whole schema.
    const bool loadsSchema = !m_schemaLoaded;
    Announce(loadsSchema ? Step::kLoadingSchema : Step::kChecking, errorTable);
    // A schema that did not load fails every read the same way: it is not
    // loaded again (which may take seconds and all the reader's memory).
    if (m_schemaFailure) {
        ReadError(errorTable, m_schemaFailure, m_schemaFailureReason);
        return std::nullopt;
    }
    // Only a plain table is read: a view runs a query of the report's at
    // every read (one that may never end, or join its tables into billions
    // of rows), a virtual table a module's. The kind is that of the schema's
    // row of the name, which SQLite checked against the statement it parsed
    // while it loaded the schema; a trigger may share the name. Asked so,
    // SQLite looks into no other object: working out the columns of every
    // view and virtual table, as pragma_table_list does, may take hours.
    // A virtual table is the one kind of table without pages of its own.
    const std::string quoted = "\"" + std::string(table) + "\"";
    std::string kind;
    bool pages = true;
    int result = Query("SELECT type, rootpage FROM main.sqlite_schema WHERE type IN ('table', 'view')"
                       " AND name = ?1 COLLATE NOCASE",
                       nullptr, 2,
                       [&](sqlite3_stmt* statement) {
                           kind = ColumnText(statement, 0);
                           pages = sqlite3_column_int64(statement, 1) != 0;
                           return true;
                       },
                       table);
    if (result != SQLITE_OK && loadsSchema) {
        m_schemaFailure = result;
        m_schemaFailureReason = sqlite3_errmsg(m_database);
    }
    m_schemaLoaded = true;
    if (result != SQLITE_OK) {
        ReadError(errorTable, result);
        return std::nullopt;
    }
    if (loadsSchema)
        Announce(Step::kChecking, errorTable);
    if (kind.empty())
        return std::set<std::string>(wanted.begin(), wanted.end());  // none: the read says so
    if (kind == "view" || !pages) {
        ReadError(errorTable, SQLITE_ERROR,
                  quoted + (kind == "view" ? " is a view, not a table" : " is a virtual table, not a plain table"));
        return std::nullopt;
    }
    // A generated column is computed at every read, and one call of one of
    // the report's functions may run for hours: no column read may be one.
    std::set<std::string> found;
    std::string computed;
    result = Query("SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')", nullptr, 2,
                   [&](sqlite3_stmt* statement) {
                       const std::string_view column = ColumnView(statement, 0);
                       for (const char* own : wanted) {
                           if (!EqualNoCase(column, own))
                               continue;
                           found.insert(own);
                           if (sqlite3_column_int(statement, 1) != 0 && computed.empty())
                               computed = "column \"" + std::string(own) + "\" of " + quoted +
                                          " is generated: the report computes it at every read";
                       }
                       return true;
                   },
                   table);
    if (result != SQLITE_OK || !computed.empty()) {
        ReadError(errorTable, result != SQLITE_OK ? result : SQLITE_ERROR, std::move(computed));
        return std::nullopt;
    }
    return found;
}

std::string Reader::QueryEntityColumn(const char* column, const char* keyColumn, const std::string& value) {
    std::string found;
    std::int64_t key = 0;
    if (!IdForQuery(value, kEntityTable, key) || !CheckedColumns(kEntityTable, kEntityTable, {column, keyColumn, "type"}))
        return found;
    Announce(Step::kReading, kEntityTable);
    // Only the columns are put into the text, and they are this program's own.
    const std::string sql =
        std::string("SELECT ") + column + " FROM entity WHERE " + keyColumn + " = ? and type = 'plotentity'";
    const int result = Query(sql.c_str(), &key, 1, [&](sqlite3_stmt* statement) {
        found = ColumnText(statement, 0);
        return true;
    });
    if (result != SQLITE_OK)
        ReadError(kEntityTable, result);
    return found;
}

void Reader::ReadSourceIndexSuffix() {
    std::int64_t key = 0;
    if (!IdForQuery(m_reportItemId, kItemDataTable, key) ||
        !CheckedColumns(kItemDataTable, kItemDataTable, {"reportitem_id", "src_index"}))
        return;
    Announce(Step::kReading, kItemDataTable);
    std::string suffix;
    const int result = Query("SELECT src_index FROM reportitem_data WHERE reportitem_id = ?", &key, 1,
                             [&](sqlite3_stmt* statement) {
                                 // Held to a text's length: the rows may be many.
                                 if (sqlite3_column_type(statement, 0) != SQLITE_NULL &&
                                     suffix.size() <= kMaxSuffixBytes)
                                     suffix += " [#" + ColumnText(statement, 0) + "]";
                                 return true;
                             });
    m_sourceIndexSuffix = suffix;
    if (result != SQLITE_OK)
        ReadError(kItemDataTable, result);
}

int Reader::CopyItemTables() {
    Announce(Step::kCopyingItems, kItemTables);
    // The report's tables need not be indexed (a report writer's are not):
    // looked up item by item, a long chain would cost a scan per step. The
    // copies keep each table's order, so that the last row of a step is the
    // one the report's own tables give last; of the data only what the walk
    // reads: the kind of the item, and an episode's source.
    return sqlite3_exec(
        m_database,
        "CREATE TEMP TABLE walk_item AS SELECT id, parent_id FROM main.reportitem;"
        "CREATE INDEX temp.walk_item_id ON walk_item (id);"
        "CREATE TEMP TABLE walk_data AS SELECT reportitem_id,"
        " CASE WHEN CAST(src_type AS TEXT) = 'EPISODE' COLLATE NOCASE THEN src END AS src,"
        " CASE WHEN CAST(src_type AS TEXT) = 'EPISODE' COLLATE NOCASE THEN 'EPISODE'"
        "  WHEN CAST(src_type AS TEXT) = 'TRACE-ANALYSIS' COLLATE NOCASE THEN 'TRACE-ANALYSIS' END AS src_type"
        " FROM main.reportitem_data;"
        "CREATE INDEX temp.walk_data_item ON walk_data (reportitem_id);",
        nullptr, nullptr, nullptr);
}

std::string Reader::FindTraceAnalysisItem(std::string itemId) {
    const std::string start = itemId;
    if (!CheckedColumns("reportitem", kItemTables, {"id", "parent_id"}) ||
        !CheckedColumns(kItemDataTable, kItemTables, {"reportitem_id", "src", "src_type"}))
        return itemId;
    int result = CopyItemTables();
    if (result == SQLITE_OK)
        Announce(Step::kWalkingItems, kItemTables);
    // A step reads the item's last row in each table, as the last row of
    // their join would give it, but looked up apart: rows written many
    // times over would make the join of one item their product. With no
    // row in either table the step finds nothing.
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* data = nullptr;
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(m_database,
                                    "SELECT parent_id FROM temp.walk_item WHERE id = ? ORDER BY rowid DESC LIMIT 1",
                                    -1, &item, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(m_database,
                                    "SELECT reportitem_id, src, src_type FROM temp.walk_data WHERE reportitem_id = ?"
                                    " ORDER BY rowid DESC LIMIT 1",
                                    -1, &data, nullptr);
    // SQLITE_ROW with the statement on its row, SQLITE_DONE without one.
    auto lookUp = [](sqlite3_stmt* statement, std::int64_t key) {
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, key);
        return sqlite3_step(statement);
    };
    // A report whose parents form a cycle has no ancestor: found the way
    // Brent finds cycles, with two ids, however long the chain.
    std::int64_t tortoise = 0;
    std::uint64_t power = 1;
    std::uint64_t steps = 0;
    bool first = true;
    while (result == SQLITE_OK && !itemId.empty()) {
        std::int64_t key = 0;
        if (!IdForQuery(itemId, kItemTables, key))
            break;
        if (!first && key == tortoise) {
            m_walkFailure = "the items above item " + ShownText(start) + " form a cycle";
            itemId.clear();
            break;
        }
        if (first || ++steps == power) {
            tortoise = key;
            power = first ? 1 : power * 2;
            steps = 0;
            first = false;
        }
        struct {
            std::string parentId, itemId, source, sourceType;
        } row;
        result = lookUp(item, key);
        if (result == SQLITE_ROW)
            result = lookUp(data, key);
        if (result == SQLITE_ROW)
            row = {ColumnText(item, 0), ColumnText(data, 0), ColumnText(data, 1), ColumnText(data, 2)};
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            break;
        result = SQLITE_OK;
        if (row.sourceType == "TRACE-ANALYSIS") {
            itemId = row.itemId;
            break;
        }
        if (row.sourceType == "EPISODE")
            m_episodeSource = row.source;
        itemId = row.parentId;
        if (itemId.empty())
            m_walkFailure = "no item of the kind \"TRACE-ANALYSIS\" lies above item " + ShownText(start);
    }
    if (result != SQLITE_OK)
        ReadError(kItemTables, result);
    sqlite3_finalize(item);
    sqlite3_finalize(data);
    return itemId;
}

int Reader::ReadPlotEntities() {
    const std::optional<std::set<std::string>> columns =
        CheckedColumns(kPlotEntityTable, kPlotEntityTable, {kMetadataColumn, kEntityIdColumn});
    if (!columns)
        return SQLITE_ERROR;
    // A table without them (columns named otherwise) has nothing to import.
    const bool hasEntityId = columns->count(kEntityIdColumn) != 0;
    if (columns->count(kMetadataColumn) == 0 || (!m_entityId.empty() && !hasEntityId)) {
        ReadError(kPlotEntityTable, SQLITE_ERROR,
                  columns->count(kMetadataColumn) == 0 ? "no such column: metadata" : "no such column: entity_id");
        return SQLITE_ERROR;
    }
    Announce(Step::kReading, kPlotEntityTable);
    const std::optional<std::int64_t> wanted = m_entityId.empty() ? std::nullopt : DecimalInteger(m_entityId);
    // Only the columns read: any other may be computed at every read.
    const char* sql = hasEntityId ? "SELECT metadata, entity_id FROM plotentity" : "SELECT metadata FROM plotentity";
    const int result = Query(sql, nullptr, hasEntityId ? 2 : 1, [&](sqlite3_stmt* statement) {
        const std::string_view entityId = hasEntityId ? ColumnView(statement, 1) : std::string_view();
        // With an entity id, the rows of every other entity are left whole.
        if (!m_entityId.empty() && (!wanted || DecimalInteger(entityId) != wanted))
            return true;
        const std::string_view metadata = ColumnView(statement, 0);
        return m_out.Write(reader_records::RowRecord{entityId, metadata});
    });
    if (result != SQLITE_OK)
        ReadError(kPlotEntityTable, result);
    return result;
}

}  // namespace

std::vector<std::string> ToArguments(const Request& request) {
    std::vector<std::string> arguments{std::string(kPathOption), request.path};
    if (!request.entityId.empty())
        arguments.insert(arguments.end(), {std::string(kEntityOption), request.entityId});
    if (!request.reportItemId.empty())
        arguments.insert(arguments.end(), {std::string(kItemOption), request.reportItemId});
    arguments.insert(arguments.end(), {std::string(kTimeOption), std::to_string(request.processorTime.count())});
    return arguments;
}

bool FromArguments(const std::vector<std::string>& arguments, Request& request) {
    request = Request();
    bool hasPath = false;
    for (std::size_t at = 0; at + 1 < arguments.size(); at += 2) {
        const std::string_view option = arguments[at];
        const std::string& value = arguments[at + 1];
        if (option == kPathOption) {
            request.path = value;
            hasPath = true;
        } else if (option == kEntityOption) {
            request.entityId = value;
        } else if (option == kItemOption) {
            request.reportItemId = value;
        } else if (option == kTimeOption) {
            const std::optional<std::int64_t> milliseconds = DecimalInteger(value);
            if (!milliseconds || *milliseconds < 0)
                return false;
            request.processorTime = std::chrono::milliseconds(*milliseconds);
        } else {
            return false;
        }
    }
    return hasPath && arguments.size() % 2 == 0;
}

int ReadReport(const Request& request, int output) {
    // All that SQLite in this process may hold at once.
    sqlite3_hard_heap_limit64(kHeapBytes);
    try {
        Reader reader(output);
        return reader.Read(request) ? 0 : kExitOutput;
    } catch (const std::bad_alloc&) {
        return kExitNoMemory;
    }
}

}  // namespace report_reader
