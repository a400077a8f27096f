/*
 * Reads the system clocks and converts between file times, which count 100-nanosecond ticks from
 * 1601, and calendar fields. Each clock query goes through ReadClock, apart from the adjustment
 * query and the UTC offset lookup. Conversions split ticks into whole days and a remainder;
 * DateFromDays and DaysSince1601 are inverse steps that handle the calendar part. File times with
 * the top bit set are refused, so the arithmetic can use signed 64-bit values. Conversions that
 * fail set the last error and leave the output untouched.
 */
#include "platform/win32/systemtime.h"

#include <sys/timex.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerDay = 864000000000LL;
constexpr std::int64_t kMaxFileTime = INT64_MAX;

// 1601 begins a 400-year cycle of the Gregorian calendar, so day numbers from
// it need no correction for earlier cycles.
constexpr std::int64_t kDaysPer400Years = 146097;
// 100 * 365 plus 24 leap days, as the closing year of a century is normally not a leap year. The
// one that is, every 400 years, gives the longer cycle its extra day.
constexpr std::int64_t kDaysPer100Years = 36524;
constexpr std::int64_t kDaysPer4Years = 1461;
// For a common year; users add the leap day themselves. The thirteenth entry lets December's
// length come out as 365 - 334 = 31.
constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked. February 2024 gives 59 - 31 + 1 =
// 29.
int DaysInMonth(std::int64_t year, int month) {
    return kDaysBeforeMonth[month] - kDaysBeforeMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Days from 1601-01-01 to the given date.
std::int64_t DaysSince1601(std::int64_t year, int month, int day) {
    std::int64_t years = year - 1601;
    // The divisions count the leap days in the full years before this one. For 2000-03-01, 399
    // years give 145635 + 99 - 3 + 0 = 145731; the next line adds 59 + 1 for January and February,
    // making 145791.
    std::int64_t days = years * 365 + years / 4 - years / 100 + years / 400;
    days += kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    return days + day - 1;
}

// Peels off 400-, 100-, 4- and 1-year spans, largest first; days must not be negative. Day 146096
// shows why both caps matter: the century quotient 4 becomes 3, leaving 36524 days, then 24
// four-year cycles leave 1460, whose year quotient 4 becomes 3. That leaves day 365 of the year
// 2000, which is December 31. The weekday is left to the caller.
void DateFromDays(std::int64_t days, SYSTEMTIME& time) {
    std::int64_t cycles400 = days / kDaysPer400Years;
    days %= kDaysPer400Years;
    std::int64_t centuries = std::min<std::int64_t>(days / kDaysPer100Years, 3);  // the 400th year is long
    days -= centuries * kDaysPer100Years;
    std::int64_t cycles4 = days / kDaysPer4Years;
    days %= kDaysPer4Years;
    std::int64_t years = std::min<std::int64_t>(days / 365, 3);  // the 4th year is long
    days -= years * 365;
    std::int64_t year = 1601 + cycles400 * 400 + centuries * 100 + cycles4 * 4 + years;
    int month = 1;
    // The table entry at index month is the start of the following month, so the leap day already
    // counts from month 2 here, but from month 3 when the current month's start is computed below.
    while (month < 12 && days >= kDaysBeforeMonth[month] + (month >= 2 && IsLeapYear(year) ? 1 : 0))
        ++month;
    int monthStart = kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(days - monthStart + 1);
}

timespec ReadClock(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return now;
}

// The local time's offset from UTC now, in seconds east.
long CurrentUtcOffset() {
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

SYSTEMTIME SystemTimeFromTm(const tm& fields, long nanoseconds) {
    SYSTEMTIME time;
    // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    time.wYear = static_cast<WORD>(fields.tm_year + 1900);
    time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time.wDay = static_cast<WORD>(fields.tm_mday);
    time.wHour = static_cast<WORD>(fields.tm_hour);
    time.wMinute = static_cast<WORD>(fields.tm_min);
    time.wSecond = static_cast<WORD>(fields.tm_sec);
    time.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
    return time;
}

BOOL ShiftFileTime(const FILETIME* from, LPFILETIME to, std::int64_t seconds) {
    auto ticks = static_cast<std::int64_t>(platform::FileTimeTicks(*from));
    std::int64_t shift = platform::TicksOfSpan(seconds, 0);
    // The upper bound is tested by subtraction, because adding first could overflow. A negative
    // shift cannot overflow since ticks is at least 0 by then, but it may reach before 1601, which
    // is refused too.
    if (ticks < 0 || (shift > 0 && ticks > kMaxFileTime - shift) || ticks + shift < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *to = platform::FileTimeFromTicks(static_cast<ULONGLONG>(ticks + shift));
    return TRUE;
}

}  // namespace

namespace platform {

std::int64_t SystemTimeNs() {
    timespec now = ReadClock(CLOCK_REALTIME);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace platform

void GetSystemTimeAsFileTime(LPFILETIME time) {
    timespec now = ReadClock(CLOCK_REALTIME);
    *time = platform::FileTimeFromUnixTime(now.tv_sec, now.tv_nsec);
}

// Uses the same clock reading as the ordinary call, so the two have equal resolution.
void GetSystemTimePreciseAsFileTime(LPFILETIME time) { GetSystemTimeAsFileTime(time); }

BOOL GetSystemTimeAdjustment(PDWORD adjustment, PDWORD increment, PBOOL disabled) {
    timex state = {};  // modes 0: read only
    // A successful call returns a non-negative clock state, so just a negative result is an error.
    if (adjtimex(&state) < 0) {
        platform::SetLastErrorFromErrno();
        return FALSE;
    }
    // tick is in microseconds; freq is the frequency correction in ppm times 2^16.
    double tickIn100ns = static_cast<double>(state.tick) * 10.0;
    // A tick of 10000 microseconds is 100000 units; a freq of 6553600, or 100 ppm, corrects it to
    // 100010. The 0.5 added below rounds to the nearest unit.
    double corrected = tickIn100ns * (1.0 + static_cast<double>(state.freq) / (65536.0 * 1e6));
    *increment = static_cast<DWORD>(tickIn100ns);
    *adjustment = static_cast<DWORD>(corrected + 0.5);
    *disabled = (state.status & STA_UNSYNC) ? TRUE : FALSE;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    // The monotonic clock does not jump when the wall time is set, so differences between counts
    // stay meaningful.
    timespec now = ReadClock(CLOCK_MONOTONIC);
    count->QuadPart = platform::TicksOfSpan(now.tv_sec, now.tv_nsec);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    // Converts one second with the same helper as the counter, so the two must keep sharing it for
    // count divided by frequency to give seconds.
    frequency->QuadPart = platform::TicksOfSpan(1, 0);
    return TRUE;
}

ULONGLONG GetTickCount64() {
    // Unlike CLOCK_MONOTONIC, this clock also counts time spent suspended.
    timespec now = ReadClock(CLOCK_BOOTTIME);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

// Keeps the low 32 bits, so it wraps to zero after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    auto ticks = static_cast<std::int64_t>(platform::FileTimeTicks(*fileTime));
    if (ticks < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t days = ticks / kTicksPerDay;
    std::int64_t ticksOfDay = ticks % kTicksPerDay;
    DateFromDays(days, *systemTime);
    systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    // Ticks below a millisecond are dropped, so converting back may give a slightly earlier file
    // time.
    std::int64_t milliseconds = ticksOfDay / kTicksPerMillisecond;
    systemTime->wHour = static_cast<WORD>(milliseconds / 3600000);
    systemTime->wMinute = static_cast<WORD>(milliseconds / 60000 % 60);
    systemTime->wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
    systemTime->wMilliseconds = static_cast<WORD>(milliseconds % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    const SYSTEMTIME& t = *systemTime;
    // The month is checked before DaysInMonth uses it as an index, so the order matters.
    // wDayOfWeek is ignored.
    bool valid = t.wYear >= 1601 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
                 t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
                 t.wMilliseconds < 1000;
    if (valid) {
        // Fits easily: 65535 years of ticks stay below 2^64 in unsigned arithmetic.
        unsigned long long days = static_cast<unsigned long long>(DaysSince1601(t.wYear, t.wMonth, t.wDay));
        unsigned long long milliseconds =
            ((static_cast<unsigned long long>(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
        unsigned long long ticks = days * kTicksPerDay + milliseconds * kTicksPerMillisecond;
        // A valid calendar date can still be too late: the signed limit falls in the year 30828.
        if (ticks <= static_cast<unsigned long long>(kMaxFileTime)) {
            *fileTime = platform::FileTimeFromTicks(ticks);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    // Applies the offset in force now, not the one on the converted date, so a winter time
    // converted in summer gets the summer offset.
    return ShiftFileTime(fileTime, localFileTime, CurrentUtcOffset());
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    return ShiftFileTime(localFileTime, fileTime, -CurrentUtcOffset());
}

void GetLocalTime(LPSYSTEMTIME time) {
    timespec now = ReadClock(CLOCK_REALTIME);
    tm fields;
    // The fields and the milliseconds come from one clock reading, so they cannot straddle a
    // second boundary.
    localtime_r(&now.tv_sec, &fields);
    *time = SystemTimeFromTm(fields, now.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME time) {
    timespec now = ReadClock(CLOCK_REALTIME);
    tm fields;
    gmtime_r(&now.tv_sec, &fields);
    *time = SystemTimeFromTm(fields, now.tv_nsec);
}
