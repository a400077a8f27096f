// One thread writes standard error, with the lines others hand it, as many
// whole lines at once as a pipe keeps together. While a write of its waits
// (a full pipe, a stopped terminal), the program's lines queue up to the
// backlog and are dropped beyond it. Nobody else waits for standard error.
//
// Once the program takes descriptor 2 over, it is a pipe read by the keeper
// (internal/standard_error_keeper.h), a process of the program's own that
// writes to the standard error the process was given and outlives the
// program. The program's lines go into that pipe too, in one order with
// what the libraries write there, or where the pipe cannot take them whole,
// beside it with their place; neither way waits. The writer thread then
// serves a child made by fork, and a program whose keeper has gone.
#include "platform/win32/standard_error.h"

#include "platform/win32/internal/standard_error_keeper.h"

#include <algorithm>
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
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

// The sanitizers' runtime, in the test build only: where their reports go.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* descriptor);

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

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
// Without a lock, for a crash: bytes queued and not yet written or failed.
std::atomic<std::size_t> g_unwritten{0};

// Descriptor 2 taken over: the program's ways to its keeper, and how far
// the keeper has come. Made once, lives to the process's end; a child made
// by fork, and a program whose keeper has gone, go on without it.
struct Keeping {
    int pipeWithoutWait;  // into descriptor 2's pipe: a description of its own that never waits
    int side;             // the side channel's write end, which never waits
    std::size_t sideBudget;  // bytes of side messages the keeper may not have settled yet
    StandardErrorKeeperCounters* counters;
};
std::atomic<Keeping*> g_keeping{nullptr};
// Bytes written into the side channel; written under SideWriting(), read
// without it by a crash.
std::atomic<std::uint64_t> g_sideWritten{0};

std::mutex& SideWriting() {
    static auto* lock = new std::mutex();  // lives to the process's end, as its writers may
    return *lock;
}

// How often the program asks for the pipe's count again while the keeper is
// in the middle of a read (a moment each).
constexpr int kCountAttempts = 1000;

// Bytes written into descriptor 2's pipe so far: read by the keeper, or in
// the pipe now. Async-signal-safe.
std::uint64_t BytesIntoPipe(const Keeping& keeping) {
    StandardErrorKeeperCounters& counters = *keeping.counters;
    for (int attempt = 0;; ++attempt) {
        const std::uint64_t sequence = counters.readSequence.load();
        int inPipe = 0;
        if (::ioctl(keeping.pipeWithoutWait, FIONREAD, &inPipe) != 0)
            inPipe = 0;
        const std::uint64_t read = counters.pipeRead.load();
        if ((sequence % 2 == 0 && counters.readSequence.load() == sequence) || attempt == kCountAttempts)
            return read + static_cast<std::uint64_t>(inPipe);
        ::sched_yield();
    }
}

// Whether the keeper has settled what was written to descriptor 2 and
// beside it up to those counts. Async-signal-safe.
bool KeeperSettled(const Keeping& keeping, std::uint64_t pipe, std::uint64_t side) {
    return keeping.counters->pipeSettled.load() >= pipe && keeping.counters->sideSettled.load() >= side;
}

// Whether waiting for the keeper is in vain: standard error takes nothing,
// and the keeper writes the lines in its time (after the process if need
// be) or drops them. Async-signal-safe.
bool KeeperWaitsInVain(const Keeping& keeping) { return keeping.counters->takesNothing.load(); }

// Lives to the process's end: its writer may be in a write that never
// returns. A child made by fork has no writer thread: it starts with a queue
// of its own.
LineQueue*& LineQueueOfProcess() {
    static LineQueue* queue = new LineQueue();
    return queue;
}

LineQueue& TheLineQueue() { return *LineQueueOfProcess(); }

// In a child made by fork: a queue of its own, and the standard error the
// process was given at 2 again, so that a program it runs has it rather
// than the pipe; the keeper is its parent's, and hears of the parent's end
// only once no child holds the side channel.
void NewLineQueueInChild() {
    LineQueueOfProcess() = new LineQueue();
    g_unwritten = 0;
    if (Keeping* keeping = g_keeping.exchange(nullptr)) {
        ::dup2(g_given, STDERR_FILENO);
        ::close(keeping->pipeWithoutWait);
        ::close(keeping->side);
    }
}

void StartNewQueueInForkedChildren() {
    static std::once_flag forks;
    std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, NewLineQueueInChild); });
}

