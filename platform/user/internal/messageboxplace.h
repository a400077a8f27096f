// Where a message box goes on the screen.
#pragma once

#include "platform/user/handles.h"

namespace platform::user {

// The top-left corner of a box of this size (its frame): centred on its
// owner's window rectangle, or on the work area without one (an owner that
// is hidden or minimised counts as none), then moved into the work area, so
// that its caption is never off screen; where the box is larger than the
// area its top-left corner stays inside.
POINT MessageBoxPosition(SIZE box, const RECT* owner, const RECT& work);

}  // namespace platform::user
