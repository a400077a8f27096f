// The session's end on SIGTERM, SIGHUP and SIGINT: a handler that only
// writes the signal into a pipe, and a thread that reads it and ends the
// session, so that the windows hear of it on their own threads. The windows
// have kSessionEndDeadline to save and close; then the process ends whatever
// their threads are doing (one may be in a call that does not return).
// The program's saves are all or nothing (a commit at one write), so a save
// cut short by the end leaves what was last saved; one under way at the
// deadline is waited for a moment, so that the report of lost work is true.
#include "platform/user/sessionend.h"

#include "platform/user/internal/foreign.h"
#include "platform/user/internal/state.h"
#include "platform/user/window.h"
#include "platform/win32/build_slowdown.h"
#include "platform/win32/program_log.h"
#include "platform/win32/standard_error.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// How long the end waits for a step that takes moments (a save under way,
// the sockets' removal, the log's lines, the lines queued for standard
// error) before it goes on without it: standard error may be a pipe nobody
// reads, and a thread that does not answer may hold a lock the step needs.
constexpr std::chrono::milliseconds kStepLimit{250 * kBuildSlowdown};
// The steps of the thread that ends the process, at most: the other thread
// that may come to end it gives it that long.
constexpr int kEndingSteps = 5;

std::atomic<bool> g_ending{false};
std::atomic<bool> g_processEnding{false};  // a thread of the end's is ending the process
int g_signalPipe[2] = {-1, -1};  // the handler writes, the watching thread reads

// What the windows save as they close, by key; guarded by g_unsavedLock,
// which is held for nothing but the map itself.
std::mutex g_unsavedLock;
std::map<const void*, std::wstring>& Unsaved() {
    static auto* unsaved = new std::map<const void*, std::wstring>();  // lives to the end
    return *unsaved;
}

// Held by a save of noted work through its commit and the note's removal,
// and by the end from its report of lost work on; lives to the end.
std::recursive_timed_mutex& SaveLock() {
    static auto* lock = new std::recursive_timed_mutex();
    return *lock;
}

// The end waits for the save lock, then has it or gave up. The lock is not
// fair: a thread that saves again and again takes it back on each release
// before the end's waiting thread runs, so a save that holds no save yet
// lets the end have it first.
std::atomic<bool> g_endWantsSaveLock{false};
std::atomic<bool> g_endTookSaveLock{false};  // or gave up waiting
thread_local int t_savesHeld = 0;  // NotedWorkSave nests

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

// Runs the step on a thread of its own and waits for it up to kStepLimit;
// a step not done by then goes on until the process ends, and one that
// throws is left out.
void RunWithinStepLimit(std::function<void()> step) {
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    try {
        std::thread([done, step = std::move(step)] {
            try {
                step();
            } catch (...) {
            }
            {
                std::lock_guard<std::mutex> hold(done->lock);
                done->done = true;
            }
            done->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return;  // no thread to spare: the step is left out
    }
    std::unique_lock<std::mutex> hold(done->lock);
    done->changed.wait_for(hold, kStepLimit, [&] { return done->done; });
}

// The deadline came before the windows closed: what they had not saved is
// named, each in a line of the program's log, and counted on standard error.
// The caller holds the save lock; else a save that holds it beyond its step
// may yet put its changes into the file, and the lines say so.
void ReportLostWork(bool saveUnderWay) {
    std::vector<std::wstring> lost;
    {
        std::lock_guard<std::mutex> hold(g_unsavedLock);
        for (const auto& [key, name] : Unsaved())
            lost.push_back(name);
    }
    if (!lost.empty())
        RunWithinStepLimit([lost, saveUnderWay] {
            for (const std::wstring& name : lost)
                WriteProgramLog(saveUnderWay ? L"The session ended while a save was under way: the changes to \"" +
                                                   name + L"\" since its last save may be lost"
                                             : L"The session ended before \"" + name +
                                                   L"\" was saved: its changes since its last save are lost");
        });
    WriteStandardError("the session ends: the windows did not close in time, the process ends without them; " +
                       std::to_string(lost.size()) + (lost.size() == 1 ? " document's" : " documents'") +
                       " changes not saved" + (saveUnderWay ? ", a save under way\n" : "\n"));
}

// The sockets through which other programs reach the windows go, then the
// process; after the deadline, what the windows had not saved is reported
// last, under the save lock, which no save gets back. The windows' thread
// and the deadline may both come here: the second gives the first the time
// its steps may take, then ends the process itself. Lines on standard error
// are waited for a step's time, never more.
[[noreturn]] void EndProcess(bool windowsClosed) {
    if (g_processEnding.exchange(true)) {
        std::this_thread::sleep_for(kEndingSteps * kStepLimit);
        ::_exit(0);
    }
    bool saveUnderWay = false;
    if (!windowsClosed) {
        g_endWantsSaveLock = true;
        saveUnderWay = !SaveLock().try_lock_for(kStepLimit);
        g_endTookSaveLock = true;
        g_endTookSaveLock.notify_all();
    }
    if (const auto hook = user::ForeignHooks().processEnding)
        RunWithinStepLimit(hook);
    RunWithinStepLimit([] { std::fflush(nullptr); });
    if (!windowsClosed)
        ReportLostWork(saveUnderWay);
    FlushStandardError(kStepLimit);
    ::_exit(0);
}

// Every window hears of the end on its own thread; then the process ends.
[[noreturn]] void CloseWindows() {
    for (HWND top : TopLevelWindows())
        if (IsWindow(top))
            SendMessageW(top, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EndProcess(true);
}

// The windows are told first, on a thread of their own, so that their saves
// start at once and one whose thread does not answer cannot hold the end
// past its deadline.
[[noreturn]] void EndSession(int signal) {
    g_ending = true;
    // A library's write to descriptor 2 from a window's thread never holds
    // its save, however slowly standard error is read.
    StopWaitingForStandardError();
    std::thread(CloseWindows).detach();
    WriteStandardError("signal " + std::to_string(signal) + ": the session ends\n");
    std::this_thread::sleep_for(kSessionEndDeadline);
    EndProcess(false);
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
        // A write to a pipe whose reader has gone (standard error piped into a
        // closed terminal's tee) fails with EPIPE instead of ending the
        // process before it saves.
        ::signal(SIGPIPE, SIG_IGN);
        // Standard output and error closed, the pipe would take their
        // numbers, and every line for them would read as a signal.
        HoldStandardDescriptors();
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

void NoteUnsavedWork(const void* key, const std::wstring& name) {
    std::lock_guard<std::mutex> hold(g_unsavedLock);
    Unsaved()[key] = name;
}

void ForgetUnsavedWork(const void* key) {
    std::lock_guard<std::mutex> hold(g_unsavedLock);
    Unsaved().erase(key);
}

bool IsUnsavedWorkNoted(const void* key) {
    std::lock_guard<std::mutex> hold(g_unsavedLock);
    return Unsaved().count(key) != 0;
}

NotedWorkSave::NotedWorkSave() {
    if (t_savesHeld == 0 && g_endWantsSaveLock)
        g_endTookSaveLock.wait(false);  // a step's time at most
    SaveLock().lock();
    ++t_savesHeld;
}

NotedWorkSave::~NotedWorkSave() {
    --t_savesHeld;
    SaveLock().unlock();
}

}  // namespace platform
