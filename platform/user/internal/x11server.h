// What the layer asks the X server about the desktop, where there is one.
#pragma once

#include "platform/user/handles.h"

#include <cstdint>
#include <optional>

namespace platform::user {

// The toggles of the lock keys as the desktop keeps them: a lock switched on
// before the program started, or while another program had the keyboard, is
// on here too. Whether the lock key vk (VK_CAPITAL, VK_NUMLOCK or VK_SCROLL) is toggled on
// at the X server; nothing for any other key, or without an X server (the
// layer then counts the presses it saw). At most one request per 50 ms goes
// to the server.
std::optional<bool> DesktopLockToggle(UINT vk);

// Whether the mouse's first button is down at the X server now; nothing
// without an X server.
std::optional<bool> DesktopFirstButtonDown();
// The window manager was just asked to move or size `window` (an X window)
// with the mouse's first button held. A move ends with the button's
// release, wherever the release went: once the server says the button is
// up, the window manager is told to end any move it still runs. Without an
// X server, nothing.
void EndDesktopMoveOnRelease(std::uintptr_t window);
// Asks the window manager to activate `window` (an X window) and give it the
// keyboard. Without an X server, nothing.
void AskDesktopToActivate(std::uintptr_t window);

}  // namespace platform::user
