// IClockSource is where the program clock reads the time: the system's precise
// time where the system offers it, the performance counter and the system
// time that calibrate the counter, and the system's time adjustment. The
// clock reads the system through CSystemClockSource; tests hand it a scripted
// source.
#pragma once

#include "platform/win32/windows.h"

#include <atomic>

// A FILETIME count (100 ns since 1601) as ns since 1970: count * 100 -
// 11,644,473,600 * 10^9 in wrapping 64-bit arithmetic (the product leaves the
// signed range long before the difference does).
inline INT64 FileTimeTicksToUnixNs(ULONGLONG ticks) {
    return static_cast<INT64>(ticks * 100u - 11644473600000000000u);
}

class IClockSource {
public:
    virtual ~IClockSource() = default;

    // Looks the precise system time up and holds what it needs to read it;
    // false when the system does not offer it.
    virtual bool AcquirePreciseTime() = 0;
    // Lets go of what AcquirePreciseTime holds.
    virtual void ReleasePreciseTime() = 0;
    // The precise system time as a FILETIME count (100 ns since 1601, UTC);
    // only while acquired.
    virtual ULONGLONG ReadPreciseTime() = 0;

    // The performance counter: ticks per second, and its current count.
    virtual LONGLONG ReadCounterFrequency() = 0;
    virtual LONGLONG ReadCounter() = 0;
    // The system time as a FILETIME count, at the resolution of the system's
    // clock tick.
    virtual ULONGLONG ReadSystemTime() = 0;
    // The time added to the system clock per tick (100 ns) and whether the
    // adjustment is disabled; false when the system cannot tell.
    virtual bool ReadTimeAdjustment(DWORD& adjustment, bool& disabled) = 0;
};

// The system's clocks: kernel32's GetSystemTimePreciseAsFileTime looked up at
// run time, QueryPerformanceCounter, GetSystemTimeAsFileTime and
// GetSystemTimeAdjustment.
class CSystemClockSource : public IClockSource {
public:
    ~CSystemClockSource() override;

    bool AcquirePreciseTime() override;
    void ReleasePreciseTime() override;
    ULONGLONG ReadPreciseTime() override;
    LONGLONG ReadCounterFrequency() override;
    LONGLONG ReadCounter() override;
    ULONGLONG ReadSystemTime() override;
    bool ReadTimeAdjustment(DWORD& adjustment, bool& disabled) override;

private:
    using PreciseTimeFunction = void (*)(LPFILETIME);

    HMODULE m_kernel32 = nullptr;  // held while m_preciseTime is used
    // Read by any thread; a reader that comes after the release reads the
    // system time instead.
    std::atomic<PreciseTimeFunction> m_preciseTime{nullptr};
};
