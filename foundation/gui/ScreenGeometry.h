// Monitor and screen rectangles, and keeping a rectangle on screen.
#pragma once

#include "platform/afxwin/afxwin.h"

// The rectangle of the monitor nearest to point (screen coordinates): its
// work area with workArea, else its whole area.
CRect GetMonitorRect(POINT point, bool workArea);

// The virtual screen, the rectangle around all monitors.
void GetVirtualScreenRect(CRect& rect);

// Moves rect inside bounds, first horizontally, then vertically. A rectangle
// larger than the bounds starts at their left (top) edge and is cut at their
// right (bottom) edge.
void MoveRectInside(CRect& rect, const CRect& bounds);
