// MetaDataMap keeps the XML documents that other parts of the program store
// with a trace, a source or a signal: each under a numeric key, in an XML block
// of the trace file. The map itself (key -> block id) is written into its
// owner's own XML as "MetaDataBlockId" elements.
//
// Every operation except Load and Save takes the owning trace's lock; Load and
// Save run while their caller holds it. The map never deletes blocks: the
// trace deletes a removed source's, and a detached signal deletes its own.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/XmlString.h"
#include "storage/common/StorageResult.h"

namespace DM {

class Trace;

class MetaDataMap {
public:
    // owner: the trace whose blocks hold the documents (not owned).
    explicit MetaDataMap(Trace* owner) : m_owner(owner) {}
    MetaDataMap(const MetaDataMap&) = delete;
    MetaDataMap& operator=(const MetaDataMap&) = delete;

    bool Has(std::uint32_t key);
    // Makes doc a reader of the document under key; 11 when the key is absent,
    // else the store's result (6 for a missing block, 3 for a corrupt one).
    StorageResult ReadDocument(std::uint32_t key, XmlString& doc);
    // Writes doc's text into the key's block, or into a new XML block when the
    // key is absent. The key is entered only once the write succeeded, so a
    // failed write never leaves a key without a block behind.
    StorageResult WriteDocument(std::uint32_t key, XmlString& doc);

    // Empties the map, then enters every meta-data element among the children
    // of reader's current element ("MetaDataBlockId" with a "key" attribute -
    // none means key 0 - and the older "MetaDataBlockId_1" and "MetaDataBlockId_2"
    // for keys 1 and 2). An element whose key or block id is no unsigned 32-bit
    // value (the key -1 among them), or whose block id is 0, names no document
    // and is skipped, as are other elements. A later element with the same key
    // wins.
    void Load(XmlString& reader);
    // Writes one "MetaDataBlockId" element per key, in ascending key order, into
    // writer's open element.
    void Save(XmlString& writer) const;

    // The block ids of all documents in ascending key order; the caller holds
    // the trace lock.
    std::vector<std::uint32_t> GetBlockIds() const;
    // Forgets every key; the caller holds the trace lock.
    void Clear() { m_blocks.clear(); }
    Trace* GetTrace() const { return m_owner; }

    // Implementation details follow.
private:
    std::map<std::uint32_t, std::uint32_t> m_blocks;  // key -> block id
    Trace* m_owner;
};

}  // namespace DM
