/*
 * Blends an inner filter's result with the original pixel by the coverage a derived class
 * computes. The engine sees only the mask, which passes the inner filter's margin and pass count
 * on. BeginPass must come before FilterPixel, which needs the stored size.
 */
#include "foundation/renderer/MaskFilter.h"

#include "foundation/renderer/Color.h"

namespace common::renderer {

MaskFilter::MaskFilter(PixelFilter* inner) : m_inner(inner) {}

std::uint32_t MaskFilter::FilterPixel(const std::uint32_t* pixel, int x, int y) {
    const int margin = m_inner->GetMargin();
    // Coverage is asked in coordinates without the margin: with margin 2, x = 2 in a buffer 14
    // wide becomes 0 of 10.
    const float coverage = GetCoverage(x - margin, y - margin, m_width - 2 * margin, m_height - 2 * margin);
    if (coverage >= 1.0f)
        return m_inner->FilterPixel(pixel, x, y);
    if (!(coverage > 0.0f))
        return *pixel;
    const Color original(*pixel);
    const Color filtered(m_inner->FilterPixel(pixel, x, y));
    auto mix = [coverage](std::uint8_t v, std::uint8_t inner) {
        return static_cast<std::uint8_t>(v * (1.0f - coverage) + inner * coverage);
    };
    return Color::FromRgb(mix(original.GetRed(), filtered.GetRed()), mix(original.GetGreen(), filtered.GetGreen()),
                          mix(original.GetBlue(), filtered.GetBlue()))
        .GetValue();
}

void MaskFilter::BeginPass(int pass, int width, int height) {
    // Both filters keep their own pass state.
    PixelFilter::BeginPass(pass, width, height);
    m_inner->BeginPass(pass, width, height);
}

int MaskFilter::GetMargin() { return m_inner->GetMargin(); }

int MaskFilter::GetPassCount() { return m_inner->GetPassCount(); }

float MaskFilter::ClampCoverage(float value) {
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

}  // namespace common::renderer
