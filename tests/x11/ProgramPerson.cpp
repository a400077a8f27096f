/*
 * Runs the program on the calling thread and a simulated person on a second one. Keys and mouse go
 * through the person's own desktop connection; questions to the program's windows go into the
 * slots of a UiThreadWork, which a timer of the main window empties on the user-interface thread
 * while the person polls an atomic flag. RunProgramWithPerson ties these together and must set the
 * shared pointer and the timer before the person starts. The fixture makes a trace in a temporary
 * folder for such a run and removes it afterwards.
 */
#include "ProgramPerson.h"

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "platform/win32/utf8.h"
#include "tests/app/ScriptedProgram.h"
#include "tools/TraceGenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace x11_test {

namespace {

// A timer callback gets no argument of ours, so the work is reached through this pointer. It
// points at a local of RunProgramWithPerson, which allows one run at a time.
UiThreadWork* g_work = nullptr;

void CALLBACK RunHandedWork(HWND, UINT, UINT_PTR, DWORD) {
    std::function<void()> task, opening;
    {
        // Swapping empties both slots, so a later tick does not run the same work again. The lock
        // ends before the calls: an opening runs a modal loop in which this timer fires again, and
        // would deadlock on a lock still held.
        std::lock_guard<std::mutex> guard(g_work->lock);
        task.swap(g_work->task);
        opening.swap(g_work->opening);
    }
    if (task) {
        task();
        // Set after the task, so that what it wrote is complete when the waiting thread sees the
        // flag.
        g_work->done = true;
    }
    if (opening) {
        // Set before the call, which returns only when the dialog has ended.
        g_work->opened = true;
        opening();
    }
}

constexpr UINT_PTR kWorkTimer = 1;
constexpr UINT kWorkTimerMs = 50;

}  // namespace

void Person::Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs)); }

void Person::Tap(Key key) {
    screen_.Tap(key);
    Pause();
}

void Person::Type(const std::string& text) {
    for (char c : text) {
        screen_.Type(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(kTypingMs));
    }
    Pause();
}

void Person::With(Key modifier, Key key) {
    screen_.KeyDown(modifier);
    screen_.Tap(key);
    screen_.KeyUp(modifier);
    Pause();
}

void Person::With(Key modifier, char letter) {
    screen_.KeyDown(modifier);
    screen_.Type(std::string(1, letter));
    screen_.KeyUp(modifier);
    Pause();
}

void Person::Menu(char menu, char item, AltUp altUp) {
    screen_.KeyDown(Key::Alt);
    screen_.Type(std::string(1, menu));
    if (altUp == AltUp::AtOnce)
        screen_.KeyUp(Key::Alt);
    EXPECT_TRUE(Within(kShowsWithinMs, [&] { return screen_.PopupShown(); })) << "Alt+" << menu << " opens a menu";
    Pause();
    screen_.KeyUp(Key::Alt);
    Pause();
    Type(std::string(1, item));
}

bool Person::OpenMenu(char menu) {
    screen_.KeyDown(Key::Alt);
    screen_.Type(std::string(1, menu));
    // Sampled while Alt is still down; the result does not tell whether the menu outlived the
    // release.
    const bool shown = Within(kShowsWithinMs, [&] { return screen_.PopupShown(); });
    Pause();
    screen_.KeyUp(Key::Alt);
    Pause();
    return shown;
}

void Person::MoveMouse(POINT screen) {
    screen_.MoveMouse(screen);
    Pause();
}

void Person::Click(POINT screen) {
    screen_.MoveMouse(screen);
    Pause();
    screen_.Click(screen);
    Pause();
}

void Person::RightClick(POINT screen) {
    constexpr int kRightButton = 3;
    screen_.MoveMouse(screen);
    Pause();
    screen_.Button(true, kRightButton);
    screen_.Button(false, kRightButton);
    Pause();
}

void Person::Press(POINT screen) {
    screen_.MoveMouse(screen);
    Pause();
    screen_.Button(true);
    Pause();
}

void Person::Release() {
    screen_.Button(false);
    Pause();
}

bool Person::KeyboardOn(const std::wstring& title, int ms) {
    // With no focused window the optional is empty and equals no title, not even the empty one.
    return Within(ms, [&] { return screen_.FocusedTitle() == title; });
}

std::wstring Person::Focused() { return screen_.FocusedTitle().value_or(L"(no window)"); }

bool Person::OnUiThread(std::function<void()> task) {
    // Reset before the hand-over: the timer may run the task as soon as the lock is free, and a
    // later reset would wipe out its answer.
    work_.done = false;
    {
        std::lock_guard<std::mutex> guard(work_.lock);
        work_.task = std::move(task);
    }
    return Within(kShowsWithinMs, [&] { return work_.done.load(); });
}

