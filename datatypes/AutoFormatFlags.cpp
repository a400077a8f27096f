/*
 * Reads an index like a number with mixed digits: colour is the lowest, then line style, then
 * marker, and a style whose bit is off takes up no digit. With colour and line style on, index 25
 * gives colour entry 5 and line entry 25 / 20 = 1, style 2.
 */
#include "datatypes/AutoFormatFlags.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kPalette[] = {
    0xFE7A00, 0x63666A, 0x0000FF, 0x00EEF4, 0x208CA3, 0xEE00FB, 0x03814B, 0xC1C70F, 0xF3814B, 0xF0F000,
    0x7B810F, 0x5C84B4, 0x87C31E, 0x88D0CA, 0xABADD6, 0x69A5CD, 0xB482C1, 0xF0B36E, 0xEDCAE6, 0x363636,
};
constexpr int kPaletteSize = static_cast<int>(std::size(kPalette));

constexpr int kLineStyles[] = {1, 2, 3, 4};
constexpr int kLineStyleCount = static_cast<int>(std::size(kLineStyles));

// 11 is "no marker"; 6 and 9 are never chosen.
constexpr int kMarkerStyles[] = {11, 1, 2, 3, 4, 5, 7, 8, 10};
constexpr int kMarkerOnlyStyles[] = {1, 2, 3, 4, 5, 7, 8, 10};

}  // namespace

common::renderer::Color AutoFormatFlags::GetColor(int index) {
    return kPalette[std::max(index, 0) % kPaletteSize];
}

int AutoFormatFlags::GetLineStyle(int index) const {
    int m = std::max(index, 0);
    if (m_bits & kColor)
        m /= kPaletteSize;
    return kLineStyles[m % kLineStyleCount];
}

int AutoFormatFlags::GetMarkerStyle(int index) const {
    int m = std::max(index, 0);
    if (m_bits & kColor)
        m /= kPaletteSize;
    if (m_bits & kLineStyle)
        m /= kLineStyleCount;
    // When markers are the only style that changes, every index gets a marker.
    if ((m_bits & ~kEnabled) == kMarkerStyle)
        return kMarkerOnlyStyles[m % std::size(kMarkerOnlyStyles)];
    return kMarkerStyles[m % std::size(kMarkerStyles)];
}
