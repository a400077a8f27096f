// One thread writes standard error, with the lines others hand it, as many
// whole lines at once as a pipe keeps together. While a write of its waits
// (a full pipe, a stopped terminal), the program's lines queue up to the
// backlog and are dropped beyond it. Nobody else waits for standard error.
//
// Once the program takes descriptor 2 over, it is a pipe of the program's
// own, into which the program's lines go as well, in one order with what
// the libraries write there. A second thread, the drain, empties it a whole
// line at a time into the queue, and the writer writes to the standard
// error the process was given, kept at another number. While that takes
// bytes, however slowly, the drain waits for room in the queue: the pipe
// fills and a library's write waits for the drain, as it would for standard
// error itself, so every line arrives whole and in its order. Once a write
// has taken no byte for kStandardErrorStall, the drain drops what the pipe
// brings instead, until standard error takes bytes again: then nobody waits.
#include "platform/win32/standard_error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

// The sanitizers' runtime, in the test build only: where their reports go.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* descriptor);

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The lines of the pipe may fill half the backlog: the program's own lines
// find room behind a library's flood.
constexpr std::size_t kPipedBacklog = kStandardErrorBacklog / 2;
// How long a line the pipe brought without its end waits for the rest,
// which a library writes at once, before it goes on as it is.
constexpr std::chrono::milliseconds kOpenLineWait{20};
// What the drain takes from the pipe at a time.
constexpr std::size_t kPipeReadBytes = 64 * 1024;

struct LineQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> lines;
    std::size_t bytes = 0;         // of the lines queued
    unsigned long long handed = 0;  // lines taken into the queue
    unsigned long long done = 0;    // of those, written or failed
    bool writerRunning = false;
    // The program's lines that did not go through the pipe (full, or the
    // line too long to stay whole in it), each behind the bytes written
    // into the pipe before it: queued once the drain has settled those.
    std::deque<std::pair<unsigned long long, std::string>> behindPipe;
    std::size_t bytesBehindPipe = 0;
};

// Where the writer writes: descriptor 2, until the program takes it over;
// then the standard error the process was given, at a number of its own.
std::atomic<int> g_given{STDERR_FILENO};
// The read end of the pipe that descriptor 2 is once taken over; -1 before,
// and in a child made by fork, which leaves the pipe to its parent.
std::atomic<int> g_pipe{-1};
// The program's own way into that pipe, whose writes never wait (a
// description of its own, non-blocking): its lines and the libraries' keep
// the order in which they were written.
std::atomic<int> g_pipeWithoutWait{-1};
// Without a lock, for a crash: bytes queued and not yet written or failed;
// bytes the drain read from the pipe, and of those the ones it queued or
// dropped (the rest it holds).
std::atomic<std::size_t> g_unwritten{0};
std::atomic<unsigned long long> g_pipedRead{0};
std::atomic<unsigned long long> g_pipedSettled{0};
// Since when (the steady clock's count) the writer's write has taken no
// byte; 0 while it writes nothing.
std::atomic<Clock::rep> g_writeWaitingSince{0};

Clock::rep Now() { return Clock::now().time_since_epoch().count(); }

// Lives to the process's end: its writer may be in a write that never
// returns. A child made by fork has no writer thread: it starts with a queue
// of its own.
LineQueue*& LineQueueOfProcess() {
    static LineQueue* queue = new LineQueue();
    return queue;
}

LineQueue& TheLineQueue() { return *LineQueueOfProcess(); }

// Taken around each read of the pipe, so that the bytes in it and the bytes
// read from it are told together; lives to the process's end, as its reader
// may.
std::mutex& PipeReading() {
    static auto* lock = new std::mutex();
    return *lock;
}

// In a child made by fork: a queue of its own, and the standard error the
// process was given at 2 again, so that a program it runs has it rather
// than the pipe, which ends with this process.
void NewLineQueueInChild() {
    LineQueueOfProcess() = new LineQueue();
    g_unwritten = 0;
    g_pipedRead = 0;
    g_pipedSettled = 0;
    g_writeWaitingSince = 0;
    if (g_pipe >= 0)
        ::dup2(g_given, STDERR_FILENO);
    g_pipe = -1;
    g_pipeWithoutWait = -1;
}

void StartNewQueueInForkedChildren() {
    static std::once_flag forks;
    std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, NewLineQueueInChild); });
}

