// CZrpImportFilter brings one item of a test report (a ".zrp" file: an SQLite
// database with JSON in some columns) into the open trace document: the
// verdicts of the item's results become flags, grouped per result, and the
// item's plot definition becomes a view template. The whole import runs in
// BeginImport, on the user-interface thread.
//
// The report, its ids and its JSON are outside input: only a regular file is
// opened, through the descriptor that was checked (report_database: no
// journal or URI target is opened by its name), read-only and defensive, in
// one read transaction; ids are bound as integers (never put into SQL text),
// and nothing the report says is used as a format. Views are off (SQLite
// refuses to run one, whose query may never end), as are the schema's
// functions that are not innocuous; a name the import reads must be a plain
// table's (no view, virtual table or its storage), and no column it reads
// generated (computed by the report at every read, where one call of a
// function may take hours). What it can cost is bounded:
// a value of the database takes at most kMaxValueBytes, one plot entity's
// JSON at most CPlotViewReader::kMaxJsonValues values, its texts what
// ReportTextBudget allows; the walk up the report items runs on indexed
// copies, so a chain of any length, or items written many times over, cost
// a lookup per item; the rows' view templates reach the document as one run
// (SignalConfigurationRun). What is left out is counted by reason for the
// log rather than listed one by one. A stop request (the session's end) ends
// the import within moments, and so does its time limit (kTimeLimit): it is
// asked between rows and instances, every thousand of SQLite's steps, and a
// watchdog thread (ReportWatchdog) interrupts SQLite in between.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datatypes/SignalConfigurationRun.h"
#include "document/FlagKind.h"
#include "foundation/TraceTime.h"
#include "import/CPlotViewReader.h"
#include "import/ReportTextBudget.h"
#include "platform/win32/build_slowdown.h"
#include "services/import/ImportManager.h"

class ReportWatchdog;
class ThreadTimeLimit;
struct sqlite3;
struct sqlite3_stmt;

class CZrpImportFilter : public CImportFilter {
public:
    // At most this many flags per import: the document keeps 10,000 besides
    // its two cursors.
    static constexpr std::int32_t kMaxFlags = 9950;
    // Instances nested deeper than this below a result are left out.
    static constexpr int kMaxInstanceDepth = 100;
    // The longest text or blob the database hands out, in bytes; a row with a
    // longer value ends its query with SQLITE_TOOBIG. 64 MiB: a plot entity
    // with hundreds of thousands of instances takes a few.
    static constexpr int kMaxValueBytes = 64 * 1024 * 1024;
    // Verdicts without a colour warn one by one up to this many; the rest
    // are only counted.
    static constexpr std::int32_t kMaxVerdictWarnings = 20;
    // Plot entities that are no JSON get a log line each (with the parser's
    // reason) up to this many; the rest are only counted.
    static constexpr std::size_t kMaxUnparsedEntityLines = 20;

    // The most processor time an import may take from its start (its own
    // thread's: a busy machine does not make a sound report fail): then it
    // stops where it is, and its error says why. On a machine that is not
    // starved, a report of any shape is imported or refused within 5 s; the
    // largest sound ones take a second.
    static constexpr std::chrono::milliseconds kTimeLimit{4000 * platform::kBuildSlowdown};

    explicit CZrpImportFilter(const wchar_t* path);
    ~CZrpImportFilter() override;

    // Ids as the command line names them (narrowed to the ANSI code page).
    void SetEntityId(const wchar_t* id);
    void SetReportItemId(const wchar_t* id);
    // At depth 0 only the child at this position is imported; -1 imports all.
    void SetInstanceIndex(std::int32_t index) { m_instanceIndex = index; }
    void SetFlagsVisible(bool visible) { m_flagsVisible = visible; }
    // Whether the view template hides the signals it does not list.
    void SetReplaceViews(bool replace) { m_replaceViews = replace; }
    // Asked now and then during the import (on its thread): once it answers
    // true, the import stops where it is, and the log says why (reason).
    void SetStopRequest(std::function<bool()> stop, std::wstring reason);
    // Asked every few milliseconds from a watchdog thread while SQLite reads
    // the report, so it must be safe on any thread: once it answers true,
    // SQLite's work is interrupted and the import stops as on
    // SetStopRequest's request (with its reason).
    void SetInterruptRequest(std::function<bool()> stop);
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Whether the last import stopped on request before its end.
    bool WasStopped() const { return m_stopped; }
    // Whether the last import stopped at its time limit.
    bool RanOutOfTime() const { return m_timeRanOut; }

