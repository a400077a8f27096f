// The message queue: sending versus posting, retrieval order, filters,
// threads, quotas, timers and nested loops.
#include "RecordingWindows.h"

#include "platform/user/foreign.h"
#include "platform/win32/errors.h"


#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace platform_message_queue_test {

using recording::Messages;

namespace {

// Exercises the thread message queue through the Win32 calls a program would make. A test
// typically creates a message-only window, sends or posts private messages, and reads them back
// with its own loop or with recording::Pump. Handlers installed through recording::SetHandler run
// inside the window procedure and return nullopt for messages they do not answer. Where a second
// thread sends, the owning thread must keep retrieving until a posted marker message arrives and
// only then join, because the sender stays blocked until the owner has answered it.
class MessageQueue : public recording::Test {};

// Values from WM_USER up are private to a window class, so the system does not produce them by
// itself. That lets a test use one as its subject and the other as the mark that ends a loop.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;

// A child of HWND_MESSAGE is never shown, so no painting mixes with the messages under test.
HWND MessageOnlyWindow() { return recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE); }

}  // namespace

TEST_F(MessageQueue, SentMessageIsHandledAtOnceAndPostedOneWaitsForTheLoop) {
    HWND hwnd = MessageOnlyWindow();
    ASSERT_TRUE(PostMessageW(hwnd, kFirst, 0, 0));
    // A send within one thread calls the procedure directly and does not touch the queue, so
    // kFirst, though posted earlier, is still waiting when the log is read the first time.
    SendMessageW(hwnd, kSecond, 0, 0);
    EXPECT_EQ(Messages(hwnd, {kFirst, kSecond}), (std::vector<UINT>{kSecond}));
    recording::Pump();
    EXPECT_EQ(Messages(hwnd, {kFirst, kSecond}), (std::vector<UINT>{kSecond, kFirst}));
}

TEST_F(MessageQueue, RetrievalOrderIsPostedThenQuitThenPaintThenTimer) {
    HWND hwnd = recording::Popup(RECT{10, 10, 60, 60});
    recording::Pump();  // the first paint
    // The four sources are set up in the reverse of the expected retrieval order, so the result
    // cannot come from plain first in, first out.
    SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
    PostQuitMessage(3);
    PostMessageW(hwnd, kFirst, 0, 0);

    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, kFirst);
    // GetMessageW returns zero for WM_QUIT even though it fills in msg, hence the false result
    // together with a valid exit code in wParam.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    // A WM_PAINT stays until the window is validated.
    MSG again;
    ASSERT_TRUE(PeekMessageW(&again, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(again.message, WM_PAINT);
    // Dispatching lets the window procedure validate the window. Without it the next GetMessageW
    // would return WM_PAINT again, and the lower-ranking timer would not get its turn.
    DispatchMessageW(&msg);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // waits for the timer
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 1u);
    KillTimer(hwnd, 1);
}

TEST_F(MessageQueue, PeekHonoursRangeWindowAndRemoveFlag) {
    HWND parent = recording::Popup(RECT{0, 0, 50, 50}, WS_POPUP);
    HWND child = recording::Child(parent, 1, RECT{0, 0, 10, 10}, WS_CHILD);
    HWND other = MessageOnlyWindow();
    // The queue now holds kFirst for other, kSecond for child and kFirst for parent, in that
    // order. The peeks below differ only in their filters, so the message each one finds shows
    // what its filter skipped.
    PostMessageW(other, kFirst, 0, 0);
    PostMessageW(child, kSecond, 0, 0);
    PostMessageW(parent, kFirst, 0, 0);

    MSG msg;
    // The window filter takes the window and its children.
    ASSERT_TRUE(PeekMessageW(&msg, parent, 0, 0, PM_NOREMOVE));
    // The message for other is older but lies outside the parent's tree. PM_NOREMOVE leaves the
    // child's message in place for the last peek of this test.
    EXPECT_EQ(msg.hwnd, child);
    // The range skips the child's kSecond although it is ahead of the parent's message in the
    // queue.
    ASSERT_TRUE(PeekMessageW(&msg, parent, kFirst, kFirst, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, parent);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kFirst, kFirst, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, kFirst, kFirst, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kSecond, kSecond, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
}

TEST_F(MessageQueue, SendFromAnotherThreadRunsOnTheOwnerAndWaitsForTheResult) {
    HWND hwnd = MessageOnlyWindow();
    DWORD ownerThread = GetWindowThreadProcessId(hwnd, nullptr);
    std::atomic<DWORD> handledOn{0};
    recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != kFirst)
            return std::nullopt;
        handledOn = GetWindowThreadProcessId(hwnd, nullptr);
        return static_cast<LRESULT>(w * 2);
    });
    std::atomic<LRESULT> result{0};
    std::thread sender([&] {
        // Blocks until the owner has handled kFirst, so kSecond is posted only after the result is
        // stored: 21 goes in as wParam and 42 comes back.
        result = SendMessageW(hwnd, kFirst, 21, 0);
        PostMessageW(hwnd, kSecond, 0, 0);
    });
    MSG msg;
    // The sent kFirst is not returned in msg; GetMessageW runs the handler for it while it waits.
    // Joining the sender before this loop would leave both threads waiting for each other.
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != kSecond)
        DispatchMessageW(&msg);
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(handledOn.load(), ownerThread);
}

