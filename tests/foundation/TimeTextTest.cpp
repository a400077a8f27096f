// Texts of plain nanosecond times and durations, and local day positions.
#include "foundation/TimeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/foundation/TimeTestSupport.h"

namespace time_text_test {

namespace {

using TimeText = BerlinTime;

// A failure comes back as an empty text rather than an exception, so each refused row expects L"".
// The finest token decides the rounding: 123,456,500 ns shows 123457 down to microseconds, but
// stays 123456500 once %ns is in the pattern.
TEST_F(TimeText, TimesRoundOnlyByTheRuleOfTheirFinestTokenAndFailQuietly) {
    struct Case {
        const wchar_t* pattern;
        INT64 value;
        INT64 reference;
        bool rounding;
        bool utc;
        const wchar_t* expected;
    };
    // The table keeps a bare pointer into this string, so it must outlive the loop below.
    const std::wstring long128(128, L'x');
    // The rows are built inside the test because LocalNs depends on the time zone the fixture has
    // set. In the first two, 400,000,600 ns is below half a second, so the second stays 1, and the
    // 600 ns left over do not lift the microsecond digits from 000 to 001. In the last row the
    // distance is 2^64 - 1 ns, which only an unsigned 64-bit number can hold; the minus sign is
    // added because the value lies before the reference.
    const Case cases[] = {
        // Without milliseconds only the half-second rule is tried (CTimeStamp::Format shows 001 here).
        {L"%S.%\u00B5s", LocalNs(2024, 1, 15, 12, 0, 1, 400000600), 0, true, false, L"01.000"},
        {L"%S.%us", LocalNs(2024, 1, 15, 12, 0, 1, 400000600), 0, true, false, L"01.000"},
        {L"%S.%ms%us", LocalNs(2024, 1, 15, 12, 0, 1, 123456500), 0, true, false, L"01.123457"},
        {L"%S.%ms%us%ns", LocalNs(2024, 1, 15, 12, 0, 1, 123456500), 0, true, false, L"01.123456500"},
        {L"%S.%ms", LocalNs(2024, 1, 15, 12, 0, 1, 123500000), 0, true, false, L"01.124"},
        {L"%S", LocalNs(2024, 1, 15, 12, 0, 1, 999999999), 0, true, false, L"02"},
        {L"%x  %X.%ms", LocalNs(2024, 7, 1, 12, 0, 0, 250000000), 0, false, false, L"07/01/24  12:00:00.250"},
        {L"%I:%M %p", LocalNs(2024, 1, 15, 22, 30, 0), 0, false, false, L"10:30 PM"},
        {L"%h:%M:%S", 100000 * kSecond, 0, false, true, L"27:46:40"},
        {L"%H:%M:%S", -5 * kSecond, 0, false, true, L"-00:00:05"},
        {L"%H:%M:%S", -5 * kSecond, 0, false, false, L""},  // a local time before 1970
        {L"", 5 * kSecond, 6 * kSecond, false, true, L""},  // empty, without a sign
        {long128.c_str(), 0, 0, false, true, L""},
        // The full 64-bit range of distances.
        {L"%s.%ms%us%ns", INT64_MIN, INT64_MAX, false, true, L"-18446744073.709551615"},
    };
    for (const Case& c : cases) {
        // The pattern is cut to 40 characters so that the 128-character one does not flood the
        // failure message.
        SCOPED_TRACE(testing::Message() << '"' << std::wstring(c.pattern).substr(0, 40) << "\" " << c.value);
        EXPECT_EQ(FormatTimeNs(c.value, c.pattern, c.reference, c.rounding, c.utc), c.expected);
    }
}

// No fixture is needed, since a duration does not depend on the time zone. A negative duration is
// written as a minus sign and its magnitude, so rounding moves away from zero: -1.5 ms gives
// -0.001 when cut and -0.002 when rounded. A single unknown token empties the whole text,
// including the sign and tokens already filled.
TEST(TimeTextDuration, DurationsFillTheirOwnTokensAndRefuseOthers) {
    struct Case {
        INT64 duration;
        const wchar_t* pattern;
        bool rounding;
        const wchar_t* expected;
    };
    // 90,061.5 s is one day of 86,400 s plus 3,661.5 s, hence 1:01:01 cut and 1:01:02 rounded.
    // Rounding comes before the split into fields, so 59.6 s carries into the minute. For 51
    // hours, %H gives the 3 left after whole days, while %h gives the total. An empty pattern
    // still yields the sign here, unlike FormatTimeNs.
    const Case cases[] = {
        {90061500000000, L"%D day(s) %H:%M:%S", true, L"1 day(s) 1:01:02"},
        {90061500000000, L"%D day(s) %H:%M:%S", false, L"1 day(s) 1:01:01"},
        {-1500000, L"%s.%ms", false, L"-0.001"},
        {-1500000, L"%s.%ms", true, L"-0.002"},
        {59600000000, L"%h:%M:%S", true, L"0:01:00"},
        {0, L"%s.%ms%\u00B5s%ns", false, L"0.000000000"},
        {1000001500, L"%s.%us", false, L"1.001"},
        {1000000500, L"%s.%ms%us", true, L"1.000001"},
        {1000000500, L"%s.%ms%us%ns", true, L"1.000000500"},
        {(2 * 24 + 3) * kHour, L"%H|%h|%D", false, L"3|51|2"},
        {5 * kSecond, L"%s%", false, L"5"},
        {5 * kSecond, L"100%%: %s", false, L"100%: 5"},
        {-5 * kSecond, L"", false, L"-"},
        {INT64_MIN, L"%s.%ms%\u00B5s%ns", false, L"-9223372036.854775808"},
        {5 * kSecond, L"%Q", false, L""},
        {-5 * kSecond, L"%s %Q", false, L""},
        {5 * kSecond, L"%s.%mx", false, L""},
        {5 * kSecond, L"%s.%n", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pattern << "\" " << c.duration);
        EXPECT_EQ(FormatDuration(c.duration, c.pattern, c.rounding), c.expected);
    }
}

// Padding only fills up to two digits and never shortens. INT64_MIN is the critical number,
// because its magnitude does not fit in an INT64 and plain negation would overflow.
TEST(TimeTextDigits, PaddingAndDecimalText) {
    EXPECT_EQ(PadTwoDigits(L""), L"00");
    EXPECT_EQ(PadTwoDigits(L"5"), L"05");
    EXPECT_EQ(PadTwoDigits(L"123"), L"123");
    EXPECT_EQ(Int64ToWString(0), L"0");
    EXPECT_EQ(Int64ToWString(-5), L"-5");
    EXPECT_EQ(Int64ToWString(INT64_MAX), L"9223372036854775807");
    EXPECT_EQ(Int64ToWString(INT64_MIN), L"-9223372036854775808");
}

TEST_F(TimeText, LocalDaysStartAtLocalMidnightAndCountTheirDaylightSavingShift) {
    struct Case {
        INT64 time;
        INT64 dayStart;
        INT64 wallClock;
        INT64 elapsed;
    };
    // In each row elapsed equals time minus dayStart; wallClock differs from it only on the two
    // days when the clocks change. In the 1970 row, 1,800.25 s after the epoch is 01:30:00.25 in
    // Berlin, which is 5,400.25 s after a midnight at -3,600 s.
    const Case cases[] = {
        {LocalNs(2024, 1, 15, 9, 8, 7, 123), LocalNs(2024, 1, 15, 0, 0, 0), 32887 * kSecond + 123,
         32887 * kSecond + 123},
        // Summer time begins at 02:00 (a day of 23 hours), ends at 03:00 (25 hours).
        {LocalNs(2024, 3, 31, 3, 0, 0), LocalNs(2024, 3, 31, 0, 0, 0), 3 * kHour, 2 * kHour},
        {LocalNs(2024, 10, 27, 4, 0, 0), LocalNs(2024, 10, 27, 0, 0, 0), 4 * kHour, 5 * kHour},
        // On 1 January 1970 local midnight lies before 1970: worked out from the wall clock.
        {1800250000000, -3600 * kSecond, 5400250000000, 5400250000000},
        // Before 1970 the runtime gives no local time; days are counted in UTC.
        {-kSecond, -86400 * kSecond, 86399 * kSecond, 86399 * kSecond},
        // The day of the first 64-bit values begins before them: its start is the first value.
        {INT64_MIN, INT64_MIN, 0, 0},
        {INT64_MIN + 5 * kSecond + 7, INT64_MIN, 5 * kSecond + 7, 5 * kSecond + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(GetLocalDayStart(c.time), c.dayStart);
        // The flag picks the reading of the clock (true) or the time really passed since midnight
        // (false).
        EXPECT_EQ(GetLocalTimeOfDay(c.time, true), c.wallClock);
        EXPECT_EQ(GetLocalTimeOfDay(c.time, false), c.elapsed);
    }
}

}  // namespace

}  // namespace time_text_test
