// Where a window goes so that a person can reach it: centred on what it
// belongs to, then kept on a monitor's work area. Dialogs, property sheets,
// message boxes and CWnd::CenterWindow place themselves by these, as do the
// program's own pop-ups, so that none of them shows its caption off the screen.
#pragma once

#include "platform/user/handles.h"

namespace platform {

// The rectangle moved into bounds: by its right and bottom edges first, then
// by its left and top edges, so that one larger than bounds keeps its top-left
// corner (a window's caption and system menu) inside.
RECT KeptWithin(RECT rect, const RECT& bounds);

// The top-left corner of a rectangle of this size centred on around, then
// kept within bounds.
POINT CentredWithin(SIZE size, const RECT& around, const RECT& bounds);

// The top-left corner of a top-level window of this size (its whole window,
// screen pixels): centred on the window `on` while that shows (a hidden or
// minimised one counts as none), else on the work area of the monitor `on` is
// nearest to (the primary monitor without one), and kept within that work area.
POINT CentredOnWindow(SIZE size, HWND on);

// The top-left corner of a top-level window of this size centred on the work
// area of the monitor `window` is nearest to: a window without an owner stays
// on its own monitor.
POINT CentredOnOwnMonitor(SIZE size, HWND window);

// A top-level window's rectangle (screen pixels) kept within the work area of
// the monitor it is nearest to.
RECT KeptOnWorkArea(const RECT& window);

}  // namespace platform