// The whole text, or as much as standard error takes before it fails. A
// standard error that another program made non-blocking is waited for.
void WriteWholeText(const std::string& text) {
    const int given = g_given;
    g_writeWaitingSince = Now();
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t put = ::write(given, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{given, POLLOUT, 0};
            if (::poll(&room, 1, -1) < 0 && errno != EINTR)
                break;
            continue;
        }
        if (put <= 0)
            break;
        written += static_cast<std::size_t>(put);
        g_writeWaitingSince = Now();
    }
    g_writeWaitingSince = 0;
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
        // Whole lines, no more than a pipe writes in one piece, so that
        // nobody else's write to the same place comes between them.
        std::string text = std::move(queue.lines.front());
        queue.lines.pop_front();
        unsigned long long taken = 1;
        while (!queue.lines.empty() && text.size() + queue.lines.front().size() <= PIPE_BUF) {
            text += queue.lines.front();
            queue.lines.pop_front();
            ++taken;
        }
        hold.unlock();
        WriteWholeText(text);
        (void)::sigtimedwait(&pipeSignal, nullptr, &now);  // the one it raised, if any
        hold.lock();
        queue.bytes -= text.size();
        g_unwritten -= text.size();
        queue.done += taken;
        queue.changed.notify_all();
    }
}

// With the queue's lock held: whether its writer runs (started here when
// it does not yet).
bool HasWriter(LineQueue& queue) {
    if (queue.writerRunning)
        return true;
    StartNewQueueInForkedChildren();
    try {
        std::thread(WriteQueuedLines).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to spare
    }
    queue.writerRunning = true;
    return true;
}

// With the queue's lock held.
void Enqueue(LineQueue& queue, std::string line) {
    queue.bytes += line.size();
    g_unwritten += line.size();
    queue.lines.push_back(std::move(line));
    ++queue.handed;
}

// With the queue's lock held: the lines behind the pipe whose bytes ahead
// of them are settled go into the queue, after those bytes' lines, in the
// order they came.
void QueueLinesNoLongerBehindPipe(LineQueue& queue) {
    for (auto held = queue.behindPipe.begin(); held != queue.behindPipe.end();) {
        if (held->first > g_pipedSettled) {
            ++held;
            continue;
        }
        // Counted as unwritten since it came.
        queue.bytesBehindPipe -= held->second.size();
        queue.bytes += held->second.size();
        queue.lines.push_back(std::move(held->second));
        ++queue.handed;
        held = queue.behindPipe.erase(held);
    }
}

// Bytes written into the pipe so far: read from it, or in it now.
unsigned long long BytesIntoPipe(int pipe) {
    std::lock_guard<std::mutex> hold(PipeReading());
    int inPipe = 0;
    if (::ioctl(pipe, FIONREAD, &inPipe) != 0)
        inPipe = 0;
    return g_pipedRead + static_cast<unsigned long long>(inPipe);
}

// Whether standard error took no byte of the writer's write for the stall's
// time; else when it will have.
bool TakesNothing(Clock::time_point& until) {
    const Clock::rep since = g_writeWaitingSince;
    const Clock::time_point now = Clock::now();
    until = (since == 0 ? now : Clock::time_point(Clock::duration(since))) + kStandardErrorStall;
    return since != 0 && now >= until;
}

// Text the pipe brought, a line or a piece of one: queued once there is
// room, or dropped when wanted is false or standard error takes nothing;
// whether it was queued.
bool SettlePipedText(std::string text, bool wanted) {
    LineQueue& queue = TheLineQueue();
    const std::size_t size = text.size();
    std::unique_lock<std::mutex> hold(queue.lock);
    bool queued = false;
    while (wanted && HasWriter(queue)) {
        if (queue.bytes == 0 || queue.bytes + size <= kPipedBacklog) {
            Enqueue(queue, std::move(text));
            queued = true;
            break;
        }
        Clock::time_point until;
        if (TakesNothing(until))
            break;
        queue.changed.wait_until(hold, until);
    }
    g_pipedSettled += size;
    QueueLinesNoLongerBehindPipe(queue);
    hold.unlock();
    queue.changed.notify_all();
    return queued;
}

// The pipe's text as the drain splits it: a line not ended yet, and whether
// the rest of a line goes too, its start having been dropped.
struct PipedText {
    std::string open;
    bool droppingRest = false;
};

void HandOn(PipedText& piped, std::string piece) {
    if (piece.empty())
        return;
    const bool ends = piece.back() == '\n';
    const bool dropped = !SettlePipedText(std::move(piece), !piped.droppingRest);
    piped.droppingRest = dropped && !ends;
}

