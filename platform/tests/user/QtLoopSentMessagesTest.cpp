// Loops of Qt's own, nested in the user-interface thread's loop (a pop-up
// menu's, the layer's pop-up menu as a person meets it, a Qt dialog's, a
// bare event loop as Qt's drags and waits run), take what other threads
// send, what is posted to windows and the timers due, and paint the windows
// that need it, as every modal loop does on Windows: the sender (the
// session's end, another program's request) waits for it, playback and a
// document's refresh go on behind a menu, and the screen shows what changed.
#include "RecordingWindows.h"

#include "platform/user/internal/popupwidget.h"
#include "platform/user/menu.h"
#include "platform/user/simulate.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace platform_qt_loop_sent_messages_test {

namespace {

class QtLoopSentMessages : public recording::Test {};

constexpr UINT kRequest = WM_USER + 7;
// The loop ends by itself after this, so that a message it never takes
// fails the test instead of holding it.
constexpr int kLoopLimitMs = 20000;

struct LoopCase {
    const char* name;
    // Runs a loop until `end` is called.
    std::function<void(std::function<void()>& end)> run;
    bool menu = false;  // a pop-up menu's loop, which closing the menu ends
};

const LoopCase kLoops[] = {
    {"a bare event loop",
     [](std::function<void()>& end) {
         QEventLoop loop;
         end = [&] { loop.quit(); };
         QTimer::singleShot(kLoopLimitMs, &loop, &QEventLoop::quit);
         loop.exec();
     }},
    {"a pop-up menu",
     [](std::function<void()>& end) {
         QMenu menu;
         menu.addAction(QStringLiteral("Open"));
         end = [&] { menu.close(); };
         QTimer::singleShot(kLoopLimitMs, &menu, &QMenu::close);
         menu.exec(QPoint(10, 10));
     },
     true},
    {"the layer's pop-up menu",
     [](std::function<void()>& end) {
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, 1, L"&Open");
         auto loop = std::make_shared<platform::user::PopupLoop>();
         loop->notify = false;
         {
             platform::user::PopupWidget shown(menu, loop);
             shown.Fill();
             end = [&] { shown.close(); };
             QTimer::singleShot(kLoopLimitMs, &shown, &QMenu::close);
             shown.exec(QPoint(10, 10));
         }
         DestroyMenu(menu);
     },
     true},
    {"a Qt dialog",
     [](std::function<void()>& end) {
         QDialog dialog;
         dialog.setGeometry(10, 10, 120, 60);
         end = [&] { dialog.reject(); };
         QTimer::singleShot(kLoopLimitMs, &dialog, &QDialog::reject);
         dialog.exec();
     }},
};

}  // namespace

TEST_F(QtLoopSentMessages, ANestedQtLoopAnswersAMessageSentFromAnotherThread) {
    HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.name);
        std::function<void()> end;
        bool inLoop = false;
        bool answeredInLoop = false;
        recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m != kRequest)
                return std::nullopt;
            answeredInLoop = inLoop;
            if (end)
                end();
            return static_cast<LRESULT>(w + 1);
        });
        std::atomic<LRESULT> answer{0};
        std::thread sender([&] { answer = SendMessageW(hwnd, kRequest, 41, 0); });
        inLoop = true;
        c.run(end);
        inLoop = false;
        end = nullptr;  // the loop is gone
        recording::Pump();  // a message the loop left waiting is taken now, so that the sender ends
        sender.join();
        EXPECT_TRUE(answeredInLoop);
        EXPECT_EQ(answer.load(), 42);
        recording::SetHandler(nullptr);
    }
}

// A window invalidated before the loop opened is painted while it runs, and
// so is one another thread invalidates meanwhile (as the graph's render
// workers do); the screen shows both.
TEST_F(QtLoopSentMessages, ANestedQtLoopPaintsTheWindowsThatNeedIt) {
    const HWND hwnd = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{600, 450, 780, 580});
    ASSERT_NE(hwnd, nullptr);
    // The system colour the window paints with.
    std::atomic<int> colour{COLOR_WINDOWTEXT};
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != hwnd || m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT all{0, 0, 180, 130};
        FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1)));
        EndPaint(h, &ps);
        return 0;
    });
    recording::Pump();
    const POINT centre{690, 515};  // clear of the menu and the dialog
    const auto shows = [&](int index) {
        const COLORREF c = GetSysColor(index);
        return platform::GetWindowPixel(hwnd, 90, 65) == c &&
               recording::ShownAt(centre) == std::optional<COLORREF>(c);
    };
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.name);
        colour = COLOR_HIGHLIGHT;
        ASSERT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        InvalidateRect(hwnd, nullptr, FALSE);
        std::function<void()> end;
        bool before = false;  // what changed before the loop opened
        bool meanwhile = false;
        std::thread invalidator;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!before && shows(COLOR_HIGHLIGHT)) {
                before = true;
                colour = COLOR_BTNSHADOW;
                invalidator = std::thread([&] { InvalidateRect(hwnd, nullptr, FALSE); });
            } else if (before && shows(COLOR_BTNSHADOW)) {
                meanwhile = true;
                end();
            }
        });
        poll.start();
        c.run(end);
        poll.stop();
        if (invalidator.joinable())
            invalidator.join();
        EXPECT_TRUE(before) << "painted and shown while the loop ran";
        EXPECT_TRUE(meanwhile) << "painted and shown as another thread invalidated it";
        recording::Pump();
    }
    recording::SetHandler(nullptr);
}

