// AutoFormatFlags is the one-byte view setting "AutoFormat": which curve styles
// "Format Automatically" sets, and the style each signal gets from its
// automatic-format index (0, 1, 2, ... as the document hands them out).
// Consecutive indices differ first in colour, then in line style, then in marker.
#pragma once

#include <cstdint>

#include "foundation/renderer/Color.h"

class AutoFormatFlags {
public:
    static constexpr std::uint8_t kEnabled = 1;      // the command is offered at all
    static constexpr std::uint8_t kColor = 2;        // set the curve colour
    static constexpr std::uint8_t kLineStyle = 4;    // set the line style
    static constexpr std::uint8_t kMarkerStyle = 8;  // set the marker style

    // On, colour and line style; markers are left alone.
    static constexpr std::uint8_t GetDefault() { return kEnabled | kColor | kLineStyle; }

    constexpr AutoFormatFlags() = default;
    constexpr explicit AutoFormatFlags(std::uint8_t bits) : m_bits(bits) {}

    constexpr std::uint8_t GetBits() const { return m_bits; }
    constexpr void SetBits(std::uint8_t bits) { m_bits = bits; }

    constexpr bool IsEnabled() const { return (m_bits & kEnabled) != 0; }
    // Each style applies only while automatic formatting is on.
    constexpr bool AppliesColor() const { return Has(kEnabled | kColor); }
    constexpr bool AppliesLineStyle() const { return Has(kEnabled | kLineStyle); }
    constexpr bool AppliesMarkerStyle() const { return Has(kEnabled | kMarkerStyle); }

    // The styles for an automatic-format index (negative counts as 0). They
    // depend on the style bits but not on the on bit: the callers test the
    // Applies... functions first.
    // The curve colour 0x00RRGGBB, one of 20, whatever the flags.
    static common::renderer::Color GetColor(int index);
    // A common::renderer::PenStyle: 1 Solid, 2 Dash, 3 Dot or 4 DashDot.
    int GetLineStyle(int index) const;
    // A marker style: 1 to 10 (never 6 or 9), or 11 for no marker.
    int GetMarkerStyle(int index) const;

private:
    constexpr bool Has(std::uint8_t bits) const { return (m_bits & bits) == bits; }

    std::uint8_t m_bits = GetDefault();
};

static_assert(sizeof(AutoFormatFlags) == 1, "kept and pointed at as the one settings byte");
