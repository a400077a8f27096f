// The window core's side of the foreign-window hooks.
#pragma once

#include "platform/user/foreign.h"

namespace platform::user {

const ForeignWindowHooks& ForeignHooks();
// Tells the hook about a top-level window without owner (no-op for others).
void NotifyTopLevelChanged(HWND hwnd, bool created);

}  // namespace platform::user