// A timer of a window falls due, again and again, and messages posted to a
// window before the loop opened and from another thread while it runs are
// handled while the loop runs, so that playback's timer moves the cursor
// behind an open menu. What only the thread's own loop knows (a message
// posted to the thread, a character TranslateMessage posted) waits for it.
TEST_F(QtLoopSentMessages, ANestedQtLoopRunsTimersAndMessagesPostedToWindows) {
    const HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    constexpr UINT kPosted = WM_USER + 8;
    constexpr UINT_PTR kTimer = 5;
    constexpr UINT kTimerMs = 30;
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.name);
        std::function<void()> end;
        bool inLoop = false;
        std::atomic<int> ticks{0};  // while the loop ran
        bool postedBefore = false;
        bool postedMeanwhile = false;
        bool typed = false;
        recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_TIMER && w == kTimer && inLoop)
                ++ticks;
            else if (m == kPosted)
                (w == 1 ? postedBefore : postedMeanwhile) = inLoop;
            else if (m == WM_CHAR)
                typed = true;
            else
                return std::nullopt;
            if (ticks >= 3 && postedBefore && postedMeanwhile && end)
                end();
            return 0;
        });
        ASSERT_NE(SetTimer(hwnd, kTimer, kTimerMs, nullptr), 0u);
        PostMessageW(hwnd, kPosted, 1, 0);
        PostMessageW(hwnd, WM_CHAR, L'x', 0);
        PostThreadMessageW(GetCurrentThreadId(), kPosted, 3, 0);
        // Posted once the loop has shown that it runs.
        std::thread poster([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoopLimitMs);
            while (ticks == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PostMessageW(hwnd, kPosted, 2, 0);
        });
        inLoop = true;
        c.run(end);
        inLoop = false;
        end = nullptr;  // the loop is gone
        poster.join();
        KillTimer(hwnd, kTimer);
        EXPECT_GE(ticks.load(), 3);
        EXPECT_TRUE(postedBefore);
        EXPECT_TRUE(postedMeanwhile);
        EXPECT_FALSE(typed) << "the character waits for the thread's loop";
        MSG msg{};
        ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), kPosted, kPosted, PM_REMOVE))
            << "the thread's own message waits for its loop";
        EXPECT_EQ(msg.wParam, 3u);
        recording::Pump();
        EXPECT_TRUE(typed);
        recording::SetHandler(nullptr);
    }
}

// A timer whose handling takes longer than its period (a busy machine
// painting playback's every step) is due again as soon as it was handled:
// the loop takes it again at once rather than sleeping with it due until
// something else wakes it.
TEST_F(QtLoopSentMessages, ANestedQtLoopGoesOnWithATimerHandledSlowerThanItsPeriod) {
    const HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    constexpr UINT_PTR kTimer = 9;
    constexpr UINT kTimerMs = 30;
    constexpr int kTicks = 5;
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.name);
        std::function<void()> end;
        bool inLoop = false;
        int ticks = 0;  // while the loop ran
        recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_TIMER || w != kTimer)
                return std::nullopt;
            if (!inLoop)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTimerMs));
            if (++ticks == kTicks && end)
                end();
            return 0;
        });
        ASSERT_NE(SetTimer(hwnd, kTimer, kTimerMs, nullptr), 0u);
        inLoop = true;
        c.run(end);  // ends by itself at its limit when the timer stops
        inLoop = false;
        end = nullptr;
        KillTimer(hwnd, kTimer);
        EXPECT_GE(ticks, kTicks) << "the loop ended at its limit";
        recording::SetHandler(nullptr);
    }
}

// A handler that throws while a menu's loop runs it ends the menu, and what
// it threw comes out of the thread's own loop when it looks for messages
// next, as if that loop had handled the message; until then the menu's loop
// takes nothing more.
TEST_F(QtLoopSentMessages, WhatATimerThrowsInsideAMenuEndsTheMenuAndComesOutOfTheThreadsLoop) {
    const HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    constexpr UINT_PTR kTimer = 6;
    for (const LoopCase& c : kLoops) {
        if (!c.menu)
            continue;
        SCOPED_TRACE(c.name);
        int ticks = 0;
        recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_TIMER || w != kTimer)
                return std::nullopt;
            ++ticks;
            throw std::runtime_error("thrown by the timer");
        });
        ASSERT_NE(SetTimer(hwnd, kTimer, 20, nullptr), 0u);
        std::function<void()> end;
        const auto opened = std::chrono::steady_clock::now();
        c.run(end);
        EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(kLoopLimitMs / 2))
            << "the menu closed";
        KillTimer(hwnd, kTimer);
        EXPECT_EQ(ticks, 1);
        MSG msg{};
        EXPECT_THROW(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE), std::runtime_error);
        EXPECT_NO_THROW(recording::Pump());
        recording::SetHandler(nullptr);
    }
}

// A handler that throws on a message another thread sent while a loop of
// Qt's runs: the sender is answered, and the throw comes out of the
// thread's own loop when it looks for messages next.
TEST_F(QtLoopSentMessages, WhatASentMessageThrowsInsideAQtLoopComesOutOfTheThreadsLoop) {
    const HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.name);
        std::function<void()> end;
        recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != kRequest)
                return std::nullopt;
            if (end)
                end();
            throw std::runtime_error("thrown by the request");
        });
        std::atomic<LRESULT> answer{-1};
        std::thread sender([&] { answer = SendMessageW(hwnd, kRequest, 41, 0); });
        c.run(end);
        end = nullptr;
        sender.join();
        EXPECT_EQ(answer.load(), 0);
        MSG msg{};
        EXPECT_THROW(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE), std::runtime_error);
        EXPECT_NO_THROW(recording::Pump());
        recording::SetHandler(nullptr);
    }
}

}  // namespace platform_qt_loop_sent_messages_test
