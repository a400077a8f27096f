// Creation and destruction internals shared by the layer's parts.
#pragma once

#include "platform/user/internal/state.h"

namespace platform::user {

std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// Removes the windows of a thread that ends, without messages.
void ForgetWindowsOfEndingThread(DWORD thread);
// Sends WM_PARENTNOTIFY up the chain of parents of a child window.
void NotifyParents(HWND child, UINT event);
// A mouse button went down over a child: its parents get WM_PARENTNOTIFY
// with the button-down message and the point in their client coordinates.
void NotifyParentsOfPress(HWND child, WORD buttonDown, WORD xButton, POINT screen);

}  // namespace platform::user
