#include "platform/user/platformwindow.h"
#include "platform/user/qtmodal.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>
#include <optional>

namespace platform_qt_modal_test {

namespace {

// What the owner does with the message the test posts to it.
std::function<void(HWND)> g_onOwnerMessage;
// What the owner does when it is activated.
std::function<void()> g_onOwnerActivated;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1 && g_onOwnerMessage)
        g_onOwnerMessage(hwnd);
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && g_onOwnerActivated)
        g_onOwnerActivated();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A shown top-level window of the test's class; with a control when `parent`.
HWND MakeWindow(HWND parent = nullptr) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &OwnerProc;
        wc.lpszClassName = L"QtModalOwner";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    return CreateWindowExW(0, L"QtModalOwner", L"owner", style, 0, 0, 300, 200, parent, nullptr, nullptr, nullptr);
}

// A person's dialog runs in the thread's message loop with its owner
// disabled, and the owner is enabled again however the dialog ends.
TEST(QtModalTest, TheOwnerIsDisabledWhileAPersonsDialogRunsAndEnabledAfter) {
    HWND owner = MakeWindow();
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

// As the layer's own dialogs do, the window that was active has the
// activation back while the dialog still shows: on a desktop, a dialog that
// goes with the keyboard leaves the window manager to pick who gets it.
TEST(QtModalTest, TheWindowActiveBeforeIsActiveAgainWhileTheDialogStillShows) {
    HWND owner = MakeWindow();
    ASSERT_NE(owner, nullptr);
    SetActiveWindow(owner);
    std::optional<bool> dialogShown;
    {
        QDialog dialog(platform::user::WidgetOf(owner));
        g_onOwnerMessage = [&](HWND) {
            g_onOwnerActivated = [&] { dialogShown = dialog.isVisible(); };
            dialog.reject();
        };
        PostMessageW(owner, WM_USER + 1, 0, 0);
        EXPECT_FALSE(platform::user::RunQtDialogModal(dialog, owner));
        g_onOwnerActivated = nullptr;
        g_onOwnerMessage = nullptr;
    }
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_TRUE(dialogShown.has_value()) << "the owner was activated again";
    EXPECT_TRUE(*dialogShown);
    DestroyWindow(owner);
}

// The window a dialog stands over is destroyed while the dialog runs (here
// by a message to it): the dialog ends as cancelled, as a dialog the window
// owns does on Windows, and it stays with its caller, whose stack holds it,
// though Qt deletes a widget's children with it.
TEST(QtModalTest, DestroyingTheWindowUnderARunningDialogCancelsItAndLeavesItToItsCaller) {
    const struct {
        const char* name;
        bool ownerIsAControl;  // the dialog's owner is a control of the window destroyed
    } cases[] = {{"the owner itself", false}, {"the owner's window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = MakeWindow();
        ASSERT_NE(window, nullptr);
        HWND owner = c.ownerIsAControl ? MakeWindow(window) : window;
        ASSERT_NE(owner, nullptr);
        // As the common dialogs place theirs: on the owner's top-level window.
        QDialog dialog(platform::user::WidgetOf(window));
        g_onOwnerMessage = [&](HWND hwnd) {
            if (hwnd == window)
                DestroyWindow(window);
        };
        PostMessageW(window, WM_USER + 1, 0, 0);
        EXPECT_FALSE(platform::user::RunQtDialogModal(dialog, owner));
        g_onOwnerMessage = nullptr;
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.parentWidget(), nullptr) << "the dialog is no longer the destroyed widget's child";
    }
}

}  // namespace

}  // namespace platform_qt_modal_test
