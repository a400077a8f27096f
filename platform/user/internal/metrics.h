// Screens and sizes the layer's parts share.
#pragma once

#include "platform/user/internal/state.h"
#include "platform/user/metrics.h"
#include "platform/user/platformwindow.h"

#include <vector>

namespace platform::user {

struct ScreenInfo {
    RECT monitor{};
    RECT work{};
    bool primary = false;
    std::wstring name;
};

// The desktop's screens, primary first; read from Qt on the user-interface
// thread and remembered for the others (one 1024 x 768 screen before that).
std::vector<ScreenInfo> Screens();
RECT PrimaryWorkArea();
RECT VirtualScreen();
// What the layer puts in WM_GETMINMAXINFO before the window adjusts it.
MINMAXINFO DefaultMinMaxInfo(HWND hwnd);
// The rectangle a drag of the window's frame proposes (any coordinates),
// its size held within the tracking limits the window asks for
// (WM_GETMINMAXINFO) once the size changes; where the left or top edge
// moved, the opposite edge stays.
RECT WithinTrackingLimits(HWND hwnd, const RECT& before, const RECT& proposed);

}  // namespace platform::user
