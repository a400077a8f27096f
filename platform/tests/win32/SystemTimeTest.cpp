/*
 * Checks the conversions between file times, calendar fields and local time, then the clocks and
 * the memory report that programs read through the layer. File times are handled as plain tick
 * counts of 100 ns since 1601, so expected values can be written as integers and compared exactly.
 * Readings of live clocks have no fixed value and are instead bracketed between two other readings
 * or compared within a tolerance. The time zone and the program clock's source are state of the
 * whole process, which the tests set before they read it.
 */
#include "platform/win32/programclock.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace platform_system_time_test {

namespace {

// Takes the weekday last, while SYSTEMTIME holds it third, between month and day. The initialiser
// puts it in its place.
SYSTEMTIME Fields(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms, WORD weekday) {
    return SYSTEMTIME{year, month, weekday, day, hour, minute, second, ms};
}

// Compares the weekday too, so a conversion with the right date but the wrong day of the week
// fails.
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
           a.wMilliseconds == b.wMilliseconds;
}

}  // namespace

TEST(SystemTime, FileTimeAndCalendarFieldsRoundTripAtEdgeDates) {
    struct Case {
        ULONGLONG ticks;
        SYSTEMTIME fields;
    };
    // The weekday counts from Sunday as 0. For 1970, 116444736000000000 ticks at 864000000000 a
    // day are 134774 days, which leave 3 when divided by 7; three days after Monday is Thursday,
    // 4. The last case is the signed 64-bit maximum, 9223372036854775807, cut down to a multiple
    // of the 10000 ticks in a millisecond.
    const Case cases[] = {
        {0, Fields(1601, 1, 1, 0, 0, 0, 0, 1)},                               // the epoch, a Monday
        {116444736000000000ULL, Fields(1970, 1, 1, 0, 0, 0, 0, 4)},           // the POSIX epoch
        {125962560000000000ULL, Fields(2000, 2, 29, 0, 0, 0, 0, 2)},          // a leap day of a 400th year
        {94670208000000000ULL, Fields(1901, 1, 1, 0, 0, 0, 0, 2)},            // after the non-leap 1900
        {137919572479990000ULL, Fields(2038, 1, 19, 3, 14, 7, 999, 2)},       // the last 32-bit second
        {2650467743999990000ULL, Fields(9999, 12, 31, 23, 59, 59, 999, 5)},
        {9223372036854770000ULL, Fields(30828, 9, 14, 2, 48, 5, 477, 4)},       // the last whole ms
    };
    for (const Case& c : cases) {
        SYSTEMTIME fields;
        FILETIME time = platform::FileTimeFromTicks(c.ticks);
        ASSERT_TRUE(FileTimeToSystemTime(&time, &fields)) << c.ticks;
        EXPECT_TRUE(SameFields(fields, c.fields)) << c.ticks << ": " << fields.wYear << "-" << fields.wMonth << "-"
                                                  << fields.wDay << " weekday " << fields.wDayOfWeek;
        FILETIME back;
        // The way back starts from the expected fields, not the converted ones, so an error in one
        // direction cannot cancel an error in the other.
        ASSERT_TRUE(SystemTimeToFileTime(&c.fields, &back)) << c.ticks;
        EXPECT_EQ(platform::FileTimeTicks(back), c.ticks);
    }
}

TEST(SystemTime, SubMillisecondTicksAreTruncatedAndBadFieldsRefused) {
    // A millisecond has 10000 ticks: 19999 / 10000 gives 1, where rounding would give 2.
    FILETIME time = platform::FileTimeFromTicks(116444736000000000ULL + 19999);  // 1.9999 ms after 1970
    SYSTEMTIME fields;
    ASSERT_TRUE(FileTimeToSystemTime(&time, &fields));
    EXPECT_EQ(fields.wMilliseconds, 1);

    // This is 2^63, the first tick count that does not fit a signed 64-bit number.
    FILETIME beyond = platform::FileTimeFromTicks(0x8000000000000000ULL);
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &fields));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Each entry has one thing out of range: a year before 1601, 29 February in the non-leap years
    // 2023 and 1900, month 13, 31 April, hour 24, minute 60, second 60 and millisecond 1000.
    const SYSTEMTIME invalid[] = {
        Fields(1600, 12, 31, 0, 0, 0, 0, 0), Fields(2023, 2, 29, 0, 0, 0, 0, 0), Fields(1900, 2, 29, 0, 0, 0, 0, 0),
        Fields(2024, 13, 1, 0, 0, 0, 0, 0),  Fields(2024, 4, 31, 0, 0, 0, 0, 0), Fields(2024, 1, 1, 24, 0, 0, 0, 0),
        Fields(2024, 1, 1, 0, 60, 0, 0, 0),  Fields(2024, 1, 1, 0, 0, 60, 0, 0), Fields(2024, 1, 1, 0, 0, 0, 1000, 0),
    };
    for (const SYSTEMTIME& fields : invalid) {
        FILETIME result;
        EXPECT_FALSE(SystemTimeToFileTime(&fields, &result))
            << fields.wYear << "-" << fields.wMonth << "-" << fields.wDay << " " << fields.wHour << ":"
            << fields.wMinute << ":" << fields.wSecond << "." << fields.wMilliseconds;
    }
}

