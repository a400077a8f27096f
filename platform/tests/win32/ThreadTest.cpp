/*
 * Exercises threads, events, critical sections, handles and interlocked operations through the
 * Win32 calls of the layer. Two helpers supply the second thread that many checks need: one runs a
 * function to its end, the other keeps a thread parked on an event until it is released. Threads
 * are coordinated by events and waits, so the outcome does not hang on which thread runs first;
 * the processor time test alone sleeps, to let time pass. Objects set up on the test's stack are
 * used by the other threads, which therefore have to end before the test leaves that scope. Thread
 * names are read back from the system itself, to show that they arrived there.
 */
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace platform_thread_test {

namespace {

// The parameter carries a number in place of an address, and the number comes back as the exit
// code: 42 passed in is 42 read from the thread.
DWORD ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)); }

// Runs a function on a thread of the layer and waits for it to end.
template <class Function>
void RunOnOtherThread(Function function) {
    // A lambda without captures converts to the plain function pointer that CreateThread takes.
    // The callable itself travels by address as the parameter, which holds because this function
    // does not return before the thread has ended.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            (*static_cast<Function*>(parameter))();
            return 0;
        },
        &function, 0, nullptr);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// A thread of the layer that has started and waits for its release event; the
// destructor releases it and waits for its end.
struct ParkedThread {
    // Differs from the 1 returned after a failed wait, so the exit code tells a proper release
    // from an error.
    static constexpr DWORD kExitCode = 7;

    ParkedThread() {
        // The thread uses the two events at once. They exist by now because the default member
        // initialisers below run before the constructor's body.
        thread = CreateThread(
            nullptr, 0,
            [](LPVOID parameter) -> DWORD {
                auto* self = static_cast<ParkedThread*>(parameter);
                SetEvent(self->started);
                return WaitForSingleObject(self->release, INFINITE) == WAIT_OBJECT_0 ? kExitCode : 1;
            },
            this, 0, &id);
        // After this wait the thread is known to be running. It may not have reached its own wait
        // yet, but a release set early is not lost, since the event stays set until a wait takes
        // it.
        WaitForSingleObject(started, INFINITE);
    }
    ~ParkedThread() {
        // A test may have released the thread already. Setting the event once more then does no
        // harm, as nobody waits on it.
        SetEvent(release);
        // The thread reads this object and waits on its release event, so the handles may be
        // closed only after it has ended.
        WaitForSingleObject(thread, INFINITE);
        for (HANDLE handle : {thread, started, release})
            CloseHandle(handle);
    }

    // Manual reset, initially unset: once the thread has set it, it stays set.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Automatic reset: one set releases one wait, and here the parked thread is the one that
    // waits.
    HANDLE release = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DWORD id = 0;
};

}  // namespace

TEST(CriticalSection, OwnerQueryFollowsEnterAndLeaveOfARecursiveSection) {
    CRITICAL_SECTION section;
    InitializeCriticalSectionAndSpinCount(&section, 5000);
    EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(&section));

    EnterCriticalSection(&section);
    // The same thread enters twice without blocking, so it has to leave twice before the section
    // is free.
    EnterCriticalSection(&section);
    EXPECT_TRUE(platform::IsCriticalSectionOwnedByCurrentThread(&section));
    EXPECT_EQ(platform::CriticalSectionRecursionCount(&section), 2);
    LeaveCriticalSection(&section);
    EXPECT_TRUE(platform::IsCriticalSectionOwnedByCurrentThread(&section));
    EXPECT_EQ(platform::CriticalSectionRecursionCount(&section), 1);

    // Both start as the opposite of what is expected, so the checks fail if the other thread never
    // wrote them.
    bool ownedThere = true;
    BOOL enteredThere = TRUE;
    // The attempt has to come from another thread: the owner could enter once more, as the section
    // is recursive. One level is still held here.
    RunOnOtherThread([&] {
        ownedThere = platform::IsCriticalSectionOwnedByCurrentThread(&section);
        enteredThere = TryEnterCriticalSection(&section);
    });
    EXPECT_FALSE(ownedThere);
    EXPECT_FALSE(enteredThere);

    LeaveCriticalSection(&section);
    EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(&section));
    // Now the attempt succeeds, and the section is left on the thread that entered it, since
    // ownership belongs to the thread.
    RunOnOtherThread([&] {
        enteredThere = TryEnterCriticalSection(&section);
        if (enteredThere)
            LeaveCriticalSection(&section);
    });
    EXPECT_TRUE(enteredThere);
    DeleteCriticalSection(&section);
}

TEST(Event, AutoResetReleasesOneWaitAndManualResetStaysSignalled) {
    // The second argument selects manual reset and the third the initial state, so both events
    // start out set.
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // consumed by the first wait
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 20), WAIT_TIMEOUT);  // a bounded wait ends
    CloseHandle(automatic);
    CloseHandle(manual);
}

TEST(Event, SetOnAnotherThreadEndsAnUnboundedWait) {
    ParkedThread parked;
    // The parked thread is the one in the unbounded wait. It returns 7 only if that wait ended
    // with the event, which the exit code below confirms.
    SetEvent(parked.release);
    ASSERT_EQ(WaitForSingleObject(parked.thread, INFINITE), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(parked.thread, &exitCode));
    EXPECT_EQ(exitCode, ParkedThread::kExitCode);
}

TEST(Event, WaitForAnyReportsTheFirstSignalledAndConsumesOnlyIt) {
    HANDLE first = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE second = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE third = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    const HANDLE handles[] = {first, second, third};
    // The result is WAIT_OBJECT_0 plus the lowest index that is signalled. The first event is
    // unset, so index 1 is reported although index 2 is set too, and index 2 must stay set for the
    // next wait.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);  // the second was consumed
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE handle : handles)
        CloseHandle(handle);
}

TEST(Event, WaitForAllConsumesNothingUntilEveryObjectIsSignalled) {
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE handles[] = {automatic, manual};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // still set after the failed wait for all
    // The check above took the signal, so it is set again for the wait for all below.
    SetEvent(automatic);

    // A thread sets the missing one; the wait for all ends and consumes the automatic event.
    ParkedThread parked;
    // The event's handle itself is the parameter. It does not matter whether this thread runs
    // before or after the wait begins, because a manual event stays set.
    HANDLE setter = CreateThread(
        nullptr, 0,
        [](LPVOID manualEvent) -> DWORD { return SetEvent(static_cast<HANDLE>(manualEvent)) ? 0 : 1; }, manual, 0,
        nullptr);
    // A wait for all reports WAIT_OBJECT_0 with no index of interest, as it ends only when both
    // are signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);

    // Threads and events mix: the parked thread's end is the one signal.
    const HANDLE mixed[] = {automatic, parked.thread};
    // The automatic event was consumed above, so index 1, the thread, is the only one that can end
    // the wait.
    SetEvent(parked.release);
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    // The setter may still be inside SetEvent, so the manual event is closed only after that
    // thread has ended.
    WaitForSingleObject(setter, INFINITE);
    for (HANDLE handle : {automatic, manual, setter})
        CloseHandle(handle);
}

TEST(Event, WaitsOnBadHandlesFail) {
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A number that was not obtained from any call, as opposed to null.
    EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x4000)));
    // Named events are not supported, and the call says so instead of returning an event without
    // its name.
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, L"Global\\named"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const HANDLE some[] = {event, nullptr};
    // The first event is set and could satisfy the wait, yet one bad handle makes the whole call
    // fail.
    EXPECT_EQ(WaitForMultipleObjects(2, some, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForMultipleObjects(0, some, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // One more than a single wait accepts. The handle is valid throughout, so the error is about
    // the count and not about a handle.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(event);
}

TEST(Thread, SuspendedThreadRunsAfterResumeAndReportsItsExitCode) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);  // it cannot have run: it is suspended
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, which then starts to run.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 42u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // an ended thread stays signalled
    EXPECT_TRUE(CloseHandle(thread));
}

