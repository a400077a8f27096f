/*
 * Starts a system thread with a chosen priority and hands it back as an object that owns the
 * handle. Joining waits, reads the exit code and gives the handle up, so the destructor has one
 * left to close just when the thread was not joined.
 */
#include "storage/trace/Win32Thread.h"

#include <algorithm>
#include <array>

namespace DM {

namespace {

constexpr std::array<int, Win32Thread::kMaxPriorityLevel + 1> kSystemPriorities = {
    THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
};

}  // namespace

std::unique_ptr<IThread> Win32Thread::Start(LPTHREAD_START_ROUTINE procedure, void* parameter, int level) {
    DWORD threadId = 0;
    HANDLE handle = CreateThread(nullptr, 0, procedure, parameter, 0, &threadId);
    if (handle == nullptr)
        return nullptr;
    // A level of 9 is clamped to 6, time critical; the thread may already be running by now.
    SetThreadPriority(handle, kSystemPriorities[std::clamp(level, 0, kMaxPriorityLevel)]);
    return std::unique_ptr<IThread>(new Win32Thread(handle, threadId));
}

Win32Thread::~Win32Thread() {
    if (m_handle != nullptr)
        CloseHandle(m_handle);
}

std::uint32_t Win32Thread::Join() {
    if (m_handle == nullptr)
        return 0;
    WaitForSingleObject(m_handle, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeThread(m_handle, &exitCode);
    CloseHandle(m_handle);
    // Cleared so that a second Join returns 0 and the destructor does not close the handle again.
    m_handle = nullptr;
    m_threadId = 0;
    return exitCode;
}

void Sleep(std::uint32_t ms) { ::Sleep(ms); }

void YieldThread() { ::Sleep(0); }

}  // namespace DM
