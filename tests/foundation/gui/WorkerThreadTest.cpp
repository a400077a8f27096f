// CThread: commands posted to its message window run in order on the worker;
// starting fails cleanly when no thread can be made; stopping waits with a
// time-out and never kills; a queue that stays full refuses a command.
#include "foundation/gui/Thread.h"

#include "ThreadCreationRefused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace worker_thread_test {

namespace {

// What the commands of a test did: the order they ran in, on which threads,
// and how many were deleted.
struct Journal {
    std::mutex lock;
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::atomic<int> deleted{0};
};

class RecordingCommand : public COrvalenCommand {
public:
    RecordingCommand(Journal& journal, int index) : m_journal(journal), m_index(index) {}
    ~RecordingCommand() override { ++m_journal.deleted; }

    void Execute(UINT message, WPARAM wParam, LPARAM lParam) override {
        EXPECT_EQ(message, GetThreadCommandMessage());
        EXPECT_EQ(wParam, reinterpret_cast<WPARAM>(this));
        EXPECT_EQ(lParam, 0);
        std::lock_guard<std::mutex> hold(m_journal.lock);
        m_journal.order.push_back(m_index);
        m_journal.threads.push_back(GetCurrentThreadId());
    }

private:
    Journal& m_journal;
    int m_index;
};

// Holds its thread from the moment it runs until the test releases it.
class BlockingCommand : public COrvalenCommand {
public:
    BlockingCommand(HANDLE started, HANDLE release) : m_started(started), m_release(release) {}
    void Execute(UINT, WPARAM, LPARAM) override {
        SetEvent(m_started);
        WaitForSingleObject(m_release, INFINITE);
    }

private:
    HANDLE m_started;
    HANDLE m_release;
};

// A started worker held by a blocking command until Release.
class HeldWorker {
public:
    HeldWorker() {
        EXPECT_TRUE(thread.Start());
        EXPECT_TRUE(thread.PostCommand(new BlockingCommand(m_started, m_release)));
        WaitForSingleObject(m_started, INFINITE);
    }
    ~HeldWorker() {
        Release();
        thread.Stop(-1);
        CloseHandle(m_started);
        CloseHandle(m_release);
    }
    void Release() { SetEvent(m_release); }

    CThread thread;

private:
    HANDLE m_started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

std::vector<int> Sequence(int count) {
    std::vector<int> sequence(count);
    std::iota(sequence.begin(), sequence.end(), 0);
    return sequence;
}

}  // namespace

TEST(WorkerThread, CommandsRunInPostedOrderOnTheWorkerAndAreDeletedThere) {
    constexpr int kCommands = 200;
    Journal journal;
    CThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(GetThreadPriority(thread.m_hThread), THREAD_PRIORITY_BELOW_NORMAL);
    HWND window = thread.GetMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), thread.m_nThreadID);
    wchar_t text[64] = {};
    GetClassNameW(window, text, 64);
    EXPECT_STREQ(text, L"OrvalenThreadMsgWndClass");
    for (int i = 0; i < kCommands; ++i)
        ASSERT_TRUE(thread.PostCommand(new RecordingCommand(journal, i)));

    EXPECT_EQ(thread.Stop(-1), 0u);
    EXPECT_EQ(journal.order, Sequence(kCommands));
    EXPECT_EQ(journal.threads, std::vector<DWORD>(kCommands, thread.m_nThreadID));
    EXPECT_NE(thread.m_nThreadID, GetCurrentThreadId());
    EXPECT_EQ(journal.deleted, kCommands);
    EXPECT_EQ(thread.GetMessageWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST(WorkerThread, StartsAndStopsManyTimesAlsoSeveralAtOnce) {
    constexpr int kWorkers = 4;
    constexpr int kRounds = 25;
    Journal journal;
    std::vector<std::thread> owners;
    for (int w = 0; w < kWorkers; ++w) {
        owners.emplace_back([&journal] {
            CThread thread;
            for (int round = 0; round < kRounds; ++round) {
                ASSERT_TRUE(thread.Start());
                EXPECT_FALSE(thread.Start());  // its thread runs still
                EXPECT_EQ(GetLastError(), ERROR_BUSY);
                EXPECT_TRUE(thread.PostCommand(new RecordingCommand(journal, round)));
                EXPECT_EQ(thread.Stop(-1), 0u);
            }
        });
    }
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(journal.order.size(), static_cast<std::size_t>(kWorkers * kRounds));
    EXPECT_EQ(journal.deleted, kWorkers * kRounds);
    // The last thread to end took the class of the windows with it.
    WNDCLASSW info{};
    EXPECT_FALSE(GetClassInfoW(AfxGetInstanceHandle(), L"OrvalenThreadMsgWndClass", &info));
}

TEST(WorkerThread, StartFailsWithTheSystemErrorWhenNoThreadCanBeCreated) {
    Journal journal;
    CThread thread;
    {
        ThreadCreationRefused refused;
        EXPECT_FALSE(thread.Start());  // and returns: no start event is waited for
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    }
    EXPECT_EQ(thread.GetMessageWindow(), nullptr);
    auto* command = new RecordingCommand(journal, 0);
    EXPECT_FALSE(thread.PostCommand(command));
    EXPECT_EQ(journal.deleted, 0);  // still the caller's
    delete command;
    EXPECT_EQ(thread.Stop(0), 0u);  // nothing to stop

    // Once threads can be made again the same object starts.
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.Stop(-1), 0u);
}

