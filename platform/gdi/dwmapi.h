// Desktop composition: on while a compositing manager runs on the X server
// (and always offscreen, where the surfaces are the picture, and on Wayland).
// Without one, the per-pixel alpha of a layered window shows as black.
#pragma once

#include "platform/user/handles.h"

#include <optional>

constexpr DWORD DWMWA_EXTENDED_FRAME_BOUNDS = 9;

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);

namespace platform {
// Tests pretend a desktop with or without composition; nothing: the truth.
void SetDesktopCompositionForTesting(std::optional<bool> composes);
}  // namespace platform
// The accent colour, 0xAARRGGBB: the desktop palette's highlight colour
// (COLOR_HIGHLIGHT), opaque.
HRESULT DwmGetColorizationColor(DWORD* pcrColorization, BOOL* pfOpaqueBlend);
// DWMWA_EXTENDED_FRAME_BOUNDS: the window rectangle on the screen (RECT).
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute);
