#include "views/util/ThreadPool.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "document/CGuiSignal.h"
#include "foundation/gui/Thread.h"

namespace vis::util {

namespace {
ThreadPool g_pool;
}  // namespace

ThreadPool::Environment ThreadPool::MachineEnvironment() {
    return Environment{
        [] { return std::thread::hardware_concurrency(); },
        [](std::function<void()> body) { return std::thread(std::move(body)); },
    };
}

ThreadPool::ThreadPool() : ThreadPool(MachineEnvironment()) {}

ThreadPool::ThreadPool(Environment environment) : m_environment(std::move(environment)) {}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    for (Task* task : m_queue)
        delete task;
    m_queue.clear();
}

ThreadPool& ThreadPool::Global() { return g_pool; }

bool ThreadPool::IsStarted() {
    std::lock_guard lock(m_mutex);
    return !m_workers.empty();
}

int ThreadPool::GetWorkerCount() {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_workers.size());
}

bool ThreadPool::Start(int n) {
    std::lock_guard lock(m_mutex);
    if (!m_workers.empty())
        return true;
    // The counts stay: a pause taken before the start still holds after it.
    m_stop = false;
    const unsigned hardware = m_environment.hardwareThreads ? m_environment.hardwareThreads() : 0;
    const int spare = hardware > 1 ? static_cast<int>(std::min(hardware - 1, 4096u)) : 1;
    const int count = std::max(1, std::min(spare, n));
    m_workers.reserve(static_cast<std::size_t>(count));  // so a started thread is always kept
    for (int i = 0; i < count; ++i) {
        try {
            m_workers.push_back(m_environment.startThread([this] { WorkerLoop(); }));
        } catch (...) {
            // Out of threads (or of memory for one more): run with those that started.
            break;
        }
    }
    return !m_workers.empty();
}

void ThreadPool::Submit(Task* task) {
    if (task == nullptr)
        return;
    {
        std::lock_guard lock(m_mutex);
        try {
            m_queue.push_back(task);
        } catch (...) {
            delete task;
            throw;
        }
    }
    m_work.notify_one();
}

void ThreadPool::Pause() {
    RefuseWhileHoldingSamples("Pause");
    std::unique_lock lock(m_mutex);
    PauseLocked(lock);
}

void ThreadPool::Resume() {
    std::lock_guard lock(m_mutex);
    ResumeLocked();
}

void ThreadPool::RemoveIf(const Predicate& predicate) {
    RefuseWhileHoldingSamples("RemoveIf");
    std::vector<Task*> removed;
    {
        std::unique_lock lock(m_mutex);
        PauseLocked(lock);
        // The walk keeps the mutex: no caller can change the queue meanwhile.
        bool remove = false;
        bool goOn = true;
        try {
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                predicate(*it, remove, goOn);
                if (remove) {
                    removed.push_back(*it);
                    it = m_queue.erase(it);
                } else {
                    ++it;
                }
                if (!goOn)
                    break;
            }
        } catch (...) {
            ResumeLocked();
            lock.unlock();
            for (Task* task : removed)
                delete task;
            throw;
        }
    }
    // Still paused: the tasks' destructors (which end their drawing in the
    // data types) run without the pool's mutex and while no worker runs.
    for (Task* task : removed)
        delete task;
    Resume();
}

std::size_t ThreadPool::GetQueuedCount() {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

int ThreadPool::GetPauseCount() {
    std::lock_guard lock(m_mutex);
    return m_pauseCount;
}

void ThreadPool::PauseLocked(std::unique_lock<std::mutex>& lock) {
    if (m_pauseCount++ == 0)
        m_idle.wait(lock, [this] { return m_runningCount == 0; });
}

void ThreadPool::ResumeLocked() {
    if (--m_pauseCount == 0)
        m_work.notify_all();
}

void ThreadPool::RefuseWhileHoldingSamples(const char* operation) {
    if (CGuiSignal::BlocksHeldByThisThread() > 0)
        throw std::logic_error(std::string("ThreadPool::") + operation +
                               " while this thread holds a sample block: a render worker may be waiting for it");
}

void ThreadPool::WorkerLoop() {
    // The name tells the render workers apart in process lists and profiles.
    SetThreadName(static_cast<DWORD>(-1), "Render worker");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stop || (!m_queue.empty() && m_pauseCount == 0); });
        if (m_stop)
            return;
        Task* task = m_queue.front();
        m_queue.pop_front();
        ++m_runningCount;
        lock.unlock();

        int result = Task::kFinished;
        try {
            result = task->Run();
        } catch (...) {
            // A task that throws is over; the worker goes on with the others.
            result = Task::kFinished;
        }

        if (result != Task::kAgainFirst && result != Task::kAgainLast) {
            // Still counted as running, so a pause waits for the destructor
            // too (it ends the drawing in the data type).
            delete task;
            task = nullptr;
        }

        lock.lock();
        if (result == Task::kAgainFirst)
            m_queue.push_front(task);
        else if (result == Task::kAgainLast)
            m_queue.push_back(task);
        --m_runningCount;
        m_idle.notify_all();
    }
}

}  // namespace vis::util
