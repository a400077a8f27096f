/*
 * Drives dialogs and windows on the screen while pumping the test thread's messages itself.
 * OpenDialog leaves a hook in a static slot, the dialog procedure takes it with the first message
 * and files each WM_COMMAND in a static map by window handle, and CommandsOf and EndedWith read
 * that map. PumpUntil is the loop under the other pumping waits. TearDown empties the map after
 * destroying the windows, since the records outlive the fixture object.
 */
#include "X11Test.h"

#include "platform/user/messagequeue.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace x11_test {

namespace fixture {

struct DialogRecord {
    std::vector<Command> commands;
    int endedWith = 0;
    DialogHook hook;
};

std::map<HWND, DialogRecord>& Dialogs() {
    static std::map<HWND, DialogRecord> dialogs;
    return dialogs;
}

// The hook waits here between CreateDialog and the dialog's first message.
DialogHook& PendingHook() {
    static DialogHook hook;
    return hook;
}

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& dialogs = Dialogs();
    auto found = dialogs.find(dialog);
    if (found == dialogs.end()) {
        found = dialogs.emplace(dialog, DialogRecord{}).first;
        // Creation sends messages before CreateDialogParamW returns, so the record and its hook
        // are set up here, not in OpenDialog.
        found->second.hook = std::move(PendingHook());
        // A moved-from std::function has an unspecified value; the reset keeps the next dialog
        // from taking this hook.
        PendingHook() = nullptr;
    }
    if (found->second.hook)
        found->second.hook(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        found->second.commands.push_back(Command{id, code});
        // Only the first closing click counts: IDOK followed by IDCANCEL leaves endedWith at IDOK,
        // though both are in commands. The dialog is hidden, not destroyed, so a test can still
        // inspect it.
        if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED && !found->second.endedWith) {
            found->second.endedWith = id;
            ShowWindow(dialog, SW_HIDE);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void PumpOnce() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool handled = false;
        // A message goes to the first dialog that owns its window and accepts it; dispatching it
        // again below would handle it twice.
        for (const auto& [dialog, record] : Dialogs())
            if (IsWindow(dialog) && (dialog == msg.hwnd || IsChild(dialog, msg.hwnd)) &&
                IsDialogMessageW(dialog, &msg)) {
                handled = true;
                break;
            }
        if (handled)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The presses a window has handled whole, counted behind its own procedure.
WNDPROC g_pressedProc = nullptr;
int g_presses = 0;

LRESULT CALLBACK CountingPressesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window's own procedure runs first, so the count rises only when it has returned.
    const LRESULT result = CallWindowProcW(g_pressedProc, hwnd, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDOWN ||
        message == WM_NCLBUTTONDBLCLK)
        ++g_presses;
    return result;
}

}  // namespace fixture