TEST_F(MessageQueue, ASenderIsAnsweredWhenTheHandlerThrows) {
    HWND hwnd = MessageOnlyWindow();
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == kFirst)
            throw std::runtime_error("handler failed");
        return std::nullopt;
    });
    // Shared with the sender, which may outlive the test if it is never answered.
    struct Answer {
        std::promise<LRESULT> promise;
        // Has to stay below promise: members are initialised in the order of declaration, and this
        // initialiser already uses promise.
        std::future<LRESULT> future = promise.get_future();
    };
    auto answer = std::make_shared<Answer>();
    // Detached, because joining a sender that never gets its answer would hang the test instead of
    // failing it. The copied shared_ptr keeps the promise alive for as long as the thread needs
    // it.
    std::thread([hwnd, answer] { answer->promise.set_value(SendMessageW(hwnd, kFirst, 7, 0)); }).detach();
    bool thrown = false;
    MSG msg;
    // Polls instead of blocking in GetMessageW: nothing is posted after the send, so a blocking
    // call might not return once the message was handled without a throw.
    while (!thrown && answer->future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        try {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    }
    EXPECT_TRUE(thrown) << "the throw goes on in the thread that handled it";
    // The loop ends as soon as the throw is caught, which may be a moment before the sender has
    // woken and set the promise, so the answer gets a generous time limit.
    ASSERT_EQ(answer->future.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the sender still waits for an answer";
    // The handler never produced a result, so the sender receives zero.
    EXPECT_EQ(answer->future.get(), 0);
}

TEST_F(MessageQueue, ThreadsSendingToEachOtherDoNotDeadlock) {
    HWND mine = MessageOnlyWindow();
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        // Created on the worker so that the worker owns it and a send from the test crosses
        // threads. The handle is stored before ready is set, so whoever sees ready also sees a
        // valid handle.
        theirs = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
        ready = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        // A window can be destroyed only by the thread that created it, so this cannot move to the
        // test's thread.
        DestroyWindow(theirs);
    });
    while (!ready)
        std::this_thread::yield();
    // The worker's window answers by sending back to this thread, which waits meanwhile.
    recording::SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (h == theirs.load() && m == kFirst)
            return SendMessageW(mine, kSecond, w + 1, 0);
        if (h == mine && m == kSecond)
            return static_cast<LRESULT>(w * 10);
        return std::nullopt;
    });
    // The 4 goes to the worker, which sends 5 back; this thread, still inside its own
    // SendMessageW, handles that and returns 50, which the worker passes on. If a waiting sender
    // did not serve incoming sends, neither call would return.
    EXPECT_EQ(SendMessageW(theirs, kFirst, 4, 0), 50);
    // PostQuitMessage would reach only the calling thread's queue, so the worker's loop is ended
    // by posting WM_QUIT to its thread.
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    worker.join();
}

