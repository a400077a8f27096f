/*
 * Imports a test report into the document: views become signal settings, result instances become
 * flags. A separate reader process works on the SQLite file and sends records; BeginImport pulls
 * them one by one and TakeRecord acts on each. A row's JSON is parsed in place; its view template
 * is gathered for one application at the end, while its flags are added at once. StopRequested,
 * asked while waiting and between instances, latches a stop or a spent time limit. Errors,
 * counters and times collect in members until WriteToLog prints them, so it belongs after the
 * import.
 */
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
#include "import/ReportJson.h"
#include "import/ReportReaderProcess.h"
#include "import/ThreadTimeLimit.h"
#include "import/reader/Utf8Prefix.h"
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
using reader_records::Kind;
using reader_records::Step;

// A string member's bytes; empty when missing or of another kind.
std::string_view TextMember(const Json& obj, const char* name) {
    const Json* value = StringMember(obj, name);
    return value ? View(*value) : std::string_view();
}

// The alpha byte of a range by its "tags": 0.4 for two, 0.15 for one, else 0.2.
std::uint8_t RangeAlpha(const Json& instance) {
    // "tags" may be a list, of which the length counts, or the number itself. Missing or of
    // another kind it stays 0 and ends at the default, as three or more do.
    std::int64_t tags = 0;
    if (const Json* value = Member(instance, "tags")) {
        if (value->IsArray())
            tags = value->Size();
        else if (value->IsInt64())
            tags = value->GetInt64();
    }
    // The fractions are of 255: 0.4 gives 102, 0.15 gives 38.25 and so 38, 0.2 gives 51.
    if (tags == 2)
        return 102;
    if (tags == 1)
        return 38;
    return 51;
}

// A text of the report as one line of the log, held to a line's length.
std::wstring LogText(std::string_view text) { return LogLineText(platform::Utf8ToWide(ShownText(text))); }

// A reader's text (a reason, a path in it) as the program keeps texts.
std::wstring ReaderText(std::string_view text) { return platform::NativeToWide(text); }

}  // namespace

CZrpImportFilter::CZrpImportFilter(const wchar_t* path) : CImportFilter(path) {}

CZrpImportFilter::~CZrpImportFilter() = default;

// An empty id stands for every plot entity: flag groups then carry the row's entity id in their
// name. The reader may replace the id by its selection record, so this one only holds until then.
void CZrpImportFilter::SetEntityId(const wchar_t* id) { m_entityId = platform::WideToAnsi(id); }

// Only passed on to the reader in its request, so it has to be set before BeginImport.
void CZrpImportFilter::SetReportItemId(const wchar_t* id) { m_reportItemId = platform::WideToAnsi(id); }

// Judges by the last four characters of the path alone; the file is not opened.
bool CZrpImportFilter::CanImport() {
    const std::wstring_view path(m_path.GetString(), static_cast<std::size_t>(m_path.GetLength()));
    if (path.size() < 4)
        return false;
    const std::wstring_view extension = path.substr(path.size() - 4);
    // Setting bit 0x20 folds the case: 'Z' (0x5A) becomes 'z' (0x7A), which stays as it is. No
    // character but these two gives 'z', so nothing else slips through.
    return extension[0] == L'.' && (extension[1] | 0x20) == L'z' && (extension[2] | 0x20) == L'r' &&
           (extension[3] | 0x20) == L'p';
}

CString& CZrpImportFilter::GetFilterString(CString& filter) {
    filter.Empty();
    return filter;
}

// The callback is polled until it first returns true and not again after that. The reason is kept
// for the log's "stopped before its end" line.
void CZrpImportFilter::SetStopRequest(std::function<bool()> stop, std::wstring reason) {
    m_stop = std::move(stop);
    m_stopReason = std::move(reason);
}