// Ends the process when the test it watches runs longer than any of these
// tests should (each takes a few seconds), so that the other processes'
// results still come in time.
class OnX11::Watchdog {
    // Room for one dialog that is slow to show on a loaded machine.
    static constexpr std::chrono::seconds kLongest{60};

public:
    explicit Watchdog(std::string test)
        : test_(std::move(test)), thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              // The predicate is checked under the lock before waiting, so a test that finishes
              // before this thread gets here is not missed.
              if (!done_.wait_for(lock, kLongest, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s did not finish within %lld s; the process ends\n", test_.c_str(),
                               static_cast<long long>(kLongest.count()));
                  std::fflush(stderr);
                  // _Exit runs no destructors or exit handlers, which could block on the stuck
                  // test thread; hence the explicit flush before it.
                  std::_Exit(3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::string test_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Declared last: members are initialised in this order, and the thread uses the mutex,
    // condition and flag at once.
    std::thread thread_;
};

// Defined here, where Watchdog is complete, as unique_ptr needs to delete it.
OnX11::OnX11() = default;
OnX11::~OnX11() = default;

void OnX11::SetUp() {
    if (!Desktop::Available())
        GTEST_SKIP() << "runs on an X server: x11_session -- <this program>";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Started before the desktop and reset last in TearDown, so the limit covers connecting and
    // cleaning up too.
    watchdog_ = std::make_unique<Watchdog>(std::string(test->test_suite_name()) + "." + test->name());
    desktop_.emplace();
    previousResources_ = AfxGetResourceHandle();
}

void OnX11::TearDown() {
    desktop_.reset();  // nothing stays held
    // Newest first, so a window goes before the ones created ahead of it; IsWindow passes over
    // those already gone.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (IsWindow(*it))
            DestroyWindow(*it);
    windows_.clear();
    for (const auto& [dialog, record] : fixture::Dialogs())
        if (IsWindow(dialog))
            DestroyWindow(dialog);
    if (Desktop::Available())
        PumpFor(50);
    // Cleared only after the pump: a late message to a dialog without a record would create a new
    // one.
    fixture::Dialogs().clear();
    AfxSetResourceHandle(previousResources_);
    modules_.clear();
    watchdog_.reset();
}

bool Within(int ms, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void OnX11::PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Pumps, asks done(), then looks at the clock, so even ms = 0 gives one full round.
bool OnX11::PumpUntil(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        fixture::PumpOnce();
        if (done())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        // Waits for input, but 10 ms at most, so done() is asked again without any message: 300 ms
        // left waits 10, 4 ms left waits 4.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left, 10)), QS_ALLINPUT);
    }
}

HWND OnX11::OpenDialog(const std::string& script, int id, HWND owner, DialogHook hook) {
    modules_.push_back(std::make_unique<gdi_test::ResourceModule>());
    HINSTANCE module = modules_.back()->Compile(script);
    fixture::PendingHook() = std::move(hook);
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), owner, fixture::RecordingDialogProc, 0);
    // Drops a hook that no dialog took because creation failed early.
    fixture::PendingHook() = nullptr;
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
        ShowWindow(dialog, SW_SHOW);
        // Shown when the server says so: mapped, placed by the window manager, exposed.
        PumpFor(300);
    }
    return dialog;
}

// A handle without a record gets an empty one. The reference stays valid as other dialogs are
// added, until TearDown clears the map.
const std::vector<Command>& OnX11::CommandsOf(HWND dialog) { return fixture::Dialogs()[dialog].commands; }

int OnX11::EndedWith(HWND dialog) { return fixture::Dialogs()[dialog].endedWith; }

bool OnX11::DoubleClickOn(HWND hwnd, POINT screen) {
    Screen().MoveMouse(screen);
    PumpFor(100);
    fixture::g_presses = 0;
    fixture::g_pressedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(fixture::CountingPressesProc)));
    Screen().Click(screen);
    const bool arrived = PumpUntil([] { return fixture::g_presses > 0; });
    // The procedure goes back before the second click, which the window then handles uncounted.
    // The first press may have destroyed the window.
    if (IsWindow(hwnd))
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(fixture::g_pressedProc));
    // Sent even when the first press did not arrive; nothing is pumped afterwards, so the caller
    // pumps to have it handled.
    Screen().Click(screen);
    return arrived;
}

HWND OnX11::Keep(HWND hwnd) {
    EXPECT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
}

Picture OnX11::SettledShot(HWND hwnd) {
    Picture last = Shot(hwnd);
    // Two equal shots 50 ms apart count as settled. After 40 rounds, at least 2 s, the latest shot
    // is returned even if the window still changes.
    for (int round = 0; round < 40; ++round) {
        PumpFor(50);
        Picture now = Shot(hwnd);
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

bool OnX11::PumpUntilShown(HWND hwnd, const Picture& expected, int ms) {
    return PumpUntil([&] { return Shot(hwnd) == expected; }, ms);
}

POINT OnX11::CentreOf(HWND hwnd) {
    const RECT r = ScreenRectOf(hwnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT OnX11::OnScreen(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

RECT OnX11::ScreenRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT OnX11::ClientOnScreen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Maps the RECT as two points: a 200x100 client area at (104, 130) becomes 104, 130, 304, 230.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace x11_test
