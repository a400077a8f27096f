/*
 * Answers questions about monitor and desktop rectangles in screen coordinates and fits a
 * rectangle into bounds, one axis at a time.
 */
#include "foundation/gui/ScreenGeometry.h"

CRect GetMonitorRect(POINT point, bool workArea) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A point off every monitor uses the nearest one; a failed query gives an empty rectangle.
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return CRect();
    return CRect(workArea ? info.rcWork : info.rcMonitor);
}

void GetVirtualScreenRect(CRect& rect) {
    rect.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The origin can be negative: left -1920 with a width of 3840 gives right 1920.
    rect.right = rect.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect.bottom = rect.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

namespace {

// One axis of MoveRectInside: low/high are the rectangle's edges.
void MoveSpanInside(LONG& low, LONG& high, LONG boundsLow, LONG boundsHigh) {
    // Shifts first and clips only what is too long. Within 0 to 100, a span of 90 to 120 becomes
    // 70 to 100, while 0 to 150 moves to -50 to 100 and is cut to 0 to 100.
    if (high > boundsHigh) {
        LONG shift = high - boundsHigh;
        low -= shift;
        high -= shift;
        if (low < boundsLow)
            low = boundsLow;
    } else if (low < boundsLow) {
        LONG shift = boundsLow - low;
        low += shift;
        high += shift;
        if (high > boundsHigh)
            high = boundsHigh;
    }
}

}  // namespace

void MoveRectInside(CRect& rect, const CRect& bounds) {
    MoveSpanInside(rect.left, rect.right, bounds.left, bounds.right);
    MoveSpanInside(rect.top, rect.bottom, bounds.top, bounds.bottom);
}
