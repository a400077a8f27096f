// A top-level window of a class of the test's own, whose messages go to a
// handler the test sets, and a pump for the calling thread's queue.
#pragma once

#include "platform/user/winuser.h"
#include "platform/win32/systemtime.h"
#include "tests/support/PumpMessages.h"

#include <functional>
#include <optional>

namespace shelltest {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

inline LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CurrentHandler())
        if (std::optional<LRESULT> answer = CurrentHandler()(hwnd, message, wParam, lParam))
            return *answer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline HWND CreateTestWindow(LPCWSTR className, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr,
                             RECT r = RECT{40, 40, 440, 340}, LPCWSTR title = L"test window") {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TestWindowProc;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, className, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, nullptr, nullptr, nullptr);
}

inline void Pump() { test::PumpMessages(); }

// The message loop of a peer process's window: runs until WM_QUIT or until
// the time limit passes (a peer never outlives its test), then destroys the
// window.
inline void RunUntilQuit(HWND window, UINT limitMs) {
    constexpr UINT_PTR kLimitTimer = 0x7E57;
    SetTimer(window, kLimitTimer, limitMs, nullptr);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == window && msg.wParam == kLimitTimer)
            break;
        DispatchMessageW(&msg);
    }
    DestroyWindow(window);
}

// Pumps the calling thread's queue until done() holds (bounded: false after
// the time-out).
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs))
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

}  // namespace shelltest
