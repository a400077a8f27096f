// BlockBuffer is the growable byte buffer of a block's contents. Its capacity
// is always a multiple of 1,024 bytes and never shrinks.
//
// A writer that grows a buffer while other holders may still read it retires
// the old allocation instead of freeing it; retired allocations live until
// FreeRetired, when no reader can use them any more.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/common/CriticalSection.h"

namespace DM {

class BlockBuffer {
public:
    static constexpr std::uint32_t kGranularity = 1024;  // bytes; capacities are multiples of it

    // Memory of malloc's, handed between buffers.
    struct Allocation {
        std::uint8_t* data = nullptr;
        std::uint32_t capacity = 0;
    };

    // The capacity that holds max(size, reserve) bytes: rounded up to the
    // granularity, the largest there is for a size within the last granule
    // below 4 GiB.
    static std::uint32_t CapacityFor(std::uint32_t size, std::uint32_t reserve = 0);

    BlockBuffer() = default;
    ~BlockBuffer();
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;
    // Takes over other's allocations; other is left empty.
    BlockBuffer(BlockBuffer&& other) noexcept;

    // Sets the size; the capacity grows to at least max(size, reserve), by
    // reallocation with the contents kept. Throws when memory runs out.
    std::uint8_t* Resize(std::uint32_t size, std::uint32_t reserve = 0);
    // As Resize, but a growing buffer with retire set moves to a new
    // allocation and keeps the old one in the retired list.
    std::uint8_t* ResizeRetiring(bool retire, std::uint32_t size, std::uint32_t reserve);
    // Grows the size by count; the pointer to the count new bytes.
    std::uint8_t* Append(std::uint32_t count, std::uint32_t reserve);
    std::uint8_t* AppendRetiring(bool retire, std::uint32_t count, std::uint32_t reserve);
    void FreeRetired();
    // Gives up the allocation to the caller (and frees retired ones); the
    // buffer is left empty.
    Allocation TakeAllocation();
    // Takes over an allocation of malloc's, size 0, when it has none (else
    // frees it).
    void Adopt(Allocation allocation);
    // Becomes a copy of other's used bytes with other's capacity and no
    // retired allocations (empty when other is empty).
    void CopyFrom(const BlockBuffer& other);

    std::uint8_t* GetData() { return m_data; }
    const std::uint8_t* GetData() const { return m_data; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(bool retire, std::uint32_t capacity);

    std::uint8_t* m_data = nullptr;  // null while nothing was allocated
    std::uint32_t m_size = 0;
    std::vector<std::uint8_t*> m_retired;  // guarded by m_lock
    CriticalSection m_lock;
    std::uint32_t m_capacity = 0;
};

}  // namespace DM