// The keeper has gone (it cannot have ended while the program holds its
// pipes; it was killed): descriptor 2 is standard error again, and the
// writer thread writes the program's lines.
void GoOnWithoutKeeper(Keeping* keeping) {
    if (g_keeping.compare_exchange_strong(keeping, nullptr))
        ::dup2(g_given, STDERR_FILENO);
}

enum class Handed { Done, KeeperGone };

// Through descriptor 2's pipe, behind what the libraries wrote before, as
// one piece; where it is full now, or the line too long to stay whole in
// it, beside the pipe, behind what the pipe holds now, which the keeper may
// not have taken yet (an earlier line of the program's among it). Beside
// the pipe, what exceeds the backlog is dropped.
Handed HandToKeeper(const Keeping& keeping, const std::string& line) {
    if (line.size() <= PIPE_BUF) {
        ssize_t put;
        do
            put = ::write(keeping.pipeWithoutWait, line.data(), line.size());
        while (put < 0 && errno == EINTR);
        if (put == static_cast<ssize_t>(line.size()))
            return Handed::Done;
        if (put < 0 && errno == EPIPE)
            return Handed::KeeperGone;
    }
    std::lock_guard<std::mutex> hold(SideWriting());
    const std::size_t bytes = kSideHeaderBytes + line.size();
    if (g_sideWritten - keeping.counters->sideSettled.load() + bytes > keeping.sideBudget)
        return Handed::Done;
    unsigned char header[kSideHeaderBytes];
    PutSideHeader(header, BytesIntoPipe(keeping), static_cast<std::uint32_t>(line.size()));
    iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(line.data()), line.size()}};
    ssize_t put;
    do
        put = ::writev(keeping.side, parts, 2);
    while (put < 0 && errno == EINTR);
    // The budget keeps room in the side channel: a message goes whole, and
    // one that did not would spoil those behind it.
    if (put != static_cast<ssize_t>(bytes))
        return Handed::KeeperGone;
    g_sideWritten += bytes;
    return Handed::Done;
}

