/*
 * Waits for kernel objects and a caller's condition under one shared lock and condition variable.
 * Wait may run only after Open returned true, since a failed Open leaves a null entry that Wait
 * would dereference.
 */
#include "platform/win32/objectwait.h"

#include "platform/win32/internal/kernelobject.h"

#include <mutex>

namespace platform {

ObjectWait::ObjectWait() = default;
ObjectWait::~ObjectWait() = default;

bool ObjectWait::Open(DWORD count, const HANDLE* handles) {
    objects_.clear();
    for (DWORD i = 0; i < count; ++i) {
        objects_.push_back(LookupHandleAs<Waitable>(handles[i]));
        if (!objects_.back())
            return false;
    }
    return true;
}

DWORD ObjectWait::Wait(const std::function<bool()>& woken, std::optional<Clock::time_point> until) {
    const DWORD count = static_cast<DWORD>(objects_.size());
    std::unique_lock<std::mutex> lock(WaitLock());
    for (;;) {
        for (DWORD i = 0; i < count; ++i)
            if (objects_[i]->TryConsumeSignal())
                return WAIT_OBJECT_0 + i;
        if (woken())
            return WAIT_OBJECT_0 + count;
        // Checked after the signals and woken(), so a deadline already past still polls both once.
        if (until && *until <= Clock::now())
            return WAIT_TIMEOUT;
        if (until)
            MessageWaitCondition().wait_until(lock, *until);
        else
            MessageWaitCondition().wait(lock);
    }
}

void WakeObjectWaiters() {
    // Holding the lock keeps the notice from falling between a waiter's check of woken() and its
    // sleep.
    std::lock_guard<std::mutex> lock(WaitLock());
    MessageWaitCondition().notify_all();
}

}  // namespace platform