TEST(WorkerThread, StopThatTimesOutReportsAndLeavesTheThreadToFinish) {
    Journal journal;
    HeldWorker held;
    ASSERT_TRUE(held.thread.PostCommand(new RecordingCommand(journal, 1)));  // waits behind the held one

    EXPECT_EQ(held.thread.Stop(0), STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(held.thread.m_hThread, 0), WAIT_TIMEOUT);  // not killed
    EXPECT_EQ(held.thread.GetMessageWindow(), nullptr);
    auto* late = new RecordingCommand(journal, 2);
    EXPECT_FALSE(held.thread.PostCommand(late));  // nothing more is posted to a stopping thread
    delete late;

    held.Release();
    EXPECT_EQ(held.thread.Stop(-1), 0u);
    EXPECT_EQ(journal.order, std::vector<int>{1});  // posted before the stop, it still ran
}

TEST(WorkerThread, AQueueThatStaysFullRefusesTheCommandAndLeavesItWithTheCaller) {
    Journal journal;
    HeldWorker held;
    int posted = 0;
    RecordingCommand* refused = nullptr;
    for (int i = 0; i < 100000 && refused == nullptr; ++i) {
        auto* command = new RecordingCommand(journal, i);
        if (held.thread.PostCommand(command))
            ++posted;
        else
            refused = command;
    }
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(journal.deleted, 0);
    delete refused;

    // Once the worker reads its queue again, a command waiting for room gets in.
    held.Release();
    EXPECT_TRUE(held.thread.PostCommand(new RecordingCommand(journal, posted)));
    EXPECT_EQ(held.thread.Stop(-1), 0u);
    EXPECT_EQ(journal.order, Sequence(posted + 1));
    EXPECT_EQ(journal.deleted, posted + 2);
}

TEST(WorkerThread, PostingWithoutAWindowFailsAndKeepsTheCommand) {
    Journal journal;
    RecordingCommand command(journal, 0);
    EXPECT_FALSE(PostThreadCommand(nullptr, &command));
    CThread neverStarted;
    EXPECT_FALSE(neverStarted.PostCommand(&command));
    EXPECT_TRUE(journal.order.empty());
}

TEST(WorkerThread, ThreadsAreNamedByIdWithAnsiNames) {
    HeldWorker held;
    SetThreadName(held.thread.m_nThreadID, "Gr\xFC\xDF" "e");  // "Grüße" in Windows-1252
    std::string name;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(held.thread.m_nThreadID) + "/comm"), name);
    EXPECT_EQ(name, "Gr\xC3\xBC\xC3\x9F" "e");
}

namespace {

// Runs a piece of code as a command.
class CallCommand : public COrvalenCommand {
public:
    explicit CallCommand(std::function<void()> call) : m_call(std::move(call)) {}
    void Execute(UINT, WPARAM, LPARAM) override { m_call(); }

private:
    std::function<void()> m_call;
};

}  // namespace

TEST(WorkerThread, ACommandThatThrowsIsLoggedAndTheNextCommandRuns) {
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error("bad command"); },
        [] { AfxThrowFileException(CFileException::genericException, 5, L"trace.ovtrace"); },
        [] { throw 42; },
    };
    Journal journal;
    CThread thread;
    ASSERT_TRUE(thread.Start());
    int index = 0;
    for (const std::function<void()>& thrower : throwers) {
        ASSERT_TRUE(thread.PostCommand(new CallCommand(thrower)));
        ASSERT_TRUE(thread.PostCommand(new RecordingCommand(journal, index++)));
    }
    EXPECT_EQ(thread.Stop(-1), 0u);
    EXPECT_EQ(journal.order, Sequence(index));
    EXPECT_EQ(journal.deleted, index);
}

TEST(WorkerThread, ACommandThatStopsItsOwnThreadDoesNotWaitForItself) {
    Journal journal;
    HeldWorker held;  // until both commands are posted
    DWORD stopped = 0;
    ASSERT_TRUE(held.thread.PostCommand(new CallCommand([&] { stopped = held.thread.Stop(-1); })));
    ASSERT_TRUE(held.thread.PostCommand(new RecordingCommand(journal, 0)));  // posted before the stop: runs
    held.Release();
    EXPECT_EQ(held.thread.Stop(-1), 0u);
    EXPECT_EQ(stopped, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(journal.order, Sequence(1));
    EXPECT_EQ(journal.deleted, 1);
}

TEST(WorkerThread, ACommandThatDeletesItsOwnThreadEndsItWithoutWaiting) {
    Journal journal;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE deleted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* thread = new CThread;
    ASSERT_TRUE(thread->Start());
    const HWND window = thread->GetMessageWindow();
    ASSERT_TRUE(thread->PostCommand(new CallCommand([&] {
        WaitForSingleObject(release, INFINITE);
        delete thread;
        SetEvent(deleted);
    })));
    ASSERT_TRUE(thread->PostCommand(new RecordingCommand(journal, 0)));  // runs while the thread ends
    SetEvent(release);
    ASSERT_EQ(WaitForSingleObject(deleted, 10000), WAIT_OBJECT_0);
    CloseHandle(deleted);
    CloseHandle(release);
    EXPECT_EQ(journal.order, Sequence(1));
    EXPECT_EQ(journal.deleted, 1);
    EXPECT_FALSE(IsWindow(window));
    // Its window was the last one of the class, which went with it.
    WNDCLASSW info{};
    EXPECT_FALSE(GetClassInfoW(AfxGetInstanceHandle(), L"OrvalenThreadMsgWndClass", &info));
}

}  // namespace worker_thread_test
