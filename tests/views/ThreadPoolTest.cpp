// The render pool with recording tasks: how many workers it starts for a
// machine, the order in which re-queued tasks run, pauses, removal and
// destruction against tasks that are running (held at gates, never timed).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "views/util/ThreadPool.h"

namespace views_test {
namespace {

using vis::util::ThreadPool;

// What tasks did, in order, from any thread.
class Journal {
public:
    // Called by workers and by the test's own thread. Task destructors write here too, so a
    // journal has to be declared before its pool and thus outlive it.
    void Add(std::string entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, so a test can search it while workers go on writing.
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Answers its script step by step (0 after it), writing "name" per step and
// "~name" when deleted; may wait at a gate inside its first step.
class RecordingTask : public ThreadPool::Task {
public:
    // The default script is a single step that ends the task. The journal is held by reference and
    // must outlive the task.
    RecordingTask(Journal& journal, std::string name, std::vector<int> script = {0}, int owner = 0)
        : owner(owner), m_journal(journal), m_name(std::move(name)), m_script(std::move(script)) {}
    ~RecordingTask() override {
        // The entry is written before the latch counts down, so a test woken by the latch finds it
        // in the journal.
        m_journal.Add("~" + m_name);
        if (deleted != nullptr)
            deleted->count_down();
    }
    int Run() override {
        // The pointer is cleared as it is used, so later steps neither signal again nor touch a
        // semaphore that may be gone. It is read without a lock and must be set before the task is
        // submitted.
        if (entered != nullptr)
            std::exchange(entered, nullptr)->release();
        // Waits after signalling, so a test that has acquired "entered" knows that this step is
        // running and held.
        if (gate != nullptr)
            std::exchange(gate, nullptr)->acquire();
        m_journal.Add(m_name);
        // Thrown after the entry is written, so a failing step still shows in the journal.
        if (throws)
            throw std::runtime_error("step failed");
        // The pool deletes the task on 0, puts it back at the front of the queue on 1 and at the
        // back on 2.
        return m_step < m_script.size() ? m_script[m_step++] : 0;
    }

    // Lets the RemoveIf tests pick tasks by a number instead of by name.
    const int owner;
    bool throws = false;
    // The semaphores and the latch belong to the test; null means that the task skips that signal
    // or wait.
    std::binary_semaphore* entered = nullptr;
    std::binary_semaphore* gate = nullptr;
    std::latch* deleted = nullptr;

private:
    Journal& m_journal;
    std::string m_name;
    std::vector<int> m_script;
    // Kept between calls, since the same object is queued again for its next step.
    std::size_t m_step = 0;
};

// Opens the gates once a pause has begun to wait for the running steps.
std::thread OpenWhenPausing(ThreadPool& pool, std::vector<std::binary_semaphore*> gates) {
    // Pause blocks its caller until running steps end, so another thread has to open the gates.
    // The pool is captured by reference, so the thread must be joined before the pool goes.
    return std::thread([&pool, gates] {
        // Opening earlier would let a step end before the pause, and the test would no longer show
        // that the pause waits.
        while (pool.GetPauseCount() == 0)
            std::this_thread::yield();
        for (std::binary_semaphore* gate : gates)
            gate->release();
    });
}

// Stands in for the system: one function reports the hardware threads, the other starts a thread
// or refuses. With failFrom 3, the counts 0, 1 and 2 succeed and the fourth request throws.
ThreadPool::Environment Machine(unsigned hardwareThreads, int* started = nullptr, int failFrom = -1) {
    return ThreadPool::Environment{
        [hardwareThreads] { return hardwareThreads; },
        [started, failFrom](std::function<void()> body) {
            // Gives the reference below a target when the caller doesn't count threads.
            static thread_local int dummy = 0;
            int& count = started != nullptr ? *started : dummy;
            // The same kind of error that std::thread throws when the system can't start another
            // thread.
            if (failFrom >= 0 && count >= failFrom)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++count;
            return std::thread(std::move(body));
        },
    };
}

// The expected number is the smaller of asked and hardware less one, but at least 1: 4 threads
// with 8 asked give 3, 16 with 8 give 8, and 16 with 0 give 1. An unknown count of 0 also gives 1.
// Refused threads lower the number further, down to none.
TEST(ThreadPool, StartsHardwareThreadsLessOneAtMostAsAskedAndAtLeastOne) {
    struct Case {
        unsigned hardware;  // 0: unknown
        int asked;
        int failFrom;  // threads the system grants; -1 all
        int workers;
    };
    const Case cases[] = {
        {0, 8, -1, 1}, {1, 8, -1, 1}, {2, 8, -1, 1}, {4, 8, -1, 3}, {9, 8, -1, 8}, {16, 8, -1, 8},
        {16, 3, -1, 3}, {16, 0, -1, 1},
        // Out of threads: the pool runs with those that started.
        {16, 8, 3, 3}, {16, 8, 1, 1}, {16, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hardware << " hardware threads, " << c.asked << " asked, "
                                        << c.failFrom << " granted");
        int started = 0;
        ThreadPool pool(Machine(c.hardware, &started, c.failFrom));
        EXPECT_EQ(pool.Start(c.asked), c.workers > 0);
        EXPECT_EQ(pool.GetWorkerCount(), c.workers);
        EXPECT_EQ(pool.IsStarted(), c.workers > 0);
        // A second start while workers exist changes nothing.
        if (c.workers > 0) {
            EXPECT_TRUE(pool.Start(c.asked));
            // The counter shows that no further thread was requested successfully.
            EXPECT_EQ(started, c.workers);
        }
    }
}

TEST(ThreadPool, ATaskAgainAtTheFrontRunsBeforeThoseBehindItOneAgainAtTheBackAfterThem) {
    Journal journal;
    ThreadPool pool(Machine(2));  // one worker, so the order is the queue's
    // One count for each task's deletion, so the wait ends when all three are finished.
    std::latch done(3);
    auto task = [&](const char* name, std::vector<int> script) {
        auto* t = new RecordingTask(journal, name, std::move(script));
        t->deleted = &done;
        return t;
    };
    // All three tasks must be queued before the worker takes one, or the order would depend on
    // timing. "front" then runs its three steps in a row, while "back" goes behind "last" after
    // its first.
    pool.Pause();
    pool.Submit(task("front", {1, 1, 0}));
    pool.Submit(task("back", {2, 0}));
    pool.Submit(task("last", {0}));
    ASSERT_TRUE(pool.Start(8));
    pool.Resume();
    done.wait();
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"front", "front", "front", "~front", "back", "last", "~last", "back", "~back"}));
}

TEST(ThreadPool, PausesNestAndATaskSubmittedWhilePausedWaitsForTheLastResume) {
    Journal journal;
    ThreadPool pool(Machine(4));
    ASSERT_TRUE(pool.Start(8));
    std::latch done(1);
    auto* waiting = new RecordingTask(journal, "waiting");
    waiting->deleted = &done;
    pool.Pause();
    pool.Pause();
    pool.Submit(waiting);
    // The count falls from 2 to 1, so the pool must stay paused.
    pool.Resume();
    // Still paused: the walk finds the task queued and never run.
    int seen = 0;
    // Used just to look at the queue: remove is set to false, so the task stays.
    pool.RemoveIf([&](ThreadPool::Task* task, bool& remove, bool&) {
        seen += task == waiting;
        remove = false;
    });
    EXPECT_EQ(seen, 1);
    // Neither a step nor a deletion was recorded.
    EXPECT_TRUE(journal.Entries().empty());
    pool.Resume();
    done.wait();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"waiting", "~waiting"}));
}

TEST(ThreadPool, PauseReturnsOnlyAfterTheRunningStepEnded) {
    Journal journal;
    ThreadPool pool(Machine(2));
    ASSERT_TRUE(pool.Start(8));
    std::binary_semaphore entered(0), gate(0);
    auto* running = new RecordingTask(journal, "step", {2, 0});
    running->entered = &entered;
    running->gate = &gate;
    pool.Submit(running);
    // Without this wait the pause could begin before a worker took the task, and there would be no
    // running step to wait for.
    entered.acquire();
    std::thread opener = OpenWhenPausing(pool, {&gate});
    pool.Pause();
    // Its place after "step" in the journal shows that Pause didn't return while the step was
    // held.
    journal.Add("paused");
    opener.join();
    // The step was back in the queue when the pause returned, and it stays there.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"step", "paused"}));
    // The first step answered 2, so the task is queued again, and the pause keeps it there.
    EXPECT_EQ(pool.GetQueuedCount(), 1u);
    pool.Resume();
}

TEST(ThreadPool, RemoveIfWaitsForRunningStepsAndRemovesThoseTasksWithTheQueuedOnes) {
    Journal journal;
    ThreadPool pool(Machine(3));  // two workers
    ASSERT_TRUE(pool.Start(8));
    std::binary_semaphore enteredA(0), gateA(0), enteredB(0), gateB(0);
    auto* a = new RecordingTask(journal, "a", {2, 2, 2}, 1);
    a->entered = &enteredA;
    a->gate = &gateA;
    auto* b = new RecordingTask(journal, "b", {1, 1, 1}, 2);
    b->entered = &enteredB;
    b->gate = &gateB;
    pool.Submit(a);
    pool.Submit(b);
    // Both workers must be held before "c" is submitted, or one of them could run it.
    enteredA.acquire();
    enteredB.acquire();
    pool.Submit(new RecordingTask(journal, "c", {0}, 1));  // waits: both workers are busy
    std::thread opener = OpenWhenPausing(pool, {&gateA, &gateB});
    // Every task of owner 1, including the one that was running.
    std::vector<int> walked;
    // The walk starts after both held steps have ended. "a" goes back behind "c" and "b" goes to
    // the front, whichever ends first, so the queue is b, c, a with the owners 2, 1, 1.
    pool.RemoveIf([&](ThreadPool::Task* task, bool& remove, bool&) {
        walked.push_back(static_cast<RecordingTask*>(task)->owner);
        remove = walked.back() == 1;
    });
    opener.join();
    // The running steps were back in the queue: b (again at the front) first.
    EXPECT_EQ(walked, (std::vector<int>{2, 1, 1}));
    // "b" stays in the pool and may run on, so the checks leave its entries alone.
    const auto entries = journal.Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "~a"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "~c"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "c"), 0);
    // a's step ended before its removal.
    EXPECT_LT(std::find(entries.begin(), entries.end(), "a"), std::find(entries.begin(), entries.end(), "~a"));
}

