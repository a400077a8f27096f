// The shell's colour functions on hue, luminance and saturation, each
// 0..240, with the documented integer arithmetic (rounded divisions; a grey
// has saturation 0 and hue 160).
#pragma once

#include "platform/win32/types.h"

void ColorRGBToHLS(COLORREF clrRGB, WORD* pwHue, WORD* pwLuminance, WORD* pwSaturation);
COLORREF ColorHLSToRGB(WORD wHue, WORD wLuminance, WORD wSaturation);
// n in tenths of a percent of the luminance range: fScale TRUE adds n to the
// luminance, FALSE sets it to n; the result is held within 0..240.
COLORREF ColorAdjustLuma(COLORREF clrRGB, int n, BOOL fScale);
