// Waits for kernel objects that messages end or keep flowing through:
// MsgWaitForMultipleObjects and CoWaitForMultipleHandles.
#include "RecordingWindows.h"

#include <atomic>
#include <thread>

using recording::Messages;

namespace {

// Exercises waits that watch a kernel object and the thread's message queue at once. Each test
// gets its own event from the fixture, queues or sends messages to a message-only window, and
// reads the wait's return value to see what ended it. The plain message waits leave messages in
// the queue, so tests pump them afterwards; the dispatching wait runs them itself, which the
// recorded messages show. Helper threads post, send or signal, and are joined before their effects
// are checked.
class Wait : public recording::Test {
protected:
    void TearDown() override {
        CloseHandle(m_event);
        recording::Test::TearDown();
    }

    // Manual reset and unsignalled at first: once set it stays set, so a wait that succeeds does
    // not use the signal up.
    HANDLE m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;

// Such a window is never visible and gets no broadcasts, so painting and mouse input add nothing
// to the messages the tests queue for it.
HWND MessageOnlyWindow() { return recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE); }

}  // namespace

TEST_F(Wait, MessageWaitEndsForAnObjectOrForAMessageOfTheWantedKinds) {
    HWND hwnd = MessageOnlyWindow();
    // A posted message counts only when the mask asks for posted messages.
    PostMessageW(hwnd, kFirst, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, 0, QS_KEY | QS_MOUSE), WAIT_TIMEOUT);
    // A message is reported as the index just past the objects: with one handle that is
    // WAIT_OBJECT_0 + 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, 0, 0), WAIT_TIMEOUT);
    // A signalled object comes before a waiting message.
    SetEvent(m_event);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // The waits only reported the message; it is still queued and arrives once, here.
    recording::Pump();
    EXPECT_EQ(Messages(hwnd, {kFirst}), (std::vector<UINT>{kFirst}));
}

TEST_F(Wait, MessageWaitWithoutLimitEndsWhenAnotherThreadPostsOrSignals) {
    HWND hwnd = MessageOnlyWindow();
    std::thread poster([&] { PostMessageW(hwnd, kFirst, 0, 0); });
    // The post may come before or after the wait begins; the result is the same.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    // Empties the queue, since a message left over could end the next wait instead of the event.
    recording::Pump();

    std::thread signaller([&] { SetEvent(m_event); });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    signaller.join();

    // No objects at all: a due thread timer ends the wait.
    UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr);
    // With no handles the index past the objects is 0, so WAIT_OBJECT_0 means a message here.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
    KillTimer(nullptr, timer);
}

TEST_F(Wait, MessageWaitRefusesWaitingForAllAndBadHandles) {
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &m_event, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE bad = reinterpret_cast<HANDLE>(0x4000);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &bad, 0, QS_ALLINPUT, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Wait, DispatchingWaitRunsPostedAndSentMessagesUntilTheHandleIsSignalled) {
    HWND hwnd = MessageOnlyWindow();
    // The window sets the event when another thread's sent message reaches it.
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == kSecond)
            SetEvent(m_event);
        return std::nullopt;
    });
    PostMessageW(hwnd, kFirst, 0, 0);
    std::thread sender([&] { SendMessageW(hwnd, kSecond, 0, 0); });
    // No index a one-handle wait could give, so the 0 below shows that the call wrote it.
    DWORD index = 99;
    // The event is set only inside the window's handler, so the wait has to run the sent message
    // itself; otherwise this thread and the sender would both block for good.
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, INFINITE, 1, &m_event, &index), S_OK);
    sender.join();
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Messages(hwnd, {kFirst, kSecond}), (std::vector<UINT>{kFirst, kSecond}));
}

TEST_F(Wait, DispatchingWaitTimesOutAndPostsAQuitItTookAgain) {
    HWND hwnd = MessageOnlyWindow();
    PostMessageW(hwnd, kFirst, 0, 0);
    PostQuitMessage(5);
    PostMessageW(hwnd, kSecond, 0, 0);  // behind the quit: retrieved before it, as posted messages come first
    DWORD index = 99;
    // Even with no time to wait, the messages already queued are dispatched before the timeout is
    // reported, and the index is left as it was.
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &m_event, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(index, 99u);
    EXPECT_EQ(Messages(hwnd, {kFirst, kSecond}), (std::vector<UINT>{kFirst, kSecond}));
    MSG msg;
    // The quit is back in the queue with its exit code, so the caller's own message loop still
    // ends.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

// Each call spoils one argument: the count, the index pointer, the flags, then the handle. The
// zero timeout keeps a call that is wrongly accepted from hanging.
TEST_F(Wait, DispatchingWaitRefusesBadArguments) {
    DWORD index = 0;
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 0, &m_event, &index), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &m_event, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 0, 1, &m_event, &index), E_INVALIDARG);
    HANDLE bad = reinterpret_cast<HANDLE>(0x4000);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &bad, &index), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
}