TEST(ThreadPool, RemoveIfThatStopsAtItsFirstMatchRemovesOnlyThatTask) {
    Journal journal;
    ThreadPool pool(Machine(2));
    // No worker is started in this test, so the queue changes through the walk alone.
    pool.Pause();
    for (auto [name, owner] : {std::pair{"x1", 1}, {"y", 2}, {"x2", 1}, {"x3", 1}})
        pool.Submit(new RecordingTask(journal, name, {0}, owner));
    int calls = 0;
    pool.RemoveIf([&](ThreadPool::Task* task, bool& remove, bool& goOn) {
        ++calls;
        // The first call passes over x1 although its owner matches, y has another owner, and the
        // third call removes x2 and stops. x3 is not visited.
        remove = static_cast<RecordingTask*>(task)->owner == 1 && calls > 1;
        goOn = !remove;
    });
    EXPECT_EQ(calls, 3);
    // Read without waiting, because the task is deleted before RemoveIf returns.
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"~x2"});
    EXPECT_EQ(pool.GetQueuedCount(), 3u);
    pool.Resume();
}

TEST(ThreadPool, DestroyingThePoolDeletesQueuedTasksWithoutRunningThem) {
    Journal journal;
    {
        ThreadPool pool(Machine(4));
        ASSERT_TRUE(pool.Start(8));
        // There is no matching Resume: the pool must also shut down while paused. Its tasks are
        // deleted in queue order.
        pool.Pause();
        pool.Submit(new RecordingTask(journal, "a"));
        pool.Submit(new RecordingTask(journal, "b"));
    }
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"~a", "~b"}));
}

TEST(ThreadPool, DestroyingThePoolWaitsForTheRunningStepAndThenDeletesItsTask) {
    Journal journal;
    std::binary_semaphore entered(0), gate(0);
    // Declared outside the block, as are the semaphores, because the thread may still be releasing
    // the gate while the pool is destroyed.
    std::thread opener;
    {
        ThreadPool pool(Machine(2));
        ASSERT_TRUE(pool.Start(8));
        auto* running = new RecordingTask(journal, "running", {2, 2, 2, 2});
        running->entered = &entered;
        running->gate = &gate;
        pool.Submit(running);
        entered.acquire();
        // Destruction waits for the held step, so the gate is opened from another thread.
        opener = std::thread([&] { gate.release(); });
    }
    opener.join();
    const auto entries = journal.Entries();
    ASSERT_FALSE(entries.empty());
    // The step may run again before the pool stops, so the number of "running" entries is open;
    // the first and last entries are certain.
    EXPECT_EQ(entries.front(), "running");
    EXPECT_EQ(entries.back(), "~running");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "~running"), 1);
}

TEST(ThreadPool, ATaskThatThrowsEndsAndTheWorkerGoesOnWithTheNext) {
    Journal journal;
    ThreadPool pool(Machine(2));
    ASSERT_TRUE(pool.Start(8));
    std::latch done(2);
    auto* failing = new RecordingTask(journal, "failing", {2});
    // The exception comes before the script is read, so the 2 that would queue the task again is
    // not returned.
    failing->throws = true;
    failing->deleted = &done;
    auto* next = new RecordingTask(journal, "next");
    next->deleted = &done;
    pool.Pause();
    pool.Submit(failing);
    pool.Submit(next);
    pool.Resume();
    done.wait();
    // The failing task is deleted before the worker takes the next one.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"failing", "~failing", "next", "~next"}));
}

TEST(ThreadPool, WithoutWorkersTasksWaitInTheQueue) {
    Journal journal;
    int started = 0;
    // With failFrom 0 even the first thread is refused, so Start reports false, yet the pool still
    // accepts tasks.
    ThreadPool pool(Machine(8, &started, 0));
    EXPECT_FALSE(pool.Start(8));
    pool.Submit(new RecordingTask(journal, "waiting"));
    pool.Pause();  // no worker to wait for
    EXPECT_EQ(pool.GetQueuedCount(), 1u);
    pool.Resume();
}

}  // namespace
}  // namespace views_test
