// Desktop composition: always on here (the desktop's compositor or Qt's own
// copy of every window's surface).
#pragma once

#include "platform/user/handles.h"

constexpr DWORD DWMWA_EXTENDED_FRAME_BOUNDS = 9;

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
// The accent colour, 0xAARRGGBB: the desktop palette's highlight colour
// (COLOR_HIGHLIGHT), opaque.
HRESULT DwmGetColorizationColor(DWORD* pcrColorization, BOOL* pfOpaqueBlend);
// DWMWA_EXTENDED_FRAME_BOUNDS: the window rectangle on the screen (RECT).
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute);
