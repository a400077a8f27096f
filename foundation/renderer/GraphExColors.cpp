#include "foundation/renderer/GraphEx.h"

#include "foundation/renderer/Color.h"

using common::renderer::Color;

int GraphEx_GetLuminance(COLORREF color) {
    // The single-precision weights sum to just above 1; taken in double
    // precision, a grey's luminance is its value, where float products and
    // sums lose one for some greys.
    constexpr double green = 0.587f, red = 0.299f, blue = 0.114f;
    return static_cast<int>(GetGValue(color) * green + GetRValue(color) * red + GetBValue(color) * blue);
}

COLORREF GraphEx_GetContrastTextColor(COLORREF color) {
    return GraphEx_GetLuminance(color) < 150 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

COLORREF GraphEx_BlendColor(COLORREF color, COLORREF target, int steps) {
    // Halving works on every channel alike, whichever byte order.
    return common::renderer::BlendColorTowards(Color(color), Color(target), steps).GetValue();
}