// Both outcomes are latched: once stopped or out of time, neither the callback nor the clocks are
// asked again and the answer stays true. Callers may therefore ask as often as they like, and some
// call it only to bring m_stopped and m_timeRanOut up to date.
bool CZrpImportFilter::StopRequested() {
    if (!m_stopped && !m_timeRanOut && m_stop && m_stop()) {
        m_stopped = true;
        // Put into words now, because the step and the elapsed time would have moved on by the
        // time WriteToLog prints them.
        CString where;
        where.Format(L"while %s; after %.2f s", StepText().c_str(), Elapsed());
        m_stoppedWhere = where.GetString();
    }
    // The processor clocks are asked at most every kTimeCheckInterval of the
    // clock on the wall (a cheap read): asked between millions of instances,
    // they would cost more than the instances.
    const auto now = std::chrono::steady_clock::now();
    // m_threadTime exists only from BeginImport on, so rows handed to ImportPlotEntityRows before
    // that run without a time limit.
    if (!m_stopped && !m_timeRanOut && m_threadTime && now >= m_nextTimeCheck) {
        m_nextTimeCheck = now + kTimeCheckInterval;
        // This thread and the reader process share one limit: with 10 s allowed, 4 s here and 6 s
        // in the reader end the import. Without a running reader m_process is null and only the
        // thread counts.
        const std::chrono::nanoseconds spent =
            m_threadTime->Spent() + (m_process ? m_process->ProcessorTime() : std::chrono::nanoseconds(0));
        m_timeRanOut = spent >= m_timeLimit;
    }
    return m_stopped || m_timeRanOut;
}

// Handed to the reader as the question asked while it waits for a record; true ends the wait. It
// also gives m_whileReading its turn, at most once per poll interval however often the question
// comes.
bool CZrpImportFilter::ReaderWaitEnds() {
    if (StopRequested())
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_whileReading && now >= m_nextWhileReading) {
        m_nextWhileReading = now + ReportReaderProcess::kPollInterval;
        m_whileReading();
    }
    return false;
}

double CZrpImportFilter::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

// Each phrase is in the past tense to follow "while" in a message. It tells the last step the
// reader reported, so it is only as recent as the last step record.
std::wstring CZrpImportFilter::StepText() const {
    const std::wstring table = L"table '" + ReaderText(m_stepTable) + L"'";
    switch (m_step) {
    case Step::kStarting:
        return L"its reader started";
    case Step::kOpening:
        return L"it opened the report";
    case Step::kLoadingSchema:
        return L"SQLite loaded the report's schema";
    case Step::kChecking:
        return L"it checked " + table;
    case Step::kReading:
        return L"it read " + table;
    case Step::kCopyingItems:
        return L"it copied the report items";
    case Step::kWalkingItems:
        return L"it walked up the report items";
    }
    return {};
}

// The limit is held in milliseconds: 2500 reads as "2.5 s".
std::wstring CZrpImportFilter::TimeLimitText() const {
    CString text;
    text.Format(L"the import took longer than the %.3g s of processor time it may take, while %s",
                m_timeLimit.count() / 1000.0, StepText().c_str());
    return text.GetString();
}

