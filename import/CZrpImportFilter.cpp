#include "import/CZrpImportFilter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "foundation/StringTable.h"
#include "foundation/TimeUnits.h"
#include "import/ReportDatabase.h"
#include "import/ReportJson.h"
#include "import/ReportWatchdog.h"
#include "import/ThreadTimeLimit.h"
#include "platform/win32/codepage.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"

namespace {

using Json = rapidjson::Value;
using report_json::ArrayMember;
using report_json::IsTrue;
using report_json::Member;
using report_json::StartsWith;
using report_json::StringMember;
using report_json::View;

// Tables as the read-error text names them.
constexpr const char* kEntityTable = "entity";
constexpr const char* kItemDataTable = "reportitem_data";
constexpr const char* kItemTables = "reportitem', 'reportitem_data";
constexpr const char* kPlotEntityTable = "plotentity";
// The plot-entity columns read.
constexpr const char* kMetadataColumn = "metadata";
constexpr const char* kEntityIdColumn = "entity_id";

// Whether two names are one to SQLite, which folds ASCII letters only.
bool EqualNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A string member's bytes; empty when missing or of another kind.
std::string_view TextMember(const Json& obj, const char* name) {
    const Json* value = StringMember(obj, name);
    return value ? View(*value) : std::string_view();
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

// The alpha byte of a range by its "tags": 0.4 for two, 0.15 for one, else 0.2.
std::uint8_t RangeAlpha(const Json& instance) {
    std::int64_t tags = 0;
    if (const Json* value = Member(instance, "tags")) {
        if (value->IsArray())
            tags = value->Size();
        else if (value->IsInt64())
            tags = value->GetInt64();
    }
    if (tags == 2)
        return 102;
    if (tags == 1)
        return 38;
    return 51;
}

// A text of the report as one line of the log, held to a line's length.
std::wstring LogText(std::string_view text) {
    constexpr std::size_t kLongest = 256;  // bytes of UTF-8
    const std::string_view kept = Utf8Prefix(text, kLongest);
    return LogLineText(platform::Utf8ToWide(std::string(kept))) + (kept.size() < text.size() ? L"\u2026" : L"");
}

// SQLite asks this every kProgressSteps steps of a statement; non-zero ends
// the statement with SQLITE_INTERRUPT.
constexpr int kProgressSteps = 1000;

}  // namespace

CZrpImportFilter::CZrpImportFilter(const wchar_t* path) : CImportFilter(path) {}

CZrpImportFilter::~CZrpImportFilter() = default;

void CZrpImportFilter::SetEntityId(const wchar_t* id) { m_entityId = platform::WideToAnsi(id); }

void CZrpImportFilter::SetReportItemId(const wchar_t* id) { m_reportItemId = platform::WideToAnsi(id); }

bool CZrpImportFilter::CanImport() {
    const std::wstring_view path(m_path.GetString(), static_cast<std::size_t>(m_path.GetLength()));
    if (path.size() < 4)
        return false;
    const std::wstring_view extension = path.substr(path.size() - 4);
    return extension[0] == L'.' && (extension[1] | 0x20) == L'z' && (extension[2] | 0x20) == L'r' &&
           (extension[3] | 0x20) == L'p';
}

CString& CZrpImportFilter::GetFilterString(CString& filter) {
    filter.Empty();
    return filter;
}

void CZrpImportFilter::SetStopRequest(std::function<bool()> stop, std::wstring reason) {
    m_stop = std::move(stop);
    m_stopReason = std::move(reason);
}

void CZrpImportFilter::SetInterruptRequest(std::function<bool()> stop) { m_interrupt = std::move(stop); }

bool CZrpImportFilter::StopRequested() {
    if (!m_stopped && ((m_stop && m_stop()) || (m_watchdog && m_watchdog->StopAsked())))
        m_stopped = true;
    // The clock, not the watchdog's thread, says when the time is up.
    if (!m_timeRanOut && m_watchdog && m_timeLimitLeft && m_timeLimitLeft->Passed())
        m_timeRanOut = true;
    return m_stopped || m_timeRanOut;
}

std::wstring CZrpImportFilter::TimeLimitText() const {
    CString text;
    text.Format(L"the import took longer than the %.3g s it may take", m_timeLimit.count() / 1000.0);
    return text.GetString();
}

bool CZrpImportFilter::BeginImport() {
    if (!m_document)
        return false;
    m_timeLimitLeft = std::make_unique<ThreadTimeLimit>(m_timeLimit);
    m_timeRanOut = false;
    m_reading = kPlotEntityTable;  // what every read leads to
    int result = Open();
    if (result != SQLITE_OK) {
        AddOpenError(result);
    } else {
        if (!m_entityId.empty())
            m_reportItemId = QueryEntityColumn("reportitem_id", "id", m_entityId);
        if (!m_reportItemId.empty() && !StopRequested()) {
            ReadSourceIndexSuffix();
            m_reportItemId = FindTraceAnalysisItem(m_reportItemId);
            if (m_entityId.empty() && !StopRequested())
                m_entityId = QueryEntityColumn("id", "reportitem_id", m_reportItemId);
        }
        result = StopRequested() ? SQLITE_INTERRUPT : ReadPlotEntities();
        ApplyViewTemplates();
    }
    // Gone before the database: it may interrupt it until then.
    m_watchdog.reset();
    if (m_timeRanOut && !m_stopped)
        AddReadError(m_reading, SQLITE_INTERRUPT);  // said once: the first error stays
    sqlite3_close(m_database);
    m_database = nullptr;
    m_reader.Reset();
    SetVisibleRange();
    return result == SQLITE_OK;
}

void CZrpImportFilter::AddOpenError(int code) {
    // An open that a stop request ended is no fault of the report's.
    StopRequested();
    if (m_stopped)
        return;
    std::wstring reason = m_openFailure;
    if (m_timeRanOut)
        reason = TimeLimitText();
    else if (reason.empty() && m_database)
        reason = platform::Utf8ToWide(sqlite3_errmsg(m_database));
    CString text;
    text.Format(LoadWString(IDS_ZRP_OPEN_FAILED).c_str(), static_cast<long long>(code));
    AddError(code, text, std::move(reason));
}

int CZrpImportFilter::Open() {
    // Read-only, through the descriptor of the regular file it checked: no
    // other path (a journal, a URI's target) is opened by its name.
    report_database::Opened opened = report_database::OpenForReading(m_path.GetString());
    m_database = opened.database;
    m_openFailure = std::move(opened.reason);
    if (opened.code != SQLITE_OK)
        return opened.code;
    // Values are held to a length, so that one row cannot take memory without end.
    sqlite3_limit(m_database, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // Defensive: the schema cannot reach outside the database.
    int result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (result != SQLITE_OK)
        return result;
    // Nor can a view's query run, nor can a function of the schema that may
    // do harm: the import reads plain tables only.
    result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_db_config(m_database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (result != SQLITE_OK)
        return result;
    sqlite3_progress_handler(
        m_database, kProgressSteps,
        [](void* filter) { return static_cast<CZrpImportFilter*>(filter)->StopRequested() ? 1 : 0; }, this);
    // SQLite's longer loops run between two questions: the watchdog ends
    // them from outside, at the time limit or the session's end.
    m_watchdog = std::make_unique<ReportWatchdog>(
        m_database, [limit = m_timeLimitLeft.get()] { return limit && limit->Passed(); }, m_interrupt);
    // One read transaction for the whole import: one state of the report.
    return sqlite3_exec(m_database, "BEGIN", nullptr, nullptr, nullptr);
}

int CZrpImportFilter::Query(const char* sql, const std::int64_t* key, int columns, const RowHandler& onRow) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK && key)
        result = sqlite3_bind_int64(statement, 1, *key);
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

void CZrpImportFilter::AddReadError(const char* table, int code, std::wstring reason) {
    // A stop ends statements with an error of its own making: no fault of
    // the report. Nor is the time limit one; the report's size or shape is.
    if (StopRequested() && m_stopped)
        return;
    if (m_timeRanOut) {
        code = SQLITE_INTERRUPT;
        reason = TimeLimitText();
    }
    if (reason.empty() && m_database)
        reason = platform::Utf8ToWide(sqlite3_errmsg(m_database));
    CString text;
    text.Format(LoadWString(IDS_ZRP_READ_FAILED).c_str(), table, code);
    AddError(code, text, std::move(reason));
}

void CZrpImportFilter::AddError(int code, const CString& text, std::wstring reason) {
    // Errors share key 0, where the first stays.
    if (m_firstError == 0) {
        m_firstError = code;
        m_firstErrorReason = reason.empty() ? platform::Utf8ToWide(sqlite3_errstr(code)) : std::move(reason);
    }
    AddMessageText(true, 0, false, text);
}

bool CZrpImportFilter::IdForQuery(const std::string& id, const char* table, std::int64_t& key) {
    const std::optional<std::int64_t> value = DecimalInteger(id);
    if (!value) {
        // An empty id is what a walk that found no trace analysis leaves.
        std::wstring reason = L"the id \"" + LogText(id) + L"\" ";
        if (id.empty() && !m_walkFailure.empty())
            reason = m_walkFailure;
        else if (DecimalDigits(id))
            reason += L"lies beyond the range of 64-bit integers";
        else
            reason += L"is no decimal integer";
        AddReadError(table, SQLITE_MISMATCH, std::move(reason));
        return false;
    }
    key = *value;
    return true;
}

std::optional<std::set<std::string>> CZrpImportFilter::CheckedColumns(const char* table, const char* errorTable,
                                                                     std::initializer_list<const char*> wanted) {
    // Only a plain table is read: a view runs a query of the report's at
    // every read (one that may never end, or join its tables into billions
    // of rows), a virtual table a module's. The kind is the one SQLite gave
    // the name when it read the schema: the schema's rows may say otherwise,
    // and a trigger may share the name. The name is this program's own.
    const std::string name(table);
    const std::wstring quoted = L"\"" + platform::Utf8ToWide(name) + L"\"";
    std::string kind;
    const std::string kindSql = "SELECT type FROM pragma_table_list('" + name + "') WHERE schema = 'main'";
    int result = Query(kindSql.c_str(), nullptr, 1, [&](sqlite3_stmt* statement) {
        kind = ColumnText(statement, 0);
        return true;
    });
    if (result != SQLITE_OK) {
        AddReadError(errorTable, result);
        return std::nullopt;
    }
    if (kind.empty())
        return std::set<std::string>(wanted.begin(), wanted.end());  // none: the read says so
    if (kind != "table") {
        const wchar_t* what = kind == "view"      ? L" is a view, not a table"
                              : kind == "virtual" ? L" is a virtual table, not a plain table"
                              : kind == "shadow"  ? L" holds a virtual table's data, not a plain table"
                                                  : L" is no plain table";
        AddReadError(errorTable, SQLITE_ERROR, quoted + what);
        return std::nullopt;
    }
    // A generated column is computed at every read, and one call of one of
    // the report's functions may run for hours: no column read may be one.
    std::set<std::string> found;
    std::wstring computed;
    const std::string columnSql = "SELECT name, hidden FROM pragma_table_xinfo('" + name + "', 'main')";
    result = Query(columnSql.c_str(), nullptr, 2, [&](sqlite3_stmt* statement) {
        const std::string_view column = ColumnView(statement, 0);
        for (const char* own : wanted) {
            if (!EqualNoCase(column, own))
                continue;
            found.insert(own);
            if (sqlite3_column_int(statement, 1) != 0 && computed.empty())
                computed = L"column \"" + platform::Utf8ToWide(own) + L"\" of " + quoted +
                           L" is generated: the report computes it at every read";
        }
        return true;
    });
    if (result != SQLITE_OK || !computed.empty()) {
        AddReadError(errorTable, result != SQLITE_OK ? result : SQLITE_ERROR, std::move(computed));
        return std::nullopt;
    }
    return found;
}

std::string CZrpImportFilter::QueryEntityColumn(const char* column, const char* keyColumn, const std::string& value) {
    std::string found;
    std::int64_t key = 0;
    m_reading = kEntityTable;
    if (!IdForQuery(value, kEntityTable, key) ||
        !CheckedColumns(kEntityTable, kEntityTable, {column, keyColumn, "type"}))
        return found;
    // Only the columns are put into the text, and they are this program's own.
    const std::string sql =
        std::string("SELECT ") + column + " FROM entity WHERE " + keyColumn + " = ? and type = 'plotentity'";
    const int result = Query(sql.c_str(), &key, 1, [&](sqlite3_stmt* statement) {
        found = ColumnText(statement, 0);
        return true;
    });
    if (result != SQLITE_OK)
        AddReadError(kEntityTable, result);
    return found;
}

void CZrpImportFilter::ReadSourceIndexSuffix() {
    std::int64_t key = 0;
    m_reading = kItemDataTable;
    if (!IdForQuery(m_reportItemId, kItemDataTable, key) ||
        !CheckedColumns(kItemDataTable, kItemDataTable, {"reportitem_id", "src_index"}))
        return;
    std::string suffix;
    const int result = Query("SELECT src_index FROM reportitem_data WHERE reportitem_id = ?", &key, 1,
                             [&](sqlite3_stmt* statement) {
                                 // Held to a text's length: the rows may be many.
                                 if (sqlite3_column_type(statement, 0) != SQLITE_NULL &&
                                     suffix.size() <= ReportTextBudget::kMaxTextBytes)
                                     suffix += " [#" + ColumnText(statement, 0) + "]";
                                 return true;
                             });
    m_sourceIndexSuffix = suffix;
    if (result != SQLITE_OK)
        AddReadError(kItemDataTable, result);
}

int CZrpImportFilter::CopyItemTables() {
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

std::string CZrpImportFilter::FindTraceAnalysisItem(std::string itemId) {
    const std::string start = itemId;
    m_reading = kItemTables;
    if (!CheckedColumns("reportitem", kItemTables, {"id", "parent_id"}) ||
        !CheckedColumns(kItemDataTable, kItemTables, {"reportitem_id", "src", "src_type"}))
        return itemId;
    int result = CopyItemTables();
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
    while (result == SQLITE_OK && !itemId.empty() && !StopRequested()) {
        std::int64_t key = 0;
        if (!IdForQuery(itemId, kItemTables, key))
            break;
        if (!first && key == tortoise) {
            m_walkFailure = L"the items above item " + LogText(start) + L" form a cycle";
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
            m_walkFailure = L"no item of the kind \"TRACE-ANALYSIS\" lies above item " + LogText(start);
    }
    if (result != SQLITE_OK)
        AddReadError(kItemTables, result);
    sqlite3_finalize(item);
    sqlite3_finalize(data);
    return itemId;
}

int CZrpImportFilter::ReadPlotEntities() {
    m_reading = kPlotEntityTable;
    const std::optional<std::set<std::string>> columns =
        CheckedColumns(kPlotEntityTable, kPlotEntityTable, {kMetadataColumn, kEntityIdColumn});
    if (!columns)
        return SQLITE_ERROR;
    // A table without them (columns named otherwise) has nothing to import.
    const bool hasEntityId = columns->count(kEntityIdColumn) != 0;
    if (columns->count(kMetadataColumn) == 0 || (!m_entityId.empty() && !hasEntityId)) {
        AddReadError(kPlotEntityTable, SQLITE_ERROR,
                     columns->count(kMetadataColumn) == 0 ? L"no such column: metadata" : L"no such column: entity_id");
        return SQLITE_ERROR;
    }
    const std::optional<std::int64_t> wanted = m_entityId.empty() ? std::nullopt : DecimalInteger(m_entityId);
    // Only the columns read: any other may be computed at every read.
    const char* sql = hasEntityId ? "SELECT metadata, entity_id FROM plotentity" : "SELECT metadata FROM plotentity";
    const int result = Query(sql, nullptr, hasEntityId ? 2 : 1, [&](sqlite3_stmt* statement) {
        if (StopRequested())
            return false;
        m_rowEntityId = hasEntityId ? ColumnText(statement, 1) : std::string();
        // With an entity id, the rows of every other entity are left whole.
        if (!m_entityId.empty() && (!wanted || DecimalInteger(m_rowEntityId) != wanted))
            return true;
        ++m_entityRows;
        OnPlotEntityRow(ColumnView(statement, 0));
        return true;
    });
    if (result != SQLITE_OK)
        AddReadError(kPlotEntityTable, result);
    return result;
}

void CZrpImportFilter::ImportPlotEntityRows(const std::vector<std::pair<std::string_view, std::string_view>>& rows) {
    if (!m_document)
        return;
    for (const auto& [entityId, metadata] : rows) {
        m_rowEntityId = entityId;
        ++m_entityRows;
        OnPlotEntityRow(metadata);
    }
    ApplyViewTemplates();
}

void CZrpImportFilter::OnPlotEntityRow(std::string_view metadata) {
    // The reader refers into this row's JSON, which is gone after the row.
    m_reader.Reset();
    rapidjson::Document root;
    CPlotViewReader::JsonError error;
    const CPlotViewReader::JsonParse parsed = CPlotViewReader::ParseJson(root, metadata, &error);
    if (parsed == CPlotViewReader::JsonParse::kTooManyValues ||
        (parsed == CPlotViewReader::JsonParse::kNotJson && !metadata.empty()))
        NoteUnparsedEntity(parsed, error);
    if (!root.IsObject())
        root.SetObject();  // text that does not parse counts as an empty object
    if (!m_entityId.empty() || !m_episodeSource.empty())
        ApplyViewTemplate(root);
    if (const Json* results = ArrayMember(root, "results")) {
        ReadVerdictColors(root);
        AddResultFlags(*results);
    }
    m_reader.Reset();
}

void CZrpImportFilter::NoteUnparsedEntity(CPlotViewReader::JsonParse parsed, const CPlotViewReader::JsonError& error) {
    const bool tooMany = parsed == CPlotViewReader::JsonParse::kTooManyValues;
    ++(tooMany ? m_skipped.tooManyJsonValues : m_skipped.notJson);
    if (m_unparsedEntities.size() >= kMaxUnparsedEntityLines)
        return;
    CString line;
    if (tooMany)
        line.Format(L"left out plot entity \"%s\": its metadata holds more than %lld JSON values",
                    LogText(m_rowEntityId).c_str(), static_cast<long long>(CPlotViewReader::kMaxJsonValues));
    else
        line.Format(L"left out plot entity \"%s\": its metadata is no JSON: %hs (at byte %lld)",
                    LogText(m_rowEntityId).c_str(), error.reason, static_cast<long long>(error.offset));
    m_unparsedEntities.emplace_back(line.GetString());
}

void CZrpImportFilter::ApplyViewTemplate(const rapidjson::Value& root) {
    m_reader.Read(*m_document, root);
    // Folded in as it comes: rows by the ten thousand then cost the
    // document one pass, and each signal ends as row-by-row application
    // leaves it.
    m_templates.Add(m_reader.BuildTemplate(*m_document));
}

void CZrpImportFilter::ApplyViewTemplates() {
    if (m_templates.Count() == 0)
        return;
    // The sources and switches are those of the whole import.
    m_document->ApplySignalConfigurationRun(EpisodeSources(), m_templates, true, m_replaceViews);
    m_templates = SignalConfigurationRun();
}

const std::set<std::int32_t>& CZrpImportFilter::EpisodeSources() {
    if (!m_episodeSources) {
        m_episodeSources.emplace();
        if (!m_episodeSource.empty()) {
            const std::map<std::string, std::int32_t> episodes = m_document->GetEpisodeToSourceMapping();
            const auto found = episodes.find(m_episodeSource);
            if (found != episodes.end())
                m_episodeSources->insert(found->second);
        }
    }
    return *m_episodeSources;
}

void CZrpImportFilter::ReadVerdictColors(const rapidjson::Value& root) {
    m_verdictColors.clear();
    // A report without views has no verdict colours: every instance warns.
    const Json* views = ArrayMember(root, "views");
    const Json* tagData = views && !views->Empty() ? Member((*views)[0], "tagdata") : nullptr;
    if (!tagData || !tagData->IsObject())
        return;
    for (const auto& tag : tagData->GetObject()) {
        const Json* style = Member(tag.value, "style");
        const Json* color = style ? StringMember(*style, "color") : nullptr;
        if (StartsWith(color, '#'))
            m_verdictColors.insert_or_assign(std::string(View(tag.name)), ParseReportColor(View(*color)));
    }
}

void CZrpImportFilter::AddResultFlags(const rapidjson::Value& results) {
    for (const Json& result : results.GetArray()) {
        ResultGroup group;
        group.name = StringMember(result, "name");
        group.description = TextMember(result, "description");
        AddInstanceFlags(group, {}, result, 0);
    }
}

bool CZrpImportFilter::ToTime(std::int64_t base, const rapidjson::Value& seconds, std::int64_t& time) {
    if (!seconds.IsNumber())
        return false;
    const double offset = std::trunc(seconds.GetDouble() * kNsPerSecond);
    // Both bounds are exact doubles; within them the sum fits in 64 bits.
    constexpr auto kLimit = static_cast<double>(DM::kMaxTime);
    if (!std::isfinite(offset) || offset < -kLimit || offset > kLimit)
        return false;
    time = base + static_cast<std::int64_t>(offset);
    return time >= 0 && time <= DM::kMaxTime;
}

void CZrpImportFilter::AddInstanceFlags(ResultGroup& group, const std::wstring& prefix,
                                        const rapidjson::Value& element, int depth) {
    const Json* children = ArrayMember(element, "children");
    if (!children)
        return;
    for (rapidjson::SizeType p = 0; p < children->Size() && !StopRequested(); ++p) {
        const Json& child = (*children)[p];
        const Json* verdict = StringMember(child, "verdict");
        if (!verdict)
            continue;
        const auto color = m_verdictColors.find(View(*verdict));
        if (color == m_verdictColors.end()) {
            WarnNoVerdictColor(View(*verdict));
            continue;
        }
        const std::int64_t start = m_document->GetStartTime();
        // A trace that starts before the first absolute time holds relative times.
        const std::int64_t base = start >= DM::kFirstAbsoluteTime ? start : DM::kRelativeTimeBase;
        const Json* type = StringMember(child, "type");
        const Json* t = Member(child, "t");
        if (type && View(*type) == "rangeInstance" && t && t->IsArray() && t->Size() == 2) {
            if (depth == 0 && m_instanceIndex != -1 && static_cast<std::int64_t>(m_instanceIndex) != p)
                continue;
            std::int64_t from = 0;
            std::int64_t to = 0;
            if (m_flagCount >= kMaxFlags) {
                ++m_skipped.beyondFlagLimit;
                continue;
            }
            if (!ToTime(base, (*t)[0], from) || !ToTime(base, (*t)[1], to)) {
                ++m_skipped.unusableTime;
                continue;
            }
            // A range that ends before it starts is no span of the trace.
            if (to < from) {
                ++m_skipped.reversedRange;
                continue;
            }
            m_earliestStart = std::min(m_earliestStart, from);
            m_latestEnd = std::max(m_latestEnd, to);
            const Json* rightOpenValue = Member(child, "rightOpen");
            const Json* nested = ArrayMember(child, "children");
            const bool parent = rightOpenValue && nested && !nested->Empty() && Member((*nested)[0], "rightOpen");
            const std::wstring label = depth == 0 && parent ? LoadWString(IDS_ZRP_PARENT_PREFIX) : prefix;
            AddFlag(group, label, child, IDS_ZRP_RANGE, from, color->second, RangeAlpha(child),
                    doc::FlagKind::Shading, to - from, IsTrue(rightOpenValue));
            if (depth + 1 < kMaxInstanceDepth)
                AddInstanceFlags(group, prefix + L"    ", child, depth + 1);
            else if (nested)
                m_skipped.tooDeep += CountNestedInstances(*nested);
        } else if (type && View(*type) == "spotInstance") {
            std::int64_t time = 0;
            if (m_flagCount >= kMaxFlags)
                ++m_skipped.beyondFlagLimit;
            else if (!t || !ToTime(base, *t, time))
                ++m_skipped.unusableTime;
            else
                AddFlag(group, prefix, child, IDS_ZRP_SPOT, time, color->second, 255, doc::FlagKind::Flag, 0, true);
        } else {
            ++m_skipped.otherKind;
        }
    }
}

std::int64_t CZrpImportFilter::CountNestedInstances(const rapidjson::Value& children) {
    std::int64_t count = 0;
    std::vector<const Json*> lists{&children};
    while (!lists.empty()) {
        const Json* list = lists.back();
        lists.pop_back();
        count += list->Size();
        for (const Json& child : list->GetArray())
            if (const Json* nested = ArrayMember(child, "children"))
                lists.push_back(nested);
    }
    return count;
}

void CZrpImportFilter::WarnNoVerdictColor(std::string_view verdict) {
    ++m_skipped.noVerdictColor;
    if (m_skipped.noVerdictColor > kMaxVerdictWarnings)
        return;
    // The verdict is report data: a finished text, never a format, and one
    // line (a message is a line of the list, and of the log).
    const std::wstring text = LoadWString(IDS_ZRP_NO_VERDICT_COLOR) + LogLineText(m_texts.Take(verdict));
    AddMessageText(false, m_warningKey++, false, CString(text.c_str()));
}

void CZrpImportFilter::AddFlag(ResultGroup& group, const std::wstring& label, const rapidjson::Value& instance,
                               UINT defaultName, std::int64_t time, std::uint32_t color, std::uint8_t alpha,
                               doc::FlagKind kind, std::int64_t length, bool rightOpen) {
    if (!group.taken) {
        // As "<row entity id> <name><source-index suffix>"; the entity id only
        // when every plot entity is read, the suffix only with a name.
        group.taken = true;
        const bool everyEntity = m_entityId.empty();
        group.wideName = m_texts.Take({everyEntity ? std::string_view(m_rowEntityId) : std::string_view(),
                                       everyEntity ? " " : "", group.name ? View(*group.name) : std::string_view(),
                                       group.name ? std::string_view(m_sourceIndexSuffix) : std::string_view()});
        group.wideDescription = m_texts.Take(group.description);
    }
    const Json* name = StringMember(instance, "name");
    const std::wstring text = label + (name ? m_texts.Take(View(*name)) : LoadWString(defaultName));
    m_document->AddFlag(text, time, color, alpha, m_flagsVisible, m_texts.Take(TextMember(instance, "description")),
                        static_cast<int>(kind), length, group.wideName, group.wideDescription, true, rightOpen);
    ++m_flagCount;
}

void CZrpImportFilter::SetVisibleRange() {
    if (!m_document)
        return;
    if (m_latestEnd - m_earliestStart > 0) {
        const std::int64_t margin = (m_latestEnd - m_earliestStart) / 10;
        m_document->SetVisibleTimeRange(m_earliestStart - margin, m_latestEnd + margin);
    } else {
        const auto [from, to] = m_document->GetVisibleTimeRange();
        m_document->SetVisibleTimeRange(from, to);
    }
}

void CZrpImportFilter::WriteToLog(const CString& selection) const {
    CString lead;
    lead.Format(L"Test report \"%s\", %s: ", m_path.GetString(), selection.GetString());
    auto write = [&](const CString& line) { LogMessage(CAT_GENERAL, L"%s%s", lead.GetString(), line.GetString()); };
    for (const auto& [key, message] : m_messages) {
        CString line = (message.first ? L"error: " : L"warning: ") + message.second;
        if (message.first && m_firstError != 0)
            line += CString(L" (") + CString(LogLineText(m_firstErrorReason).c_str()) + L")";
        write(line);
    }
    if (m_stopped)
        write(CString(L"stopped before its end: ") + m_stopReason.c_str());
    else if (m_firstError == 0 && m_entityRows == 0)
        write(m_entityId.empty() ? CString(L"the report holds no plot-entity row")
                                 : CString((L"no plot-entity row belongs to entity " + LogText(m_entityId)).c_str()));
    for (const std::wstring& entity : m_unparsedEntities)
        write(entity.c_str());
    auto limited = [](const wchar_t* format, long long limit) {
        CString text;
        text.Format(format, limit);
        return text;
    };
    const struct {
        std::int64_t count;
        CString what;
    } reasons[] = {
        {m_skipped.noVerdictColor, L"instances whose verdict has no colour"},
        {m_skipped.otherKind, L"instances that are neither a range with two times nor a spot with one"},
        {m_skipped.unusableTime, L"instances whose time is no number of seconds within the time range"},
        {m_skipped.reversedRange, L"ranges that end before they start"},
        {m_skipped.beyondFlagLimit, limited(L"instances beyond the limit of %lld flags", kMaxFlags)},
        {m_skipped.tooDeep, limited(L"instances nested deeper than %lld levels", kMaxInstanceDepth)},
        {m_skipped.notJson, L"plot entities whose metadata is no JSON"},
        {m_skipped.tooManyJsonValues,
         limited(L"plot entities whose metadata holds more than %lld JSON values",
                 static_cast<long long>(CPlotViewReader::kMaxJsonValues))},
    };
    for (const auto& reason : reasons) {
        if (reason.count == 0)
            continue;
        CString line;
        line.Format(L"left out %lld %s", static_cast<long long>(reason.count), reason.what.GetString());
        write(line);
    }
    CString summary;
    summary.Format(L"%d flags made", static_cast<int>(m_flagCount));
    if (m_texts.CutCount() != 0) {
        CString cut;
        cut.Format(L", %lld texts cut to %lld bytes of UTF-8 or less", static_cast<long long>(m_texts.CutCount()),
                   static_cast<long long>(ReportTextBudget::kMaxTextBytes));
        summary += cut;
    }
    write(summary);
}
