// The menu bar's layout and drawing, for the frame code.
#pragma once

#include "platform/user/handles.h"

#include <QPainter>

#include <vector>

namespace platform::user {

// The items' rectangles on a bar, in the coordinates of `bar`.
std::vector<RECT> LayOutMenuBar(HMENU menu, const RECT& bar);

// The bar item shown highlighted (open or chosen by keys), or -1; set while
// the bar is tracked.
int MenuBarHighlight(HWND hwnd);
void SetMenuBarHighlight(HWND hwnd, int item);

// Draws the window's menu bar into `bar` (window coordinates).
void PaintMenuBar(QPainter& p, HWND hwnd, const RECT& bar);

}  // namespace platform::user
