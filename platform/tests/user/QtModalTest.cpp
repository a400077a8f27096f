#include "platform/user/qtmodal.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>

namespace platform_qt_modal_test {

namespace {

// What the owner does with the message the test posts to it.
std::function<void(HWND)> g_onOwnerMessage;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1 && g_onOwnerMessage)
        g_onOwnerMessage(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A person's dialog runs in the thread's message loop with its owner
// disabled, and the owner is enabled again however the dialog ends.
TEST(QtModalTest, TheOwnerIsDisabledWhileAPersonsDialogRunsAndEnabledAfter) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = L"QtModalOwner";
    RegisterClassExW(&wc);
    HWND owner = CreateWindowExW(0, L"QtModalOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    enum class Ending { Accept, Reject, Quit };
    for (Ending ending : {Ending::Accept, Ending::Reject, Ending::Quit}) {
        QDialog dialog;
        bool handled = false;
        bool ownerDisabled = false;
        // The owner's messages are still handled while the dialog is open;
        // this one ends the dialog.
        g_onOwnerMessage = [&](HWND hwnd) {
            handled = true;
            ownerDisabled = !IsWindowEnabled(hwnd);
            if (ending == Ending::Accept)
                dialog.accept();
            else if (ending == Ending::Reject)
                dialog.reject();
            else
                PostQuitMessage(7);
        };
        PostMessageW(owner, WM_USER + 1, 0, 0);
        bool accepted = platform::user::RunQtDialogModal(dialog, owner);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_EQ(accepted, ending == Ending::Accept);
        EXPECT_TRUE(IsWindowEnabled(owner));
        MSG msg{};
        bool quitAgain = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT;
        EXPECT_EQ(quitAgain, ending == Ending::Quit) << "a WM_QUIT is handed on";
        if (quitAgain)
            EXPECT_EQ(msg.wParam, 7u);
    }
    g_onOwnerMessage = nullptr;
    DestroyWindow(owner);
}

}  // namespace

}  // namespace platform_qt_modal_test
