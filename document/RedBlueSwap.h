// The document keeps colours as Windows colours (0x00BBGGRR); stored records,
// scripts and the curves' drawing use 0x00RRGGBB. Between the two, red and
// blue change places.
#pragma once

#include <cstdint>

namespace doc {

constexpr std::uint32_t SwapRedAndBlue(std::uint32_t color) {
    return (color & 0xFF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

}  // namespace doc
