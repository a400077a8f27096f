// Loops of Qt's own, nested in the user-interface thread's loop (a pop-up
// menu's, a Qt dialog's, a bare event loop as Qt's drags and waits run),
// take what other threads send and paint the windows that need it, as every
// modal loop does on Windows: the sender (the session's end, another
// program's request) waits for it, and the screen shows what changed.
#include "RecordingWindows.h"

#include "platform/user/simulate.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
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
     }},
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

}  // namespace platform_qt_loop_sent_messages_test
