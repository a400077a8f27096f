/*
 * Runs work inside a window procedure while it handles a message sent by another thread. The
 * calling thread owns the window and pumps messages; a helper thread sends kRun, then posts kDone
 * to end the loop. The call blocks until then, which keeps the work behind g_work alive.
 */
#include "tests/support/SentFromAnotherThread.h"

#include <thread>

#include "platform/user/winuser.h"

namespace test {

namespace {

constexpr UINT kRun = WM_APP + 1;   // sent: runs the work
constexpr UINT kDone = WM_APP + 2;  // posted once the send returned
const std::function<void()>* g_work = nullptr;

LRESULT CALLBACK Receiver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRun && g_work != nullptr) {
        (*g_work)();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void HandleSentFromAnotherThread(const std::function<void()>& work) {
    static const bool registered = [] {
        WNDCLASSW receiver{};
        receiver.lpfnWndProc = Receiver;
        receiver.lpszClassName = L"TestSentFromAnotherThread";
        return ::RegisterClassW(&receiver) != 0;
    }();
    if (!registered)
        return;
    HWND window = ::CreateWindowExW(0, L"TestSentFromAnotherThread", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    g_work = &work;
    std::thread sender([window] {
        ::SendMessageW(window, kRun, 0, 0);
        ::PostMessageW(window, kDone, 0, 0);
    });
    MSG msg;
    // GetMessageW delivers the sent kRun to Receiver within the call and does not return it; the
    // posted kDone is returned.
    while (::GetMessageW(&msg, nullptr, 0, 0) && !(msg.hwnd == window && msg.message == kDone))
        ::DispatchMessageW(&msg);
    sender.join();
    g_work = nullptr;
    ::DestroyWindow(window);
}

}  // namespace test
