// Small shapes the controls draw themselves: arrows and the size grip.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/win32/rect.h"

namespace platform::controls {

enum class Arrow { Left, Right, Up, Down };

// A solid triangle centred in the rectangle.
void DrawArrow(HDC dc, const RECT& r, Arrow direction, COLORREF colour);
// A push button face (through the "Button" theme) with an arrow on it.
void DrawArrowButton(HWND hwnd, HDC dc, const RECT& r, Arrow direction, bool pushed, bool enabled);
// The diagonal lines of a size grip in the lower right corner.
void DrawSizeGrip(HDC dc, const RECT& r);

}  // namespace platform::controls
