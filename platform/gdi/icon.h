// Icons: a colour bitmap (32 bits, optionally with alpha) and a monochrome
// mask, drawn with DrawIconEx.
#pragma once

#include "platform/user/handles.h"

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;   // 1: transparent, 0: opaque; without a colour bitmap twice as high (AND over XOR)
    HBITMAP hbmColor;  // may be null for a monochrome icon
};
using PICONINFO = ICONINFO*;

// The icon keeps copies of the bitmaps.
HICON CreateIconIndirect(PICONINFO piconinfo);
// Hands out new copies of the bitmaps, which the caller deletes.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DestroyIcon(HICON hIcon);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DI_NOMIRROR = 0x0010;

// cxWidth, cyWidth 0: the icon's size (the system's icon size with
// DI_DEFAULTSIZE). A colour bitmap with alpha is blended by it; otherwise the
// mask is ANDed and the colour XORed, as on Windows.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
