// Where a window goes so that a person can reach it.
#include "platform/user/placement.h"

#include "platform/user/metrics.h"
#include "platform/user/window.h"
#include "platform/win32/rect.h"

#include <algorithm>

namespace {

// If the monitor can't be queried, the system-wide work area stands in; `work` starts zeroed in
// case that call leaves it unwritten.
RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

}  // namespace

namespace platform {

RECT KeptWithin(RECT rect, const RECT& bounds) {
    // This step only moves left or up: 900..1100 within 0..1000 becomes 800..1000.
    OffsetRect(&rect, std::min<LONG>(0, bounds.right - rect.right), std::min<LONG>(0, bounds.bottom - rect.bottom));
    // Measured on the rectangle already moved, so left and top win: 0..1200 within 0..1000 went to
    // -200..1000 and now returns to 0..1200.
    OffsetRect(&rect, std::max<LONG>(0, bounds.left - rect.left), std::max<LONG>(0, bounds.top - rect.top));
    return rect;
}

POINT CentredWithin(SIZE size, const RECT& around, const RECT& bounds) {
    // Around 100..500 with a width of 200 gives (600 - 200) / 2 = 200.
    const LONG left = (around.left + around.right - size.cx) / 2;
    const LONG top = (around.top + around.bottom - size.cy) / 2;
    const RECT kept = KeptWithin(RECT{left, top, left + size.cx, top + size.cy}, bounds);
    return POINT{kept.left, kept.top};
}

POINT CentredOnWindow(SIZE size, HWND on) {
    const RECT work = WorkAreaOf(MonitorFromWindow(on, MONITOR_DEFAULTTONEAREST));  // the primary without `on`
    // Stays the work area unless a visible, unminimised window replaces it below.
    RECT around = work;
    if (on && IsWindowVisible(on) && !IsIconic(on))
        GetWindowRect(on, &around);
    return CentredWithin(size, around, work);
}

POINT CentredOnOwnMonitor(SIZE size, HWND window) {
    const RECT work = WorkAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    // Passing the same area twice means the bounds shift only a size too large for it.
    return CentredWithin(size, work, work);
}

RECT KeptOnWorkArea(const RECT& window) {
    return KeptWithin(window, WorkAreaOf(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST)));
}

}  // namespace platform
