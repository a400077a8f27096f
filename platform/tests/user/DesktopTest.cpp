// The window layer on the desktop's own events: Qt's mouse and key events
// become window messages, and a real window opens on an X11 display.
#include "RecordingWindows.h"

#include "platform/user/internal/state.h"
#include "platform/user/internal/widget.h"
#include "platform/user/platformwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform_desktop_test {

using recording::Messages;

namespace {

// Looks the window up while holding the registry's lock. A handle the registry does not find gives
// null, so the tests assert on the result before they use it.
QWidget* WidgetOf(HWND hwnd) {
    platform::user::Guard guard(platform::user::Reg().lock);
    platform::user::WindowPtr w = platform::user::Find(hwnd);
    return w ? w->widget : nullptr;
}

// A window with a child painted in the highlight colour at (20, 30)-(120, 90) of its client area.
struct PaintedTree {
    HWND top;
    HWND child;
};

PaintedTree MakePaintedTree(RECT where) {
    PaintedTree tree{};
    tree.top = recording::Create(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, where);
    tree.child = recording::Child(tree.top, 1, RECT{20, 30, 120, 90});
    // The handler goes in after both windows exist, because it needs the child's handle. It copies
    // that handle, since it outlives the local tree.
    recording::SetHandler([child = tree.child](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT || h != child)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // FillRect takes a system colour index plus one in place of a brush; the added one keeps
        // index 0 apart from a null brush.
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
        EndPaint(h, &ps);
        return 0;
    });
    // Lets the waiting paint messages reach the handler before the caller goes on.
    recording::Pump();
    return tree;
}

// Qt's held buttons describe the state after the event, so a press carries the left button and a
// release carries none. The event is delivered before sendEvent returns, though the window
// messages it causes may still wait for a pump.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint screen) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(screen)), QPointF(screen), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The link is resolved here, in this process, because /proc/self/exe read by a shell or by
// xvfb-run would name that program instead.
std::string ExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Walks PATH from colon to colon: "/usr/bin:/bin" has its colon at 8, so the first piece is
// "/usr/bin" and the next starts at 9, where no further colon ends the loop. An unset PATH finds
// nothing.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // The start may equal the length, after a trailing colon; substr then gives an empty piece,
    // which is skipped.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program))
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

class Desktop : public recording::Test {};

}  // namespace

