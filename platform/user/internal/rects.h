// RECT arithmetic and the conversions between RECT and QRect that the window
// and painting layers share. Right and bottom are exclusive in a RECT.
#pragma once

#include "platform/win32/rect.h"

#include <QRect>

namespace platform::user {

inline int WidthOf(const RECT& r) { return r.right - r.left; }
inline int HeightOf(const RECT& r) { return r.bottom - r.top; }
inline bool Contains(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, WidthOf(r), HeightOf(r)); }
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace platform::user
