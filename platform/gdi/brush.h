// Brushes: solid, pattern (from a bitmap; a monochrome pattern takes the
// device context's text and background colours), hollow, and the brushes of
// the system colours.
#pragma once

#include "platform/user/handles.h"

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;  // BS_PATTERN: the bitmap handle
};
using LPLOGBRUSH = LOGBRUSH*;

HBRUSH CreateSolidBrush(COLORREF color);
// The pattern is the bitmap's top-left 8 x 8 pixels, repeated from the
// brush origin; the brush keeps a copy.
HBRUSH CreatePatternBrush(HBITMAP hbm);
// BS_SOLID, BS_NULL and BS_PATTERN.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
// A brush of the system colour; it follows the colour and is never deleted.
HBRUSH GetSysColorBrush(int nIndex);

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);
