/*
 * Puts the Win32 thread calls on top of pthreads. A ThreadObject holds what can be asked of a
 * thread through a handle, and the thread's own t_self also keeps it alive. CreateThread passes
 * the object to RunThread, waits until Run has stored the id, and returns a handle. Run holds a
 * suspended thread until Resume, calls the start routine, then publishes the exit code and wakes
 * the waiters. State that changes while shared, apart from the atomic priority, is guarded by the
 * wait lock. Names and affinity go to Linux by kernel thread id.
 */
#include "platform/win32/thread.h"

#include "platform/win32/internal/kernelobject.h"
#include "platform/win32/systemtime.h"
#include "platform/win32/utf8.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

// A thread of the process: one created by CreateThread, or a thread that the
// layer met first when it asked for its own object (the main thread).
class ThreadObject : public platform::Waitable {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : m_start(start), m_parameter(parameter), m_suspended(suspended) {}

    // The object of a thread the layer did not start, made on that thread;
    // it never ends for waiters.
    static std::shared_ptr<ThreadObject> ForRunningThread(DWORD id) {
        // The fields can be set without the wait lock because no other thread has the object yet.
        // OwnProcessorClock reads the caller's clock, which is why this must run on the thread
        // itself.
        auto object = std::make_shared<ThreadObject>(nullptr, nullptr, false);
        object->m_id = id;
        object->m_clock = OwnProcessorClock();
        return object;
    }

    // A finished thread stays signalled: nothing is reset, so one wait does not use up the signal
    // for the next. Neither method locks, so the caller must hold the wait lock.
    bool TryConsumeSignal() override { return m_finished; }
    bool IsSignalled() override { return m_finished; }

    // Runs on the new thread; every field below is guarded by the wait lock.
    void Run() {
        {
            // The id is stored before the wait for Resume because CreateThread blocks in WaitForId
            // even for a suspended thread. In the other order both threads would wait for each
            // other.
            std::unique_lock lock(platform::WaitLock());
            m_id = GetCurrentThreadId();
            m_clock = OwnProcessorClock();
            platform::NotifyWaiters();
            platform::WaitCondition().wait(lock, [&] { return !m_suspended; });
        }
        DWORD exitCode = m_start(m_parameter);
        // Takes the wait lock itself, so it comes before the lock below. It also comes before
        // m_finished is set, so a waiter woken by the end finds the final time stored.
        KeepProcessorTime();
        std::lock_guard lock(platform::WaitLock());
        // Exit code and flag change under one lock, so ExitCode never sees the thread finished
        // without its code.
        m_exitCode = exitCode;
        m_finished = true;
        platform::NotifyWaiters();
    }

    // The processor time the thread has used, 100-ns ticks; none once the
    // system cannot tell.
    std::optional<std::int64_t> ProcessorTime() {
        std::lock_guard lock(platform::WaitLock());
        // Once the end time is stored it is the answer; the clock serves only while the thread
        // runs.
        if (m_endTime)
            return m_endTime;
        return m_clock ? ReadClock(*m_clock) : std::nullopt;
    }

    // On the thread, as it ends: its clock goes with it (and its id may
    // serve another thread), so the last time is kept.
    void KeepProcessorTime() {
        std::lock_guard lock(platform::WaitLock());
        // A second call finds m_clock empty and leaves the stored time as it is. If the read
        // fails, m_endTime stays empty and ProcessorTime reports none from then on.
        if (m_clock)
            m_endTime = ReadClock(*m_clock);
        m_clock.reset();
    }

    // Waits until the new thread has told its id.
    DWORD WaitForId() {
        std::unique_lock lock(platform::WaitLock());
        platform::WaitCondition().wait(lock, [&] { return m_id != 0; });
        return m_id;
    }

    // Suspension is a flag, not a count: the first call on a suspended thread returns 1, the next
    // returns 0 and changes nothing.
    DWORD Resume() {
        std::lock_guard lock(platform::WaitLock());
        if (!m_suspended)
            return 0;
        m_suspended = false;
        platform::NotifyWaiters();
        return 1;
    }

    DWORD ExitCode() {
        std::lock_guard lock(platform::WaitLock());
        // A start routine that itself returns 259 looks the same here as one still running;
        // IsFinished tells them apart.
        return m_finished ? m_exitCode : STILL_ACTIVE;
    }

    bool IsFinished() {
        std::lock_guard lock(platform::WaitLock());
        return m_finished;
    }

    DWORD Id() {
        std::lock_guard lock(platform::WaitLock());
        return m_id;
    }

