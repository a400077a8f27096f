// The session's end on SIGTERM, SIGHUP and SIGINT: a handler that only
// writes the signal into a pipe, and a thread that reads it and ends the
// session, so that the windows hear of it on their own threads. The windows
// have kWindowsDeadline to save and close; then the process ends whatever
// their threads are doing (one may be in a call that does not return).
// The program's saves are all or nothing (a commit at one write), so a save
// cut short by the end leaves what was last saved.
#include "platform/user/sessionend.h"

#include "platform/user/internal/foreign.h"
#include "platform/user/internal/state.h"
#include "platform/user/window.h"
#include "platform/win32/build_slowdown.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// How long the windows may take to save and close: a desktop waits a few
// seconds for its programs at logout before it kills them; saves take
// milliseconds, and a report import stops within moments.
constexpr std::chrono::seconds kWindowsDeadline{4 * kBuildSlowdown};

std::atomic<bool> g_ending{false};
int g_signalPipe[2] = {-1, -1};  // the handler writes, the watching thread reads

// Async-signal-safe: one byte into the pipe, errno as it was.
void OnSessionEndSignal(int signal) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    (void)!::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

std::vector<HWND> TopLevelWindows() {
    user::Guard guard(user::Reg().lock);
    return user::Reg().topLevels;
}

// The sockets through which other programs reach the windows go, then the
// process. The windows' thread and the deadline may both come here: the
// second waits for the first to end the process.
[[noreturn]] void EndProcess() {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;)
            ::pause();
    if (const auto hook = user::ForeignHooks().processEnding)
        hook();
    ::_exit(0);
}

// Every window hears of the end on its own thread; then the process ends.
[[noreturn]] void CloseWindows(int signal) {
    std::fprintf(stderr, "signal %d: the session ends\n", signal);
    for (HWND top : TopLevelWindows())
        if (IsWindow(top))
            SendMessageW(top, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    std::fflush(nullptr);
    EndProcess();
}

// The windows are told on a thread of their own, so that one whose thread
// does not answer cannot hold the end past its deadline.
[[noreturn]] void EndSession(int signal) {
    g_ending = true;
    std::thread(CloseWindows, signal).detach();
    std::this_thread::sleep_for(kWindowsDeadline);
    // Written without stdio: a thread that does not answer may hold a stream's lock.
    static constexpr char kLate[] =
        "the session ends: the windows did not close in time, the process ends without them\n";
    (void)!::write(STDERR_FILENO, kLate, sizeof kLate - 1);
    EndProcess();
}

void WatchSignals() {
    for (;;) {
        char byte = 0;
        const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        if (read == 1)
            EndSession(static_cast<unsigned char>(byte));
        if (read < 0 && errno != EINTR)
            return;
    }
}

}  // namespace

void EndSessionOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(g_signalPipe, O_CLOEXEC) != 0)
            return;
        std::thread(WatchSignals).detach();
        struct sigaction action {};
        action.sa_handler = OnSessionEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kSessionEndSignals)
            ::sigaction(signal, &action, nullptr);
    });
}

bool SessionIsEnding() { return g_ending; }

}  // namespace platform
