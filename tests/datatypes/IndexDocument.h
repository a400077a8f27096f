// A document for the plug-in tests that hands out automatic-format indices
// and answers every other request with nothing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "datatypes/IOrvalenDocument.h"

namespace datatype_test {

// Hands out 65, 66, ... and counts the requests.
class IndexDocument : public IOrvalenDocument {
public:
    std::wstring GetPathNameCopy() override { return {}; }
    void ExternalUpdateAllViews() override {}
    void AddFlag(const std::wstring&, std::int64_t, std::uint32_t, std::uint8_t, bool, const std::wstring&, int,
                 std::int64_t, const std::wstring&, const std::wstring&, bool, bool) override {}
    void MergeFlags(DM::XmlString&) override {}
    std::int64_t GetStartTime() const override { return 0; }
    std::int64_t GetEndTime() const override { return 0; }
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const override { return {0, 0}; }
    bool HasRelativeTimes() const override { return false; }
    // Agrees with the zero times returned above: a range from 0 to 0 holds nothing, so a caller
    // gets the same answer whichever way it asks.
    bool IsTimeRangeEmpty() const override { return true; }
    void Reserved() override {}
    void SetVisibleTimeRange(std::int64_t, std::int64_t) override {}
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override { return {}; }
    std::multimap<std::string, std::int32_t> GetSignalMapping() override { return {}; }
    void ApplySignalConfiguration(const std::set<std::int32_t>&, const std::map<std::uint32_t, const SettingOverrides*>&,
                                  bool, bool) override {}
    void ApplySignalConfigurationRun(const std::set<std::int32_t>&, const SignalConfigurationRun&, bool, bool) override {}
    // Null here, as from the two getters below, so this document suits only calls that can do
    // without these objects.
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t) override { return nullptr; }
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return nullptr; }
    AttachmentList* GetAttachments() override { return nullptr; }
    // The post-increment returns the index before advancing it: the first call returns 65 and
    // leaves next at 66 and requests at 1. An index is not handed out twice by the same document.
    std::int32_t AllocateCscIndex() override {
        ++requests;
        return next++;
    }
    // Public, so a test can check after a call whether an index was taken at all, and how often.
    int requests = 0;
    std::int32_t next = 65;
};

}  // namespace datatype_test