// ms of processor time a thread has used, through a handle.
double UsedMs(HANDLE thread) {
    // GetThreadTimes fills in four times; the creation and exit times are not used here.
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetThreadTimes(thread, &creation, &exit, &kernel, &user))
        return -1;
    // Ticks are 100 ns, so 10000 of them make a millisecond: 600000 ticks are 60 ms. A failed
    // query gives -1, which no real time can equal.
    return static_cast<double>(platform::FileTimeTicks(user) + platform::FileTimeTicks(kernel)) / 1e4;
}

// A thread's processor time, read from another thread: it grows while the
// thread works, not while it waits, and stays once the thread has ended,
// for a thread the layer started and for one it did not.
TEST(Thread, ProcessorTimeGrowsWithWorkNotWaitingAndStaysAfterTheEnd) {
    for (const bool layers : {true, false}) {
        SCOPED_TRACE(layers ? "a thread of the layer" : "a thread the layer did not start");
        HANDLE handle = nullptr;
        HANDLE worked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE measured = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto body = [&] {
            // GetCurrentThread gives a pseudo handle that means whichever thread uses it.
            // Duplicating it makes a real handle, which the test thread can use to ask about this
            // one.
            EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle, 0,
                                        FALSE, DUPLICATE_SAME_ACCESS));
            // Spins until the thread itself has used 60 ms of processor time, however long that
            // takes on a busy machine.
            while (UsedMs(GetCurrentThread()) < 60) {
            }
            // The handle is stored before this event is set, so the test thread reads it only
            // after the wait on the event.
            SetEvent(worked);
            // Keeps the thread alive but idle while its time is measured from outside.
            WaitForSingleObject(measured, INFINITE);
        };
        using Body = decltype(body);
        HANDLE layerThread = nullptr;
        std::thread other;
        if (layers)
            layerThread = CreateThread(
                nullptr, 0,
                [](LPVOID parameter) -> DWORD {
                    (*static_cast<Body*>(parameter))();
                    return 0;
                },
                &body, 0, nullptr);
        else
            other = std::thread(body);
        ASSERT_EQ(WaitForSingleObject(worked, INFINITE), WAIT_OBJECT_0);
        const double afterWork = UsedMs(handle);
        EXPECT_GE(afterWork, 60);
        // Had the wait counted as work, the time would grow by about 200 ms, twice the limit
        // checked below.
        Sleep(200);  // the thread waits meanwhile
        const double afterWait = UsedMs(handle);
        EXPECT_LT(afterWait - afterWork, 100) << "waiting is no work";
        SetEvent(measured);
        if (layers) {
            WaitForSingleObject(layerThread, INFINITE);
            CloseHandle(layerThread);
        } else {
            // A std::thread has to be joined before it is destroyed, or the program is terminated.
            other.join();
        }
        const double ended = UsedMs(handle);
        // Waking up and finishing costs a little more time, so the final value may be larger but
        // not smaller.
        EXPECT_GE(ended, afterWait);
        EXPECT_EQ(UsedMs(handle), ended) << "an ended thread's time stays";
        for (HANDLE h : {handle, worked, measured})
            CloseHandle(h);
    }
    EXPECT_EQ(UsedMs(nullptr), -1);
}

