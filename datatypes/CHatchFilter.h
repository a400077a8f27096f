// CHatchFilter paints the box of a signal whose data type no plug-in knows:
// light-blue diagonals every 8 pixels on white, whatever was drawn before.
#pragma once

#include <cstdint>

#include "foundation/renderer/PixelFilter.h"

class CHatchFilter : public common::renderer::PixelFilter {
public:
    static constexpr std::uint32_t kLineColor = 0xE0E0FF;        // 0x00RRGGBB
    static constexpr std::uint32_t kBackgroundColor = 0xFFFFFF;  // white
    static constexpr int kSpacing = 8;                           // pixels between diagonals

    // kLineColor where x + y is a multiple of kSpacing, else white; one pass,
    // no margin.
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;
};
