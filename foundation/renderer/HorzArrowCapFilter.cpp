#include "foundation/renderer/HorzArrowCapFilter.h"

#include <cmath>
#include <cstdlib>

namespace common::renderer {

HorzArrowCapFilter::HorzArrowCapFilter(float length, bool atLeft, PixelFilter* inner)
    : MaskFilter(inner), m_length(length), m_atLeft(atLeft) {}

float HorzArrowCapFilter::GetCoverage(int x, int y, int width, int height) {
    // Distance from the tip, which lies one pixel beyond the rectangle's end.
    const int distance = m_atLeft ? x + 2 : width - x + 1;
    const float t = ClampCoverage(distance / m_length);
    const float vertical = ClampCoverage(0.4f * m_length * t - static_cast<float>(std::abs(y - height / 2)));
    const float horizontal = ClampCoverage(m_length - distance);
    return horizontal * vertical;
}

}  // namespace common::renderer
