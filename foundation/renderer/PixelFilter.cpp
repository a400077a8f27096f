/*
 * Stores the pass state for derived filters and defaults to one pass without a margin.
 */
#include "foundation/renderer/PixelFilter.h"

namespace common::renderer {

void PixelFilter::BeginPass(int pass, int width, int height) {
    m_pass = pass;
    m_width = width;
    m_height = height;
}

int PixelFilter::GetMargin() { return 0; }

int PixelFilter::GetPassCount() { return 1; }

}  // namespace common::renderer
