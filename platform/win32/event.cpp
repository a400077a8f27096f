/*
 * Implements events as waitable objects behind handles, each with a signalled flag that SetEvent
 * and ResetEvent change under the shared wait lock.
 */
#include "platform/win32/event.h"

#include "platform/win32/internal/kernelobject.h"

namespace {

class EventObject : public platform::Waitable {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    // Taking the signal clears an auto-reset event, so a second try fails until the next SetEvent;
    // a manual-reset event keeps succeeding.
    bool TryConsumeSignal() override {
        if (!m_signalled)
            return false;
        if (!m_manualReset)
            m_signalled = false;
        return true;
    }

    bool IsSignalled() override { return m_signalled; }

    // Called with the wait lock held.
    void SetSignalled(bool signalled) { m_signalled = signalled; }

private:
    const bool m_manualReset;
    bool m_signalled;
};

BOOL SetEventState(HANDLE event, bool signalled) {
    std::shared_ptr<EventObject> object = platform::LookupHandleAs<EventObject>(event);
    if (!object)
        return FALSE;
    std::lock_guard lock(platform::WaitLock());
    object->SetSignalled(signalled);
    // The flag is already set here, so a woken waiter finds the new state.
    if (signalled)
        platform::NotifyWaiters();
    return TRUE;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HANDLE handle = platform::InsertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
    // Callers on Windows look for ERROR_ALREADY_EXISTS after a creation, so no stale code may
    // remain.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }
