/*
 * Computes each shaded pixel from its own old value and a fixed colour, whatever its position. The
 * fixed fractions shift the colour once, in the constructor, and add it to shifted copies of the
 * pixel; the masks drop the top byte and the bits that slide in from the next channel. The alpha
 * form mixes each channel in floats instead.
 */
#include "foundation/renderer/ShadeFilters.h"

namespace common::renderer {

namespace {

// Each channel divided by 2, 4 or 8, truncated.
constexpr std::uint32_t Half(std::uint32_t v) { return (v >> 1) & 0x7F7F7F; }
constexpr std::uint32_t Quarter(std::uint32_t v) { return (v >> 2) & 0x3F3F3F; }
constexpr std::uint32_t Eighth(std::uint32_t v) { return (v >> 3) & 0x1F1F1F; }

// Truncated; an alpha outside 0..1 cannot push a channel out of its byte.
std::uint8_t ToChannel(float value) {
    // Negated so that a not-a-number value gives 0 instead of reaching the cast.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
}

}  // namespace

Shade100Filter::Shade100Filter(Color color) : m_color(color.GetValue()) {}

std::uint32_t Shade100Filter::FilterPixel(const std::uint32_t*, int, int) { return m_color; }

Shade50Filter::Shade50Filter(Color color) : m_colorHalf(Half(color.GetValue())) {}

std::uint32_t Shade50Filter::FilterPixel(const std::uint32_t* pixel, int, int) {
    return Half(*pixel) + m_colorHalf;
}

Shade25Filter::Shade25Filter(Color color) : m_colorQuarter(Quarter(color.GetValue())) {}

std::uint32_t Shade25Filter::FilterPixel(const std::uint32_t* pixel, int, int) {
    return Half(*pixel) + Quarter(*pixel) + m_colorQuarter;
}

Shade12Filter::Shade12Filter(Color color) : m_colorEighth(Eighth(color.GetValue())) {}

std::uint32_t Shade12Filter::FilterPixel(const std::uint32_t* pixel, int, int) {
    // Each term is truncated on its own, so white shaded with white gives 127 + 63 + 31 + 31 =
    // 252, not 255.
    return Half(*pixel) + Quarter(*pixel) + Eighth(*pixel) + m_colorEighth;
}

ShadeAlphaFilter::ShadeAlphaFilter(Color color, float alpha) : m_color(color), m_alpha(alpha) {}

std::uint32_t ShadeAlphaFilter::FilterPixel(const std::uint32_t* pixel, int, int) {
    const Color v(*pixel);
    auto mix = [this](std::uint8_t from, std::uint8_t to) {
        return ToChannel(to * m_alpha + from * (1.0f - m_alpha));
    };
    return Color::FromRgb(mix(v.GetRed(), m_color.GetRed()), mix(v.GetGreen(), m_color.GetGreen()),
                          mix(v.GetBlue(), m_color.GetBlue()))
        .GetValue();
}

}  // namespace common::renderer
