/*
 * Colour arithmetic on 8-bit channels: luminance, brightness limits, distance, contrast and two
 * kinds of mixing. LimitLuminance and RaiseLuminance both measure with GetLuminance and scale the
 * three channels by one factor, which keeps the hue roughly until a channel is capped at 255.
 */
#include "foundation/renderer/Color.h"

#include <algorithm>
#include <cstdlib>

namespace common::renderer {

namespace {

Color ScaleChannels(const Color& color, double factor) {
    auto scale = [factor](std::uint8_t channel) {
        // The cap comes before the cast, since a product above 255 does not fit the byte;
        // fractions are truncated.
        return static_cast<std::uint8_t>(std::min(channel * factor, 255.0));
    };
    return Color::FromRgb(scale(color.GetRed()), scale(color.GetGreen()), scale(color.GetBlue()));
}

}  // namespace

int Color::GetLuminance() const {
    return static_cast<int>(GetRed() * 0.299f + GetGreen() * 0.587f + GetBlue() * 0.114f + 0.5f);
}

void Color::LimitLuminance(std::uint8_t maxLuminance) {
    const int luminance = GetLuminance();
    if (luminance == 0)
        return;
    // For grey 200 and a limit of 100 the factor is 0.5, giving grey 100. Factors of 1 or more
    // leave the colour alone.
    const double factor = static_cast<double>(maxLuminance) / luminance;
    if (factor < 1.0)
        *this = ScaleChannels(*this, factor);
}

void Color::RaiseLuminance(std::uint8_t minLuminance) {
    const int luminance = GetLuminance();
    // Luminance 0 is not only black: (0, 0, 4) gives 0.456 + 0.5, truncated to 0, and becomes (0,
    // 0, 255) here.
    if (luminance == 0) {
        // The factor would be infinite: whatever is lit at all becomes full.
        if (minLuminance > 0)
            *this = FromRgb(GetRed() ? 255 : 0, GetGreen() ? 255 : 0, GetBlue() ? 255 : 0);
        return;
    }
    const double factor = static_cast<double>(minLuminance) / luminance;
    if (factor > 1.0)
        *this = ScaleChannels(*this, factor);
}

int ColorDistance(Color a, Color b) {
    return std::abs(a.GetRed() - b.GetRed()) + std::abs(a.GetGreen() - b.GetGreen()) +
           std::abs(a.GetBlue() - b.GetBlue());
}

Color ContrastColor(const Color& color) {
    return color.GetLuminance() < 150 ? Color(0xFFFFFF) : Color(0x000000);
}

Color LerpColor(Color a, Color b, float t) {
    // Written as a negation because a NaN fails every comparison and so lands here too.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    auto mix = [t](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(to * t + from * (1.0f - t) + 0.5f);
    };
    return Color::FromRgb(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()),
                          mix(a.GetBlue(), b.GetBlue()));
}

Color BlendColorTowards(Color color, Color target, int steps) {
    // The mask drops the bit that the shift carries from one channel into its neighbour. Two
    // halves add up to at most 254, so no sum overflows its channel. A channel going from 0
    // towards 255 runs 127, 190, 222.
    const std::uint32_t targetHalf = (target.GetValue() >> 1) & 0x7F7F7F;
    std::uint32_t value = color.GetValue();
    for (int i = 0; i < steps; ++i)
        value = ((value >> 1) & 0x7F7F7F) + targetHalf;
    return Color(value);
}

}  // namespace common::renderer
