// BorderPixelFilter lightens the border of a header cell towards white: the
// ring two pixels in by one halving, and, when step is not 0, every step-th
// pixel of the two outermost lines (one halving outside, two inside them),
// which gives the cell a dotted bevel. The three-pixel corner squares and the
// inside keep their pixels.
#pragma once

#include "foundation/renderer/PixelFilter.h"

namespace vis::util {

class BorderPixelFilter : public common::renderer::PixelFilter {
public:
    explicit BorderPixelFilter(int step) : m_step(step) {}

    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    // How many halvings towards white the pixel at (x, y) gets.
    int Halvings(int x, int y) const;
    // 1 on the outermost line, 2 on the one inside it, when position along
    // the edge is a multiple of the step; else 0.
    int DotHalvings(int distance, int position) const;

    int m_step;
};

}  // namespace vis::util
