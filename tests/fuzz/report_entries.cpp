// Feeds arbitrary bytes to the test-report import as a plot entity's metadata
// JSON (the results with their texts and times, the plot views), and checks
// what reaches the document: at most the flag limit, every flag within the
// time range with no negative length, every text within its bound, the
// warnings within theirs; and of the plot view, a template only for the
// document's signals, each with the settings a view gives and no more.
//
// The document's trace has signals that a plot can name: trace "T" maps
// "Speed", "Gear" and "Brake" (under "T/<name>", "Brake" only under its path
// "T/p/Brake"), and an enumeration type is named for "Gear".
//
// The first byte chooses the setting: bit 0 an entity id (so the view
// template is applied), bit 1 a trace with absolute time stamps, bit 2 only
// the instance at position 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "import/CZrpImportFilter.h"
#include "platform/win32/utf8.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceFileWriter.h"

namespace {

// A whole text, ellipsis included, in characters at most; a prefix of
// nested ranges (four blanks a level) or "Parent: " may come before a name.
constexpr std::size_t kLongestText = ReportTextBudget::kMaxTextBytes;
constexpr std::size_t kLongestName = kLongestText + 4 * CZrpImportFilter::kMaxInstanceDepth;
// The keys a view's settings of one signal may hold.
constexpr std::size_t kMostSettings = 15;

constexpr const wchar_t* kSignalNames[] = {L"Speed", L"Gear", L"Brake"};
constexpr std::uint32_t kDoubleType = 13;  // DOUBLE

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The trace's signals as the document shows them, made once per process.
class PlotSignals {
public:
    PlotSignals() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr);
        const std::wstring path = platform::Utf8ToWide(pattern + "/plot.ovtrace");
        test::UseBarePlugins();  // no data type draws here
        m_context.UseViewSettings(m_viewSettings);
        {
            tools::TraceFileWriter writer;
            Require(writer.Create(path) == DM::StorageResult::Ok);
            writer.AddSource(0, L"Logger", L"MDF4");
            for (std::uint16_t i = 0; i < std::size(kSignalNames); ++i)
                writer.AddSignal(0, i, kSignalNames[i], kDoubleType, 8);
            Require(writer.Close() == DM::StorageResult::Ok);
        }
        Require(m_trace.Open(path.c_str(), false, true) == DM::StorageResult::Ok);
        std::filesystem::remove_all(pattern);
        DM::Source* source = m_trace.GetSource(0);
        for (std::uint32_t i = 0; source && i < source->GetSignalCount(); ++i) {
            DM::Signal* storage = source->GetSignal(i);
            if (storage == nullptr)
                continue;
            const std::int32_t id = static_cast<std::int32_t>(storage->GetKey()->DirBlockId);
            const std::string name = platform::WideToUtf8(storage->GetName());
            mapping.emplace(name == "Brake" ? "T/p/" + name : "T/" + name, id);
            signals[id] = std::make_unique<CGuiSignal>(storage, nullptr, nullptr, &m_context);
        }
        Require(signals.size() == std::size(kSignalNames));
        DM::XmlString reader = DM::XmlString::XmlStringFromText(
            "<Document><EnumTypeDefinitionStore><EnumTypeDefinition><Name>Gear, GearTarget</Name><Mapping />"
            "</EnumTypeDefinition></EnumTypeDefinitionStore></Document>",
            true);
        reader.FindElement("Document", false, true);
        reader.EnterElement(reader, true);
        Require(enumTypes.Load(reader));
    }

    std::multimap<std::string, std::int32_t> mapping;
    std::map<std::int32_t, std::unique_ptr<CGuiSignal>> signals;
    EnumTypeDefinitionStore enumTypes;

private:
    DM::Trace m_trace;
    DataTypeViewSettings m_viewSettings;
    PluginContext m_context;
};

PlotSignals& Signals() {
    static PlotSignals* signals = new PlotSignals;  // lives as long as the process
    return *signals;
}

class PlotDocument : public test::RecordingReportDocument {
public:
    std::multimap<std::string, std::int32_t> GetSignalMapping() override { return Signals().mapping; }
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t id) override {
        const auto found = Signals().signals.find(id);
        return found == Signals().signals.end() ? nullptr : found->second.get();
    }
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return &Signals().enumTypes; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t setting = data[0];
    const std::string_view metadata(reinterpret_cast<const char*>(data + 1), size - 1);

    PlotDocument document;
    if (setting & 2)
        document.startTime = 1700000000000000000;
    CZrpImportFilter filter(L"fuzz.zrp");
    filter.SetTarget(nullptr, &document, nullptr);
    if (setting & 1)
        filter.SetEntityId(L"5");
    if (setting & 4)
        filter.SetInstanceIndex(1);
    filter.ImportPlotEntityRows({{"5", metadata}});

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

    // One run of configurations at most, only with an entity id, and only
    // for the document's signals.
    Require(document.templates.size() <= ((setting & 1) ? 1u : 0u));
    for (const test::AppliedTemplate& applied : document.templates) {
        Require(applied.sources.empty() && applied.renumber);
        for (const auto& [id, settings] : applied.overrides) {
            Require(Signals().signals.count(static_cast<std::int32_t>(id)) == 1);
            Require(settings.size() <= kMostSettings);
            const auto enumeration = settings.find(L"1/Enum");
            Require(enumeration == settings.end() || enumeration->second.empty() ||
                    enumeration->second == L"Gear, GearTarget");
        }
    }
    return 0;
}