// Hands on each whole line of the text read; a line longer than the
// drain holds goes on in pieces.
void HandOnLines(PipedText& piped, const char* text, std::size_t size) {
    piped.open.append(text, size);
    std::size_t start = 0;
    for (std::size_t end; (end = piped.open.find('\n', start)) != std::string::npos; start = end + 1)
        HandOn(piped, piped.open.substr(start, end + 1 - start));
    piped.open.erase(0, start);
    while (piped.open.size() >= kPipedBacklog) {
        HandOn(piped, piped.open.substr(0, kPipedBacklog));
        piped.open.erase(0, kPipedBacklog);
    }
}

ssize_t ReadPipe(int pipe, char* buffer, std::size_t size) {
    std::lock_guard<std::mutex> hold(PipeReading());
    const ssize_t got = ::read(pipe, buffer, size);
    if (got > 0)
        g_pipedRead += static_cast<unsigned long long>(got);
    return got;
}

// The drain: until nothing can write into the pipe any more.
void EmptyPipe(int pipe) {
    PipedText piped;
    const auto buffer = std::make_unique<char[]>(kPipeReadBytes);
    for (;;) {
        pollfd waiting{pipe, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, piped.open.empty() ? -1 : static_cast<int>(kOpenLineWait.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0) {
            HandOn(piped, std::exchange(piped.open, {}));
            continue;
        }
        const ssize_t got = ReadPipe(pipe, buffer.get(), kPipeReadBytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        HandOnLines(piped, buffer.get(), static_cast<std::size_t>(got));
    }
    HandOn(piped, std::move(piped.open));
}

void WriteLastLines() { FlushStandardError(kLastLinesWait); }

// The process's start: before the program's static objects, which may open
// files.
[[gnu::constructor(101)]] void HoldDescriptorsAtStart() { HoldStandardDescriptors(); }

}  // namespace

void WriteStandardError(std::string line) {
    if (line.empty())
        return;
    // Through the pipe, behind what the libraries wrote before, as one
    // piece; where it is full now, or the line too long to stay whole in
    // it, behind what the pipe holds now, which the drain may not have
    // taken yet (an earlier line of the program's among it).
    std::optional<unsigned long long> behind;
    if (const int pipe = g_pipe; pipe >= 0) {
        if (const int into = g_pipeWithoutWait; into >= 0 && line.size() <= PIPE_BUF) {
            ssize_t put;
            do
                put = ::write(into, line.data(), line.size());
            while (put < 0 && errno == EINTR);
            if (put == static_cast<ssize_t>(line.size()))
                return;
        }
        behind = BytesIntoPipe(pipe);
    }
    LineQueue& queue = TheLineQueue();
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.bytes + queue.bytesBehindPipe + line.size() > kStandardErrorBacklog || !HasWriter(queue))
            return;
        if (behind && *behind > g_pipedSettled) {
            queue.bytesBehindPipe += line.size();
            g_unwritten += line.size();
            queue.behindPipe.emplace_back(*behind, std::move(line));
            return;
        }
        Enqueue(queue, std::move(line));
    }
    queue.changed.notify_all();
}

bool FlushStandardError(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // What was written to descriptor 2 so far (the lines behind it with it).
    const int pipe = g_pipe;
    const unsigned long long piped = pipe >= 0 ? BytesIntoPipe(pipe) : 0;
    LineQueue& queue = TheLineQueue();
    std::unique_lock<std::mutex> hold(queue.lock);
    if (!queue.changed.wait_until(hold, deadline, [&] { return g_pipedSettled >= piped; }))
        return false;
    const unsigned long long handed = queue.handed;
    return queue.changed.wait_until(hold, deadline, [&] { return queue.done >= handed; });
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
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // The drain's end never waits; the writers' end waits for the drain.
        const int given = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (given < 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
            if (given >= 0)
                ::close(given);
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        // A way into the pipe of its own, which never waits: the same pipe
        // opened again.
        const int withoutWait =
            ::open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
            if (withoutWait >= 0)
                ::close(withoutWait);
            return false;
        }
        g_pipeWithoutWait = withoutWait;
        // Not close-on-exec at 2: a program started without a standard
        // error of its own would open its first file there. A child made
        // by fork gets the given one back (NewLineQueueInChild).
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
    // The drain takes what the pipe holds, and the writer writes it out.
    ::dup2(given, STDERR_FILENO);
    const int pipe = g_pipe;
    constexpr long kPauseNs = 5'000'000;
    for (long waited = 0; waited < kLastLinesWait.count() * 1'000'000; waited += kPauseNs) {
        int inPipe = 0;
        const bool pipeEmpty = pipe < 0 || ::ioctl(pipe, FIONREAD, &inPipe) != 0 || inPipe == 0;
        const unsigned long long settled = g_pipedSettled;
        if (pipeEmpty && settled == g_pipedRead && g_unwritten == 0)
            return;
        const timespec pause{0, kPauseNs};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace platform
