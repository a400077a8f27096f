#include "app/ReportHandOff.h"

#include <cwctype>
#include <limits>

#include "app/COrvalenCommandLineInfo.h"

namespace {

class NoReportFilter : public IReportImportFilter {
public:
    bool CanImport() override { return false; }
    void SetReportItemId(const CString&) override {}
    void SetEntityId(const CString&) override {}
    void SetInstanceIndex(std::int32_t) override {}
    void SetFlagsVisible(bool) override {}
    void SetReplaceViews(bool) override {}
    void BeginImport() override {}
};

bool IsPortArgument(const CString& argument) {
    return HasPrefixNoCase(argument, kClientPortPrefix) || HasPrefixNoCase(argument, kServerPortPrefix);
}

}  // namespace

ReportFilterFactory ProgramReportFilterFactory() {
    return [](const CString&) { return std::make_unique<NoReportFilter>(); };
}

std::optional<std::int64_t> LeadingInteger(const CString& text) {
    const wchar_t* at = text.GetString();
    while (std::iswspace(*at))
        ++at;
    bool negative = false;
    if (*at == L'+' || *at == L'-')
        negative = *at++ == L'-';
    if (!std::iswdigit(*at))
        return std::nullopt;
    std::int64_t value = 0;
    for (; std::iswdigit(*at); ++at) {
        value = value * 10 + (*at - L'0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return kBeyond32Bits;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return kBeyond32Bits;
    return value;
}

bool ImportTestReports(const std::vector<CString>& extraArguments, const ReportFilterFactory& makeFilter) {
    std::vector<CString> arguments;
    for (const CString& argument : extraArguments)
        if (!IsPortArgument(argument))
            arguments.push_back(argument);
    const int count = static_cast<int>(arguments.size());
    if (count < 2)
        return false;
    bool imported = false;
    // Pairs (item, instance) from index 1, the last pair first.
    for (int item = (count - 2) | 1; item > 0; item -= 2) {
        std::unique_ptr<IReportImportFilter> filter = makeFilter(arguments[0]);
        if (!filter || !filter->CanImport())
            continue;
        const CString& id = arguments[static_cast<std::size_t>(item)];
        if (HasPrefixNoCase(id, L"RIID:")) {
            filter->SetReportItemId(id.Mid(5));
        } else {
            const std::optional<std::int64_t> entity = LeadingInteger(id);
            if (!entity || *entity == kBeyond32Bits)
                continue;
            filter->SetEntityId(id);
        }
        if (item + 1 < count) {
            const std::optional<std::int64_t> instance = LeadingInteger(arguments[static_cast<std::size_t>(item + 1)]);
            if (instance && *instance == kBeyond32Bits)
                continue;
            if (instance)
                filter->SetInstanceIndex(static_cast<std::int32_t>(*instance));
        }
        filter->SetFlagsVisible(item == 1);
        filter->SetReplaceViews(!imported);
        filter->BeginImport();
        imported = true;
    }
    return imported;
}
