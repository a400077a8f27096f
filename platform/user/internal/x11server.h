// What the layer asks the X server about the desktop, where there is one.
#pragma once

#include "platform/user/handles.h"

#include <optional>

namespace platform::user {

// The toggles of the lock keys as the desktop keeps them: a lock switched on
// before the program started, or while another program had the keyboard, is
// on here too. Whether the lock key vk (VK_CAPITAL, VK_NUMLOCK or VK_SCROLL) is toggled on
// at the X server; nothing for any other key, or without an X server (the
// layer then counts the presses it saw). At most one request per 50 ms goes
// to the server.
std::optional<bool> DesktopLockToggle(UINT vk);

}  // namespace platform::user
