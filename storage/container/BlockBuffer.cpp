/*
 * Manages one malloc allocation per buffer, plus those that growth set aside for readers. Resize
 * and Append, retiring or not, end in ResizeRetiring, which calls Grow only when the rounded
 * capacity exceeds the present one. Allocations can pass between buffers through TakeAllocation
 * and Adopt, so they must come from malloc or realloc. Only the retired list is locked; data, size
 * and capacity change without the lock.
 */
#include "storage/container/BlockBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/mfc/afx.h"

namespace DM {

std::uint32_t BlockBuffer::CapacityFor(std::uint32_t size, std::uint32_t reserve) {
    std::uint64_t wanted = std::max(size, reserve);
    // In 64 bits the addition cannot wrap: 1025 gives 2048, 0 stays 0, and 4294967295 rounds to
    // 4294967296, which the next line clamps.
    std::uint64_t rounded = (wanted + kGranularity - 1) / kGranularity * kGranularity;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, std::numeric_limits<std::uint32_t>::max()));
}

BlockBuffer::~BlockBuffer() {
    FreeRetired();
    std::free(m_data);
}

BlockBuffer::BlockBuffer(BlockBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_retired(std::move(other.m_retired)),
      m_capacity(std::exchange(other.m_capacity, 0)) {
    other.m_retired.clear();
}

std::uint8_t* BlockBuffer::Resize(std::uint32_t size, std::uint32_t reserve) {
    return ResizeRetiring(false, size, reserve);
}

std::uint8_t* BlockBuffer::ResizeRetiring(bool retire, std::uint32_t size, std::uint32_t reserve) {
    std::uint32_t capacity = CapacityFor(size, reserve);
    if (capacity > m_capacity)
        Grow(retire, capacity);
    // Set after Grow, which copies the old m_size bytes when it retires; if Grow throws, the size
    // stays as it was.
    m_size = size;
    return m_data;
}

std::uint8_t* BlockBuffer::Append(std::uint32_t count, std::uint32_t reserve) {
    return AppendRetiring(false, count, reserve);
}

std::uint8_t* BlockBuffer::AppendRetiring(bool retire, std::uint32_t count, std::uint32_t reserve) {
    std::uint32_t oldSize = m_size;
    if (count > std::numeric_limits<std::uint32_t>::max() - oldSize)
        AfxThrowMemoryException();  // contents stay below 4 GiB
    return ResizeRetiring(retire, oldSize + count, reserve) + oldSize;
}

void BlockBuffer::FreeRetired() {
    CriticalSectionLock lock(m_lock);
    for (std::uint8_t* retired : m_retired)
        std::free(retired);
    m_retired.clear();
}

BlockBuffer::Allocation BlockBuffer::TakeAllocation() {
    FreeRetired();
    Allocation taken{std::exchange(m_data, nullptr), std::exchange(m_capacity, 0)};
    m_size = 0;
    return taken;
}

void BlockBuffer::Adopt(Allocation allocation) {
    // A buffer that has memory keeps it and the offered allocation is freed, so the caller must
    // give up its pointer either way.
    if (m_data != nullptr) {
        std::free(allocation.data);
        return;
    }
    m_data = allocation.data;
    m_capacity = allocation.data != nullptr ? allocation.capacity : 0;
    m_size = 0;
}

void BlockBuffer::CopyFrom(const BlockBuffer& other) {
    if (&other == this)
        return;
    // The old contents go first, so when malloc fails this buffer is left empty.
    FreeRetired();
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    if (other.m_size == 0)
        return;
    m_data = static_cast<std::uint8_t*>(std::malloc(other.m_capacity));
    if (!m_data)
        AfxThrowMemoryException();
    std::memcpy(m_data, other.m_data, other.m_size);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
}

void BlockBuffer::Grow(bool retire, std::uint32_t capacity) {
    if (retire && m_data) {
        auto* fresh = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (!fresh)
            AfxThrowMemoryException();
        std::memcpy(fresh, m_data, m_size);
        {
            CriticalSectionLock lock(m_lock);
            m_retired.push_back(m_data);
        }
        m_data = fresh;
    } else {
        // Goes through a local because a failed realloc leaves the old allocation valid and still
        // owned by m_data.
        auto* grown = static_cast<std::uint8_t*>(std::realloc(m_data, capacity));
        if (!grown)
            AfxThrowMemoryException();
        m_data = grown;
    }
    m_capacity = capacity;
}

}  // namespace DM
