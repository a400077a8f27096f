// The storage's thread: started with a priority level, joined for its exit code.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32/windows.h"
#include "storage/trace/Win32Thread.h"

namespace win32_thread_test {

namespace {

// What a started thread saw. It waits for go before it looks at its priority,
// which Start sets once the thread exists.
struct Probe {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> threadId{0};
    std::atomic<int> priority{0};
    ~Probe() { CloseHandle(go); }
};

DWORD WINAPI RunProbe(LPVOID parameter) {
    auto& probe = *static_cast<Probe*>(parameter);
    WaitForSingleObject(probe.go, INFINITE);
    probe.threadId = GetCurrentThreadId();
    probe.priority = GetThreadPriority(GetCurrentThread());
    return 0x1234;
}

TEST(Win32Thread, RunsItsProcedureAtThePriorityOfItsLevelAndJoinsWithItsExitCode) {
    const int expected[] = {
        THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
        THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
        THREAD_PRIORITY_TIME_CRITICAL,
    };
    for (int level = 0; level <= DM::Win32Thread::kMaxPriorityLevel; ++level) {
        Probe probe;
        std::unique_ptr<DM::IThread> thread = DM::Win32Thread::Start(&RunProbe, &probe, level);
        ASSERT_NE(thread, nullptr);
        std::uint32_t id = thread->GetThreadId();
        EXPECT_NE(id, 0u);
        SetEvent(probe.go);
        EXPECT_EQ(thread->Join(), 0x1234u);
        EXPECT_EQ(probe.threadId.load(), id);
        EXPECT_EQ(probe.priority.load(), expected[level]) << "level " << level;
        // The object holds no thread any more.
        EXPECT_EQ(thread->GetThreadId(), 0u);
        EXPECT_EQ(thread->Join(), 0u);
    }
}

TEST(Win32Thread, ALevelOutsideTheTableIsClamped) {
    for (auto [level, priority] : {std::pair{-3, THREAD_PRIORITY_IDLE}, std::pair{9, THREAD_PRIORITY_TIME_CRITICAL}}) {
        Probe probe;
        auto thread = DM::Win32Thread::Start(&RunProbe, &probe, level);
        ASSERT_NE(thread, nullptr);
        SetEvent(probe.go);
        thread->Join();
        EXPECT_EQ(probe.priority.load(), priority);
    }
}

}  // namespace

}  // namespace win32_thread_test
