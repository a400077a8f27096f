/*
 * Chooses how far to lighten a pixel from its distances to the nearest side and to the nearest top
 * or bottom edge. The checks in Halvings run in order of precedence: corners, ring, top and bottom
 * lines, then left and right lines.
 */
#include "views/util/BorderPixelFilter.h"

#include <algorithm>

#include "foundation/renderer/Color.h"

namespace vis::util {

namespace {
constexpr int kCornerSize = 3;
constexpr int kRingDistance = 2;
}  // namespace

std::uint32_t BorderPixelFilter::FilterPixel(const std::uint32_t* pixel, int x, int y) {
    const int halvings = Halvings(x, y);
    if (halvings == 0)
        return *pixel;
    return common::renderer::BlendColorTowards(common::renderer::Color(*pixel), common::renderer::Color(0xFFFFFF),
                                               halvings)
        .GetValue();
}

int BorderPixelFilter::Halvings(int x, int y) const {
    const int fromLeft = x;
    const int fromRight = m_width - 1 - x;
    const int fromTop = y;
    const int fromBottom = m_height - 1 - y;
    const int horizontal = std::min(fromLeft, fromRight);
    const int vertical = std::min(fromTop, fromBottom);
    if (horizontal < kCornerSize && vertical < kCornerSize)
        return 0;
    if (horizontal == kRingDistance || vertical == kRingDistance)
        return 1;
    if (vertical < kRingDistance)
        return DotHalvings(vertical, x);
    if (horizontal < kRingDistance)
        return DotHalvings(horizontal, y);
    return 0;
}

int BorderPixelFilter::DotHalvings(int distance, int position) const {
    // Testing for 0 first avoids a modulo by zero. With a step of 4, positions 4, 8 and 12 get a
    // dot.
    if (m_step == 0 || position % m_step != 0)
        return 0;
    return distance + 1;
}

}  // namespace vis::util