// Returns true only when the reader's end record brought SQLITE_OK. What arrived before a failure
// is kept: flags already added stay, gathered templates are still applied and the visible range is
// still set.
bool CZrpImportFilter::BeginImport() {
    if (!m_document)
        return false;
    // The start time must be set before the first StopRequested or AddError, since both measure
    // from it. Setting the two next-times to it makes the first check and the first m_whileReading
    // call due at once.
    m_started = std::chrono::steady_clock::now();
    m_nextTimeCheck = m_started;
    m_nextWhileReading = m_started;
    m_threadTime = std::make_unique<ThreadTimeLimit>(m_timeLimit);
    m_timeRanOut = false;
    m_readerFailed = false;
    m_readerPeakBytes = 0;
    m_step = Step::kStarting;
    ReportReaderProcess reader;
    // A second limit on the wall clock catches a reader that waits without using processor time,
    // which the processor limit would not notice.
    reader.SetWallLimit(m_timeLimit * kWallLimitFactor);
    m_process = &reader;
    // The reader is the import's alone: gone with it, also by an exception.
    const struct Forget {
        // Declared after the reader and so destroyed before it: m_process is null again by the
        // time the object it points at goes away.
        ReportReaderProcess*& process;
        ~Forget() { process = nullptr; }
    } forget{m_process};
    report_reader::Request request;
    request.path = platform::WideToNative(m_path.GetString());
    request.entityId = m_entityId;
    request.reportItemId = m_reportItemId;
    request.processorTime = m_timeLimit;
    // Stands for an import that did not finish; the end record, a failed start or NoteReaderEnd
    // puts another code in its place.
    int result = SQLITE_INTERRUPT;
    std::wstring why;
    if (StopRequested()) {
        // Nothing started: the stop's or the time limit's line says why.
    } else if (!reader.Start(request, why)) {
        result = SQLITE_CANTOPEN;
        m_readerNotStarted = true;
        AddOpenError(result, std::move(why));
    } else {
        Kind kind{};
        std::span<char> payload;
        bool ended = false;
        // The payload is used up by TakeRecord before the next record is asked for, and a row's
        // JSON is even changed in it, so nothing may keep a view into it across turns.
        while (reader.Next(kind, payload, [this] { return ReaderWaitEnds(); })) {
            if (!TakeRecord(kind, payload, result)) {
                m_readerFailed = true;
                AddErrorWhereTheReaderIs(SQLITE_ABORT, L"its reader wrote a record that does not read as its kind");
                break;
            }
            ended = ended || kind == Kind::kEnd;
        }
        // Without an end record the records just ceased, so the cause has to be asked of the
        // process. A record that could not be read has already been reported and needs no second
        // explanation.
        if (!ended && !m_readerFailed)
            result = NoteReaderEnd(reader);
    }
    reader.Kill();
    m_readerProcessorTime = reader.ProcessorTime();
    // The peak is known from two sides, the reader's own end record and the process as seen from
    // here; the larger one is kept. After a crash only the latter exists.
    m_readerPeakBytes = std::max(m_readerPeakBytes, reader.PeakBytes());
    m_processorTime = m_threadTime->Spent() + m_readerProcessorTime;
    // Done after failures too, so the rows received before one still style their signals. It has
    // to come after the last record, as it empties m_templates.
    ApplyViewTemplates();
    if (m_timeRanOut && !m_stopped)
        AddErrorWhereTheReaderIs(SQLITE_INTERRUPT, TimeLimitText());  // said once: the first error stays
    m_reader.Reset();
    SetVisibleRange();
    return result == SQLITE_OK;
}

