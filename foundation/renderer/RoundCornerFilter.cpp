/*
 * Derives a pixel's coverage from its distance to the corner's centre; outside the corner squares
 * it is 1.
 */
#include "foundation/renderer/RoundCornerFilter.h"

#include <cmath>

namespace common::renderer {

RoundCornerFilter::RoundCornerFilter(int radius, PixelFilter* inner) : MaskFilter(inner), m_radius(radius) {}

float RoundCornerFilter::GetCoverage(int x, int y, int width, int height) {
    const int r = m_radius;
    int dx, dy;
    if (x < r)
        dx = r - x - 1;
    else if (x > width - r)
        dx = x - (width - r);
    else
        return 1.0f;
    if (y < r)
        dy = r - y - 1;
    else if (y > height - r)
        dy = y - (height - r);
    else
        return 1.0f;
    // With r = 4, pixel (1, 0) has dx = 2, dy = 3 and coverage 4 - 3.61 = 0.39.
    return ClampCoverage(r - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

}  // namespace common::renderer
