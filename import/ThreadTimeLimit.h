// ThreadTimeLimit is the processor time the thread that makes it may still
// use, asked from any thread (a watchdog's too). Processor time, not the
// clock on the wall: a busy machine slows a thread down without its doing
// more, and must not make a sound report fail; on a machine that is not
// starved the two go at one pace. A thread waiting for the disk uses none.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/win32/windows.h"

class ThreadTimeLimit {
public:
    // From now, for the calling thread.
    explicit ThreadTimeLimit(std::chrono::milliseconds limit);
    ~ThreadTimeLimit();
    ThreadTimeLimit(const ThreadTimeLimit&) = delete;
    ThreadTimeLimit& operator=(const ThreadTimeLimit&) = delete;

    // Whether the thread has used up its time. Any thread.
    bool Passed() const;
    // The thread's processor time since the limit was made. Any thread.
    std::chrono::nanoseconds Spent() const;

private:
    // The thread's processor time so far, 100-ns; the clock on the wall
    // where the system cannot tell it.
    std::int64_t Used() const;

    HANDLE m_thread = nullptr;
    std::int64_t m_start = 0;  // 100-ns, as Used counts
    std::int64_t m_end = 0;
};
