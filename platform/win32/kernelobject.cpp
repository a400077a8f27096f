#include "platform/win32/kernelobject.h"

#include "platform/win32/handles.h"

#include <chrono>
#include <vector>

namespace platform {
namespace {

// The pseudo handle GetCurrentThread() returns, as on Windows.
const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Handle values are multiples of 4 starting at 4, as Windows hands them out;
// never 0 and never INVALID_HANDLE_VALUE.
constexpr UINT_PTR kHandleStep = 4;

class HandleTable {
public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_slots[slot] = std::move(object);
        } else {
            slot = m_slots.size();
            m_slots.push_back(std::move(object));
        }
        return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!SlotOf(handle, slot))
            return nullptr;
        return m_slots[slot];
    }

    std::shared_ptr<KernelObject> Remove(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        std::size_t slot;
        if (!SlotOf(handle, slot) || !m_slots[slot])
            return nullptr;
        std::shared_ptr<KernelObject> object = std::move(m_slots[slot]);
        m_slots[slot].reset();
        m_freeSlots.push_back(slot);
        return object;
    }

private:
    bool SlotOf(HANDLE handle, std::size_t& slot) const {
        auto value = reinterpret_cast<UINT_PTR>(handle);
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

std::mutex& WaitLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) { return Table().Insert(std::move(object)); }

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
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
    if (!object->IsClosedByCloseHandle()) {
        platform::SetInvalidHandleError();
        return FALSE;
    }
    object = platform::RemoveHandle(handle);
    if (!object)
        return FALSE;
    // Only the last reference closes the resource and can report its failure;
    // otherwise the destructor closes it once the other user lets go.
    if (object.use_count() == 1) {
        DWORD error = object->Close();
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    std::shared_ptr<platform::Waitable> object = platform::LookupHandleAs<platform::Waitable>(handle);
    if (!object)
        return WAIT_FAILED;
    std::unique_lock lock(platform::WaitLock());
    auto signalled = [&] { return object->TryConsumeSignal(); };
    if (milliseconds == INFINITE) {
        platform::WaitCondition().wait(lock, signalled);
        return WAIT_OBJECT_0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return platform::WaitCondition().wait_until(lock, deadline, signalled) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
