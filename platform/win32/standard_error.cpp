// One thread writes standard error, with the lines others hand it; while a
// write of its waits (a full pipe, a stopped terminal), they queue up to the
// backlog and are dropped beyond it. Nobody else waits for standard error.
#include "platform/win32/standard_error.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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

// Lives to the process's end: its writer may be in a write that never
// returns. A child made by fork has no writer thread: it starts with a queue
// of its own.
LineQueue*& LineQueueOfProcess() {
    static LineQueue* queue = new LineQueue();
    return queue;
}

LineQueue& TheLineQueue() { return *LineQueueOfProcess(); }

void NewLineQueueInChild() { LineQueueOfProcess() = new LineQueue(); }

// The whole line, or as much as standard error takes before it fails.
void WriteWholeLine(const std::string& line) {
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t put = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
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
        ++queue.done;
        queue.changed.notify_all();
    }
}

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
            static std::once_flag forks;
            std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, NewLineQueueInChild); });
            try {
                std::thread(WriteQueuedLines).detach();
            } catch (const std::system_error&) {
                return;  // no thread to spare: the line is dropped
            }
            queue.writerRunning = true;
        }
        queue.bytes += line.size();
        queue.lines.push_back(std::move(line));
        ++queue.handed;
    }
    queue.changed.notify_all();
}

bool FlushStandardError(std::chrono::milliseconds limit) {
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

}  // namespace platform