// Returns while the opening is still running, so whatever it captures by reference must outlive
// the dialog.
bool Person::OpenOnUiThread(std::function<void()> opening) {
    work_.opened = false;
    {
        std::lock_guard<std::mutex> guard(work_.lock);
        work_.opening = std::move(opening);
    }
    return Within(kShowsWithinMs, [&] { return work_.opened.load(); });
}

std::optional<LayerView> Person::Layer() {
    LayerView view;
    // The active window and the focus belong to a thread, hence the question is asked on the
    // user-interface thread.
    if (!OnUiThread([&] {
            HWND active = GetActiveWindow();
            wchar_t caption[256] = {};
            if (active)
                GetWindowTextW(active, caption, 256);
            HWND focus = GetFocus();
            view.active = caption;
            // IsChild is false for a window and itself, so focus on the active window needs its
            // own test.
            view.focusInside = active && focus && (focus == active || IsChild(active, focus));
        }))
        return std::nullopt;
    return view;
}

void Person::Rescue() {
    OnUiThread([main = main_] {
        HWND active = GetActiveWindow();
        if (!active || active == main)
            return;
        // Sent, not posted, so the cancel has been handled before IsWindow looks; the close is
        // posted and waits until this task has returned.
        SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (IsWindow(active))
            PostMessageW(active, WM_CLOSE, 0, 0);
    });
}

void TraceOnX11::SetUp() {
    OnX11::SetUp();
    // A skip in the base SetUp returns only from that function.
    if (IsSkipped())
        return;
    namespace fs = std::filesystem;
    // mkdtemp replaces the X's in place, so the string must be writable; the name "requests" gives
    // "orvalen-requests-" and six characters.
    std::string pattern = (fs::temp_directory_path() / ("orvalen-" + name_ + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = numericSignals_;
    options.samplesPerSignal = demo_ ? 60'000 : 2000;  // a minute to play, 1 ms apart
    options.demo = demo_;
    trace_ = platform::Utf8ToWide((fs::path(folder_) / (name_ + ".ovtrace")).string());
    ASSERT_EQ(tools::GenerateTrace(trace_, options), DM::StorageResult::Ok);
}

void TraceOnX11::TearDown() {
    // Empty when SetUp skipped or failed before the folder existed.
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
    OnX11::TearDown();
}

COrvalenDoc* TraceOnX11::OpenMaximised(CMainFrame* frame) {
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    return dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(trace_.c_str()));
}

COrvalenDoc* TraceOnX11::OpenCopy(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(folder_) / (name + ".ovtrace");
    fs::copy_file(fs::path(platform::WideToUtf8(trace_)), copy, fs::copy_options::overwrite_existing);
    return dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(platform::Utf8ToWide(copy.string()).c_str()));
}

int RunProgramWithPerson(const std::function<void(CMainFrame*)>& prepare, const std::function<void(Person&)>& act) {
    UiThreadWork work;
    g_work = &work;
    std::thread person;
    // The program runs its own loop until the person closes its main window.
    app_test::CScriptedProgram program;
    program.closeAfterScript = false;
    program.script = [&](CMainFrame* frame) {
        if (prepare)
            prepare(frame);
        HWND main = frame->GetSafeHwnd();
        CString mainTitle;
        frame->GetWindowText(mainTitle);
        // Started before the person's thread, so its first question already finds a timer.
        SetTimer(main, kWorkTimer, kWorkTimerMs, RunHandedWork);
        // The handle and title are copied because the script returns while the thread goes on; the
        // work and `act` outlive it through the join below.
        person = std::thread([&, main, mainTitle = std::wstring(mainTitle.GetString())] {
            Person at(work, main, mainTitle);
            if (at.KeyboardOn(mainTitle)) {
                act(at);
                // Whatever is still open ends; the last resort is a layer window's cancel.
                for (int attempt = 0; attempt < 4 && !at.KeyboardOn(mainTitle, 1000); ++attempt) {
                    if (attempt < 2)
                        at.Tap(Key::Escape);
                    else
                        at.Rescue();
                }
            } else {
                ADD_FAILURE() << "the main window never had the keyboard; it is with "
                              << platform::WideToUtf8(at.Focused());
            }
            // Reached on both branches, since the program does not close by itself after the
            // script.
            PostMessageW(main, WM_CLOSE, 0, 0);
        });
    };
    const int code = app_test::RunProgram();
    // Not joinable if the script never ran. The join comes before the pointer is cleared and
    // `work` goes out of scope, as the person uses both.
    if (person.joinable())
        person.join();
    g_work = nullptr;
    return code;
}

}  // namespace x11_test
