// Color is an opaque drawing colour, 0x00RRGGBB: blue in bits 0-7, green in
// 8-15, red in 16-23. Windows COLORREF values (0x00BBGGRR) and GDI+ ARGB values
// are converted at the borders.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

namespace common::renderer {

class Color {
public:
    constexpr Color() = default;
    // The top byte is not part of a colour and is dropped.
    constexpr Color(std::uint32_t rgb) : m_value(rgb & 0xFFFFFF) {}

    static constexpr Color FromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Color((std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue);
    }
    // Red and blue swap places between the two layouts.
    static constexpr Color FromColorRef(COLORREF colorRef) {
        return FromRgb(GetRValue(colorRef), GetGValue(colorRef), GetBValue(colorRef));
    }

    constexpr std::uint32_t GetValue() const { return m_value; }
    constexpr std::uint8_t GetRed() const { return static_cast<std::uint8_t>(m_value >> 16); }
    constexpr std::uint8_t GetGreen() const { return static_cast<std::uint8_t>(m_value >> 8); }
    constexpr std::uint8_t GetBlue() const { return static_cast<std::uint8_t>(m_value); }

    constexpr COLORREF ToColorRef() const { return RGB(GetRed(), GetGreen(), GetBlue()); }
    // GDI+ colour: every renderer colour is fully opaque.
    constexpr std::uint32_t ToArgb() const { return m_value | 0xFF000000u; }

    // (R * 0.299 + G * 0.587 + B * 0.114 + 0.5) truncated, in single precision: 0..255.
    int GetLuminance() const;
    // Scales all channels down so that the luminance is at most maxLuminance.
    void LimitLuminance(std::uint8_t maxLuminance);
    // Scales all channels up (each at most 255) so that the luminance is at
    // least minLuminance; a colour of luminance 0 turns every non-zero channel
    // to 255, so black stays black.
    void RaiseLuminance(std::uint8_t minLuminance);

    friend constexpr bool operator==(Color a, Color b) { return a.m_value == b.m_value; }

private:
    std::uint32_t m_value = 0;
};

// |Ra - Rb| + |Ga - Gb| + |Ba - Bb|: 0..765.
int ColorDistance(Color a, Color b);
// White on dark colours (luminance below 150), black on light ones.
Color ContrastColor(const Color& color);
// a at t = 0, b at t = 1; t is clamped to 0..1 (a NaN counts as 0).
Color LerpColor(Color a, Color b, float t);
// steps times: each channel becomes its half plus the target's half (both
// truncated), so it approaches the target without ever quite reaching it.
Color BlendColorTowards(Color color, Color target, int steps);

}  // namespace common::renderer
