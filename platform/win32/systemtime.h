// System time, local time, calendar conversions and the counters for measuring
// intervals. FILETIME counts 100-ns intervals since 1601-01-01 UTC.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

#include <cstdint>

// The current time, as precise as the system clock is; both forms are the same here.
void GetSystemTimeAsFileTime(LPFILETIME time);
void GetSystemTimePreciseAsFileTime(LPFILETIME time);

// How the kernel disciplines its clock: increment is the length of a clock tick
// and adjustment the time added per tick (both in 100 ns; they differ by the
// frequency correction). disabled is TRUE when the clock is not synchronised.
BOOL GetSystemTimeAdjustment(PDWORD adjustment, PDWORD increment, PBOOL disabled);

// A monotonic counter at 10 MHz (100 ns per tick), the rate that Windows reports
// on current systems: code written for it multiplies tick counts by 10^6 or 10^9
// without overflowing where it would on Windows, which a 1 GHz rate would not
// give; 100 ns is finer than anything measured with it.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds since the system started (time in suspend included); the 32-bit
// form wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Calendar fields of a FILETIME and back (proleptic Gregorian, UTC unless the
// name says local). Milliseconds are truncated. Fields out of range and times
// beyond 0x7FFFFFFFFFFFFFFF fail with ERROR_INVALID_PARAMETER.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

// Between UTC and local time with the time zone's current offset (daylight
// saving as it is now, not as it was at the given time), as documented.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);

void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

namespace platform {

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;

constexpr ULONGLONG FileTimeTicks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr FILETIME FileTimeFromTicks(ULONGLONG ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The 100-ns ticks of a span of seconds and nanoseconds.
constexpr std::int64_t TicksOfSpan(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * 10000000 + nanoseconds / 100;
}

// A FILETIME of a POSIX time (seconds and nanoseconds since 1970 UTC).
constexpr FILETIME FileTimeFromUnixTime(std::int64_t seconds, std::int64_t nanoseconds) {
    return FileTimeFromTicks(static_cast<ULONGLONG>(kFileTimeUnixEpoch + TicksOfSpan(seconds, nanoseconds)));
}

// The precise system time in ns since 1970 UTC.
std::int64_t SystemTimeNs();

}  // namespace platform
