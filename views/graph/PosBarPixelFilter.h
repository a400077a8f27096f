// PosBarPixelFilter paints the inner block of the position bar with diagonal
// stripes one pixel wide every six pixels: colour [1] on the stripes, colour
// [2] between them. The colour array belongs to the caller.
#pragma once

#include "foundation/renderer/Color.h"
#include "foundation/renderer/PixelFilter.h"

namespace vis::graph {

class PosBarPixelFilter : public common::renderer::PixelFilter {
public:
    // phase shifts the stripes, so that they stay put on the screen when the
    // block moves (the caller passes the block's left edge).
    PosBarPixelFilter(const common::renderer::Color* colors, int phase) : m_colors(colors), m_phase(phase) {}

    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    const common::renderer::Color* m_colors;
    int m_phase;
};

}  // namespace vis::graph