TEST(SystemTime, LocalFileTimeShiftsByTheZonesCurrentOffset) {
    ::setenv("TZ", "XYZ-3", 1);  // three hours east of UTC, without daylight saving
    ::tzset();
    // 3600 seconds of 10000000 ticks each.
    const ULONGLONG hour = 36000000000ULL;
    FILETIME utc = platform::FileTimeFromTicks(116444736000000000ULL);
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(platform::FileTimeTicks(local), platform::FileTimeTicks(utc) + 3 * hour);
    FILETIME back;
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(platform::FileTimeTicks(back), platform::FileTimeTicks(utc));

    // One hour less the offset of three is minus two hours, which an unsigned tick count cannot
    // hold, so the call has to fail instead of wrapping round.
    FILETIME early = platform::FileTimeFromTicks(hour);  // local 01:00 on 1601-01-01 is before the epoch in UTC
    EXPECT_FALSE(LocalFileTimeToFileTime(&early, &back));
}

TEST(SystemTime, ClocksAgreeWithTheSystemClock) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // Ten million counts a second make one count 100 ns, the same unit as a file time tick.
    EXPECT_EQ(frequency.QuadPart, 10000000);
    LARGE_INTEGER first;
    LARGE_INTEGER second;
    QueryPerformanceCounter(&first);
    QueryPerformanceCounter(&second);
    EXPECT_GE(second.QuadPart, first.QuadPart);

    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    auto unixSeconds = static_cast<std::int64_t>((platform::FileTimeTicks(now) - platform::kFileTimeUnixEpoch) /
                                                 10000000);
    // Both sides are cut to whole seconds and read one after the other, so they may differ by one
    // when a second turns over; two leaves room for that.
    EXPECT_LE(std::llabs(unixSeconds - static_cast<std::int64_t>(std::time(nullptr))), 2);

    SYSTEMTIME fields;
    GetSystemTime(&fields);
    EXPECT_GE(fields.wYear, 2024);
    FILETIME fromFields;
    EXPECT_TRUE(SystemTimeToFileTime(&fields, &fromFields));

    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    // The call is allowed to fail; the increment is checked only when it was reported.
    if (GetSystemTimeAdjustment(&adjustment, &increment, &disabled)) {
        EXPECT_GT(increment, 0u);
    }
}

TEST(ProgramClock, ReadsTheSystemClockUntilAnotherSourceIsPluggedIn) {
    // The first reading is kept for the end of the test too, where it shows that the clock is back
    // on system time.
    std::int64_t before = platform::SystemTimeNs();
    std::int64_t reading = platform::ProgramClockNs();
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, platform::SystemTimeNs());

    platform::SetProgramClockSource([]() -> std::int64_t { return 1234; });
    EXPECT_EQ(platform::ProgramClockNs(), 1234);
    // A null source brings the system clock back. Without this, later readers in the same process
    // would still get 1234.
    platform::SetProgramClockSource(nullptr);
    EXPECT_GE(platform::ProgramClockNs(), before);
}

TEST(MemoryStatus, ReportsPhysicalMemoryAndNeedsTheStructureSize) {
    MEMORYSTATUSEX status = {};
    // dwLength is still 0 here. The caller has to fill in the structure's size before the call, or
    // it is refused.
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // The page file total counts physical memory plus swap, so it equals the physical total on a
    // machine without swap.
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
}

}  // namespace platform_system_time_test
