/*
 * Keeps the process-wide table that turns handle values into shared kernel objects, and builds
 * closing, duplicating and waiting on it. A call takes a shared reference out of the table under
 * the table's mutex and goes on without that mutex, so an object in use outlives a close by
 * another thread. Waits run under a separate lock shared by the whole process and sleep on a
 * condition variable until a notification makes them test their objects again.
 */
#include "platform/win32/internal/kernelobject.h"

#include "platform/win32/handles.h"
#include "platform/win32/thread.h"

#include <chrono>
#include <optional>
#include <vector>

namespace platform {
namespace {

// The pseudo handle GetCurrentThread() returns, as on Windows.
const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Handle values are multiples of 4 starting at 4, as Windows hands them out;
// never 0 and never INVALID_HANDLE_VALUE.
constexpr UINT_PTR kHandleStep = 4;

// A removed slot holds null and its index waits in m_freeSlots. The vector never shrinks, so the
// handles still open keep their index.
class HandleTable {
public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!m_freeSlots.empty()) {
            // The slot freed last is reused first: after handle 8 is closed, the next insert
            // returns 8 again, now for another object.
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_slots[slot] = std::move(object);
        } else {
            slot = m_slots.size();
            m_slots.push_back(std::move(object));
        }
        // Adding one keeps 0 from being a handle: slot 0 gives 4, slot 2 gives 12.
        return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!SlotOf(handle, slot))
            return nullptr;
        // Null for a slot that was freed, just as for a value outside the table.
        return m_slots[slot];
    }

    std::shared_ptr<KernelObject> Remove(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!SlotOf(handle, slot) || !m_slots[slot])
            return nullptr;
        // Moved out to the caller, so that the object's destructor never runs while m_mutex is
        // held.
        std::shared_ptr<KernelObject> object = std::move(m_slots[slot]);
        m_slots[slot].reset();
        m_freeSlots.push_back(slot);
        return object;
    }

private:
    bool SlotOf(HANDLE handle, std::size_t& slot) const {
        auto value = reinterpret_cast<UINT_PTR>(handle);
        // 8 passes and gives slot 1; 6 is refused, and so are INVALID_HANDLE_VALUE and the pseudo
        // handle -2, which are no multiples of 4.
        if (value == 0 || value % kHandleStep != 0)
            return false;
        slot = value / kHandleStep - 1;
        return slot < m_slots.size();
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<KernelObject>> m_slots;
    std::vector<std::size_t> m_freeSlots;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // lives until exit, also for late threads
    return *table;
}

}  // namespace

// Never destroyed, like the table, so threads still waiting while the process exits do not lose
// it.
std::mutex& WaitLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

std::condition_variable& MessageWaitCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

// Wakes every waiter on both conditions, because they wait for different objects: waking a single
// one could pick a thread whose object has not changed.
void NotifyWaiters() {
    WaitCondition().notify_all();
    MessageWaitCondition().notify_all();
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) { return Table().Insert(std::move(object)); }

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    // The pseudo handle has no slot in the table, so it is resolved to the calling thread here.
    std::shared_ptr<KernelObject> object =
        handle == kCurrentThreadPseudoHandle ? CurrentThreadObject() : Table().Lookup(handle);
    if (!object)
        SetInvalidHandleError();
    return object;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object = Table().Remove(handle);
    if (!object)
        SetInvalidHandleError();
    return object;
}

void SetInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(handle);
    if (!object)
        return FALSE;
    // Tested before the removal, so that a handle refused here stays in the table.
    if (!object->IsClosedByCloseHandle()) {
        platform::SetInvalidHandleError();
        return FALSE;
    }
    // Null when another thread removed the handle since the lookup. The assignment also drops the
    // reference from that lookup, which the count of 1 tested below depends on.
    object = platform::RemoveHandle(handle);
    if (!object)
        return FALSE;
    // Only the last reference closes the resource and can report its failure;
    // otherwise the destructor closes it once the other user lets go.
    if (object.use_count() == 1) {
        DWORD error = object->Close();
        // The handle is already gone from the table at this point, even though the result is
        // FALSE.
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

// The new handle shares the source's object, so each of the two must be closed. The access and
// inheritance arguments are ignored.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD, BOOL,
                     DWORD options) {
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(source);
    if (!object)
        return FALSE;
    if (!object->IsClosedByCloseHandle()) {
        platform::SetInvalidHandleError();
        return FALSE;
    }
    *target = platform::InsertHandle(std::move(object));
    // The pseudo handle has no slot to free; closing it would only set ERROR_INVALID_HANDLE after
    // a successful duplication.
    if ((options & DUPLICATE_CLOSE_SOURCE) != 0 && source != GetCurrentThread())
        CloseHandle(source);
    return TRUE;
}

namespace {

// Called with the wait lock held: the result of the wait when it may end now.
std::optional<DWORD> TryCompleteWait(const std::vector<std::shared_ptr<platform::Waitable>>& objects, bool waitAll) {
    // The lowest signalled index wins and only that object's signal is consumed; the later ones
    // keep theirs.
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->TryConsumeSignal())
                return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        return std::nullopt;
    }
    // Looks at all objects before consuming from any, so an incomplete wait takes no signal away
    // from other waiters.
    for (const auto& object : objects)
        if (!object->IsSignalled())
            return std::nullopt;
    for (const auto& object : objects)
        object->TryConsumeSignal();
    return WAIT_OBJECT_0;
}

// Until one object (waitAll: every object) is signalled or the time-out in ms passes.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
    std::vector<std::shared_ptr<platform::Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        // These references keep the objects alive through the wait, even if their handles are
        // closed meanwhile.
        objects.push_back(platform::LookupHandleAs<platform::Waitable>(handles[i]));
        if (!objects.back())
            return WAIT_FAILED;
    }
    std::unique_lock lock(platform::WaitLock());
    std::optional<DWORD> result;
    // Runs with the lock held, before the first sleep and after each wake, so a time-out of 0
    // still tests the objects once.
    auto done = [&] {
        result = TryCompleteWait(objects, waitAll);
        return result.has_value();
    };
    if (milliseconds == INFINITE) {
        platform::WaitCondition().wait(lock, done);
        return *result;
    }
    // One fixed deadline on the steady clock: neither wakes for other objects nor changes of the
    // system time stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The objects are tested once more at the deadline, so WAIT_TIMEOUT means that this last test
    // failed too.
    return platform::WaitCondition().wait_until(lock, deadline, done) ? *result : WAIT_TIMEOUT;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return WaitForObjects(1, &handle, false, milliseconds); }

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForObjects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}
