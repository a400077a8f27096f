// Waits for kernel objects that also end when the calling thread's queue
// receives a message: the kernel objects' wait, interrupted by the queue's
// Wake, which knows of such waits through MessageQueue::kernelWaiters.
#include "platform/user/wait.h"

#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/queue.h"
#include "platform/win32/handles.h"
#include "platform/win32/kernelobject.h"

#include <algorithm>
#include <optional>

using namespace platform::user;

namespace {

using TimePoint = Clock::time_point;

// How long the user-interface thread leaves Qt's events unhandled while it
// waits: Qt's input becomes queue input only when Qt delivers it.
constexpr auto kUserInterfaceSlice = std::chrono::milliseconds(10);

// Announces a wait to the queue's Wake for as long as it lasts.
class KernelWaitRegistration {
public:
    explicit KernelWaitRegistration(MessageQueue& queue) : m_queue(queue) { ++m_queue.kernelWaiters; }
    ~KernelWaitRegistration() { --m_queue.kernelWaiters; }
    KernelWaitRegistration(const KernelWaitRegistration&) = delete;
    KernelWaitRegistration& operator=(const KernelWaitRegistration&) = delete;

private:
    MessageQueue& m_queue;
};

std::uint64_t ChangesOf(MessageQueue& queue) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.changes;
}

std::optional<TimePoint> Earlier(std::optional<TimePoint> a, std::optional<TimePoint> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// Whether the queue holds a message of the QS_* kinds; sent messages are
// handled on the way, as PeekMessage does.
bool HasMessageOfKinds(DWORD wakeMask) {
    DWORD kinds = wakeMask & QS_ALLINPUT;
    if (kinds == 0)
        return false;  // a filter without kinds would take every kind
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | (kinds << 16)))
        return false;
    // WM_QUIT comes whatever the filter asks for; it counts as a posted message.
    return msg.message != WM_QUIT || (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0;
}

// Dispatches every waiting message; false once WM_QUIT came, whose code
// then is in *quitCode.
bool DispatchWaitingMessages(int* quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags) {
    if ((dwFlags & MWMO_WAITALL) || nCount >= MAXIMUM_WAIT_OBJECTS || (nCount > 0 && pHandles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<platform::Waitable>> objects;
    if (!platform::LookupWaitables(nCount, pHandles, objects))
        return WAIT_FAILED;
    MessageQueue& queue = *CurrentThread().queue;
    KernelWaitRegistration registration(queue);
    const std::optional<TimePoint> deadline = platform::DeadlineAfter(dwMilliseconds);
    for (;;) {
        // Read before looking, so that a message arriving after the look ends the wait.
        const std::uint64_t observed = ChangesOf(queue);
        // Objects come before messages, as the message's index comes after theirs.
        DWORD signalled = platform::WaitForObjects(objects, false, Clock::now());
        if (signalled < WAIT_OBJECT_0 + nCount)
            return signalled;
        if (HasMessageOfKinds(dwWakeMask))
            return WAIT_OBJECT_0 + nCount;
        std::optional<TimePoint> until = deadline;
        if (dwWakeMask & QS_TIMER)
            until = Earlier(until, NextTimerDue(queue));
        if (IsGuiThread())
            until = Earlier(until, Clock::now() + kUserInterfaceSlice);
        DWORD result = platform::WaitForObjects(objects, false, until, [&] {
            std::lock_guard<std::mutex> lock(queue.mutex);
            return queue.changes != observed;
        });
        if (result < WAIT_OBJECT_0 + nCount)
            return result;
        if (result == WAIT_TIMEOUT && deadline && Clock::now() >= *deadline)
            return WAIT_TIMEOUT;
    }
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex) {
    if (cHandles == 0 || pHandles == nullptr || lpdwindex == nullptr || (dwFlags & COWAIT_WAITALL))
        return E_INVALIDARG;
    const std::optional<TimePoint> deadline = platform::DeadlineAfter(dwTimeout);
    auto remainingMs = [&]() -> DWORD {
        if (!deadline)
            return INFINITE;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
    };
    std::optional<int> quitCode;
    DWORD result = WAIT_FAILED;
    for (;;) {
        if (quitCode) {
            // After WM_QUIT nothing more is dispatched; only the handles count.
            result = WaitForMultipleObjects(cHandles, pHandles, FALSE, remainingMs());
            break;
        }
        result = MsgWaitForMultipleObjectsEx(cHandles, pHandles, remainingMs(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result != WAIT_OBJECT_0 + cHandles)
            break;
        int code = 0;
        if (!DispatchWaitingMessages(&code))
            quitCode = code;
        else if (deadline && Clock::now() >= *deadline) {
            // Messages that keep coming do not stretch the time-out.
            result = WaitForMultipleObjects(cHandles, pHandles, FALSE, 0);
            break;
        }
    }
    if (quitCode)
        PostQuitMessage(*quitCode);
    if (result == WAIT_FAILED)
        return HRESULT_FROM_WIN32(GetLastError());
    if (result == WAIT_TIMEOUT)
        return RPC_S_CALLPENDING;
    *lpdwindex = result - WAIT_OBJECT_0;
    return S_OK;
}
