// CZrpImportFilter brings one item of a test report (a ".zrp" file: an SQLite
// database with JSON in some columns) into the open trace document: the
// verdicts of the item's results become flags, grouped per result, and the
// item's plot definition becomes a view template. The whole import runs in
// BeginImport, on the user-interface thread.
//
// The report, its ids and its JSON are outside input. SQLite reads the
// report in a process of its own, the report's reader (ReportReader: only a
// plain table is read, ids are bound as integers, values held to
// kMaxValueBytes), which the system holds to its limits of memory, processor
// time and file size (ReaderLimits.h) and which the import ends at its own
// time limit (kTimeLimit, its reader's processor time and its thread's) or
// when a stop is asked (the session's end), wherever SQLite is: no shape of
// schema can hold the import longer. The reader hands over the selection
// and its plot-entity rows as records (ReportReaderProcess), and here they
// become flags and view templates at a bounded cost: one plot entity's JSON
// at most CPlotViewReader::kMaxJsonValues values, its texts what
// ReportTextBudget allows; the rows' view templates reach the document as
// one run (SignalConfigurationRun). Nothing the report says is used as a
// format. What is left out is counted by reason for the log rather than
// listed one by one; every refusal's log line names its cause and when it
// came.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datatypes/SignalConfigurationRun.h"
#include "document/FlagKind.h"
#include "foundation/TraceTime.h"
#include "import/CPlotViewReader.h"
#include "import/ReportTextBudget.h"
#include "import/reader/ReaderLimits.h"
#include "import/reader/ReaderRecords.h"
#include "platform/win32/build_slowdown.h"
#include "services/import/ImportManager.h"

class ReportReaderProcess;
class ThreadTimeLimit;

class CZrpImportFilter : public CImportFilter {
public:
    // At most this many flags per import: the document keeps 10,000 besides
    // its two cursors.
    static constexpr std::int32_t kMaxFlags = 9950;
    // Instances nested deeper than this below a result are left out.
    static constexpr int kMaxInstanceDepth = 100;
    // The longest text or blob the report's reader hands out, in bytes.
    static constexpr int kMaxValueBytes = report_reader::kMaxValueBytes;
    // Verdicts without a colour warn one by one up to this many; the rest
    // are only counted.
    static constexpr std::int32_t kMaxVerdictWarnings = 20;
    // Plot entities that are no JSON get a log line each (with the parser's
    // reason) up to this many; the rest are only counted.
    static constexpr std::size_t kMaxUnparsedEntityLines = 20;

    // The most processor time an import may take from its start, its
    // reader's and its thread's together (not the clock's: a busy machine
    // does not make a sound report fail): then it stops where it is, and its
    // error says why. On a machine that is not starved, a report of any shape
    // is imported or refused within 5 s; the largest sound ones take a second.
    static constexpr std::chrono::milliseconds kTimeLimit{4000 * platform::kBuildSlowdown};
    // The reader is ended after this many times the time limit on the clock,
    // whatever its processor time (a report on a file system that does not
    // answer): on a machine so starved, the import is refused.
    static constexpr int kWallLimitFactor = 5;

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
    // Asked now and then during the import, on its thread (between records
    // of the reader, every ReportReaderProcess::kPollInterval while it works,
    // between rows and instances): once it answers true, the import ends its
    // reader and stops where it is, and the log says why (reason).
    void SetStopRequest(std::function<bool()> stop, std::wstring reason);
    // Called on the import's thread while its reader works, at most every
    // ReportReaderProcess::kPollInterval, once the stop was asked and
    // answered false: what the thread does meanwhile (start-up lets the
    // screen show the windows). Its processor time counts as the import's.
    void SetWhileReading(std::function<void()> meanwhile) { m_whileReading = std::move(meanwhile); }
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Whether the last import stopped on request before its end.
    bool WasStopped() const { return m_stopped; }
    // Whether the last import stopped at its time limit.
    bool RanOutOfTime() const { return m_timeRanOut; }
    // Whether the last import's reader failed of itself: it crashed, or
    // wrote what is no record (never the report's doing, whose costs meet
    // the reader's limits with a reason of their own).
    bool ReaderFailed() const { return m_readerFailed; }
    // What the last import took: processor time, its reader's and its
    // thread's; and its reader's peak resident memory.
    std::chrono::nanoseconds ProcessorTime() const { return m_processorTime; }
    std::uint64_t ReaderPeakBytes() const { return m_readerPeakBytes; }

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