TEST_F(MessageQueue, PostedMessagesReachAThreadWithoutWindows) {
    std::atomic<DWORD> workerId{0};
    std::atomic<WPARAM> received{0};
    std::thread worker([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        // Published only after the peek has made the queue, since posting to a thread that has
        // none fails.
        workerId = GetCurrentThreadId();
        // Thread messages carry no window, so DispatchMessageW would have no procedure to call;
        // the loop has to look at them itself.
        while (GetMessageW(&msg, nullptr, 0, 0))
            if (msg.message == kFirst && msg.hwnd == nullptr)
                received = msg.wParam;
    });
    while (!workerId)
        std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessageW(workerId, kFirst, 77, 0));
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 0, 0));
    worker.join();
    EXPECT_EQ(received.load(), 77u);
    // After the join the thread has ended, and its id no longer names a queue.
    EXPECT_FALSE(PostThreadMessageW(workerId, kFirst, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(MessageQueue, AFullQueueRefusesWithNotEnoughQuota) {
    HWND hwnd = MessageOnlyWindow();
    int posted = 0;
    // Nothing is retrieved in this loop, so the messages pile up until one is refused. The count
    // covers only accepted posts: 10000 succeed and the next one fails.
    while (PostMessageW(hwnd, kFirst, 0, 0))
        ++posted;
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(posted, 10000);
    // Emptying the queue gives the quota back, so the refusal is not permanent.
    recording::Pump();
    EXPECT_TRUE(PostMessageW(hwnd, kFirst, 0, 0));
}

TEST_F(MessageQueue, RegisteredMessagesAreStablePerNameWithoutCase) {
    UINT command = RegisterWindowMessageW(L"THREAD_COMMAND");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER and WM_APP ranges.
    EXPECT_GE(command, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"thread_command"), command);
    EXPECT_NE(RegisterWindowMessageW(L"ExternalUpdateAllViews"), command);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

TEST_F(MessageQueue, KilledTimerStopsAndOthersKeepRunning) {
    HWND hwnd = MessageOnlyWindow();
    // Timer 10 has half the interval of timer 11, so if killing it had no effect it would be the
    // first to arrive below.
    SetTimer(hwnd, 10, USER_TIMER_MINIMUM, nullptr);
    SetTimer(hwnd, 11, 2 * USER_TIMER_MINIMUM, nullptr);
    EXPECT_TRUE(KillTimer(hwnd, 10));
    // The timer is already gone, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(hwnd, 10));
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 11u);
    KillTimer(hwnd, 11);
}

namespace {
// A timer procedure is a plain function pointer without a context argument, so it cannot capture a
// local and counts in a variable at namespace scope. The test resets it before use.
std::atomic<int> g_timerCalls{0};
void CALLBACK CountTimer(HWND, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER)
        ++g_timerCalls;
}
}  // namespace

TEST_F(MessageQueue, ThreadTimerWithProcedureIsCalledByDispatch) {
    g_timerCalls = 0;
    // Without a window the id passed in is ignored and a new one is returned; that one identifies
    // the timer in wParam and in KillTimer.
    UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, CountTimer);
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, id);
    // Retrieving the message does not call the procedure. Dispatching does, even though hwnd is
    // null, because a timer message carries its procedure along.
    DispatchMessageW(&msg);
    EXPECT_EQ(g_timerCalls.load(), 1);
    KillTimer(nullptr, id);
}

TEST_F(MessageQueue, NestedLoopEndsOnQuitAndPostsItAgainForTheOuterLoop) {
    HWND hwnd = MessageOnlyWindow();
    bool nestedSawQuit = false;
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != kFirst)
            return std::nullopt;
        MSG msg;
        // Entered from the outer loop's dispatch of kFirst, which comes out ahead of the quit.
        // This loop then takes the WM_QUIT with code 9, and taking it removes it from the queue.
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        nestedSawQuit = true;
        // Without posting it again the outer loop would wait forever. The exit code is handed on,
        // so the outer loop also ends with 9.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return 0;
    });
    PostMessageW(hwnd, kFirst, 0, 0);
    PostQuitMessage(9);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    EXPECT_TRUE(nestedSawQuit);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(MessageQueue, CopyDataReachesAWindowOfAnotherThread) {
    HWND hwnd = MessageOnlyWindow();
    std::string seen;
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_COPYDATA)
            return std::nullopt;
        auto* data = reinterpret_cast<COPYDATASTRUCT*>(l);
        // Copied inside the handler, because the data belongs to the sender and is valid only
        // while the message is handled.
        seen.assign(static_cast<const char*>(data->lpData), data->cbData);
        return TRUE;
    });
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        char payload[] = "open trace.ovtrace";
        // Leaves out the terminating null, so 18 of the 19 bytes travel and the string built from
        // them compares equal. The payload may live on this stack because SendMessageW returns
        // only after the handler is done.
        COPYDATASTRUCT data{1, sizeof(payload) - 1, payload};
        answer = SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        PostMessageW(hwnd, kSecond, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != kSecond)
        DispatchMessageW(&msg);
    sender.join();
    EXPECT_EQ(answer.load(), TRUE);
    EXPECT_EQ(seen, "open trace.ovtrace");
}

