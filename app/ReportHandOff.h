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
};

// Makes a filter for the report file; the program's factory makes test-report
// filters (CZrpImportFilter).
using ReportFilterFactory = std::function<std::unique_ptr<IReportImportFilter>(const CString& reportFile)>;
ReportFilterFactory ProgramReportFilterFactory();

// The decimal integer at the start of text (leading blanks and a sign
// allowed, anything may follow): nothing without digits; a number beyond the
// signed 32-bit range reads as kBeyond32Bits.
constexpr std::int64_t kBeyond32Bits = std::int64_t{1} << 40;
std::optional<std::int64_t> LeadingInteger(const CString& text);

// Runs the imports the arguments ask for into the document and says whether
// one ran. Port arguments are not report items and are left out before the
// pairs form. Nothing is shown: a pair left out, and what each import did,
// goes to the program's log (import category).
bool ImportTestReports(IOrvalenDocument* document, const std::vector<CString>& extraArguments,
                       const ReportFilterFactory& makeFilter);