// Gives false for a payload that does not decode and for a kind outside the switch; BeginImport
// then ends the reading with an error. Only an end record changes result.
bool CZrpImportFilter::TakeRecord(Kind kind, std::span<char> payload, int& result) {
    // A record of the kind read from the payload and handed to take; false
    // when the payload holds no such record.
    const std::string_view bytes(payload.data(), payload.size());
    auto decoded = [bytes](auto record, const auto& take) {
        if (!reader_records::Decode(bytes, record))
            return false;
        take(record);
        return true;
    };
    switch (kind) {
    case Kind::kStep:
        // Kept for later texts: StepText, and the choice between an open and a read error, rest on
        // the last step recorded here.
        return decoded(reader_records::StepRecord(), [&](const reader_records::StepRecord& step) {
            m_step = step.step;
            m_stepTable = step.table;
        });
    case Kind::kError:
        return decoded(reader_records::ErrorRecord(), [&](const reader_records::ErrorRecord& error) {
            std::wstring reason = ReaderText(error.reason);
            // SQLite's heap limit, as the reader met it.
            if (error.code == SQLITE_NOMEM)
                reason = L"reading it needs more than the " + std::to_wstring(report_reader::kHeapBytes >> 20) +
                         L" MiB of memory its reader may give SQLite, while " + StepText();
            if (error.open)
                AddOpenError(error.code, std::move(reason));
            else
                AddReadError(std::string(error.table), error.code, std::move(reason));
        });
    case Kind::kSelection:
        // Must arrive before the rows it concerns, since OnPlotEntityRow and AddFlag look at these
        // members while handling a row.
        return decoded(reader_records::SelectionRecord(), [&](const reader_records::SelectionRecord& selection) {
            m_entityId = selection.entityId;
            m_episodeSource = selection.episodeSource;
            m_sourceIndexSuffix = selection.sourceIndexSuffix;
        });
    case Kind::kRow:
        return decoded(reader_records::RowRecord(), [&](const reader_records::RowRecord& row) {
            m_rowEntityId = row.entityId;
            // The record holds a read-only view into the payload, while the parser needs writable
            // bytes. The distance between the two pointers finds the same bytes in the span:
            // metadata that begins 24 bytes into the payload becomes the subspan from 24.
            ++m_entityRows;
            // The metadata is the payload's, to parse where it stands.
            OnPlotEntityRow(payload.subspan(static_cast<std::size_t>(row.metadata.data() - bytes.data()),
                                            row.metadata.size()));
        });
    case Kind::kEnd:
        return decoded(reader_records::EndRecord(), [&](const reader_records::EndRecord& end) {
            result = end.code;
            // Widened before the shift: 4,194,304 KiB are 4,294,967,296 bytes, one more than 32
            // bits can hold.
            m_readerPeakBytes = std::uint64_t{end.peakKibibytes} << 10;
        });
    }
    return false;
}

// Finds out why the records ended without an end record, reports it where nobody else does, and
// returns the SQLite code for BeginImport's result. The order matters: a stop or time limit
// noticed here makes the process end as well, and must not be taken for the reader's failure.
int CZrpImportFilter::NoteReaderEnd(const ReportReaderProcess& reader) {
    if (m_stopped || m_timeRanOut)
        return SQLITE_INTERRUPT;  // said by the stop's line, or below
    if (reader.OutOfWallTime()) {
        CString text;
        text.Format(L"its reader did not end within %.3g s on the clock, while %s",
                    m_timeLimit.count() * kWallLimitFactor / 1000.0, StepText().c_str());
        AddErrorWhereTheReaderIs(SQLITE_INTERRUPT, text.GetString());
        // Set only after the error was added; set earlier, AddReadError and AddOpenError would
        // replace the wall-clock reason by the text on processor time.
        m_timeRanOut = true;
        return SQLITE_INTERRUPT;
    }
    // The system's limits as the reader met them are the report's doing;
    // anything else is the reader's own failure.
    using Cause = ReportReaderProcess::Cause;
    const Cause cause = reader.GetCause();
    // No error is added here: BeginImport sees m_timeRanOut and adds the one line on the time
    // limit.
    if (cause == Cause::kProcessorLimit) {
        m_timeRanOut = true;
        return SQLITE_INTERRUPT;
    }
    m_readerFailed = cause != Cause::kOutOfMemory && cause != Cause::kFileLimit;
    // The codes are the nearest SQLite has: memory gives SQLITE_NOMEM, the file limit SQLITE_FULL,
    // any other cause SQLITE_ABORT.
    const int code = cause == Cause::kOutOfMemory ? SQLITE_NOMEM : cause == Cause::kFileLimit ? SQLITE_FULL
                                                                                             : SQLITE_ABORT;
    AddErrorWhereTheReaderIs(code, reader.Why() + L", while " + StepText());
    return code;
}

void CZrpImportFilter::AddOpenError(int code, std::wstring reason) {
    // An open that a stop request ended is no fault of the report's.
    StopRequested();
    if (m_stopped)
        return;
    // Once the time is spent, whatever error the reader met is taken as its consequence, and the
    // limit is named in its place.
    if (m_timeRanOut) {
        code = SQLITE_INTERRUPT;
        reason = TimeLimitText();
    }
    CString text;
    text.Format(LoadWString(IDS_ZRP_OPEN_FAILED).c_str(), static_cast<long long>(code));
    AddError(code, text, std::move(reason));
}

