// Threads of the process: creation, ids, priorities, affinity, names, sleeping.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/security.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
constexpr DWORD STILL_ACTIVE = 259;

// Priorities are kept per thread and reported back; Linux schedules ordinary
// threads without them, so they are advice only.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Pseudo handles that stand for the caller; they need no closing.
inline HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
inline HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

// The kernel's id of the calling thread (as debuggers and /proc show it).
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Starts a thread that runs start(parameter); its handle is signalled when start
// returns, and the return value becomes the exit code. A stack size of 0 takes
// the default. With CREATE_SUSPENDED the thread waits for ResumeThread.
// NULL with the last error when the system cannot create the thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);

// The C runtime's form: the handle as a number, 0 on failure.
UINT_PTR _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* parameter,
                        unsigned initFlags, unsigned* threadId);

// Releases a thread created suspended; returns the previous suspend count (1,
// or 0 when it was running), (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);

// STILL_ACTIVE until the thread's routine has returned, then its exit code.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN on failure.
int GetThreadPriority(HANDLE thread);

// Names a thread for debuggers and process lists. The system keeps at most 15
// bytes of UTF-8; longer names are cut at a character boundary.
HRESULT SetThreadDescription(HANDLE thread, PCWSTR description);

// CPUs the process may run on and the CPUs of the system, as bit masks of the
// first 64 CPUs. The process must be GetCurrentProcess().
BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask);
// Restricts a thread to the CPUs of mask (a subset of the process's); returns the
// previous mask, 0 on failure.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// The processor time a thread has used, in 100-ns units, also after it has
// ended. Linux counts a thread's time as one sum, given here as user time;
// kernel time, and the creation and exit times, which are not kept, are 0.
// FALSE with ERROR_INVALID_HANDLE for a handle that is no thread's.
BOOL GetThreadTimes(HANDLE thread, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user);

// Sleeps at least the given ms; 0 gives up the rest of the time slice, INFINITE
// never returns.
void Sleep(DWORD milliseconds);
// Gives the processor to another ready thread; TRUE.
BOOL SwitchToThread();

namespace platform {

// Names the thread of this process with the given id for debuggers and
// process lists, as the debugger's thread-naming exception does on Windows;
// the name is cut as SetThreadDescription cuts it. False with
// ERROR_INVALID_THREAD_ID when there is no such thread.
bool SetThreadNameById(DWORD threadId, PCWSTR name);

}  // namespace platform
