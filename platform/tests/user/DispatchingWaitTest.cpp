// The wait for kernel objects that keeps the thread's messages flowing:
// CoWaitForMultipleHandles.
#include "RecordingWindows.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace platform_dispatching_wait_test {

using recording::Messages;

namespace {

constexpr UINT kPosted = WM_USER + 31;
constexpr UINT kPostedLater = WM_USER + 32;
constexpr UINT kSent = WM_USER + 33;

// A message-only window of the calling thread and an event to wait for.
class DispatchingWait : public recording::Test {
protected:
    void TearDown() override {
        CloseHandle(m_event);
        recording::Test::TearDown();
    }

    HANDLE m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND m_window = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
};

}  // namespace

TEST_F(DispatchingWait, RunsPostedAndSentMessagesUntilTheHandleIsSignalled) {
    // The window sets the event when another thread's sent message reaches it.
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == kSent)
            SetEvent(m_event);
        return std::nullopt;
    });
    PostMessageW(m_window, kPosted, 0, 0);
    std::thread sender([&] { SendMessageW(m_window, kSent, 0, 0); });
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, INFINITE, 1, &m_event, &index), S_OK);
    sender.join();
    EXPECT_EQ(index, 0u);
    // The sent one may come first: sent messages are handled before posted ones.
    EXPECT_THAT(Messages(m_window, {kPosted, kSent}), ::testing::UnorderedElementsAre(kPosted, kSent));
}

TEST_F(DispatchingWait, TimesOutAndPostsAQuitItTookAgain) {
    PostMessageW(m_window, kPosted, 0, 0);
    PostQuitMessage(5);
    PostMessageW(m_window, kPostedLater, 0, 0);  // still dispatched: posted messages come before the quit
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &m_event, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(index, 99u);
    EXPECT_EQ(Messages(m_window, {kPosted, kPostedLater}), (std::vector<UINT>{kPosted, kPostedLater}));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DispatchingWait, RefusesBadArguments) {
    DWORD index = 0;
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 0, &m_event, &index), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &m_event, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 0, 1, &m_event, &index), E_INVALIDARG);
    HANDLE bad = reinterpret_cast<HANDLE>(0x4000);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &bad, &index), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
}

}  // namespace platform_dispatching_wait_test
