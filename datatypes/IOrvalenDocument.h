// IOrvalenDocument is the interface through which code outside the document
// model works on an open document: import filters and dialogs, devices, and
// the data-type plug-ins when they apply their automatic format. It is
// declared here, below the document, because the plug-ins call it; the
// document implements it. Callers hold the pointer while the document is open
// and never delete it.
//
// Modules built apart from the program call through this table, so the order
// of the operations is fixed: new operations go at the end.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

class AttachmentList;
class CGuiSignal;
class EnumTypeDefinitionStore;
class SignalConfigurationRun;

namespace DM {
class XmlString;
}

class IOrvalenDocument {
public:
    // A signal's setting overrides: element key -> text.
    using SettingOverrides = std::map<std::wstring, std::wstring>;

    // Deleting through the interface deletes the whole document.
    virtual ~IOrvalenDocument() = default;

    virtual std::wstring GetPathNameCopy() = 0;
    // Has the main window update every view of the document with hint 7, on
    // the user-interface thread (a caller on another thread waits).
    virtual void ExternalUpdateAllViews() = 0;
    // Adds a flag; color is 0x00RRGGBB, kind a doc::FlagKind, length the span
    // of a measurement or shading in ns. The flag joins the group of that name,
    // made when missing (none for an empty name). A flag the list refuses is
    // dropped.
    virtual void AddFlag(const std::wstring& name, std::int64_t time, std::uint32_t color, std::uint8_t alpha,
                         bool visible, const std::wstring& description, int kind, std::int64_t length,
                         const std::wstring& groupName, const std::wstring& groupDescription,
                         bool hiddenFromSave, bool rightOpen) = 0;
    // Merges the flags of the "FlagList" element among the children of the
    // reader's current element; nothing when it does not load.
    virtual void MergeFlags(DM::XmlString& reader) = 0;
    virtual std::int64_t GetStartTime() const = 0;
    virtual std::int64_t GetEndTime() const = 0;
    // {start, end} over the visible signals.
    virtual std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const = 0;
    virtual bool HasRelativeTimes() const = 0;
    virtual bool IsTimeRangeEmpty() const = 0;
    // Kept for the table's order; does nothing.
    virtual void Reserved() = 0;
    // Shows [start, end], clamped to the document's range, in every view.
    virtual void SetVisibleTimeRange(std::int64_t start, std::int64_t end) = 0;
    // Episode UUID -> source index, from the trace's episode mapping record.
    virtual std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() = 0;
    // Signal key text -> directory-block id, from the trace's signal mapping record.
    virtual std::multimap<std::string, std::int32_t> GetSignalMapping() = 0;
    // Shows, hides and reconfigures the signals of the sources (all sources
    // when the set is empty) with the overrides of their directory-block ids.
    virtual void ApplySignalConfiguration(const std::set<std::int32_t>& sources,
                                          const std::map<std::uint32_t, const SettingOverrides*>& overrides,
                                          bool renumber, bool resetVisibility) = 0;
    // The first signal in display order with that directory-block id; null when none.
    virtual CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t id) = 0;
    // Hands out the document's next automatic-format index that no signal
    // holds, and moves the document's counter past it.
    virtual std::int32_t AllocateCscIndex() = 0;
    virtual EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() = 0;
    virtual AttachmentList* GetAttachments() = 0;
    // Leaves the signals as ApplySignalConfiguration of each configuration of
    // the run, one after another, would leave them, in one pass (a run of
    // none changes nothing). Positions are counted beyond 32 bits and then
    // kept within them in their order. Not so where a list sets "CheckState"
    // (which holds the visibility too): its value is applied after the run's
    // visibility, so a later configuration that lists the signal without it
    // does not show it again. The report reader's lists never hold it.
    virtual void ApplySignalConfigurationRun(const std::set<std::int32_t>& sources,
                                             const SignalConfigurationRun& run, bool renumber,
                                             bool resetVisibility) = 0;
};