// The whole text, or as much as standard error takes before it fails. A
// standard error that another program made non-blocking is waited for.
void WriteWholeText(const std::string& text) {
    const int given = g_given;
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

void WriteLastLines() { FlushStandardError(kLastLinesWait); }

// The process's start: before the program's static objects, which may open
// files.
[[gnu::constructor(101)]] void HoldDescriptorsAtStart() { HoldStandardDescriptors(); }

// What a takeover makes before the keeper starts, closed again where it
// cannot start.
struct KeepersMaking {
    int pipe[2] = {-1, -1};
    int side[2] = {-1, -1};
    int given = -1;
    int pipeWithoutWait = -1;
    void* memory = MAP_FAILED;
    void* counters = MAP_FAILED;

    ~KeepersMaking() {
        for (const int descriptor : {pipe[0], pipe[1], side[0], side[1], given, pipeWithoutWait})
            if (descriptor >= 0)
                ::close(descriptor);
        if (memory != MAP_FAILED)
            ::munmap(memory, StandardErrorKeeperMemoryBytes());
        if (counters != MAP_FAILED)
            ::munmap(counters, sizeof(StandardErrorKeeperCounters));
    }

    bool Make() {
        if (::pipe2(pipe, O_CLOEXEC) != 0 || ::pipe2(side, O_CLOEXEC) != 0)
            return false;
        // As much as a pipe holds unless told otherwise, and no more: what
        // it holds as the session ends, the keeper keeps.
        ::fcntl(pipe[1], F_SETPIPE_SZ, static_cast<int>(kStandardErrorBacklog));
        // The side channel holds the program's backlog with room to spare,
        // so that a message never goes in part.
        ::fcntl(side[1], F_SETPIPE_SZ, static_cast<int>(2 * kStandardErrorBacklog));
        given = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        // A way into the pipe of its own, which never waits: the same pipe
        // opened again.
        pipeWithoutWait =
            ::open(("/proc/self/fd/" + std::to_string(pipe[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        memory = ::mmap(nullptr, StandardErrorKeeperMemoryBytes(), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        counters = ::mmap(nullptr, sizeof(StandardErrorKeeperCounters), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return given >= 0 && pipeWithoutWait >= 0 && memory != MAP_FAILED && counters != MAP_FAILED &&
               SideBudget() > 0 && ::fcntl(side[1], F_SETFL, O_NONBLOCK) == 0;
    }

    // The program's backlog, or less where the side channel holds less.
    std::size_t SideBudget() const {
        const int size = ::fcntl(side[1], F_GETPIPE_SZ);
        return size > 2 * PIPE_BUF ? std::min(kStandardErrorBacklog, static_cast<std::size_t>(size) - PIPE_BUF) : 0;
    }
};

}  // namespace

void WriteStandardError(std::string line) {
    if (line.empty())
        return;
    if (Keeping* keeping = g_keeping.load()) {
        if (HandToKeeper(*keeping, line) == Handed::Done)
            return;
        GoOnWithoutKeeper(keeping);
    }
    LineQueue& queue = TheLineQueue();
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.bytes + line.size() > kStandardErrorBacklog || !HasWriter(queue))
            return;
        queue.bytes += line.size();
        g_unwritten += line.size();
        queue.lines.push_back(std::move(line));
        ++queue.handed;
    }
    queue.changed.notify_all();
}

bool FlushStandardError(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // What was written to descriptor 2 so far, the lines beside it with it.
    if (Keeping* keeping = g_keeping.load()) {
        const std::uint64_t pipe = BytesIntoPipe(*keeping);
        const std::uint64_t side = g_sideWritten;
        constexpr std::chrono::milliseconds kLook{1};
        while (!KeeperSettled(*keeping, pipe, side)) {
            if (Clock::now() >= deadline || KeeperWaitsInVain(*keeping) || g_keeping.load() != keeping)
                return false;
            std::this_thread::sleep_for(kLook);
        }
    }
    LineQueue& queue = TheLineQueue();
    std::unique_lock<std::mutex> hold(queue.lock);
    const unsigned long long handed = queue.handed;
    return queue.changed.wait_until(hold, deadline, [&] { return queue.done >= handed; });
}

void StopWaitingForStandardError() {
    Keeping* keeping = g_keeping.load();
    if (keeping == nullptr)
        return;
    std::lock_guard<std::mutex> hold(SideWriting());
    unsigned char message[kSideHeaderBytes];
    PutSideHeader(message, 0, kSessionEndsLength);
    ssize_t put;
    do
        put = ::write(keeping->side, message, sizeof message);
    while (put < 0 && errno == EINTR);
    if (put == static_cast<ssize_t>(sizeof message))
        g_sideWritten += sizeof message;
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
        KeepersMaking making;
        if (!making.Make())
            return false;
        auto* counters = new (making.counters) StandardErrorKeeperCounters();
        std::fflush(stderr);
        // No fork handler runs: the keeper takes no lock and calls no
        // allocator, whatever another thread held at the fork.
        const pid_t keeper = ::_Fork();
        if (keeper == 0)
            RunStandardErrorKeeper(making.pipe[0], making.side[0], *counters, making.memory);
        if (keeper < 0)
            return false;
        const std::size_t sideBudget = making.SideBudget();
        auto* keeping = new Keeping{std::exchange(making.pipeWithoutWait, -1), std::exchange(making.side[1], -1),
                                    sideBudget, counters};
        making.counters = MAP_FAILED;  // the keeper's and the program's, to the end
        g_given = std::exchange(making.given, -1);
        g_keeping = keeping;
        // Not close-on-exec at 2: a program started without a standard
        // error of its own would open its first file there. A child made by
        // fork gets the given one back (NewLineQueueInChild); a program a
        // library starts otherwise writes into the pipe, which the keeper
        // reads as long as anyone can write to it.
        ::dup2(making.pipe[1], STDERR_FILENO);
        // A sanitizer's report, made as the process dies, goes straight out.
        if (__sanitizer_set_report_fd != nullptr)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(g_given.load())));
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
    // The keeper writes what descriptor 2 took before, and the writer what
    // the program queued; the crash's report comes after them.
    ::dup2(given, STDERR_FILENO);
    const Keeping* keeping = g_keeping.load();
    const std::uint64_t pipe = keeping != nullptr ? BytesIntoPipe(*keeping) : 0;
    const std::uint64_t side = g_sideWritten;
    constexpr long kPauseNs = 5'000'000;
    for (long waited = 0; waited < kLastLinesWait.count() * 1'000'000; waited += kPauseNs) {
        const bool kept = keeping == nullptr || KeeperSettled(*keeping, pipe, side) || KeeperWaitsInVain(*keeping);
        if (kept && g_unwritten == 0)
            return;
        const timespec pause{0, kPauseNs};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace platform
