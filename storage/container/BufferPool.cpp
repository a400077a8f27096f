/*
 * Recycles block allocations through a map ordered by capacity, with m_bytes kept equal to the sum
 * of the capacities held. Give doesn't look at the bound, so the pool may exceed it until
 * TrimToBound runs.
 */
#include "storage/container/BufferPool.h"

#include <cstdlib>
#include <vector>

namespace DM {

std::optional<BlockBuffer::Allocation> BufferPool::Take(std::uint32_t capacity) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_kept.lower_bound(capacity);
    // The smallest that fits is taken if its surplus is within an eighth: a request for 800
    // accepts 900 but not 901.
    if (found == m_kept.end() || found->first - capacity > capacity / 8)
        return std::nullopt;
    BlockBuffer::Allocation taken{found->second, found->first};
    m_bytes -= found->first;
    m_kept.erase(found);
    return taken;
}

void BufferPool::Give(BlockBuffer::Allocation allocation) {
    if (allocation.data == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_kept.emplace(allocation.capacity, allocation.data);
    m_bytes += allocation.capacity;
}

void BufferPool::Trim(std::uint64_t bytes) {
    std::vector<std::uint8_t*> freed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        while (m_bytes > bytes) {
            // The map can't be empty here, as m_bytes is above bytes and so above 0.
            auto smallest = m_kept.begin();
            m_bytes -= smallest->first;
            freed.push_back(smallest->second);
            m_kept.erase(smallest);
        }
    }
    for (std::uint8_t* data : freed)
        std::free(data);
}

void BufferPool::SetBound(std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bound = bytes;
}

void BufferPool::TrimToBound() {
    std::uint64_t bound;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bytes <= m_bound)
            return;
        bound = m_bound;
    }
    // Trim takes m_lock itself and std::mutex is not recursive, so the guard's scope has to end
    // first.
    Trim(bound);
}

std::uint64_t BufferPool::GetBytes() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytes;
}

}  // namespace DM
