// StampArray points at the time stamps of a time block in the block cache:
// signed 64-bit little-endian values, one per sample, and gives the end slot
// after them. After a 12-byte head they are only 4-byte aligned, so they are
// never read through an int64_t pointer: a little-endian machine copies the
// eight bytes (one unaligned load), others assemble them byte by byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/common/LittleEndian.h"

namespace DM {

class StampArray {
public:
    StampArray() = default;
    // count stamps at bytes, then end as the slot after them: the time that
    // follows the last sample. The end is kept here rather than written into
    // the block, which other readers and the writers share.
    StampArray(const std::uint8_t* bytes, std::size_t count, std::int64_t end)
        : m_bytes(bytes), m_count(count), m_end(end) {}

    // Stamp i as stored, gap flag included; i = count gives the end.
    std::int64_t operator[](std::size_t i) const { return i == m_count ? m_end : Load(i); }
    const std::uint8_t* GetBytes() const { return m_bytes; }
    explicit operator bool() const { return m_bytes != nullptr; }

private:
    std::int64_t Load(std::size_t i) const {
        if constexpr (std::endian::native == std::endian::little) {
            std::int64_t stamp;
            std::memcpy(&stamp, m_bytes + 8 * i, sizeof stamp);
            return stamp;
        } else {
            return static_cast<std::int64_t>(LoadLe64(m_bytes + 8 * i));
        }
    }

    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_count = 0;
    std::int64_t m_end = 0;
};

}  // namespace DM