// A handler can tell whether another thread waits for its answer: while the
// thread handles what another thread sent, in all it does meanwhile (what it
// sends itself, what a loop of its dispatches), and at no other time; another
// program's request is such a message.
TEST_F(MessageQueue, InSendMessageHoldsWhileAnotherThreadWaitsForTheAnswer) {
    HWND hwnd = MessageOnlyWindow();
    constexpr UINT kAsk = WM_USER + 10;    // wParam: which case asks
    constexpr UINT kOuter = WM_USER + 11;  // sent by another thread
    enum Case : WPARAM { kSentByOther, kSentInside, kPostedInside, kForeignRequest, kSentBySelf, kPosted };
    std::map<WPARAM, BOOL> seen;
    recording::SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // The copy-data message arrives with a wParam this test does not choose, so it is filed
        // under its own key; the kAsk messages name their case in wParam.
        if (m == kAsk || m == WM_COPYDATA)
            seen[m == WM_COPYDATA ? kForeignRequest : w] = InSendMessage();
        if (m == kOuter) {
            seen[kSentByOther] = InSendMessage();
            SendMessageW(h, kAsk, kSentInside, 0);
            PostMessageW(h, kAsk, kPostedInside, 0);
            MSG inner;
            // Runs before kOuter returns, so the posted message is dispatched while the other
            // thread still waits. The filter keeps this loop to the question just posted.
            while (PeekMessageW(&inner, h, kAsk, kAsk, PM_REMOVE))
                DispatchMessageW(&inner);
        }
        return m == kOuter || m == kAsk || m == WM_COPYDATA ? std::optional<LRESULT>(0) : std::nullopt;
    });
    std::thread sender([&] {
        SendMessageW(hwnd, kOuter, 0, 0);
        char payload[] = "trace.ovtrace";
        platform::DeliverForeignCopyData(hwnd, 1, payload, sizeof(payload));
        PostMessageW(hwnd, kFirst, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != kFirst)
        DispatchMessageW(&msg);
    sender.join();
    EXPECT_FALSE(InSendMessage()) << "the handling is over";
    // A send within the same thread is a direct call with no other thread waiting, so the answer
    // is FALSE.
    SendMessageW(hwnd, kAsk, kSentBySelf, 0);
    PostMessageW(hwnd, kAsk, kPosted, 0);
    while (PeekMessageW(&msg, hwnd, kAsk, kAsk, PM_REMOVE))
        DispatchMessageW(&msg);
    const std::map<WPARAM, BOOL> expected{{kSentByOther, TRUE}, {kSentInside, TRUE}, {kPostedInside, TRUE},
                                          {kForeignRequest, TRUE}, {kSentBySelf, FALSE}, {kPosted, FALSE}};
    // Comparing whole maps also catches a case whose handler never ran, as its key would be
    // absent.
    EXPECT_EQ(seen, expected);
}

TEST_F(MessageQueue, MsgWaitReturnsForTheObjectOrForAMessage) {
    HWND hwnd = MessageOnlyWindow();
    // An auto-reset event: the wait that returns for it also resets it, so the later waits can end
    // only because of a message.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    std::thread([&] { SetEvent(event); }).join();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // A message posted by another thread while this one waits ends the wait.
    std::thread poster([&] { PostMessageW(hwnd, kFirst, 0, 0); });
    // A message is reported as the index after the last handle, here 1. The wait leaves the
    // message in the queue, so the next two calls still find it there.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    // One already waiting ends it at once; without a wake mask it does not.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

}  // namespace platform_message_queue_test
