// The window layer's painting internals: surfaces of windows, update regions
// and the copying of drawn pixels to the screen.
#pragma once

#include "platform/user/internal/devicecontext.h"
#include "platform/user/internal/state.h"

namespace platform::user {

// The window's surface (made on first need, the window's size); the
// registry's lock is taken inside.
std::shared_ptr<Surface> SurfaceOf(HWND hwnd);
// Follows a change of the window's size or client area: the client pixels
// keep their place relative to the client area.
void ResizeSurface(Window& w, RECT oldClient);
// Adds to the update region (client coordinates; null: all of it) and wakes
// the window's thread. Callers do not hold the lock.
void InvalidateClient(HWND hwnd, const QRegion* region, bool erase);
void InvalidateFrame(HWND hwnd);
// Remembers that a window's surface changed there (image coordinates), and
// copies every change to the screen at the next look at the queue.
void MarkSurfaceChanged(HWND hwnd, const QRect& area);
void FlushSurfacesToScreen();
// The colour of a system-colour brush or of a brush of the painting layer.
bool BrushColour(HBRUSH brush, QColor* colour);
// Erases the region (client coordinates) with the class background.
bool EraseWithClassBackground(HWND hwnd, HDC hdc);

}  // namespace platform::user