    // The path ends in ".zrp" (any case).
    bool CanImport() override;
    CString& GetFilterString(CString& filter) override;
    // The whole import; true when the plot entities were read without an
    // SQL error. Needs a target document.
    bool BeginImport() override;

    // Plot-entity rows (entity id, metadata JSON) as BeginImport reads them
    // from the report: flags, and one run of view templates for the
    // document, with the selection set. For rows that come from elsewhere
    // than a database (fuzzing); needs a target document.
    void ImportPlotEntityRows(const std::vector<std::pair<std::string_view, std::string_view>>& rows);

    std::int32_t GetFlagCount() const { return m_flagCount; }

    // Writes how the import went to the program's log (the general category,
    // always on, so that a failed import from the command line is never silent):
    // each message, what was left out and why, and the flags made, every
    // line naming the report and the selection (e.g. "item RIID:17").
    void WriteToLog(const CString& selection) const;

private:
    // What an import left out, by reason, each counted once at the level
    // where it was left out (children go with their instance).
    struct Skipped {
        std::int64_t noVerdictColor = 0;     // instances whose verdict has no colour
        std::int64_t otherKind = 0;          // neither a range with two times nor a spot with one
        std::int64_t unusableTime = 0;       // a time that is no number of seconds within the time range
        std::int64_t reversedRange = 0;      // a range that ends before it starts
        std::int64_t beyondFlagLimit = 0;    // instances after kMaxFlags flags
        std::int64_t tooDeep = 0;            // instances nested below kMaxInstanceDepth levels
        std::int64_t notJson = 0;            // plot entities whose metadata does not parse
        std::int64_t tooManyJsonValues = 0;  // plot entities beyond CPlotViewReader::kMaxJsonValues
    };

    // Takes one row of a query; false ends the query as aborted.
    using RowHandler = std::function<bool(sqlite3_stmt* statement)>;

    // Opens the report for reading; SQLite's result code, with
    // m_openFailure saying why where SQLite's own text would not.
    int Open();
    // Text 550 for an open that failed with code, and why, unless a stop
    // request ended it.
    void AddOpenError(int code);
    // Whether a stop was requested, or the time limit has passed; notes either.
    bool StopRequested();
    // Runs sql, with key bound to its one parameter when given, as the one
    // statement open. SQLite's result code; SQLITE_ABORT when a row has not
    // the given number of columns (-1: any) or its handler refused it.
    int Query(const char* sql, const std::int64_t* key, int columns, const RowHandler& onRow);
    // An id as the statements take it; false (and text 551 naming the table)
    // for anything but a decimal integer.
    bool IdForQuery(const std::string& id, const char* table, std::int64_t& key);
    // Text 551 for table; reason (by default the database's own message)
    // goes to the log with it. Nothing after a stop request.
    void AddReadError(const char* table, int code, std::wstring reason = {});
    // The open or read error as the message list keeps it (the first only).
    void AddError(int code, const CString& text, std::wstring reason);

