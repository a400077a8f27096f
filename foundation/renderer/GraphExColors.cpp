// The interface colours: COLORREF values (0x00BBGGRR) derived from the system
// colours, the desktop's accent colour and the shell's HLS arithmetic.
#include <algorithm>

#include "foundation/renderer/Color.h"
#include "foundation/renderer/ColorStepping.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/GraphExState.h"

namespace {

// The shell's scale of hue, luminance and saturation.
constexpr int kHlsMax = 240;
// ColorAdjustLuma's step: a tenth of the luminance range.
constexpr int kLumaStep = 100;

// Each channel halved (truncated); works on either byte order.
constexpr COLORREF Half(COLORREF color) { return (color >> 1) & 0x7F7F7F; }

// 0.30 R + 0.59 G + 0.11 B, truncated to 0..255.
int MatchingLuminance(COLORREF color) {
    const double luminance = 0.30 * GetRValue(color) + 0.59 * GetGValue(color) + 0.11 * GetBValue(color);
    return std::clamp(static_cast<int>(luminance), 0, 255);
}

}  // namespace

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
    return common::renderer::BlendColorTowards(color, target, steps).GetValue();
}

COLORREF GraphEx_AdjustColorHLS(COLORREF color, double lumFactor, double satFactor) {
    WORD hue = 0, luminance = 0, saturation = 0;
    ColorRGBToHLS(color, &hue, &luminance, &saturation);
    // A negative factor would wrap around the WORD: it counts as 0.
    const int newLuminance = std::clamp(static_cast<int>(luminance * lumFactor), 0, kHlsMax);
    const int newSaturation = std::clamp(static_cast<int>(saturation * satFactor), 1, kHlsMax);
    return ColorHLSToRGB(hue, static_cast<WORD>(newLuminance), static_cast<WORD>(newSaturation));
}

COLORREF GraphEx_MatchLuminance(COLORREF color, COLORREF reference) {
    const int target = MatchingLuminance(reference);
    color = StepColorWhile(
        color, [target](COLORREF c) { return MatchingLuminance(c) < target; },
        [](COLORREF c) { return ColorAdjustLuma(c, kLumaStep, TRUE); });
    return StepColorWhile(
        color, [target](COLORREF c) { return MatchingLuminance(c) > target; },
        [](COLORREF c) { return ColorAdjustLuma(c, -kLumaStep, TRUE); });
}

COLORREF GraphEx_GetAccentColor() {
    DWORD colorization = 0;
    BOOL opaque = FALSE;
    auto getColorization = graphex::As<decltype(&DwmGetColorizationColor)>(graphex::S().dwmGetColorizationColor);
    if (getColorization && SUCCEEDED(getColorization(&colorization, &opaque)))
        // 0xAARRGGBB: red and blue change places in a COLORREF.
        return common::renderer::Color(colorization).ToColorRef();
    return GetSysColor(COLOR_BTNFACE);
}

COLORREF GraphEx_GetDarkShadowColor() {
    return Half(GetSysColor(COLOR_BTNSHADOW)) + Half(GetSysColor(COLOR_3DDKSHADOW));
}

COLORREF GraphEx_GetPanelColor() { return GetSysColor(COLOR_BTNFACE); }

COLORREF GraphEx_GetAccentPanelColor() {
    const COLORREF face = Half(GetSysColor(COLOR_BTNFACE));
    const COLORREF accent = Half(GraphEx_GetAccentColor());
    return face + Half(face + accent);
}
