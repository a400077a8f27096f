// The two mappings that recording and converting programs leave in a trace's
// meta data and that the document reads but never writes: from an episode's
// UUID to a source index (key 100) and from a signal key to the directory
// block ids it had (key 101).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace DM {
class MetaDataMap;
class XmlString;
}  // namespace DM

namespace doc {

constexpr std::uint32_t kEpisodeToSourceMappingKey = 100;
constexpr std::uint32_t kSignalMappingKey = 101;

// UUID text as stored -> source index; a later UUID replaces an earlier one.
using EpisodeToSourceMapping = std::map<std::string, std::int32_t>;
// Signal key text -> directory block id; equal keys all kept, in file order.
using SignalMapping = std::multimap<std::string, std::int32_t>;

// Read the root element ("EpisodeToSourceMapping", "SignalMapping") among the
// reader's current element's children, up to the first child of another name
// or with a missing field; what came before it stays. Empty without the root.
EpisodeToSourceMapping ReadEpisodeToSourceMapping(DM::XmlString& reader);
SignalMapping ReadSignalMapping(DM::XmlString& reader);

// The same from a trace's meta data; empty without the key.
EpisodeToSourceMapping ReadEpisodeToSourceMapping(DM::MetaDataMap& metaData);
SignalMapping ReadSignalMapping(DM::MetaDataMap& metaData);

}  // namespace doc
