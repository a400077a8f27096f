// The X server the x11 tests run on (started for them by x11_session), seen
// from the test's side: real input through the XTEST extension, as a person's
// mouse and keyboard give it, and the screen's pixels as the server holds
// them. Xlib stays inside X11Desktop.cpp: its macros (None, Status, True,
// ...) would meet the window layer's names.
#pragma once

#include "platform/user/handles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace x11_test {

// Keys the tests press, by what the key shows.
enum class Key { Alt, Control, Shift, Tab, Space, Return, Escape, Up, Down, Left, Right, End, F10 };

// A part of the screen: pixels 0x00RRGGBB, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool operator==(const Picture&) const = default;
};

// How many pixels of two pictures of one size differ.
int DifferentPixels(const Picture& a, const Picture& b);

class Desktop {
public:
    // The program runs on an X server through Qt's xcb platform.
    static bool Available();

    Desktop();
    ~Desktop();  // lets go of whatever key or button is still held
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Each call reaches the server before it returns.
    void MoveMouse(POINT screen);
    void Button(bool down, int button = 1);
    void Click(POINT screen);
    void KeyDown(Key key);
    void KeyUp(Key key);
    void Tap(Key key);
    // Types the text (printable ASCII) on a US keyboard, Shift where a
    // character needs it.
    void Type(const std::string& text);
    // Lets go of every button and key the server holds down, whoever pressed
    // them: a person's process that ended with a button held (a drag) leaves
    // it down for the next test.
    void LetGoOfWhatIsHeld();

    Picture Capture(const RECT& screen);
    // The whole screen, in screen pixels.
    RECT Screen();
    // Where the server shows the top-level window of that title (its client
    // window, as the window manager keeps it), in screen pixels.
    std::optional<RECT> ScreenRectOf(const std::wstring& title);
    // The top-level windows of that title the window manager keeps (the
    // server's ids).
    std::vector<std::uint64_t> WindowsTitled(const std::wstring& title);
    // The title of the top-level window that has the server's keyboard focus
    // (empty for a window without one); nothing when none of the clients the
    // window manager keeps has it.
    std::optional<std::wstring> FocusedTitle();
    // How many pop-ups (windows the window manager does not keep, as open
    // menus and submenus) show on the screen.
    int PopupsShown();
    bool PopupShown() { return PopupsShown() > 0; }
    // The logical resolution in the server's resources (Xft.dpi); 0 without one.
    int LogicalDpi();
    // Switches Caps Lock on or off at the server, without any key event.
    void LockCaps(bool on);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace x11_test