    // Atomic because it is read and written without the wait lock.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

private:
    static std::optional<clockid_t> OwnProcessorClock() {
        clockid_t clock{};
        return pthread_getcpuclockid(pthread_self(), &clock) == 0 ? std::optional(clock) : std::nullopt;
    }
    static std::optional<std::int64_t> ReadClock(clockid_t clock) {
        timespec time{};
        if (clock_gettime(clock, &time) != 0)
            return std::nullopt;
        // For example, 2 s and 500 ns give 20000000 + 5 = 20000005 ticks; what is left below 100
        // ns is dropped.
        return platform::TicksOfSpan(time.tv_sec, time.tv_nsec);
    }

    LPTHREAD_START_ROUTINE m_start;
    LPVOID m_parameter;
    DWORD m_id = 0;
    bool m_suspended;
    bool m_finished = false;
    DWORD m_exitCode = STILL_ACTIVE;
    std::optional<clockid_t> m_clock;     // while the thread runs
    std::optional<std::int64_t> m_endTime;  // 100-ns ticks, once it has ended
};

thread_local std::shared_ptr<ThreadObject> t_self;

// A thread the layer did not start keeps its processor time as it ends, for
// the handles that outlive it.
struct ForeignThreadEnd {
    ~ForeignThreadEnd() {
        if (t_self)
            t_self->KeepProcessorTime();
    }
};
thread_local ForeignThreadEnd t_foreignThreadEnd;

// Makes the object on a thread's first request. Threads from CreateThread already have t_self set
// by RunThread, so they never get a second object here.
ThreadObject& Self() {
    if (!t_self) {
        t_self = ThreadObject::ForRunningThread(GetCurrentThreadId());
        (void)&t_foreignThreadEnd;  // made with the object, so that it ends with the thread
    }
    return *t_self;
}

void* RunThread(void* argument) {
    // The new thread owns the heap-allocated shared_ptr: it moves the reference into t_self and
    // frees the holder. From then on t_self keeps the object alive, even if every handle is closed
    // while the thread runs.
    auto* object = static_cast<std::shared_ptr<ThreadObject>*>(argument);
    t_self = std::move(*object);
    delete object;
    t_self->Run();
    return nullptr;
}

bool IsValidPriority(int priority) {
    // Only the seven named levels pass; values between them, such as 5 or -10, are refused.
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL:
            return true;
        default:
            return false;
    }
}

// The system keeps 15 bytes of a thread's name; cut before a partial character.
std::string ThreadNameFor(PCWSTR description) {
    constexpr std::size_t kMaxNameBytes = 15;
    std::string utf8 = platform::WideToUtf8(description);
    std::size_t end = 0;
    while (end < utf8.size()) {
        // Counting at least 1 keeps the loop moving should the length come back as 0. With 14
        // ASCII letters and then a 2-byte character, 14 + 2 exceeds 15, so the name ends at 14
        // bytes.
        std::size_t length = std::max<std::size_t>(platform::Utf8SequenceLength(std::string_view(utf8).substr(end)), 1);
        if (end + length > kMaxNameBytes)
            break;
        end += length;
    }
    utf8.resize(end);
    return utf8;
}

// Writes the name through /proc, which works for every thread of the process.
bool WriteThreadName(DWORD id, const std::string& name) {
    if (id == GetCurrentThreadId())
        return pthread_setname_np(pthread_self(), name.c_str()) == 0;
    std::string path = "/proc/self/task/" + std::to_string(id) + "/comm";
    FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr)
        return false;
    // The text is buffered, so a refused write may only show when fclose flushes it; both results
    // count. The file is closed even when fputs fails.
    bool written = std::fputs(name.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written;
}

constexpr std::size_t kMaskBits = sizeof(DWORD_PTR) * CHAR_BIT;

DWORD_PTR MaskFromCpuSet(const cpu_set_t& set) {
    DWORD_PTR mask = 0;
    // CPU n becomes bit n, so CPUs 0 and 2 give 0x5. CPUs from 64 up have no bit and are left out.
    // The one being shifted must be as wide as the mask, as an int could not reach the upper bits.
    for (std::size_t cpu = 0; cpu < kMaskBits; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= DWORD_PTR{1} << cpu;
    return mask;
}

cpu_set_t CpuSetFromMask(DWORD_PTR mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t cpu = 0; cpu < kMaskBits; ++cpu)
        if (mask & (DWORD_PTR{1} << cpu))
            CPU_SET(cpu, &set);
    return set;
}

// Linux keeps affinity per thread; the process's mask is that of its main
// thread (whose id is the process id).
bool ReadAffinity(pid_t id, DWORD_PTR& mask) {
    cpu_set_t set;
    // On failure the last error is set and mask keeps the caller's value.
    if (sched_getaffinity(id, sizeof set, &set) != 0) {
        platform::SetLastErrorFromErrno();
        return false;
    }
    mask = MaskFromCpuSet(set);
    return true;
}

std::shared_ptr<ThreadObject> LookupThread(HANDLE thread) {
    return platform::LookupHandleAs<ThreadObject>(thread);
}

}  // namespace