    std::string QueryEntityColumn(const char* column, const char* keyColumn, const std::string& value);
    void ReadSourceIndexSuffix();
    // The "TRACE-ANALYSIS" ancestor of the item (or the item itself), empty
    // when the walk runs out of parents or meets an item again; sets the
    // episode source.
    std::string FindTraceAnalysisItem(std::string itemId);
    // Indexed copies of the two item tables for the walk; SQLite's code.
    int CopyItemTables();
    // Of the columns wanted (this program's own names), those that the
    // report's table of that name (its own too) has; nothing, with text 551
    // for errorTable, when the name is not a plain table's or a wanted
    // column is generated. A table that does not exist has them all: its
    // read then says that it does not.
    std::optional<std::set<std::string>> CheckedColumns(const char* table, const char* errorTable,
                                                        std::initializer_list<const char*> wanted);
    // Why the import stopped at its time limit, for the log.
    std::wstring TimeLimitText() const;
    int ReadPlotEntities();
    // metadata: the row's JSON text, which SQLite keeps until the next row.
    void OnPlotEntityRow(std::string_view metadata);
    // The view templates of the rows, as one run, to the document.
    void ApplyViewTemplates();
    void NoteUnparsedEntity(CPlotViewReader::JsonParse parsed, const CPlotViewReader::JsonError& error);
    void ApplyViewTemplate(const rapidjson::Value& root);
    // The sources of the episode met on the walk: none, or the one its
    // mapping gives (asked once per import).
    const std::set<std::int32_t>& EpisodeSources();
    void ReadVerdictColors(const rapidjson::Value& root);
    // A result's group name and description, taken from the text budget
    // with the result's first flag.
    struct ResultGroup {
        const rapidjson::Value* name = nullptr;  // a string, or null when the result has none
        std::string_view description;
        bool taken = false;
        std::wstring wideName, wideDescription;
    };
    void AddResultFlags(const rapidjson::Value& results);
    void AddInstanceFlags(ResultGroup& group, const std::wstring& prefix, const rapidjson::Value& element, int depth);
    // Every instance nested in children, however deep, counted without recursion.
    static std::int64_t CountNestedInstances(const rapidjson::Value& children);
    void WarnNoVerdictColor(std::string_view verdict);
    void AddFlag(ResultGroup& group, const std::wstring& label, const rapidjson::Value& instance, UINT defaultName,
                 std::int64_t time, std::uint32_t color, std::uint8_t alpha, doc::FlagKind kind,
                 std::int64_t length, bool rightOpen);
    // base + seconds as ns; false when that is not finite or leaves 0 .. DM::kMaxTime.
    static bool ToTime(std::int64_t base, const rapidjson::Value& seconds, std::int64_t& time);
    void SetVisibleRange();

    std::map<std::string, std::uint32_t, std::less<>> m_verdictColors;  // tag -> 0x00RRGGBB
    CPlotViewReader m_reader;
    std::int32_t m_warningKey = 1;
    std::string m_entityId;
    std::string m_rowEntityId;
    std::string m_reportItemId;
    std::int64_t m_earliestStart = DM::kMaxTime;  // of the imported ranges, ns
    std::int64_t m_latestEnd = 0;
    std::string m_episodeSource;
    std::string m_sourceIndexSuffix;  // " [#<index>]" per "src_index" row of the item
    std::int32_t m_instanceIndex = -1;
    std::int32_t m_flagCount = 0;
    bool m_flagsVisible = true;
    bool m_replaceViews = true;
    ReportTextBudget m_texts;
    Skipped m_skipped;
    int m_firstError = 0;  // SQLite's code of the error in the message list, 0 for none
    std::wstring m_firstErrorReason;  // why, for the log
    std::wstring m_openFailure;       // why the report did not open, where SQLite would not say
    std::wstring m_walkFailure;       // why the walk up the items found no trace analysis
    std::vector<std::wstring> m_unparsedEntities;  // the first plot entities that are no JSON, and why
    std::function<bool()> m_stop;
    std::wstring m_stopReason;
    bool m_stopped = false;
    std::optional<std::set<std::int32_t>> m_episodeSources;
    // The view templates of the rows read, in order, applied once at the end.
    SignalConfigurationRun m_templates;
    std::int64_t m_entityRows = 0;  // plot-entity rows of the selection read

    std::function<bool()> m_interrupt;
    std::chrono::milliseconds m_timeLimit = kTimeLimit;
    std::unique_ptr<ThreadTimeLimit> m_timeLimitLeft;  // made as the import begins, on its thread
    bool m_timeRanOut = false;        // noted by StopRequested once the time limit has passed
    const char* m_reading = nullptr;  // the table being read, as the read-error text names it

    sqlite3* m_database = nullptr;  // open only inside BeginImport
    std::unique_ptr<ReportWatchdog> m_watchdog;  // while m_database is open
};
