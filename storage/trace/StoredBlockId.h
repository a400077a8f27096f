#pragma once

#include <cstdint>
#include <optional>

namespace DM {

// A block id as the trace's XML stores it: unsigned 32-bit, or, as some
// recorders write it, signed 32-bit ("-1" for the highest id), whose low 32
// bits are the id. Anything else names no block.
inline std::optional<std::uint32_t> StoredBlockId(std::int64_t value) {
    if (value < 0 && value >= -0x80000000ll)
        value += 0x100000000ll;
    if (value < 0 || value > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace DM
