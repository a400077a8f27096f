// BufferPool keeps the allocations of blocks that left the cache, for the
// next blocks read, so that a cache that reads on at its budget costs neither
// the allocator nor fresh pages for every block. Its owner bounds it to a
// small part of the budget; what lies beyond the bound is freed by TrimToBound,
// which the owner calls where no lock of its own is held, so that the
// allocator's work never holds up other threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "storage/container/BlockBuffer.h"

namespace DM {

// Synchronised: a lock of its own, under which nothing else is taken.
class BufferPool {
public:
    BufferPool() = default;
    ~BufferPool() { Trim(0); }
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // An allocation of at least capacity bytes and at most an eighth more;
    // nothing when none is kept.
    std::optional<BlockBuffer::Allocation> Take(std::uint32_t capacity);
    // Keeps the allocation (nothing for an empty one).
    void Give(BlockBuffer::Allocation allocation);
    // Frees allocations, the smallest first (a fresh one costs the fewest
    // pages), until at most bytes are kept.
    void Trim(std::uint64_t bytes);
    // The bytes that TrimToBound keeps (no limit until set).
    void SetBound(std::uint64_t bytes);
    void TrimToBound();
    std::uint64_t GetBytes();

private:
    std::mutex m_lock;
    std::multimap<std::uint32_t, std::uint8_t*> m_kept;  // by capacity
    std::uint64_t m_bytes = 0;
    std::uint64_t m_bound = UINT64_MAX;
};

}  // namespace DM
