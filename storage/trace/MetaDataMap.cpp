/*
 * Maps numeric keys to XML blocks of the trace and moves documents in and out of them. Load fills
 * the map from the owner's XML, dropping pairs that fail the range checks, and Save writes it
 * back. Reading and writing look up the block id under the trace lock and leave the block itself
 * to the trace.
 */
#include "storage/trace/MetaDataMap.h"

#include <optional>
#include <string>

#include "storage/trace/StoredBlockId.h"
#include "storage/trace/Trace.h"

namespace DM {

namespace {

constexpr const char* kElement = "MetaDataBlockId";

// Keys are unsigned 32-bit; anything else read from a file names no document.
std::optional<std::uint32_t> AsUInt32(std::int64_t value) {
    // The range is checked before the cast, which would turn -1 into 4294967295 and 4294967296
    // into 0, both of which look like real keys.
    if (value < 0 || value > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Block 0 is the container's directory, never a document: an entry with it
// would only ever read as a missing block.
bool IsDocumentBlockId(std::optional<std::uint32_t> id) { return id && *id != 0; }

// The key that a meta-data element stands for; none for other elements.
std::optional<std::int64_t> KeyOfElement(XmlString& reader, const std::string& name) {
    if (name == kElement) {
        std::int64_t key = 0;
        reader.GetAttributeInt64("key", key, false);
        return key;
    }
    if (name == "MetaDataBlockId_1")
        return 1;
    if (name == "MetaDataBlockId_2")
        return 2;
    return std::nullopt;
}

}  // namespace

bool MetaDataMap::Has(std::uint32_t key) {
    TraceLock lock(*m_owner);
    return m_blocks.count(key) != 0;
}

StorageResult MetaDataMap::ReadDocument(std::uint32_t key, XmlString& doc) {
    TraceLock lock(*m_owner);
    auto entry = m_blocks.find(key);
    if (entry == m_blocks.end())
        return StorageResult::InvalidCall;
    return m_owner->ReadXmlBlock(entry->second, doc);
}

StorageResult MetaDataMap::WriteDocument(std::uint32_t key, XmlString& doc) {
    TraceLock lock(*m_owner);
    auto entry = m_blocks.find(key);
    // An absent key starts from 0, which no document has, so that WriteXmlBlock makes a new block
    // and hands its id back in blockId for the entry below.
    std::uint32_t blockId = entry != m_blocks.end() ? entry->second : 0;
    StorageResult result = m_owner->WriteXmlBlock(blockId, doc);
    if (result == StorageResult::Ok)
        m_blocks[key] = blockId;
    return result;
}

void MetaDataMap::Load(XmlString& reader) {
    m_blocks.clear();
    std::string name;
    for (bool found = reader.NextElement(name, false); found; found = reader.NextElement(name, true)) {
        std::optional<std::int64_t> key = KeyOfElement(reader, name);
        // The owner's other elements are siblings of these, so the loop passes over them instead
        // of stopping.
        if (!key)
            continue;
        // If the value can't be read and this stays 0, the entry is dropped below.
        std::int64_t blockId = 0;
        reader.ReadInt64(blockId);
        std::optional<std::uint32_t> validKey = AsUInt32(*key);
        std::optional<std::uint32_t> validBlockId = StoredBlockId(blockId);
        if (validKey && IsDocumentBlockId(validBlockId))
            m_blocks[*validKey] = *validBlockId;
    }
}

void MetaDataMap::Save(XmlString& writer) const {
    for (const auto& [key, blockId] : m_blocks) {
        writer.OpenElement(kElement, true);
        writer.WriteInt64Attribute("key", key);
        writer.WriteInt64Value(blockId, false);
        writer.CloseElement(false);
    }
}

std::vector<std::uint32_t> MetaDataMap::GetBlockIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(m_blocks.size());
    for (const auto& entry : m_blocks)
        ids.push_back(entry.second);
    return ids;
}

}  // namespace DM