void CZrpImportFilter::AddReadError(const std::string& table, int code, std::wstring reason) {
    // A stop ends the reader with an error of its own making: no fault of
    // the report. Nor is the time limit one; the report's size or shape is.
    StopRequested();
    if (m_stopped)
        return;
    if (m_timeRanOut) {
        code = SQLITE_INTERRUPT;
        reason = TimeLimitText();
    }
    CString text;
    text.Format(LoadWString(IDS_ZRP_READ_FAILED).c_str(), table.c_str(), code);
    AddError(code, text, std::move(reason));
}

// Until the report is open there is no table to name, so the first two steps give an open error.
// From kLoadingSchema on it is a read error with the table of the last step.
void CZrpImportFilter::AddErrorWhereTheReaderIs(int code, std::wstring reason) {
    if (m_step == Step::kStarting || m_step == Step::kOpening)
        AddOpenError(code, std::move(reason));
    else
        AddReadError(m_stepTable, code, std::move(reason));
}

// A zero m_firstError means "no error yet", so code must not be SQLITE_OK: the next error would
// then overwrite the reason. An empty reason is filled with SQLite's own text for the code.
void CZrpImportFilter::AddError(int code, const CString& text, std::wstring reason) {
    // Errors share key 0, where the first stays.
    if (m_firstError == 0) {
        m_firstError = code;
        m_firstErrorReason = reason.empty() ? platform::Utf8ToWide(sqlite3_errstr(code)) : std::move(reason);
        m_firstErrorSeconds = Elapsed();
    }
    AddMessageText(true, 0, false, text);
}

// Takes rows the caller already holds through the same path as the reader's, but without a
// process. The visible range is left alone here, unlike in BeginImport.
void CZrpImportFilter::ImportPlotEntityRows(const std::vector<std::pair<std::string_view, std::string_view>>& rows) {
    if (!m_document)
        return;
    std::string text;  // each row's copy, which its parse changes
    for (const auto& [entityId, metadata] : rows) {
        m_rowEntityId = entityId;
        ++m_entityRows;
        // Overwrites the bytes the previous row's JSON pointed into. That is possible because
        // OnPlotEntityRow lets go of its JSON document and resets m_reader before it returns.
        text = metadata;
        OnPlotEntityRow(text);
    }
    ApplyViewTemplates();
}

// Handles one row from text to flags. The template comes first, then the colours, which
// AddResultFlags needs to find a verdict's colour.
void CZrpImportFilter::OnPlotEntityRow(std::span<char> metadata) {
    // The reader refers into this row's JSON, which is gone after the row.
    m_reader.Reset();
    rapidjson::Document root;
    CPlotViewReader::JsonError error;
    const CPlotViewReader::JsonParse parsed = CPlotViewReader::ParseJson(root, metadata, &error);
    // An empty text does not parse either, but is not noted: such a row simply has no plot
    // definition.
    if (parsed == CPlotViewReader::JsonParse::kTooManyValues ||
        (parsed == CPlotViewReader::JsonParse::kNotJson && !metadata.empty()))
        NoteUnparsedEntity(parsed, error);
    // Valid JSON of another kind, such as [1, 2], is also replaced here, without a note. The
    // lookups below can then count on an object.
    if (!root.IsObject())
        root.SetObject();  // text that does not parse counts as an empty object
    // With neither an entity nor an episode source selected, the views are left out and the rows
    // give flags only.
    if (!m_entityId.empty() || !m_episodeSource.empty())
        ApplyViewTemplate(root);
    if (const Json* results = ArrayMember(root, "results")) {
        ReadVerdictColors(root);
        AddResultFlags(*results);
    }
    // root ends with this method, so the references m_reader holds into it must go first.
    m_reader.Reset();
}

