// StampArray points at the time stamps of a time block in the block cache:
// signed 64-bit little-endian values, one per sample and one end slot. After
// a 12-byte head they are only 4-byte aligned, so they are read byte-wise
// rather than through an int64_t pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/LittleEndian.h"

namespace DM {

class StampArray {
public:
    StampArray() = default;
    explicit StampArray(const std::uint8_t* bytes) : m_bytes(bytes) {}

    // Stamp i as stored, gap flag included.
    std::int64_t operator[](std::size_t i) const { return static_cast<std::int64_t>(LoadLe64(m_bytes + 8 * i)); }
    const std::uint8_t* GetBytes() const { return m_bytes; }
    explicit operator bool() const { return m_bytes != nullptr; }

private:
    const std::uint8_t* m_bytes = nullptr;
};

}  // namespace DM
