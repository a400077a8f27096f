// The program itself run in this process on an X server with a window
// manager, and a person at its keyboard and mouse on a thread and a server
// connection of their own: keys at a person's pace, what the desktop shows
// (which window has the keyboard, where a window stands), and questions to
// the layer asked on the user-interface thread while the program runs its
// own loop (or a dialog's).
#pragma once

#include "X11Desktop.h"
#include "X11Test.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class COrvalenDoc;

namespace x11_test {

constexpr int kPauseMs = 150;          // between a person's keys
constexpr int kTypingMs = 15;          // between the characters of a text
constexpr int kShowsWithinMs = 20000;  // a dialog or menu opening, the program under the sanitizers on a loaded machine
constexpr int kClosesWithinMs = 3000;  // "at once", with room for a loaded machine

// Work the person hands to the user-interface thread, which a timer of the
// main window runs (the dialogs run loops of their own, which hand the timer
// its messages).
struct UiThreadWork {
    std::mutex lock;
    std::function<void()> task;     // guarded by lock
    std::function<void()> opening;  // guarded by lock: runs a modal loop of its own
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
};

// What the layer says of its active window.
struct LayerView {
    std::wstring active;       // the active window's caption
    bool focusInside = false;  // the focus is on the active window or one of its controls
};

class Person {
public:
    Person(UiThreadWork& work, HWND main, std::wstring mainTitle)
        : work_(work), main_(main), mainTitle_(std::move(mainTitle)) {}

    const std::wstring& MainTitle() const { return mainTitle_; }
    HWND Main() const { return main_; }

    void Tap(Key key);
    // At a person's pace: a file dialog completes names as they are typed.
    void Type(const std::string& text);
    void With(Key modifier, Key key);
    void With(Key modifier, char letter);
    // A menu of the menu bar by its mnemonic, then an item by its own. A
    // person lets go of Alt once the menu shows (the menu, which has the
    // keyboard then, hears the release), or at once.
    enum class AltUp { OnceTheMenuShows, AtOnce };
    void Menu(char menu, char item, AltUp altUp = AltUp::OnceTheMenuShows);
    // Alt and the menu's mnemonic alone; false when no menu showed in time.
    bool OpenMenu(char menu);
    bool MenuShown() { return screen_.PopupShown(); }
    // Menus and submenus open at once.
    int MenusShown() { return screen_.PopupsShown(); }
    void Click(POINT screen);
    void RightClick(POINT screen);
    // The left button pressed there and held, as a drag starts; let go
    // where the pointer is, as it ends.
    void Press(POINT screen);
    void Release();
    void MoveMouse(POINT screen);

    // Until the window of that title (empty: one without a title) has the
    // desktop's keyboard focus; false when the time ran out first.
    bool KeyboardOn(const std::wstring& title, int ms = kShowsWithinMs);
    std::wstring Focused();
    Picture Capture(const RECT& screen) { return screen_.Capture(screen); }
    bool Listed(const std::wstring& title) { return screen_.ScreenRectOf(title).has_value(); }
    // Until the window manager no longer lists the window of that title: the
    // keys may come back before it has heard that the window went.
    bool Unlisted(const std::wstring& title, int ms = kClosesWithinMs) {
        return Within(ms, [&] { return !Listed(title); });
    }
    std::optional<RECT> FrameOf(const std::wstring& title) { return screen_.ScreenRectOf(title); }
    std::vector<std::uint64_t> WindowsTitled(const std::wstring& title) { return screen_.WindowsTitled(title); }
    RECT Screen() { return screen_.Screen(); }

    // Runs the task on the user-interface thread; false when it did not run in time.
    bool OnUiThread(std::function<void()> task);
    // Starts a task that runs until its dialog ends (a modal dialog of the
    // program's that no menu of the plain program opens) on the
    // user-interface thread; false when it did not start in time.
    bool OpenOnUiThread(std::function<void()> opening);
    // The layer's active window and focus now.
    std::optional<LayerView> Layer();
    // A window that would not close: its cancel, else its close.
    void Rescue();

    // x11_test::Within, asked from the person's thread.
    static bool Within(int ms, const std::function<bool()>& done) { return x11_test::Within(ms, done); }

private:
    static void Pause();

    Desktop screen_;
    UiThreadWork& work_;
    HWND main_;
    std::wstring mainTitle_;
};

// A test of the program on a generated trace of one source with numeric
// signals, made in a folder of its own for each test; a demonstration's
// (every data type, a camera's video, a minute of samples) when `demo`.
class TraceOnX11 : public OnX11 {
protected:
    TraceOnX11(std::string name, int numericSignals, bool demo = false)
        : name_(std::move(name)), numericSignals_(numericSignals), demo_(demo) {}
    void SetUp() override;
    void TearDown() override;

    // The main window maximised, the trace opened in it: its document.
    COrvalenDoc* OpenMaximised(CMainFrame* frame);
    // A copy of the trace under another name beside it (a demonstration's
    // copy names the same video), opened: its document.
    COrvalenDoc* OpenCopy(const std::string& name);
    // The folder the trace is in, which the test's other files may share.
    const std::string& Folder() const { return folder_; }

private:
    std::string name_;
    int numericSignals_;
    bool demo_;
    std::string folder_;
    std::wstring trace_;
};

// Runs the program (with the profile the test process has) until the person
// is done: `prepare` runs on the user-interface thread once the main frame is
// up, then the person acts once the main window has the keyboard; whatever
// the person left open is closed, then the main window. The program's exit
// code.
int RunProgramWithPerson(const std::function<void(CMainFrame*)>& prepare, const std::function<void(Person&)>& act);

}  // namespace x11_test
