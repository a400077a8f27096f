// BlockReadContext is what one thread needs to read and decode blocks beside
// other threads: a buffer for the stored bytes, a codec of its own for each
// compression id, cloned from the block file's on first use, and the pool
// that decoded contents take their memory from. One context serves one read
// at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/container/BlockBuffer.h"
#include "storage/container/BufferPool.h"
#include "storage/container/ICompression.h"

namespace DM {

class BlockReadContext {
public:
    explicit BlockReadContext(BufferPool* pool = nullptr) : m_pool(pool) {}

    BlockBuffer& GetStaging() { return m_staging; }
    // out resized to size for decoded contents: an empty buffer takes an
    // allocation from the pool when one fits.
    std::uint8_t* ResizeForContents(BlockBuffer& out, std::uint32_t size) {
        if (m_pool != nullptr && out.GetCapacity() == 0) {
            if (std::optional<BlockBuffer::Allocation> kept = m_pool->Take(BlockBuffer::CapacityFor(size)))
                out.Adopt(*kept);
        }
        return out.Resize(size);
    }
    // This context's codec for the compression id, a clone of shared (null
    // when shared is null).
    ICompression* GetCodec(std::uint32_t compression, const ICompression* shared) {
        if (shared == nullptr)
            return nullptr;
        if (m_codecs.size() <= compression)
            m_codecs.resize(compression + 1u);
        if (!m_codecs[compression])
            m_codecs[compression] = shared->Clone();
        return m_codecs[compression].get();
    }

private:
    BufferPool* m_pool;  // not owned; null: the allocator's own memory
    BlockBuffer m_staging;
    std::vector<std::unique_ptr<ICompression>> m_codecs;  // by compression id
};

}  // namespace DM
