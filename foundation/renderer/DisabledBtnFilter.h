// DisabledBtnFilter turns an image into its disabled look: every pixel but
// those of the key colour becomes a darker, less saturated base colour
// brightened by 27 % of the pixel's luminance.
#pragma once

#include "foundation/renderer/Color.h"
#include "foundation/renderer/PixelFilter.h"
#include "platform/win32/windows.h"

namespace common::renderer {

class DisabledBtnFilter : public PixelFilter {
public:
    // Both colours are COLORREF values; the base is darkened (luminance 70 %)
    // and desaturated (saturation 50 %) in the shell's HLS.
    DisabledBtnFilter(COLORREF key, COLORREF base);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    Color m_key;
    Color m_base;
};

}  // namespace common::renderer
