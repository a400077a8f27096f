// ThreadPool is the small pool of render workers that draws the graph's
// curves off the user-interface thread: one queue of tasks, each doing a
// bounded step of work per call and telling the pool whether to queue it
// again at the front (urgent), at the back, or to delete it. The program has
// one pool (Global); the curve panel starts it and submits one render task per
// row that needs drawing.
//
// Threads: Submit, Pause, Resume and RemoveIf come from the user-interface
// thread only; workers never call back into the pool. Pause returns only when
// no worker is inside a task's Run, and no task starts until the matching
// Resume, so the caller may then touch what tasks use (bitmaps, the queue).
// A task's Run may take a signal's sample lock; therefore the caller of Pause
// and RemoveIf must hold none itself (a worker could be waiting for it while
// the caller waits for the worker): both refuse such a call with
// std::logic_error instead of hanging.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vis::util {

class ThreadPool {
public:
    class Task {
    public:
        // What Run answers.
        static constexpr int kFinished = 0;    // the pool deletes the task
        static constexpr int kAgainFirst = 1;  // queued again at the front
        static constexpr int kAgainLast = 2;   // queued again at the back

        virtual ~Task() = default;
        // One bounded step, on a worker thread without the pool's mutex. An
        // exception ends the task as if it had finished.
        virtual int Run() = 0;
    };

    // What the pool asks of the machine; tests pass their own.
    struct Environment {
        // The number of hardware threads; 0 when unknown.
        std::function<unsigned()> hardwareThreads;
        // Starts a thread that runs body; may throw (std::system_error when
        // the system refuses one more thread).
        std::function<std::thread(std::function<void()> body)> startThread;
    };
    static Environment MachineEnvironment();

    // Called as remove = false, goOn = true before the first task; the pool
    // does not reset them between calls.
    using Predicate = std::function<void(Task* task, bool& remove, bool& goOn)>;

    ThreadPool();
    explicit ThreadPool(Environment environment);
    // Stops the workers after the step each is running (that task is queued or
    // deleted as usual), then deletes every queued task without running it.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The program's one pool, made during static initialisation.
    static ThreadPool& Global();

    bool IsStarted();
    // Starts min(hardware threads - 1, n) workers, at least one; nothing when
    // workers exist. A thread that cannot be started ends the starting: the
    // pool runs with those that did start. False when no worker runs.
    bool Start(int n);
    int GetWorkerCount();

    // Takes the task (null is ignored) and queues it at the back. While paused
    // it waits for the last Resume.
    void Submit(Task* task);
    // Pauses nest; only the first waits until no worker is inside Run.
    void Pause();
    void Resume();
    // Walks the queue from the front under a pause and deletes each task the
    // predicate marks, until goOn turns false or the queue ends.
    void RemoveIf(const Predicate& predicate);

    // Tasks queued (not those running).
    std::size_t GetQueuedCount();
    // Outstanding pauses, counted from the moment a pause begins to wait.
    int GetPauseCount();

private:
    // Implementation details follow.
    void WorkerLoop();
    // With the mutex held; waits for idleness when this is the first pause.
    void PauseLocked(std::unique_lock<std::mutex>& lock);
    void ResumeLocked();
    static void RefuseWhileHoldingSamples(const char* operation);

    Environment m_environment;
    bool m_stop = false;
    int m_pauseCount = 0;
    int m_runningCount = 0;
    std::vector<std::thread> m_workers;
    std::condition_variable m_work;  // idle workers wait here
    std::condition_variable m_idle;  // a pausing thread waits here for m_runningCount == 0
    std::mutex m_mutex;              // guards everything above and the queue
    std::list<Task*> m_queue;        // owned; front runs next
};

}  // namespace vis::util
