// BlockData is a block as it travels between the cache and the file: its
// contents with its id (0 until one is issued), its type and the id of the
// codec that stores it (each kept to 8 bits in the file).
#pragma once

#include <cstdint>

#include "storage/container/BlockBuffer.h"

namespace DM {

// The block types that the container itself knows; 3 to 7 belong to the
// signal storage.
enum BlockType : std::uint32_t {
    kBlockTypeDirectory = 1,
    kBlockTypeXml = 2,
};

class BlockData : public BlockBuffer {
public:
    BlockData(std::uint32_t type, std::uint32_t compression) : m_type(type), m_compression(compression) {}

    std::uint32_t GetId() const { return m_id; }
    std::uint32_t GetType() const { return m_type; }
    std::uint32_t GetCompression() const { return m_compression; }

    // A block written with an id keeps it; a copy carries its original's id.
    void SetId(std::uint32_t id) { m_id = id; }

protected:
    friend class BlockFile;  // sets id, type and compression of the blocks it reads

    std::uint32_t m_id = 0;
    std::uint32_t m_type;
    std::uint32_t m_compression;
};

}  // namespace DM
