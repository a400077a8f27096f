// The x11 tests' fixture: windows and dialogs of the layer on a real X
// server, driven through the server (X11Desktop.h) while the test handles
// their messages as the program's message loop does, dialog keys included.
// Every wait has a deadline, so a fault fails the test instead of hanging it;
// a test caught in a loop of the layer (a menu's, a modal dialog's) ends the
// process after a while, naming the test.
#pragma once

#include "X11Desktop.h"

#include "platform/afxwin/afxwin.h"
#include "platform/dialogs/dialogs.h"
#include "platform/tests/gdi/ResourceModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace x11_test {

// A WM_COMMAND a dialog heard: the control and its notification code.
struct Command {
    int id = 0;
    int code = 0;
    bool operator==(const Command&) const = default;
};

// What a dialog's procedure does beside recording: called for every message
// before the recording procedure answers it.
using DialogHook = std::function<void(HWND, UINT, WPARAM, LPARAM)>;

// Until done() holds, asked every little while by a thread that handles no
// messages (a person's hand); false at the deadline.
bool Within(int ms, const std::function<bool()>& done);

class OnX11 : public ::testing::Test {
protected:
    OnX11();
    ~OnX11() override;
    void SetUp() override;
    void TearDown() override;

    Desktop& Screen() { return *desktop_; }

    // Handles the messages of the thread for a while, or until done() holds
    // (checked after each round); false when the deadline came first.
    void PumpFor(int ms);
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

    // A modeless dialog (its template the script's dialog `id`), shown. Its
    // procedure records the commands it hears and hides the dialog on IDOK
    // or IDCANCEL, noting which. Destroyed when the test ends.
    HWND OpenDialog(const std::string& script, int id, HWND owner = nullptr, DialogHook hook = {});
    const std::vector<Command>& CommandsOf(HWND dialog);
    // IDOK or IDCANCEL once the dialog was closed by one of them; 0 before.
    int EndedWith(HWND dialog);

    // A person's double click at a screen point of a window: the second
    // click follows once the window has handled the first press whole (a
    // window manager busy with the first press would otherwise hold the
    // second, the pointer frozen by its click-to-focus). False when the
    // first press never reached the window.
    bool DoubleClickOn(HWND hwnd, POINT screen);

    // A window of the test, destroyed when the test ends.
    HWND Keep(HWND hwnd);

    // Screen points of a window: its centre, or a point of its client area.
    static POINT CentreOf(HWND hwnd);
    static POINT OnScreen(HWND hwnd, POINT client);
    static RECT ScreenRectOf(HWND hwnd);
    static RECT ClientOnScreen(HWND hwnd);

    // The window's pixels as the screen shows them now, and once they no
    // longer change (what was painted has reached the server).
    Picture Shot(HWND hwnd) { return Screen().Capture(ScreenRectOf(hwnd)); }
    Picture SettledShot(HWND hwnd);
    // Waits until the screen shows the window as `expected`; false when it
    // still differs at the deadline.
    bool PumpUntilShown(HWND hwnd, const Picture& expected, int ms = 2000);

private:
    class Watchdog;
    std::unique_ptr<Watchdog> watchdog_;
    std::optional<Desktop> desktop_;
    std::vector<std::unique_ptr<gdi_test::ResourceModule>> modules_;
    std::vector<HWND> windows_;
    HINSTANCE previousResources_ = nullptr;
};

}  // namespace x11_test
