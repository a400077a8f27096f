#include "views/graph/PosBarPixelFilter.h"

namespace vis::graph {

std::uint32_t PosBarPixelFilter::FilterPixel(const std::uint32_t*, int x, int y) {
    // Floor modulo: a phase left of the screen must not move the stripes.
    const int position = ((x + m_phase + y) % 6 + 6) % 6;
    return (position == 1 ? m_colors[1] : m_colors[2]).GetValue();
}

}  // namespace vis::graph
