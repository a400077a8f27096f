// Geometry internals shared by the layer's parts.
#pragma once

#include "platform/user/internal/state.h"

#include <vector>

namespace platform::user {

// Set in a WINDOWPOS when the window was maximised, minimised or restored:
// DefWindowProc then sends WM_SIZE even when the client size stayed.
constexpr UINT kSwpStateChanged = 0x8000;

// The deepest visible window under a screen point, top-level windows front
// to back and children front to back within their parent's client area.
// Disabled children are passed over (their parent takes the input);
// `excluded` windows are treated as absent.
HWND WindowAtPoint(POINT screen, const std::vector<HWND>& excluded = {});
// Whether the point (screen) lies within the window's region (SetWindowRgn);
// true for a window without one. Callers hold the lock.
bool InShape(const Window& w, POINT screen);
// Whether the point (screen) lies in the window's client area.
bool InClientArea(const Window& w, POINT screen);
// Another top-level window of the thread to activate when `leaving` stops
// being active: its owner, else the front-most visible one.
HWND NextWindowToActivate(HWND leaving);

}  // namespace platform::user
