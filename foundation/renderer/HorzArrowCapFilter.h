// HorzArrowCapFilter paints the arrow head at one end of a horizontal
// rectangle with its inner filter: a triangle whose tip lies just outside
// the chosen end on the middle row and whose half height grows by 0.4 pixel
// per pixel of distance from the tip, up to length; the rest keeps its pixels.
#pragma once

#include "foundation/renderer/MaskFilter.h"

namespace common::renderer {

class HorzArrowCapFilter : public MaskFilter {
public:
    HorzArrowCapFilter(float length, bool atLeft, PixelFilter* inner);
    float GetCoverage(int x, int y, int width, int height) override;

private:
    float m_length;
    bool m_atLeft;
};

}  // namespace common::renderer