TEST_F(Desktop, QtMouseAndKeyEventsBecomeWindowMessages) {
    PaintedTree tree = MakePaintedTree(RECT{40, 40, 340, 240});
    SetFocus(tree.child);
    // Creating and focusing the windows left records of their own, which are dropped before the
    // input starts.
    recording::Log().clear();
    POINT origin{0, 0};
    ClientToScreen(tree.child, &origin);
    // This is point (5, 6) of the child's client area in screen coordinates; the button message
    // must carry (5, 6) again, although the event goes to the top-level widget.
    QPoint at(origin.x + 5, origin.y + 6);
    // The events reach the top-level widget; the layer finds the child itself.
    QWidget* widget = WidgetOf(tree.top);
    ASSERT_TRUE(widget);
    SendMouse(widget, QEvent::MouseButtonPress, at);
    SendMouse(widget, QEvent::MouseButtonRelease, at);
    // The key code and the text travel separately: WM_KEYDOWN carries the virtual key 'B', WM_CHAR
    // the typed 'b'.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(widget, &release);
    recording::Pump();
    EXPECT_EQ(Messages(tree.child, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    auto down = recording::Records(tree.child, {WM_LBUTTONDOWN});
    EXPECT_EQ(down[0].lParam, MAKELPARAM(5, 6));
    auto typed = recording::Records(tree.child, {WM_KEYDOWN, WM_CHAR});
    EXPECT_EQ(typed[0].wParam, static_cast<WPARAM>('B'));
    EXPECT_EQ(typed[1].wParam, static_cast<WPARAM>(L'b'));
}

// Alt held for Alt+F and let go while the menu that opened has the keyboard
// (another widget of the program), or while another program has it: the
// layer never hears the release of a window of its own, yet Alt is up, and
// Escape that follows is Escape, not Alt+Escape.
struct MissedRelease {
    const char* name;
    bool heardByAnotherWidget;  // else by another program
};

class DesktopKeys : public Desktop, public ::testing::WithParamInterface<MissedRelease> {};

// The layer's widget hears Alt go down but not up. With another widget of the program, the release
// alone must clear Alt; with another program, the first hint is the Escape event, which carries no
// modifier.
TEST_P(DesktopKeys, AModifierLetGoWhereTheLayerDidNotHearItIsUp) {
    PaintedTree tree = MakePaintedTree(RECT{40, 40, 340, 240});
    SetFocus(tree.child);
    QWidget* widget = WidgetOf(tree.top);
    ASSERT_TRUE(widget);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(widget, &altDown);
    recording::Pump();
    // The top bit of the SHORT means down, so a held key reads as negative and a released one as
    // zero or more.
    ASSERT_LT(GetAsyncKeyState(VK_MENU), 0) << "Alt is down";
    if (GetParam().heardByAnotherWidget) {
        QWidget menu;  // stands for the pop-up menu, which has the keyboard while it runs
        // The release still carries AltModifier, so the modifiers of this event alone do not show
        // that Alt is up.
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(&menu, &altUp);
        EXPECT_GE(GetAsyncKeyState(VK_MENU), 0) << "Alt is up as soon as the program heard it";
    }
    recording::Log().clear();
    QKeyEvent escapeDown(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &escapeDown);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &escapeUp);
    recording::Pump();
    // The filter includes the WM_SYSKEY messages, so an Escape wrongly taken as Alt+Escape would
    // show up here instead of being left out.
    EXPECT_EQ(Messages(tree.child, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    auto pressed = recording::Records(tree.child, {WM_KEYDOWN});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(pressed[0].lParam & (1 << 29), 0) << "no Alt in the key's context";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
}

// The lambda turns each case's name into the last part of the test's name, so the names must keep
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Releases, DesktopKeys,
                         ::testing::Values(MissedRelease{"HeardByAPopUpOfTheProgram", true},
                                           MissedRelease{"HeardByAnotherProgram", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs in two processes. The outer one starts this same executable under xvfb-run, filtered to
// this test, and takes its exit status as the result; the environment variable tells the inner one
// to do the real work and keeps it from starting another.
TEST_F(Desktop, RealWindowOpensOnAnX11Display) {
    if (std::getenv("ORVALEN_REAL_WINDOW_INNER") == nullptr) {
        if (!OnPath("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed";
        // The platform is chosen through the environment because Qt reads it when the application
        // object is created. The quotes keep a path with spaces in one piece.
        std::string command = "xvfb-run -a env QT_QPA_PLATFORM=xcb ORVALEN_REAL_WINDOW_INNER=1 '" + ExecutablePath() +
                              "' --gtest_filter=Desktop.RealWindowOpensOnAnX11Display";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    // Inside the X server: the same code, on the xcb platform.
    PaintedTree tree = MakePaintedTree(RECT{60, 70, 360, 270});
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget* widget = WidgetOf(tree.top);
    // A widget has no window handle until its native window is created, and the loop below
    // dereferences it.
    ASSERT_TRUE(widget && widget->windowHandle());
    // Waits (without a fixed sleep) until the X server shows the window.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!widget->windowHandle()->isExposed() && std::chrono::steady_clock::now() < deadline)
        WaitMessage(), recording::Pump();
    ASSERT_TRUE(widget->windowHandle()->isExposed());
    POINT origin{0, 0};
    ClientToScreen(tree.child, &origin);
    QColor shown;
    DWORD expected = GetSysColor(COLOR_HIGHLIGHT);
    // An exposed window need not have its pixels on the screen yet, so one pixel inside the child
    // is grabbed until it has the highlight colour. On a timeout the last colour seen goes into
    // the failure message.
    while (std::chrono::steady_clock::now() < deadline) {
        recording::Pump();
        // Window id 0 makes Qt grab from the whole screen, so the position is in screen
        // coordinates and the test sees what the X server shows, not what the layer drew.
        QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, origin.x + 10, origin.y + 10, 1, 1).toImage();
        shown = screen.pixelColor(0, 0);
        if (RGB(shown.red(), shown.green(), shown.blue()) == expected)
            break;
        WaitMessage();
    }
    EXPECT_EQ(RGB(shown.red(), shown.green(), shown.blue()), expected);
    RECT r;
    GetWindowRect(tree.top, &r);
    EXPECT_EQ(r.left, 60);
    // The layer's window rectangle and Qt's geometry must name the same corner.
    EXPECT_EQ(widget->geometry().topLeft(), QPoint(60, 70));
}

TEST_F(Desktop, DesktopSizingStopsAtTheWindowsTrackingLimits) {
    HWND top = recording::Create(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO || h != top)
            return std::nullopt;
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{250, 150};
        return 0;
    });
    QWidget* widget = WidgetOf(top);
    ASSERT_TRUE(widget);
    struct Case {
        const char* what;
        QRect asked;     // what the desktop made of the window
        RECT expected;   // where the layer keeps it
    };
    // The minimum is 250 by 150. A width of 120 with the left edge kept at 100 grows to the right
    // edge 350. In the last case the right edge stays at 350, so the left one goes back from 300
    // to 100, and the height of 80 becomes 150, down to 250.
    const Case cases[] = {
        {"larger", QRect(100, 100, 350, 260), RECT{100, 100, 450, 360}},
        {"right edge below the limit", QRect(100, 100, 120, 260), RECT{100, 100, 350, 360}},
        {"left edge below the limit", QRect(300, 100, 50, 80), RECT{100, 100, 350, 250}},
    };
    // The cases share one window and depend on their order: the last one tells a moved left edge
    // from a moved right one by the rectangle 100 to 350 that the case before it left.
    for (const Case& c : cases) {
        widget->setGeometry(c.asked);
        recording::Pump();
        RECT r{};
        GetWindowRect(top, &r);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // The limit must reach the widget too, or the desktop's window and the layer's would
        // differ in size.
        EXPECT_EQ(widget->geometry(), platform::user::ToQRect(r)) << c.what;
    }
}

}  // namespace platform_desktop_test