// Each such row is counted, but only the first kMaxUnparsedEntityLines get a line of their own,
// which bounds the memory and the log for a report full of them.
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

// Emptying the run afterwards makes a second call do nothing. The callers have checked m_document.
void CZrpImportFilter::ApplyViewTemplates() {
    if (m_templates.Count() == 0)
        return;
    // The sources and switches are those of the whole import.
    m_document->ApplySignalConfigurationRun(EpisodeSources(), m_templates, true, m_replaceViews);
    m_templates = SignalConfigurationRun();
}

// Looked up once and then kept, so the first call has to come after the selection record has set
// m_episodeSource. The optional tells "not asked yet" from "asked and found nothing"; a missing or
// unknown episode gives an empty set.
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
    // Colours belong to one row; left standing, they would colour the verdicts of the next one.
    m_verdictColors.clear();
    // A report without views has no verdict colours: every instance warns.
    const Json* views = ArrayMember(root, "views");
    const Json* tagData = views && !views->Empty() ? Member((*views)[0], "tagdata") : nullptr;
    if (!tagData || !tagData->IsObject())
        return;
    for (const auto& tag : tagData->GetObject()) {
        const Json* style = Member(tag.value, "style");
        const Json* color = style ? StringMember(*style, "color") : nullptr;
        // A repeated verdict keeps its last colour. "#FF8000" is stored as 0x00FF8000; a '#'
        // without a digit after it is stored as 0 and still counts as a colour, so its instances
        // get flags without a warning.
        if (StartsWith(color, '#'))
            m_verdictColors.insert_or_assign(std::string(View(tag.name)), ParseReportColor(View(*color)));
    }
}

void CZrpImportFilter::AddResultFlags(const rapidjson::Value& results) {
    for (const Json& result : results.GetArray()) {
        // One group per result, shared by its instances at every depth. Name and description still
        // point into the row's JSON; AddFlag turns them into text with the first flag, so a result
        // without flags takes nothing from the text budget.
        ResultGroup group;
        group.name = StringMember(result, "name");
        group.description = TextMember(result, "description");
        AddInstanceFlags(group, {}, result, 0);
    }
}

// Adds an offset in seconds to base, cut toward zero to whole nanoseconds: 1.5 becomes
// 1,500,000,000. False for anything but a number, for an offset out of bounds and for a sum
// outside 0 to kMaxTime. In the last case time has been written all the same, so callers must not
// use it after false.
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

