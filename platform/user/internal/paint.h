// The window layer's painting internals: surfaces of windows, update regions
// and the copying of drawn pixels to the screen.
#pragma once

#include "platform/user/platformwindow.h"
#include "platform/user/internal/state.h"

namespace platform::user {

// Follows a change of the window's size or client area: the client pixels
// keep their place relative to the client area.
void ResizeSurface(Window& w, RECT oldClient);
// Adds to the update region (client coordinates; null: all of it) and wakes
// the window's thread. Callers do not hold the lock.
void InvalidateClient(HWND hwnd, const QRegion* region, bool erase);
void InvalidateFrame(HWND hwnd);
// Copies every change of the surfaces to the screen.
void FlushSurfacesToScreen();
// The colour of a system-colour brush or of a brush of the painting layer.
bool BrushColour(HBRUSH brush, QColor* colour);
// Erases the region (client coordinates) with the class background.
bool EraseWithClassBackground(HWND hwnd, HDC hdc);

}  // namespace platform::user