TEST(Handles, ADuplicateServesOnItsOwnAndOnlyWithinTheProcess) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE copy = nullptr;
    // The target handle is a new value for the same event, each with its own lifetime.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, 0));
    EXPECT_NE(copy, event);
    // Set through the original, which is then closed; the wait on the copy still has to see the
    // signal.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0) << "the same object, open while the copy is";
    HANDLE moved = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), copy, GetCurrentProcess(), &moved, 0, FALSE,
                                DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
    // DUPLICATE_CLOSE_SOURCE ended the source handle as part of the call, so closing it again
    // fails.
    EXPECT_FALSE(CloseHandle(copy)) << "closed by the duplication";
    EXPECT_TRUE(CloseHandle(moved));

    HANDLE none = nullptr;
    // The source was closed just above, so there is nothing left to duplicate.
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), moved, GetCurrentProcess(), &none, 0, FALSE, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    const HANDLE otherProcess = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x1234));
    // The source is a proper thread handle here, so the error concerns the process argument.
    EXPECT_FALSE(DuplicateHandle(otherProcess, GetCurrentThread(), GetCurrentProcess(), &none, 0, FALSE, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(none, nullptr);
}

TEST(Thread, PrioritiesAreKeptAndInvalidOnesRefused) {
    for (int priority : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                         THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                         THREAD_PRIORITY_TIME_CRITICAL}) {
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), priority));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), priority);
    }
    // 7 is none of the levels tried above.
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Thread, NamesAreCutToFifteenBytesAtACharacterBoundary) {
    struct Case {
        const wchar_t* description;
        std::string expected;
    };
    // A thread name holds 15 bytes and a terminating zero. "High Precision " is exactly 15 with
    // its last space. "Zeitgeber " takes 10 bytes and each ü 2 in UTF-8, so two of them reach 14
    // and a third would need 16; it is dropped whole, not split.
    const Case cases[] = {
        {L"Flush", "Flush"},
        {L"High Precision Timer Thread", "High Precision "},
        {L"Zeitgeber \u00fc\u00fc\u00fc", "Zeitgeber \xc3\xbc\xc3\xbc"},  // the third ü would end past byte 15
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetThreadDescription(GetCurrentThread(), c.description), S_OK);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_EQ(std::string(name), c.expected);
    }

    // Another thread is named through its handle.
    ParkedThread parked;
    EXPECT_EQ(SetThreadDescription(parked.thread, L"Worker"), S_OK);
    std::string name;
    // The layer's thread id also names the thread's directory under /proc/self/task, so the name
    // can be read without a handle.
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(parked.id) + "/comm"), name);
    EXPECT_EQ(name, "Worker");
}

TEST(Thread, AnotherThreadIsNamedByItsId) {
    ParkedThread parked;
    // Needs only the id, for callers that have no handle to the thread.
    EXPECT_TRUE(platform::SetThreadNameById(parked.id, L"Clock"));
    std::string name;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(parked.id) + "/comm"), name);
    EXPECT_EQ(name, "Clock");

    const DWORD noSuchThread = 0x7FFFFFFF;  // above every id the kernel gives out
    EXPECT_FALSE(platform::SetThreadNameById(noSuchThread, L"Gone"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(Thread, AffinityMaskIsASubsetOfTheProcessMask) {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_NE(processMask, 0u);
    // No bit of the process mask may lie outside the system mask.
    EXPECT_EQ(processMask & ~systemMask, 0u);
    // Keeps the lowest set bit: for 1100 in binary, the complement plus one ends in 0100, and the
    // AND leaves 0100.
    DWORD_PTR lowest = processMask & (~processMask + 1);
    // Runs on a thread of its own, so the test's thread keeps its affinity.
    RunOnOtherThread([&] {
        // A successful call returns the previous mask, so the second call gives back the one set
        // by the first. Zero means failure, which is why an empty mask is told apart by its error.
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest), processMask);
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), lowest);
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    });
}

TEST(Interlocked, OperationsReturnTheDocumentedValues) {
    LONG value = 5;
    // Increment and decrement return the new value, while the exchanges below return the old one.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);          // the old value
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);       // the old value
    // The new value comes before the one to compare with. The variable holds 9 + 3 = 12, not 0, so
    // it stays; the next call compares with 12 and stores 1.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 0), 12);  // no match: unchanged, the found value
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);
    // 2^40 does not fit in 32 bits, so an operation on only the lower half would show up.
    LONG64 wide = LONG64{1} << 40;
    EXPECT_EQ(InterlockedIncrement64(&wide), (LONG64{1} << 40) + 1);
    EXPECT_EQ(InterlockedCompareExchange64(&wide, 0, (LONG64{1} << 40) + 1), (LONG64{1} << 40) + 1);
    EXPECT_EQ(wide, 0);
}

}  // namespace platform_thread_test
