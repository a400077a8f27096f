// RoundCornerFilter applies its inner filter to a rectangle with rounded,
// antialiased corners of the given radius; outside the corners the pixels
// stay.
#pragma once

#include "foundation/renderer/MaskFilter.h"

namespace common::renderer {

class RoundCornerFilter : public MaskFilter {
public:
    RoundCornerFilter(int radius, PixelFilter* inner);
    float GetCoverage(int x, int y, int width, int height) override;

private:
    int m_radius;
};

}  // namespace common::renderer
