// Loops of Qt's own, nested in the user-interface thread's loop (a pop-up
// menu's, a Qt dialog's, a bare event loop as Qt's drags and waits run),
// take what other threads send, as every modal loop does on Windows: the
// sender (the session's end, another program's request) waits for it.
#include "RecordingWindows.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <functional>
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

}  // namespace

TEST_F(QtLoopSentMessages, ANestedQtLoopAnswersAMessageSentFromAnotherThread) {
    const LoopCase cases[] = {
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
             end = [&] { dialog.reject(); };
             QTimer::singleShot(kLoopLimitMs, &dialog, &QDialog::reject);
             dialog.exec();
         }},
    };
    HWND hwnd = recording::Create(0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(hwnd, nullptr);
    for (const LoopCase& c : cases) {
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

}  // namespace platform_qt_loop_sent_messages_test
