// Window regions: a window limited to a region is shown, hit by the mouse
// and painted only there.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/rect.h"

#include <vector>

// Limits the window to a region (window coordinates, (0, 0) at the window's
// top left). The window owns the region from then on: the caller must not
// use or delete it. Null gives the whole window back. Returns 0 for an
// unknown window or region (the region then stays the caller's).
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);

namespace platform::user {

// The painting layer hands its regions over for SetWindowRgn: the region's
// area (device units) as rectangles, the region deleted; false for a handle
// that is no region of its own.
using RegionTaker = bool (*)(HRGN region, std::vector<RECT>* area);
void SetRegionTaker(RegionTaker taker);

}  // namespace platform::user
