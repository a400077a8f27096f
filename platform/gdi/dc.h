// Device contexts of the painting layer (memory and information contexts),
// their state (SaveDC/RestoreDC, the current position, fill mode), and the
// device's capabilities. Contexts of windows come from the window layer
// (GetDC, BeginPaint); every context takes the calls of this layer.
#pragma once

#include "platform/user/handles.h"
#include "platform/user/paint.h"

// A memory device context holding a 1 x 1 monochrome bitmap until another
// bitmap is selected. hdc may be null (the screen).
HDC CreateCompatibleDC(HDC hdc);
// An information context for measuring: pszDriver "DISPLAY" only. Nothing
// drawn into it is kept.
HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const void* pdm);
inline HDC CreateIC(LPCWSTR d, LPCWSTR v, LPCWSTR p, const void* m) { return CreateICW(d, v, p, m); }
// DeleteDC frees them (declared with the window functions, platform/user/paint.h).

// Saves the whole state (objects, colours, modes, position, clip region):
// returns its level (1, 2, ...), 0 on failure.
int SaveDC(HDC hdc);
// nSavedDC > 0: that level; < 0: relative to the current one (-1 the last).
BOOL RestoreDC(HDC hdc, int nSavedDC);

constexpr int HORZSIZE = 4;  // millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;  // pixels
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int SHADEBLENDCAPS = 120;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;
constexpr int SB_CONST_ALPHA = 0x00000001;
constexpr int SB_PIXEL_ALPHA = 0x00000002;
// The desktop's logical pixels per inch (96 unless its screen says more); 32
// bits per pixel, except a memory context that holds a monochrome bitmap (1);
// the screen's sizes.
int GetDeviceCaps(HDC hdc, int index);

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);

// SetPolyFillMode.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
