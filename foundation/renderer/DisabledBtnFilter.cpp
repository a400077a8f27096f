/*
 * Recolours an image pixel by pixel for a disabled look: the base colour is adjusted once in the
 * constructor, and FilterPixel then adds a grey lift taken from each pixel's luminance.
 */
#include "foundation/renderer/DisabledBtnFilter.h"

#include <algorithm>

#include "foundation/renderer/GraphEx.h"

namespace common::renderer {

DisabledBtnFilter::DisabledBtnFilter(COLORREF key, COLORREF base)
    : m_key(Color::FromColorRef(key)), m_base(Color::FromColorRef(GraphEx_AdjustColorHLS(base, 0.7, 0.5))) {}

std::uint32_t DisabledBtnFilter::FilterPixel(const std::uint32_t* pixel, int, int) {
    const Color value(*pixel);  // the top byte is no part of the colour
    if (value == m_key)
        return *pixel;
    // White lifts by 255 * 27 / 100 = 68, so a base channel of 100 becomes 168; black gives the
    // bare base.
    const int lift = value.GetLuminance() * 27 / 100;
    auto channel = [lift](std::uint8_t base) { return static_cast<std::uint8_t>(std::min(base + lift, 255)); };
    return Color::FromRgb(channel(m_base.GetRed()), channel(m_base.GetGreen()), channel(m_base.GetBlue())).GetValue();
}

}  // namespace common::renderer