    // Whether a stop was requested, or the time limit has passed; notes either.
    bool StopRequested();
    // The question the reader's wait asks: StopRequested, and now and then
    // the caller's work meanwhile.
    bool ReaderWaitEnds();
    // Takes one record of the reader; false for one that does not read as
    // its kind. result: SQLite's code of the read, from its end record.
    bool TakeRecord(reader_records::Kind kind, std::span<char> payload, int& result);
    // The error a reader that ended without its end record leaves (the
    // time limit's or its own), as SQLite's code.
    int NoteReaderEnd(const ReportReaderProcess& reader);
    // Text 550 for an open that failed with code; reason (by default
    // SQLite's text for the code) goes to the log with it. Nothing after a
    // stop request.
    void AddOpenError(int code, std::wstring reason = {});
    // Text 551 for table; likewise.
    void AddReadError(const std::string& table, int code, std::wstring reason = {});
    // Text 550 before the reader's first read, else 551 for the table it
    // was at.
    void AddErrorWhereTheReaderIs(int code, std::wstring reason);
    // The open or read error as the message list keeps it (the first only).
    void AddError(int code, const CString& text, std::wstring reason);
    // What the reader was doing, as a log line says it after "while"
    // ("SQLite loaded the report's schema").
    std::wstring StepText() const;
    // Why the import stopped at its time limit, for the log.
    std::wstring TimeLimitText() const;
    // Seconds on the clock since the import began.
    double Elapsed() const;
    // metadata: the row's JSON text, which the reader's record holds until
    // the next; parsed where it stands.
    void OnPlotEntityRow(std::span<char> metadata);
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
    std::string m_reportItemId;  // as set; the reader finds the selection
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
    double m_firstErrorSeconds = 0;   // when, since the import began
    std::vector<std::wstring> m_unparsedEntities;  // the first plot entities that are no JSON, and why
    std::function<bool()> m_stop;
    std::wstring m_stopReason;
    bool m_stopped = false;
    std::wstring m_stoppedWhere;  // what the reader was doing, and when, as the stop's log line says it
    std::function<void()> m_whileReading;
    std::chrono::steady_clock::time_point m_nextWhileReading;  // called again from then on
    std::optional<std::set<std::int32_t>> m_episodeSources;
    // The view templates of the rows read, in order, applied once at the end.
    SignalConfigurationRun m_templates;
    std::int64_t m_entityRows = 0;  // plot-entity rows of the selection read

    std::chrono::milliseconds m_timeLimit = kTimeLimit;
    std::chrono::steady_clock::time_point m_started;  // of the last import
    // The processor clocks are asked again from then on (StopRequested).
    std::chrono::steady_clock::time_point m_nextTimeCheck;
    static constexpr std::chrono::milliseconds kTimeCheckInterval{1};
    std::unique_ptr<ThreadTimeLimit> m_threadTime;    // made as the import begins, on its thread
    bool m_timeRanOut = false;  // noted by StopRequested once the time limit has passed
    // Where the reader is, and the table it reads as the read-error text names it.
    reader_records::Step m_step = reader_records::Step::kStarting;
    std::string m_stepTable;
    ReportReaderProcess* m_process = nullptr;  // the reader, during BeginImport
    bool m_readerFailed = false;
    bool m_readerNotStarted = false;  // nothing of the report was read: the log names that cause first
    std::chrono::nanoseconds m_processorTime{0};
    std::chrono::nanoseconds m_readerProcessorTime{0};
    std::uint64_t m_readerPeakBytes = 0;
};
