// The dispatching wait on MsgWaitForMultipleObjects: whenever the queue holds
// a message, everything waiting is dispatched and the wait goes on.
#include "platform/user/wait.h"

#include "platform/win32/handles.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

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

HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex) {
    if (cHandles == 0 || pHandles == nullptr || lpdwindex == nullptr || (dwFlags & COWAIT_WAITALL))
        return E_INVALIDARG;
    std::optional<Clock::time_point> deadline;
    if (dwTimeout != INFINITE)
        deadline = Clock::now() + std::chrono::milliseconds(dwTimeout);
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
        result = MsgWaitForMultipleObjects(cHandles, pHandles, FALSE, remainingMs(), QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + cHandles)
            break;
        int code = 0;
        if (!DispatchWaitingMessages(&code)) {
            quitCode = code;
        } else if (deadline && Clock::now() >= *deadline) {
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
