// Waiting for kernel objects together with a condition of the caller's (the
// window layer's MsgWaitForMultipleObjects watches its message queue too).
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Waitable;

class ObjectWait {
public:
    using Clock = std::chrono::steady_clock;

    ObjectWait();
    ~ObjectWait();

    // Takes the objects of the handles; false with ERROR_INVALID_HANDLE when
    // one cannot be waited for.
    bool Open(DWORD count, const HANDLE* handles);
    // Waits until an object is signalled (consuming its signal, as a wait
    // does) and returns WAIT_OBJECT_0 + its index; until woken() answers true
    // and returns WAIT_OBJECT_0 + the count; or until `until` passes and
    // returns WAIT_TIMEOUT. woken() runs with the wait lock held; whoever
    // changes what it reads calls WakeObjectWaiters() afterwards.
    DWORD Wait(const std::function<bool()>& woken, std::optional<Clock::time_point> until);

private:
    std::vector<std::shared_ptr<Waitable>> objects_;
};

// Wakes every thread in a Wait, so that it looks at its condition again;
// threads that wait for objects alone sleep on.
void WakeObjectWaiters();

}  // namespace platform
