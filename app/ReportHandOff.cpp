/*
 * Runs the report imports asked for on the command line, one filter per report item.
 * ImportTestReports drops the port arguments, reads the rest as the report file followed by (item,
 * instance) pairs, and works from the last pair to the first. It sees filters only through
 * IReportImportFilter, made by the factory it is given; ZrpReportFilter is the program's own. A
 * pair that cannot be used is logged and skipped, while a stop at the session's end breaks off the
 * whole run.
 */
#include "app/ReportHandOff.h"

#include <cwctype>
#include <limits>
#include <utility>

#include "app/COrvalenCommandLineInfo.h"
#include "foundation/Log.h"
#include "import/CZrpImportFilter.h"
#include "platform/user/sessionend.h"

namespace {

// The test-report filter as the hand-off drives it. Its messages are not
// shown on this path (another program may wait in its request until the
// import is over): they go to the program's log with what was left out.
class ZrpReportFilter : public IReportImportFilter {
public:
    ZrpReportFilter(const CString& reportFile, std::function<bool()> sessionEnds, std::function<void()> whileReading)
        : m_filter(reportFile.GetString()) {
        m_filter.SetStopRequest(std::move(sessionEnds), L"the session ends");
        m_filter.SetWhileReading(std::move(whileReading));
    }
    bool CanImport() override { return m_filter.CanImport(); }
    void SetTarget(IDeviceManager* devices, IOrvalenDocument* document) override {
        m_filter.SetTarget(devices, document, nullptr);
    }
    void SetReportItemId(const CString& id) override {
        m_filter.SetReportItemId(id.GetString());
        m_selection = L"item RIID:" + id;
    }
    void SetEntityId(const CString& id) override {
        m_filter.SetEntityId(id.GetString());
        m_selection = L"entity " + id;
    }
    void SetInstanceIndex(std::int32_t index) override {
        m_filter.SetInstanceIndex(index);
        // Appends where the item and entity setters assign, so the index has to be set after them
        // or it would drop out of the logged text.
        m_selection.AppendFormat(L" instance %d", static_cast<int>(index));
    }
    void SetFlagsVisible(bool visible) override { m_filter.SetFlagsVisible(visible); }
    void SetReplaceViews(bool replace) override { m_filter.SetReplaceViews(replace); }
    void BeginImport() override {
        m_filter.BeginImport();
        m_filter.WriteToLog(m_selection);
    }
    bool WasStopped() const override { return m_filter.WasStopped(); }

private:
    CZrpImportFilter m_filter;
    CString m_selection;
};

bool IsPortArgument(const CString& argument) {
    return HasPrefixNoCase(argument, kClientPortPrefix) || HasPrefixNoCase(argument, kServerPortPrefix);
}

// A pair that imports nothing, with the reason, in the program's log.
void LogSkippedPair(const CString& report, const CString& item, const wchar_t* reason) {
    LogMessage(CAT_GENERAL, L"Test report \"%s\", \"%s\": left out: %s", report.GetString(), item.GetString(), reason);
}

}  // namespace

ReportFilterFactory ProgramReportFilterFactory() { return ProgramReportFilterFactory(platform::SessionIsEnding); }

ReportFilterFactory ProgramReportFilterFactory(std::function<bool()> sessionEnds,
                                               std::function<void()> whileReading) {
    return [sessionEnds = std::move(sessionEnds), whileReading = std::move(whileReading)](
               const CString& reportFile) -> std::unique_ptr<IReportImportFilter> {
        // Copied, not moved, into the filter: the factory is called once per pair and must keep
        // both functions for the next call.
        return std::make_unique<ZrpReportFilter>(reportFile, sessionEnds, whileReading);
    };
}

std::optional<std::int64_t> LeadingInteger(const CString& text) {
    const wchar_t* at = text.GetString();
    while (std::iswspace(*at))
        ++at;
    bool negative = false;
    if (*at == L'+' || *at == L'-')
        negative = *at++ == L'-';
    // Text such as "-x" or an empty string ends here, which callers can tell apart from a number
    // out of range.
    if (!std::iswdigit(*at))
        return std::nullopt;
    std::int64_t value = 0;
    for (; std::iswdigit(*at); ++at) {
        value = value * 10 + (*at - L'0');
        // Checked after every digit, so value stays far below the 64-bit limit however long the
        // text is. The bound is one above the largest 32-bit value because the sign is applied
        // later: "-2147483648" must get through, while "2147483648" is caught by the check after
        // the loop.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return kBeyond32Bits;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return kBeyond32Bits;
    return value;
}

bool ImportTestReports(IOrvalenDocument* document, const std::vector<CString>& extraArguments,
                       const ReportFilterFactory& makeFilter) {
    // Port arguments are taken out first, as one left among the others would shift every pair
    // after it.
    std::vector<CString> arguments;
    for (const CString& argument : extraArguments)
        if (!IsPortArgument(argument))
            arguments.push_back(argument);
    const int count = static_cast<int>(arguments.size());
    // A report file without an item asks for no import.
    if (count < 2)
        return false;
    bool imported = false;
    // Pairs (item, instance) from index 1, the last pair first.
    for (int item = (count - 2) | 1; item > 0; item -= 2) {
        const CString& id = arguments[static_cast<std::size_t>(item)];
        std::unique_ptr<IReportImportFilter> filter = makeFilter(arguments[0]);
        if (!filter || !filter->CanImport()) {
            LogSkippedPair(arguments[0], id, L"the file is no test report (\".zrp\")");
            continue;
        }
        filter->SetTarget(nullptr, document);
        if (HasPrefixNoCase(id, L"RIID:")) {
            // Skips the five characters of "RIID:", so "RIID:42" passes on "42".
            filter->SetReportItemId(id.Mid(5));
        } else {
            // The number serves only as a check; SetEntityId below gets the argument's full text,
            // so "12abc" is passed on as it stands.
            const std::optional<std::int64_t> entity = LeadingInteger(id);
            if (!entity || *entity == kBeyond32Bits) {
                LogSkippedPair(arguments[0], id,
                               entity ? L"the entity id lies beyond 32 bits"
                                      : L"the item is neither \"RIID:<id>\" nor an entity id");
                continue;
            }
            filter->SetEntityId(id);
        }
        if (item + 1 < count) {
            const std::optional<std::int64_t> instance = LeadingInteger(arguments[static_cast<std::size_t>(item + 1)]);
            if (instance && *instance == kBeyond32Bits) {
                LogSkippedPair(arguments[0], id, L"the instance index lies beyond 32 bits");
                // Leaves imported as it was, so a skipped pair does not use up the replacing of
                // the views.
                continue;
            }
            // An argument that does not start with a number is no error: the import runs without
            // an instance index.
            if (instance)
                filter->SetInstanceIndex(static_cast<std::int32_t>(*instance));
        }
        // Index 1 is the first pair given and the last to run, so the imports before it run with
        // their flags set to hidden.
        filter->SetFlagsVisible(item == 1);
        // True until an import has run, so just the first one replaces the views and later ones
        // leave its views standing.
        filter->SetReplaceViews(!imported);
        filter->BeginImport();
        imported = true;
        if (filter->WasStopped()) {
            // At item 1 no pair remains, so there is nothing to report as left out.
            if (item > 1)
                LogMessage(CAT_GENERAL, L"Test report \"%s\": the items before \"%s\" left out: the session ends",
                           arguments[0].GetString(), id.GetString());
            break;
        }
    }
    return imported;
}
