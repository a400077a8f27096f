// One thread writes standard error, with the lines others hand it; while a
// write of its waits (a full pipe, a stopped terminal), they queue up to the
// backlog and are dropped beyond it. Nobody else waits for standard error.
//
// Once the program takes descriptor 2 over, it is a pipe of the program's
// own whose writes never wait: a second thread empties it line by line into
// the same queue, and the writer writes to the standard error the process
// was given, kept at another number.
#include "platform/win32/standard_error.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// The sanitizers' runtime, in the test build only: where their reports go.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* descriptor);

namespace platform {
namespace {

struct LineQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> lines;
    std::size_t bytes = 0;         // of the lines queued
    unsigned long long handed = 0;  // lines taken into the queue
    unsigned long long done = 0;    // of those, written or failed
    bool writerRunning = false;
};

// Where the writer writes: descriptor 2, until the program takes it over;
// then the standard error the process was given, at a number of its own.
std::atomic<int> g_given{STDERR_FILENO};
// The read end of the pipe that descriptor 2 is once taken over; -1 before,
// and in a child made by fork, which leaves the pipe to its parent.
std::atomic<int> g_pipe{-1};
// Without a lock, for a crash: bytes queued and not yet written or failed,
// and whether a thread holds text it read from the pipe and has not queued.
std::atomic<std::size_t> g_unwritten{0};
std::atomic<bool> g_takingPipedText{false};

// Lives to the process's end: its writer may be in a write that never
// returns. A child made by fork has no writer thread: it starts with a queue
// of its own.
LineQueue*& LineQueueOfProcess() {
    static LineQueue* queue = new LineQueue();
    return queue;
}

LineQueue& TheLineQueue() { return *LineQueueOfProcess(); }

// One reader of the pipe at a time, so that its lines keep their order;
// lives to the process's end, as its reader may.
std::mutex& PipeReading() {
    static auto* lock = new std::mutex();
    return *lock;
}

void NewLineQueueInChild() {
    LineQueueOfProcess() = new LineQueue();
    g_unwritten = 0;
    g_pipe = -1;
}

void StartNewQueueInForkedChildren() {
    static std::once_flag forks;
    std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, NewLineQueueInChild); });
}

// The whole line, or as much as standard error takes before it fails.
void WriteWholeLine(const std::string& line) {
    const int given = g_given;
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t put = ::write(given, line.data() + written, line.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        written += static_cast<std::size_t>(put);
    }
}

void WriteQueuedLines() {
    // A pipe whose reader has gone answers EPIPE here, never SIGPIPE, in
    // programs that did not ignore it.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const timespec now{};
    LineQueue& queue = TheLineQueue();
    std::unique_lock<std::mutex> hold(queue.lock);
    for (;;) {
        queue.changed.wait(hold, [&] { return !queue.lines.empty(); });
        std::string line = std::move(queue.lines.front());
        queue.lines.pop_front();
        hold.unlock();
        WriteWholeLine(line);
        (void)::sigtimedwait(&pipeSignal, nullptr, &now);  // the one it raised, if any
        hold.lock();
        queue.bytes -= line.size();
        g_unwritten -= line.size();
        ++queue.done;
        queue.changed.notify_all();
    }
}

// Takes what the pipe holds now (a round of the backlog's size at most) and
// hands it to the writer line by line; false once nothing can write into
// the pipe any more.
bool TakePipedText() {
    const int pipe = g_pipe;
    if (pipe < 0)
        return false;
    std::lock_guard<std::mutex> hold(PipeReading());
    g_takingPipedText = true;
    std::string text;
    bool open = true;
    char buffer[4096];
    while (text.size() < kStandardErrorBacklog) {
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            open = got < 0;  // empty for now, or no writer left
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t lineBreak = text.find('\n', start);
        const std::size_t end = lineBreak == std::string::npos ? text.size() : lineBreak + 1;
        WriteStandardError(text.substr(start, end - start));
        start = end;
    }
    g_takingPipedText = false;
    return open;
}

void EmptyPipe(int pipe) {
    pollfd waiting{pipe, POLLIN, 0};
    for (;;) {
        if (::poll(&waiting, 1, -1) < 0 && errno != EINTR)
            return;
        if (!TakePipedText())
            return;
    }
}

void WriteLastLines() { FlushStandardError(kLastLinesWait); }

// The process's start: before the program's static objects, which may open
// files.
[[gnu::constructor(101)]] void HoldDescriptorsAtStart() { HoldStandardDescriptors(); }

}  // namespace

void WriteStandardError(std::string line) {
    if (line.empty())
        return;
    LineQueue& queue = TheLineQueue();
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.bytes + line.size() > kStandardErrorBacklog)
            return;
        if (!queue.writerRunning) {
            StartNewQueueInForkedChildren();
            try {
                std::thread(WriteQueuedLines).detach();
            } catch (const std::system_error&) {
                return;  // no thread to spare: the line is dropped
            }
            queue.writerRunning = true;
        }
        queue.bytes += line.size();
        g_unwritten += line.size();
        queue.lines.push_back(std::move(line));
        ++queue.handed;
    }
    queue.changed.notify_all();
}

bool FlushStandardError(std::chrono::milliseconds limit) {
    TakePipedText();
    LineQueue& queue = TheLineQueue();
    std::unique_lock<std::mutex> hold(queue.lock);
    const unsigned long long handed = queue.handed;
    return queue.changed.wait_for(hold, limit, [&] { return queue.done >= handed; });
}

void HoldStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number, so this one: those below are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

bool TakeOverStandardError() {
    static const bool taken = [] {
        HoldStandardDescriptors();
        StartNewQueueInForkedChildren();
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        const int given = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (given < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        std::fflush(stderr);
        g_given = given;
        g_pipe = ends[0];
        try {
            std::thread(EmptyPipe, ends[0]).detach();
        } catch (const std::system_error&) {
            g_pipe = -1;
            g_given = STDERR_FILENO;
            ::close(given);
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        // Not close-on-exec at 2: a program started without the layer's
        // spawn keeps a standard error.
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        // A sanitizer's report, made as the process dies, goes straight out.
        if (__sanitizer_set_report_fd != nullptr)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(given)));
        std::atexit(WriteLastLines);
        return true;
    }();
    return taken;
}

int GivenStandardError() { return g_given; }

void GiveBackStandardErrorAtCrash() {
    const int given = g_given;
    if (given == STDERR_FILENO)
        return;
    ::dup2(given, STDERR_FILENO);
    // The writer may yet write what it took: the pipe, which has no writer
    // now, empties into its queue, and the queue out.
    const int pipe = g_pipe;
    constexpr long kPauseNs = 5'000'000;
    for (long waited = 0; waited < kLastLinesWait.count() * 1'000'000; waited += kPauseNs) {
        int inPipe = 0;
        const bool pipeEmpty = pipe < 0 || ::ioctl(pipe, FIONREAD, &inPipe) != 0 || inPipe == 0;
        if (pipeEmpty && !g_takingPipedText && g_unwritten == 0)
            return;
        const timespec pause{0, kPauseNs};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace platform
