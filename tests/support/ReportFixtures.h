// Test reports for the report import: a writer of ".zrp" databases with the
// tables the import reads, and a document that records what an import does
// to it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datatypes/IOrvalenDocument.h"
#include "datatypes/SignalConfigurationRun.h"

struct sqlite3;

namespace test {

// A condition that one call of a built-in function takes hours to decide:
// instr over hex texts of tens of millions of characters (its cost grows
// with the product of their lengths), for a generated column made to hurt.
// Such a column is added to a table that holds its rows (ALTER TABLE ... ADD
// COLUMN ... VIRTUAL computes nothing; an INSERT computes every generated
// column of the row).
inline constexpr char kHoursLongCondition[] =
    "instr(hex(zeroblob(30000000)), hex(zeroblob(15000000)) || '1') > 0";

// The text of a log with the time each refusal of a report import came at
// ("...; after 0.02 s)") left out, so that its lines read the same each run.
std::string WithoutRefusalTimes(const std::string& log);

// Writes a report database: tables "entity", "reportitem",
// "reportitem_data" and "plotentity" as a report writer lays them out.
class ReportFileWriter {
public:
    // Creates the file (it must not exist) with empty tables.
    explicit ReportFileWriter(const std::string& path);
    ~ReportFileWriter();
    ReportFileWriter(const ReportFileWriter&) = delete;
    ReportFileWriter& operator=(const ReportFileWriter&) = delete;

    // An item with its data row; no parent and no index are NULL.
    void AddItem(std::int64_t id, std::optional<std::int64_t> parent, const std::string& sourceType,
                 const std::string& source = "", std::optional<std::string> sourceIndex = std::nullopt);
    // One more data row of an item.
    void AddItemData(std::int64_t item, const std::string& sourceType, const std::string& source,
                     std::optional<std::string> sourceIndex);
    void AddEntity(std::int64_t id, std::int64_t item, const std::string& type = "plotentity");
    void AddPlotEntity(std::int64_t entity, const std::string& metadata);
    // Runs a statement of the test's own.
    void Execute(const std::string& sql);

private:
    void Bound(const char* sql, const std::vector<std::optional<std::string>>& values);

    sqlite3* m_database = nullptr;
};

// One flag as a filter added it.
struct AddedFlag {
    std::wstring name;
    std::int64_t time;
    std::uint32_t color;
    std::uint8_t alpha;
    bool visible;
    std::wstring description;
    int kind;
    std::int64_t length;
    std::wstring group;
    bool hiddenFromSave, rightOpen;
};

// One view template applied, or one run of them: the settings each listed
// signal is left with.
struct AppliedTemplate {
    std::set<std::int32_t> sources;
    std::map<std::uint32_t, IOrvalenDocument::SettingOverrides> overrides;
    bool renumber, resetVisibility;
    std::int64_t configurations = 1;  // of a run
    SignalConfigurationRun run;       // as applied, for a run
};

// A document that notes flags, templates and visible ranges.
class RecordingReportDocument : public IOrvalenDocument {
public:
    std::wstring GetPathNameCopy() override { return {}; }
    void ExternalUpdateAllViews() override {}
    void AddFlag(const std::wstring& name, std::int64_t time, std::uint32_t color, std::uint8_t alpha, bool visible,
                 const std::wstring& description, int kind, std::int64_t length, const std::wstring& groupName,
                 const std::wstring& groupDescription, bool hiddenFromSave, bool rightOpen) override {
        flags.push_back({name, time, color, alpha, visible, description, kind, length, groupName, hiddenFromSave,
                         rightOpen});
        // As the document keeps it: once, from the group's first flag.
        groupDescriptions.try_emplace(groupName, groupDescription);
    }
    void MergeFlags(DM::XmlString&) override {}
    std::int64_t GetStartTime() const override { return startTime; }
    std::int64_t GetEndTime() const override { return startTime; }
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const override { return visibleRange; }
    bool HasRelativeTimes() const override { return false; }
    bool IsTimeRangeEmpty() const override { return false; }
    void Reserved() override {}
    void SetVisibleTimeRange(std::int64_t start, std::int64_t end) override {
        visibleRange = {start, end};
        ++visibleRangeSets;
    }
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override { return episodes; }
    std::multimap<std::string, std::int32_t> GetSignalMapping() override { return {}; }
    void ApplySignalConfiguration(const std::set<std::int32_t>& sources,
                                  const std::map<std::uint32_t, const SettingOverrides*>& overrides, bool renumber,
                                  bool resetVisibility) override {
        AppliedTemplate applied{sources, {}, renumber, resetVisibility, 1, {}};
        for (const auto& [id, list] : overrides)
            applied.overrides[id] = *list;
        templates.push_back(std::move(applied));
    }
    void ApplySignalConfigurationRun(const std::set<std::int32_t>& sources, const SignalConfigurationRun& run,
                                     bool renumber, bool resetVisibility) override {
        AppliedTemplate applied{sources, {}, renumber, resetVisibility, run.Count(), run};
        for (const auto& [id, listed] : run.ListedSignals())
            applied.overrides[id] = run.SettingsAfter(listed);
        templates.push_back(std::move(applied));
    }
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t) override { return nullptr; }
    std::int32_t AllocateCscIndex() override { return 0; }
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return nullptr; }
    AttachmentList* GetAttachments() override { return nullptr; }

    std::int64_t startTime = 0;
    std::pair<std::int64_t, std::int64_t> visibleRange{0, 0};
    int visibleRangeSets = 0;
    std::map<std::string, std::int32_t> episodes;
    std::vector<AddedFlag> flags;
    std::map<std::wstring, std::wstring> groupDescriptions;  // by group name
    std::vector<AppliedTemplate> templates;
};

}  // namespace test
