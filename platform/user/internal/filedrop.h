// Files dropped on windows from the desktop (user-interface thread).
#pragma once

#include "platform/user/handles.h"

class QDropEvent;

namespace platform::user {

// Handles a drag entering, moving over or dropping on the widget of hwnd:
// accepted when it carries local files and hwnd or one of its ancestors
// accepts files (WS_EX_ACCEPTFILES); a drop posts WM_DROPFILES to that window
// with an HDROP of the local files. False when the event is not taken.
bool HandleFileDrop(HWND hwnd, QDropEvent* event);

}  // namespace platform::user
