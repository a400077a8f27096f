// Creation and destruction internals shared by the layer's parts.
#pragma once

#include "platform/user/internal/state.h"

namespace platform::user {

std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// Removes the windows of a thread that ends, without messages.
void ForgetWindowsOfEndingThread(DWORD thread);
// Sends WM_PARENTNOTIFY up the chain of parents of a child window.
void NotifyParents(HWND child, UINT event);

}  // namespace platform::user
