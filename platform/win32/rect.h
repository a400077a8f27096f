// The Windows rectangle functions. Right and bottom are exclusive: a rectangle
// is empty when right <= left or bottom <= top.
#pragma once

#include "platform/win32/types.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
// Whether the point lies inside: left and top inclusive, right and bottom exclusive.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves every edge outward by dx and dy (inward for negative values).
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The common part; empty (all zero) and FALSE when there is none.
BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The smallest rectangle holding both, ignoring an empty one; all zero and FALSE
// when both are empty.
BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);