// Walks one "children" list and calls itself for the lists inside ranges. An instance that is left
// out takes its nested ones with it; they are neither visited nor counted. prefix grows by four
// spaces a level, which indents nested flags in their names.
void CZrpImportFilter::AddInstanceFlags(ResultGroup& group, const std::wstring& prefix,
                                        const rapidjson::Value& element, int depth) {
    const Json* children = ArrayMember(element, "children");
    if (!children)
        return;
    // Asked before each instance, so a stop ends the loops of all levels one after the other;
    // flags made so far stay.
    for (rapidjson::SizeType p = 0; p < children->Size() && !StopRequested(); ++p) {
        const Json& child = (*children)[p];
        const Json* verdict = StringMember(child, "verdict");
        // An entry without a verdict is passed over without a warning or a count.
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
            // An index of -1 takes all. Otherwise it is the position in the top-level list, with
            // left-out entries counted in: 2 means the third child. Nested ranges follow their
            // parent, and spots are not filtered.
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
            // Only ranges widen the span that SetVisibleRange shows; spots do not.
            m_earliestStart = std::min(m_earliestStart, from);
            m_latestEnd = std::max(m_latestEnd, to);
            const Json* rightOpenValue = Member(child, "rightOpen");
            const Json* nested = ArrayMember(child, "children");
            // A range counts as a parent when it and its first nested instance both have
            // "rightOpen", whatever its value. Only at the top level does that change the label.
            const bool parent = rightOpenValue && nested && !nested->Empty() && Member((*nested)[0], "rightOpen");
            const std::wstring label = depth == 0 && parent ? LoadWString(IDS_ZRP_PARENT_PREFIX) : prefix;
            AddFlag(group, label, child, IDS_ZRP_RANGE, from, color->second, RangeAlpha(child),
                    doc::FlagKind::Shading, to - from, IsTrue(rightOpenValue));
            // The limit bounds the recursion and thereby the stack. Depth starts at 0, so
            // kMaxInstanceDepth levels make flags; what lies below is only counted.
            if (depth + 1 < kMaxInstanceDepth)
                AddInstanceFlags(group, prefix + L"    ", child, depth + 1);
            else if (nested)
                m_skipped.tooDeep += CountNestedInstances(*nested);
        } else if (type && View(*type) == "spotInstance") {
            // A spot has a single number as its time; a list fails in ToTime and counts as an
            // unusable time. A range without exactly two times, by contrast, ends among the other
            // kinds.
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

// Counts a list and all lists below it with a stack of its own, so deep nesting costs heap and not
// call stack. Three children, one of which holds two more, give 5.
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

// Counts every such instance, but only the first kMaxVerdictWarnings become messages; the log's
// total still covers the rest. Each takes a new key, as messages under one key would not all be
// kept.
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
        // For entity "7", name "Speed" and suffix "_1" the group is called "7 Speed_1" when all
        // entities are read, and "Speed_1" when one is selected.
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
    // AddInstanceFlags holds this count against kMaxFlags before each call, over all rows of the
    // import.
    ++m_flagCount;
}

// Shows the span of all ranges with a tenth of its length on either side: 1000 to 2000 becomes 900
// to 2100. With no range, or only ranges of no length at one time, the document's present range is
// set again.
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

// Writes messages first, then a stop or an empty result, the rows that did not parse, the counts
// of what was left out, and the totals. Each line begins with the report and the selection, so it
// can be understood alone.
void CZrpImportFilter::WriteToLog(const CString& selection) const {
    CString lead;
    lead.Format(L"Test report \"%s\", %s: ", m_path.GetString(), selection.GetString());
    auto write = [&](const CString& line) { LogMessage(CAT_GENERAL, L"%s%s", lead.GetString(), line.GetString()); };
    // A refusal's line says why and when.
    CString after;
    after.Format(L"; after %.2f s)", m_firstErrorSeconds);
    // Only errors get a reason and a time added, and these are the first error's. The closing
    // bracket comes from the text in after.
    for (const auto& [key, message] : m_messages) {
        CString text = message.second;
        if (message.first && m_firstError != 0) {
            CString reason(LogLineText(m_firstErrorReason).c_str());
            // A reader that did not start read nothing: its failure, not the
            // report's database, comes first.
            if (m_readerNotStarted)
                std::swap(text, reason);
            text += L" (" + reason + after;
        }
        write((message.first ? L"error: " : L"warning: ") + text);
    }
    // That no row was found is only worth saying when nothing else explains it, so a stop or an
    // error keeps the line away.
    if (m_stopped)
        write(CString(L"stopped before its end: ") + m_stopReason.c_str() + L" (" + m_stoppedWhere.c_str() + L")");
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
    // A count of zero gives no line, so a report imported whole shows only the summary.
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
    // What it cost, where the import's lines are asked for.
    CString cost;
    // The first time already includes the reader's share. The memory is rounded down to whole MiB.
    cost.Format(L"took %.2f s of processor time, its reader %.2f s of it with %llu MiB of memory at most",
                std::chrono::duration<double>(m_processorTime).count(),
                std::chrono::duration<double>(m_readerProcessorTime).count(),
                static_cast<unsigned long long>(m_readerPeakBytes >> 20));
    LogMessage(CAT_IMPORT, L"%s%s", lead.GetString(), cost.GetString());
}
