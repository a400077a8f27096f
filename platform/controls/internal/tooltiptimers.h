// The timers of a tool tip window. Tests drive the delays by sending
// WM_TIMER with these ids instead of waiting.
#pragma once

#include "platform/user/handles.h"

namespace platform::controls {

constexpr UINT_PTR kInitialTimer = 1;  // the mouse rested long enough: show
constexpr UINT_PTR kAutoPopTimer = 2;  // the tip showed long enough: hide

}  // namespace platform::controls
