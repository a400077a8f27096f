// GraphEx: what all drawing code shares. Colour functions on Windows COLORREF
// values (0x00BBGGRR) that the tool boxes, toolbars, dialogs and graph panels
// derive their interface colours from.
#pragma once

#include "platform/win32/windows.h"

// (G * 0.587 + R * 0.299 + B * 0.114) truncated, without a rounding term:
// 0..255; a grey's luminance is its value.
int GraphEx_GetLuminance(COLORREF color);
// White on dark colours (luminance below 150), black on light ones.
COLORREF GraphEx_GetContrastTextColor(COLORREF color);
// steps times: each channel becomes its half plus the target's half (both
// truncated); steps <= 0 returns the colour.
COLORREF GraphEx_BlendColor(COLORREF color, COLORREF target, int steps);
