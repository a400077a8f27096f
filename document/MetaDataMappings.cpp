/*
 * Reads pairs of a text key and a number from XML into maps. Both mappings go through ReadEntries,
 * steered by a MappingLayout with their element names, and differ only in how a pair is inserted.
 * The overloads taking a MetaDataMap first fetch the document stored under the mapping's key and
 * then hand it to the XmlString overloads.
 */
#include "document/MetaDataMappings.h"

#include "foundation/XmlString.h"
#include "storage/trace/MetaDataMap.h"

namespace doc {
namespace {

struct MappingLayout {
    const char* root;
    const char* entry;
    const char* keyField;
    const char* valueField;
};

constexpr MappingLayout kEpisodes = {"EpisodeToSourceMapping", "Episode", "UUID", "SourceIndex"};
constexpr MappingLayout kSignals = {"SignalMapping", "Signal", "Key", "DirBlockId"};

// Hands each entry to add in file order, up to the first foreign or
// incomplete child.
template <class Add>
void ReadEntries(DM::XmlString& reader, const MappingLayout& layout, Add add) {
    DM::XmlString root(false);
    if (!reader.FindElement(layout.root, false, false) || !reader.EnterElement(root, false))
        return;
    std::string name;
    for (bool found = root.NextElement(name, false); found; found = root.NextElement(name, true)) {
        if (name != layout.entry)
            return;
        DM::XmlString entry = root.GetElement(false);
        std::string key;
        std::int32_t value = 0;
        // Both fields must be read before add is called, so a half-read entry never reaches a map.
        if (!entry.FindElement(layout.keyField, false, true) || !entry.ReadText(key) ||
            !entry.FindElement(layout.valueField, false, true) || !entry.ReadInt32(value))
            return;
        add(std::move(key), value);
    }
}

template <class Read>
auto ReadKey(DM::MetaDataMap& metaData, std::uint32_t key, Read read) {
    DM::XmlString reader(false);
    using Result = decltype(read(reader));
    // A missing key and a failed read both give an empty result, which the caller cannot tell from
    // a mapping without entries.
    if (!metaData.Has(key) || metaData.ReadDocument(key, reader) != DM::StorageResult::Ok)
        return Result{};
    return read(reader);
}

}  // namespace

EpisodeToSourceMapping ReadEpisodeToSourceMapping(DM::XmlString& reader) {
    EpisodeToSourceMapping mapping;
    // Assignment lets a repeated UUID win: 1 and then 2 under the same UUID leaves 2.
    ReadEntries(reader, kEpisodes, [&](std::string key, std::int32_t value) { mapping[std::move(key)] = value; });
    return mapping;
}

SignalMapping ReadSignalMapping(DM::XmlString& reader) {
    SignalMapping mapping;
    // A multimap inserts an equal key behind those already present, which is what keeps the file
    // order.
    ReadEntries(reader, kSignals, [&](std::string key, std::int32_t value) { mapping.emplace(std::move(key), value); });
    return mapping;
}

EpisodeToSourceMapping ReadEpisodeToSourceMapping(DM::MetaDataMap& metaData) {
    return ReadKey(metaData, kEpisodeToSourceMappingKey,
                   [](DM::XmlString& reader) { return ReadEpisodeToSourceMapping(reader); });
}

SignalMapping ReadSignalMapping(DM::MetaDataMap& metaData) {
    return ReadKey(metaData, kSignalMappingKey, [](DM::XmlString& reader) { return ReadSignalMapping(reader); });
}

}  // namespace doc
