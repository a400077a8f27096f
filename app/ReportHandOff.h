// The hand-off of a test report named after the trace: the extra arguments
// are the report file, then report items, each followed by its instance index
// where one is given. One import runs per item, the last item first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mfc/afx.h"

class IDeviceManager;
class IOrvalenDocument;

// What the hand-off needs of a report import filter.
class IReportImportFilter {
public:
    virtual ~IReportImportFilter() = default;
    virtual bool CanImport() = 0;
    // The document the import goes into; either may be null.
    virtual void SetTarget(IDeviceManager* devices, IOrvalenDocument* document) = 0;
    virtual void SetReportItemId(const CString& id) = 0;
    virtual void SetEntityId(const CString& id) = 0;
    virtual void SetInstanceIndex(std::int32_t index) = 0;
    virtual void SetFlagsVisible(bool visible) = 0;
    virtual void SetReplaceViews(bool replace) = 0;
    virtual void BeginImport() = 0;
    // Whether the import stopped before its end because the session ends:
    // then no further import runs.
    virtual bool WasStopped() const { return false; }
};

// Makes a filter for the report file; the program's factory makes test-report
// filters (CZrpImportFilter) that stop once the session ends
// (platform::SessionIsEnding), so that the end of the session ends the
// program also during an import; sessionEnds stands in for that question.
// whileReading, when given, runs now and then while a filter's reader works
// (CZrpImportFilter::SetWhileReading).
using ReportFilterFactory = std::function<std::unique_ptr<IReportImportFilter>(const CString& reportFile)>;
ReportFilterFactory ProgramReportFilterFactory();
ReportFilterFactory ProgramReportFilterFactory(std::function<bool()> sessionEnds,
                                               std::function<void()> whileReading = nullptr);

// The decimal integer at the start of text (leading blanks and a sign
// allowed, anything may follow): nothing without digits; a number beyond the
// signed 32-bit range reads as kBeyond32Bits.
constexpr std::int64_t kBeyond32Bits = std::int64_t{1} << 40;
std::optional<std::int64_t> LeadingInteger(const CString& text);

// Runs the imports the arguments ask for into the document and says whether
// one ran. Port arguments are not report items and are left out before the
// pairs form. Nothing is shown: a pair left out, and what each import did,
// goes to the program's log (general category). An import stopped by the
// session's end is the last.
bool ImportTestReports(IOrvalenDocument* document, const std::vector<CString>& extraArguments,
                       const ReportFilterFactory& makeFilter);
