// A user-interface thread busy outside its message loop lets the window
// system show what its windows painted: the screen shows the window, while
// the thread's queued messages, its timers and what other threads send it
// wait for the loop.
#include "RecordingWindows.h"

#include "platform/user/paint.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace platform_show_painted_windows_test {

using recording::Messages;

namespace {

class ShowPaintedWindows : public recording::Test {};

constexpr UINT kPosted = WM_USER + 1;
constexpr UINT kSent = WM_USER + 2;

}  // namespace

TEST_F(ShowPaintedWindows, TheScreenShowsThemWhileTheThreadsMessagesWaitForItsLoop) {
    const HWND top = recording::Create(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{60, 70, 360, 270});
    const HWND child = recording::Child(top, 1, RECT{20, 30, 120, 90});
    recording::SetHandler([](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == kSent)
            return static_cast<LRESULT>(w + 1);
        return std::nullopt;
    });
    // Painted without the message loop, as a busy thread paints before its work.
    HDC dc = GetDC(child);
    RECT r;
    GetClientRect(child, &r);
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    ReleaseDC(child, dc);
    POINT inChild{10, 10};
    ClientToScreen(child, &inChild);
    const std::optional<COLORREF> highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_NE(recording::ShownAt(inChild), highlight) << "on the screen before it was shown";

    PostMessageW(top, kPosted, 0, 0);
    SetTimer(top, 1, 1, nullptr);
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] { answer = SendMessageW(top, kSent, 41, 0); });
    platform::ShowPaintedWindows(std::chrono::seconds(20));
    EXPECT_EQ(recording::ShownAt(inChild), highlight);
    // The thread stays busy a while, showing its windows now and then: the
    // sender's message, the timer and the windows' first WM_PAINT are due
    // meanwhile.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         std::chrono::steady_clock::now() < until;) {
        platform::ShowPaintedWindows();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Messages(nullptr, {kPosted, kSent, WM_TIMER, WM_PAINT}), std::vector<UINT>{});
    EXPECT_EQ(answer.load(), 0) << "the sender's message was taken outside the loop";

    // The loop takes them all.
    recording::Pump();
    sender.join();
    KillTimer(top, 1);
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(Messages(top, {kPosted}).size(), 1u);
    EXPECT_FALSE(Messages(top, {WM_TIMER}).empty());
}

}  // namespace platform_show_painted_windows_test