namespace platform {

std::shared_ptr<KernelObject> CurrentThreadObject() {
    // Called for its effect of filling t_self, which is then returned as a shared reference.
    Self();
    return t_self;
}

bool SetThreadNameById(DWORD threadId, PCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Every failed write is reported as an unknown thread id, whatever the system's reason.
    if (!WriteThreadName(threadId, ThreadNameFor(name))) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    return true;
}

}  // namespace platform

DWORD GetCurrentThreadId() {
    // The system call is made once per thread and the id kept, as it stays the same for the
    // thread's life.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // CREATE_SUSPENDED is the only creation flag looked at; the others have no effect.
    auto object = std::make_shared<ThreadObject>(start, parameter, (creationFlags & CREATE_SUSPENDED) != 0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // No one joins the thread: waiters watch m_finished in its object, and a detached thread frees
    // its own resources.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // pthreads refuses a stack below PTHREAD_STACK_MIN, so smaller requests are raised to it.
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN));
    // A separate reference for the new thread, so the object outlives this function whichever side
    // finishes first. If pthread_create fails, RunThread never takes it over and it must be
    // deleted here.
    auto* argument = new std::shared_ptr<ThreadObject>(object);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, RunThread, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete argument;
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : platform::Win32ErrorFromErrno(error));
        return nullptr;
    }
    // The kernel id is known only on the new thread, so wait for it; later calls that use Id() can
    // then rely on a real id.
    DWORD id = object->WaitForId();
    if (threadId != nullptr)
        *threadId = id;
    return platform::InsertHandle(std::move(object));
}

UINT_PTR _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* parameter,
                        unsigned initFlags, unsigned* threadId) {
    DWORD id = 0;
    // The start routine needs no cast, because DWORD and unsigned are the same type here. Any
    // failure is reported as EAGAIN in errno.
    HANDLE thread = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, parameter,
                                 initFlags, &id);
    if (thread == nullptr) {
        errno = EAGAIN;
        return 0;
    }
    if (threadId != nullptr)
        *threadId = id;
    return reinterpret_cast<UINT_PTR>(thread);
}

DWORD ResumeThread(HANDLE thread) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    return object ? object->Resume() : static_cast<DWORD>(-1);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    if (!object)
        return FALSE;
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    if (!object)
        return FALSE;
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    object->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    return object ? object->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

HRESULT SetThreadDescription(HANDLE thread, PCWSTR description) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    if (!object)
        return E_HANDLE;
    if (description == nullptr)
        return E_INVALIDARG;
    // The id of an ended thread may already belong to another one, which would then get the name.
    if (object->IsFinished())
        return E_HANDLE;
    return WriteThreadName(object->Id(), ThreadNameFor(description)) ? S_OK : E_FAIL;
}

BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask) {
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD_PTR mask = 0;
    if (!ReadAffinity(getpid(), mask))
        return FALSE;
    // With 8 CPUs the system mask is (1 << 8) - 1 = 0xFF. With 64 or more it is set to all ones
    // directly, because shifting a 64-bit value by 64 is undefined.
    long cpus = std::min<long>(sysconf(_SC_NPROCESSORS_CONF), kMaskBits);
    *processMask = mask;
    *systemMask = cpus >= static_cast<long>(kMaskBits) ? ~DWORD_PTR{0} : (DWORD_PTR{1} << cpus) - 1;
    return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    if (!object)
        return 0;
    DWORD_PTR processMask = 0;
    DWORD_PTR previous = 0;
    auto id = static_cast<pid_t>(object->Id());
    if (!ReadAffinity(getpid(), processMask) || !ReadAffinity(id, previous))
        return 0;
    // The mask must name at least one CPU and none outside the process's. With a process mask of
    // 0x0F, 0x03 is accepted and 0x11 refused. The old mask is read beforehand, as it is the
    // return value.
    if (mask == 0 || (mask & ~processMask) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    cpu_set_t set = CpuSetFromMask(mask);
    if (sched_setaffinity(id, sizeof set, &set) != 0) {
        platform::SetLastErrorFromErrno();
        return 0;
    }
    return previous;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause returns after each handled signal, so it is called again for ever.
        for (;;)
            pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL SwitchToThread() {
    sched_yield();
    return TRUE;
}

BOOL GetThreadTimes(HANDLE thread, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user) {
    std::shared_ptr<ThreadObject> object = LookupThread(thread);
    if (!object)
        return FALSE;
    const std::optional<std::int64_t> used = object->ProcessorTime();
    if (!used) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Each output pointer may be null. The unknown times are written as zero so that the caller
    // does not read uninitialised values.
    for (LPFILETIME none : {creation, exit, kernel})
        if (none != nullptr)
            *none = FILETIME{};
    if (user != nullptr)
        *user = platform::FileTimeFromTicks(static_cast<ULONGLONG>(*used));
    return TRUE;
}
