// Feeds arbitrary bytes to the test-report import as a plot entity's metadata
// JSON (the results with their texts and times, the plot views), and checks
// what reaches the document: at most the flag limit, every flag within the
// time range with no negative length, every text within its bound, the
// warnings within theirs.
//
// The first byte chooses the setting: bit 0 an entity id (so the view
// template is applied), bit 1 a trace with absolute time stamps, bit 2 only
// the instance at position 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/TraceTime.h"
#include "import/CZrpImportFilter.h"
#include "platform/win32/utf8.h"
#include "tests/support/ReportFixtures.h"

namespace {

// A whole text, ellipsis included, in characters at most; a prefix of
// nested ranges (four blanks a level) or "Parent: " may come before a name.
constexpr std::size_t kLongestText = ReportTextBudget::kMaxTextBytes;
constexpr std::size_t kLongestName = kLongestText + 4 * CZrpImportFilter::kMaxInstanceDepth;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t setting = data[0];
    const std::string_view metadata(reinterpret_cast<const char*>(data + 1), size - 1);

    test::RecordingReportDocument document;
    if (setting & 2)
        document.startTime = 1700000000000000000;
    CZrpImportFilter filter(L"fuzz.zrp");
    filter.SetTarget(nullptr, &document, nullptr);
    if (setting & 1)
        filter.SetEntityId(L"5");
    if (setting & 4)
        filter.SetInstanceIndex(1);
    filter.ImportPlotEntityRow("5", metadata);

    Require(document.flags.size() <= static_cast<std::size_t>(CZrpImportFilter::kMaxFlags));
    Require(static_cast<std::size_t>(filter.GetFlagCount()) == document.flags.size());
    for (const test::AddedFlag& flag : document.flags) {
        Require(flag.time >= 0 && flag.time <= DM::kMaxTime);
        Require(flag.length >= 0 && flag.length <= DM::kMaxTime - flag.time);
        Require(flag.name.size() <= kLongestName);
        for (const std::wstring* text : {&flag.description, &flag.group})
            Require(platform::WideToUtf8(*text).size() <= kLongestText);
    }
    for (const auto& [group, description] : document.groupDescriptions)
        Require(platform::WideToUtf8(description).size() <= kLongestText);
    Require(filter.GetMessages().size() <= static_cast<std::size_t>(CZrpImportFilter::kMaxVerdictWarnings));
    return 0;
}
