// Win32Thread is an IThread on a system thread handle, and the storage's
// ways of giving up the processor.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/windows.h"
#include "storage/trace/IThread.h"

namespace DM {

class Win32Thread final : public IThread {
public:
    // Priority levels, lowest first; Start maps them to the system's priorities
    // idle, lowest, below normal, normal, above normal, highest, time critical.
    static constexpr int kMaxPriorityLevel = 6;

    // Starts procedure(parameter) on a new thread with the default stack and
    // the priority of level (0 to 6; others are clamped). Null when the system
    // cannot create the thread.
    static std::unique_ptr<IThread> Start(LPTHREAD_START_ROUTINE procedure, void* parameter, int level);

    ~Win32Thread() override;
    Win32Thread(const Win32Thread&) = delete;
    Win32Thread& operator=(const Win32Thread&) = delete;

    std::uint32_t GetThreadId() override { return m_threadId; }
    std::uint32_t Join() override;

    // Implementation details follow.
private:
    Win32Thread(HANDLE handle, DWORD threadId) : m_handle(handle), m_threadId(threadId) {}

    HANDLE m_handle;
    DWORD m_threadId;
};

// Sleeps at least ms milliseconds.
void Sleep(std::uint32_t ms);
// Gives up the rest of the time slice (a sleep of 0 ms).
void YieldThread();

}  // namespace DM
