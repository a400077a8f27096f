// Time stamps: construction, comparison, text by pattern, layout masks and
// parsing, in a time zone with daylight saving.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TimeText.h"
#include "platform/tests/mfc/CaughtException.h"
#include "tests/foundation/TimeTestSupport.h"

namespace time_stamp_test {

namespace {

TEST(TimeStamp, FromNanosecondsTruncatesTowardZeroAndGivesTheTotalBack) {
    struct Case {
        INT64 ns;
        __time64_t seconds;
        INT32 nanoseconds;
    };
    const Case cases[] = {
        {0, 0, 0},
        {-1, 0, -1},
        {1500000000, 1, 500000000},
        {-1500000000, -1, -500000000},
        {INT64_MAX, 9223372036, 854775807},
        {INT64_MIN, -9223372036, -854775808},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns);
        const CTimeStamp stamp = CTimeStamp::FromNanoseconds(c.ns);
        EXPECT_EQ(stamp.GetSeconds(), c.seconds);
        EXPECT_EQ(stamp.GetNanoseconds(), c.nanoseconds);
        EXPECT_EQ(stamp.ToNanoseconds(), c.ns);
        EXPECT_EQ(stamp.ToCTime().GetTime(), c.seconds);
    }
    const CTimeStamp fromTime = CTimeStamp::FromCTime(CTime(1700000000));
    EXPECT_EQ(fromTime.ToNanoseconds(), 1700000000 * kSecond);
    EXPECT_EQ(CTimeStamp().ToNanoseconds(), 0);
}

TEST(TimeStamp, ComparesSecondsFirstThenNanosecondsAsStored) {
    const CTimeStamp minusOne = CTimeStamp::FromNanoseconds(-1);  // 0 s, -1 ns
    const CTimeStamp zero;
    const CTimeStamp later = CTimeStamp::FromNanoseconds(1000000001);
    EXPECT_TRUE(minusOne < zero);
    EXPECT_TRUE(zero > minusOne);
    EXPECT_TRUE(zero < later);
    EXPECT_FALSE(zero < zero);
    EXPECT_FALSE(zero > zero);
    // A second earlier by its seconds field is smaller whatever its nanoseconds.
    EXPECT_TRUE(CTimeStamp::FromNanoseconds(-1000000001) < CTimeStamp::FromNanoseconds(-999999999));
}

using TimeStampDates = BerlinTime;

TEST_F(TimeStampDates, FromDateTimeTakesLocalTimeChecksFieldsAndCarriesNanoseconds) {
    struct Case {
        int year, month, day, hour, minute, second;
        INT32 ns;
        INT64 expected;
    };
    const Case valid[] = {
        {2024, 1, 15, 12, 0, 0, 0, 1705316400 * kSecond},               // CET
        {2024, 7, 1, 12, 0, 0, 0, 1719828000 * kSecond},                // CEST
        {2024, 3, 31, 3, 0, 0, 0, 1711846800 * kSecond},                // the first hour of summer time
        {2024, 7, 1, 12, 0, 0, 1500000000, 1719828001500000000},        // carried into the seconds
        {2024, 7, 1, 12, 0, 0, -1, 1719827999999999999},                // borrowed from them
        {2001, 2, 31, 0, 0, 0, 0, 983574000 * kSecond},                 // 3 March
    };
    for (const Case& c : valid) {
        SCOPED_TRACE(c.expected);
        const CTimeStamp stamp = CTimeStamp::FromDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ns);
        EXPECT_EQ(stamp.ToNanoseconds(), c.expected);
        EXPECT_GE(stamp.GetNanoseconds(), 0);
        EXPECT_LE(stamp.GetNanoseconds(), 999999999);
    }
    struct Refused {
        int year, month, day, hour, minute, second;
        SCODE error;
    };
    const Refused refused[] = {
        {1969, 12, 31, 0, 0, 0, E_FAIL}, {2024, 0, 1, 0, 0, 0, E_FAIL},  {2024, 13, 1, 0, 0, 0, E_FAIL},
        {2024, 1, 0, 0, 0, 0, E_FAIL},   {2024, 1, 32, 0, 0, 0, E_FAIL}, {2024, 1, 1, -1, 0, 0, E_FAIL},
        {2024, 1, 1, 24, 0, 0, E_FAIL},  {2024, 1, 1, 0, 60, 0, E_FAIL}, {2024, 1, 1, 0, 0, -1, E_FAIL},
        // Local midnight of 1 January 1970 lies before 1970 in UTC; the year 3001 beyond the runtime's range.
        {1970, 1, 1, 0, 0, 0, E_INVALIDARG},
        {3001, 6, 1, 0, 0, 0, E_INVALIDARG},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(testing::Message() << r.year << '-' << r.month << '-' << r.day << ' ' << r.hour << ':' << r.minute
                                        << ':' << r.second);
        EXPECT_EQ(OleErrorOf([&] { CTimeStamp::FromDateTime(r.year, r.month, r.day, r.hour, r.minute, r.second, 0); }),
                  r.error);
    }
}

using TimeStampFormat = BerlinTime;

TEST_F(TimeStampFormat, PatternsRoundToTheUnitShownAndMarkDistancesBeforeTheReference) {
    struct Case {
        const wchar_t* pattern;
        INT64 value;
        INT64 reference;
        bool rounding;
        bool utc;
        const wchar_t* expected;
    };
    const INT64 noonish = LocalNs(2024, 1, 15, 12, 0, 1, 999600000);
    const std::wstring long127(127, L'x');
    const std::wstring long128(128, L'x');
    const Case cases[] = {
        {L"%H:%M:%S.%ms", noonish, 0, true, false, L"12:00:02.000"},
        {L"%H:%M:%S.%ms", noonish, 0, false, false, L"12:00:01.999"},
        {L"%h:%M:%S", 100000 * kSecond, 0, false, true, L"27:46:40"},
        {L"%s.%ms%\u00B5s%ns", 90000000123, 0, false, true, L"90.000000123"},
        {L"%s.%ms", 1 * kSecond, 3500000000, false, true, L"-2.500"},
        {L"%s", 5 * kSecond, 5 * kSecond, true, true, L"0"},
        // Rounding carries a second into the next day and year.
        {L"%Y-%m-%d %H:%M:%S", LocalNs(2024, 12, 31, 23, 59, 59, 600000000), 0, true, false, L"2025-01-01 00:00:00"},
        // Without nanosecond digits half a microsecond rounds up; with them nothing is rounded.
        {L"%S.%ms%\u00B5s", LocalNs(2024, 1, 15, 12, 0, 1, 123456500), 0, true, false, L"01.123457"},
        {L"%S.%ms%\u00B5s%ns", LocalNs(2024, 1, 15, 12, 0, 1, 123456500), 0, true, false, L"01.123456500"},
        // Microsecond digits without milliseconds: below half a second the 500-ns rule applies.
        {L"%S.%\u00B5s", LocalNs(2024, 1, 15, 12, 0, 1, 400000600), 0, true, false, L"01.001"},
        // The designator moves to the end, also where the pattern did not ask for it.
        {L"%I:%M %p", LocalNs(2024, 1, 15, 22, 30, 0), 0, false, false, L"10:30 PM"},
        {L"%p %I:%M", LocalNs(2024, 1, 15, 22, 30, 0), 0, false, false, L"10:30 PM"},
        {L"AM%H", LocalNs(2024, 1, 15, 4, 0, 0), 0, false, false, L"04 AM"},
        {L"%x %X", LocalNs(2000, 1, 3, 4, 55, 55), 0, false, false, L"01/03/00 04:55:55"},
        {L"", 5 * kSecond, 0, true, true, L""},
        {L"", 5 * kSecond, 6 * kSecond, true, true, L"-"},
        {long127.c_str(), 0, 0, false, true, long127.c_str()},
        {long128.c_str(), 0, 0, false, true, L""},
        // Both totals in one pattern, in either order.
        {L"%s %h", 7200 * kSecond, 0, false, true, L"7200 2"},
        {L"%h %s", 7200 * kSecond, 0, false, true, L"2 7200"},
        // Only the last occurrence of a token is one; earlier ones reach wcsftime ("%m" is the month).
        {L"%ms|%ms", LocalNs(2024, 1, 15, 12, 0, 0, 123000000), 0, false, false, L"01s|123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::wstring(c.pattern).substr(0, 40) << "\" " << c.value);
        const CString text = CTimeStamp::FromNanoseconds(c.value).Format(c.pattern, c.reference, c.rounding, c.utc);
        EXPECT_EQ(Text(text), c.expected);
    }
}

TEST_F(TimeStampFormat, TimesBeyondTheYear3000CannotBeFormatted) {
    const CTimeStamp last = CTimeStamp::FromCTime(CTime(_MAX__TIME64_T));
    EXPECT_EQ(Text(last.Format(L"%Y-%m-%d %H:%M:%S", 0, false, true)), L"3000-12-31 23:59:59");
    const CTimeStamp beyond = CTimeStamp::FromCTime(CTime(_MAX__TIME64_T + 1));
    for (bool utc : {false, true}) {
        EXPECT_EQ(OleErrorOf([&] { beyond.Format(L"%Y", 0, false, utc); }), E_INVALIDARG) << utc;
        EXPECT_EQ(OleErrorOf([&] { beyond.Format(L"", 0, false, utc); }), E_INVALIDARG) << utc;
    }
    // Rounding up the last half second of the range carries beyond it.
    EXPECT_EQ(Text(last.Format(L"%S", -500000000, false, true)), L"59");
    EXPECT_EQ(OleErrorOf([&] { last.Format(L"%S", -500000000, true, true); }), E_INVALIDARG);
}

using TimeStampLayout = BerlinTimeInLocale;
INSTANTIATE_TEST_SUITE_P(Locales, TimeStampLayout, testing::Values("C.UTF-8", "de_DE.UTF-8"), LocaleTestName);

TEST_P(TimeStampLayout, MasksNameTheFieldAtEachPositionOfTheLocalesText) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* letters;
        const wchar_t* expected;
        const wchar_t* expectedGerman;  // null: as in C.UTF-8
    };
    const Case cases[] = {
        {L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns", L"YMDHHmsnnn", L"YYYY-MM-DD HH:mm:ss.nnnnnnnnn", nullptr},
        {L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns", L"YMDHhmsm\u00B5n", L"YYYY-MM-DD HH:mm:ss.mmm\u00B5\u00B5\u00B5nnn",
         nullptr},
        {L"%h:%M:%S", L"YMDHHmsnnn", L"[H]:mm:ss", nullptr},
        {L"%s.%ms", L"YMDHhmsm\u00B5n", L"[s].mmm", nullptr},
        {L"%x  %X.%ms", L"YMDHhmsm\u00B5n", L"MM/DD/YY  HH:mm:ss.mmm", L"DD.MM.YYYY  HH:mm:ss.mmm"},
        {L"%I:%M %p", L"YMDHhmsm\u00B5n", L"hh:mm AM", L"hh:mm "},
        {L"%d.%m.%y", L"YMDHhmsm\u00B5n", L"DD.MM.YY", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pattern << "\" " << c.letters);
        const wchar_t* expected = IsGerman() && c.expectedGerman ? c.expectedGerman : c.expected;
        EXPECT_EQ(Text(CTimeStamp::GetFormatLayout(c.pattern, c.letters)), expected);
    }
    EXPECT_EQ(OleErrorOf([] { CTimeStamp::GetFormatLayout(L"%H", L"YMDH"); }), E_INVALIDARG);
}

// The patterns the program offers for absolute times, durations and totals,
// and 12-hour clocks where the locale has a designator.
const wchar_t* const kOfferedPatterns[] = {
    L"%x  %X", L"%x  %X.%ms", L"%x  %X.%ms%\u00B5s", L"%x  %X.%ms%\u00B5s%ns",
    L"%X", L"%X.%ms", L"%X.%ms%\u00B5s", L"%X.%ms%\u00B5s%ns",
    L"%h:%M:%S", L"%h:%M:%S.%ms", L"%h:%M:%S.%ms%\u00B5s", L"%h:%M:%S.%ms%\u00B5s%ns",
    L"%s", L"%s.%ms", L"%s.%ms%\u00B5s", L"%s.%ms%\u00B5s%ns",
};
const wchar_t* const kTwelveHourPatterns[] = {L"%x %I:%M:%S %p", L"%I:%M:%S.%ms %p"};

// The unit of the finest digit a pattern shows, in ns.
INT64 ShownUnit(const std::wstring& pattern) {
    if (pattern.find(L"%ns") != std::wstring::npos)
        return 1;
    if (pattern.find(L"%\u00B5s") != std::wstring::npos)
        return 1000;
    if (pattern.find(L"%ms") != std::wstring::npos)
        return 1000000;
    return kSecond;
}

bool ShowsDate(const std::wstring& pattern) { return pattern.find(L"%x") != std::wstring::npos; }
bool ShowsTotal(const std::wstring& pattern) {
    return pattern.find(L"%h") != std::wstring::npos || pattern.find(L"%s") != std::wstring::npos;
}

// What a text by the pattern stands for: the distance from the reference cut
// (or rounded half up) to the unit shown.
INT64 Shown(INT64 value, INT64 reference, INT64 unit, bool rounding) {
    const INT64 distance = value >= reference ? value - reference : reference - value;
    const INT64 shown = (rounding ? distance + unit / 2 : distance) / unit * unit;
    return value >= reference ? reference + shown : reference - shown;
}

TEST_P(TimeStampLayout, TextsReadBackAsTheTimeTheyShow) {
    const INT64 base = LocalNs(2024, 1, 1, 0, 0, 0);
    const INT64 values[] = {
        LocalNs(2024, 1, 15, 9, 8, 7, 123456789),
        LocalNs(2024, 3, 31, 3, 0, 0, 500000000),     // the day summer time begins, after the jump
        LocalNs(2024, 10, 27, 4, 59, 59, 999999999),  // the day it ends, after the repeated hour
        LocalNs(2024, 12, 31, 23, 59, 59, 999999999), // rounds into the next year
        LocalNs(2024, 6, 1, 0, 30, 0, 499999),        // half past midnight
        LocalNs(2024, 6, 1, 12, 30, 0, 500),          // half past noon
        LocalNs(2023, 12, 30, 22, 30, 0),             // before the base of the totals
    };
    std::vector<const wchar_t*> patterns(std::begin(kOfferedPatterns), std::end(kOfferedPatterns));
    if (!IsGerman())
        patterns.insert(patterns.end(), std::begin(kTwelveHourPatterns), std::end(kTwelveHourPatterns));

    for (const wchar_t* pattern : patterns) {
        const bool total = ShowsTotal(pattern);
        const INT64 reference = total ? base : 0;
        for (INT64 value : values) {
            for (bool rounding : {false, true}) {
                const CString text = CTimeStamp::FromNanoseconds(value).Format(pattern, reference, rounding, false);
                SCOPED_TRACE(testing::Message() << '"' << pattern << "\" \"" << text.GetString() << '"');
                const INT64 expected = Shown(value, reference, ShownUnit(pattern), rounding);
                // The date the text leaves out comes from the value before the call.
                const INT64 before = !total && !ShowsDate(pattern) ? GetLocalDayStart(expected) + 12345 : 0;
                CTimeStamp parsed = CTimeStamp::FromNanoseconds(before);
                parsed.Parse(text, pattern, reference);
                EXPECT_EQ(parsed.ToNanoseconds(), expected);
            }
        }
    }
}

using TimeStampParse = BerlinTime;

TEST_F(TimeStampParse, TextsFillTheFieldsOfTheLayoutAndTheDateComesFromTheValueBefore) {
    const INT64 before = LocalNs(2024, 5, 6, 8, 0, 0);
    const INT64 base = LocalNs(2024, 1, 1, 0, 0, 0);
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        INT64 expected;
    };
    const Case cases[] = {
        {L"%I:%M %p", L"10:30 PM", LocalNs(2024, 5, 6, 22, 30, 0)},
        {L"%I:%M %p", L"10:30 pm", LocalNs(2024, 5, 6, 22, 30, 0)},
        {L"%I:%M %p", L"12:15 AM", LocalNs(2024, 5, 6, 0, 15, 0)},
        {L"%I:%M %p", L"12:15 PM", LocalNs(2024, 5, 6, 12, 15, 0)},
        {L"%Y-%m-%d %H:%M:%S.%ms%\u00B5s%ns", L"2024-05-06 07:08:09.123", LocalNs(2024, 5, 6, 7, 8, 9, 123000000)},
        {L"%Y-%m-%d %H:%M:%S.%ms", L"2024-05-06 07:08:09.5", LocalNs(2024, 5, 6, 7, 8, 9, 500000000)},
        {L"%Y-%m-%d %H:%M:%S.%ms", L"2024-05-06 07:08:09.1234567891", LocalNs(2024, 5, 6, 7, 8, 9, 123456789)},
        {L"%Y-%m-%d", L"24-05-07", LocalNs(2024, 5, 7, 0, 0, 0)},
        {L"%Y-%m-%d", L"1960-05-07", LocalNs(1970, 5, 7, 0, 0, 0)},
        {L"%Y-%m-%d", L"2024-02-31", LocalNs(2024, 3, 2, 0, 0, 0)},       // normalised by the runtime
        {L"%H:%M:%S", L"25:61:61", LocalNs(2024, 5, 6, 23, 59, 59)},      // limited to the clock
        {L"%H:%M:%S", L"7:5", LocalNs(2024, 5, 6, 7, 5, 0)},              // short fields, the rest 0
        {L"%H:%M", L"05/06", before},                                      // no '/' in the layout: unchanged
        {L"%H:%M", L"soon", before},                                       // no field at all: unchanged
        {L"%H:%M", L"", before},
        {L"%h:%M:%S", L"-27:46:40", base - 100000 * kSecond},
        {L"%h:%M:%S", L"27:46:40", base + 100000 * kSecond},
        {L"%s.%ms", L"90.5", base + 90500000000},
        {L"%s.%ms", L"-0.001", base - 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pattern << "\" \"" << c.text << '"');
        CTimeStamp stamp = CTimeStamp::FromNanoseconds(before);
        stamp.Parse(c.text, c.pattern, base);
        EXPECT_EQ(stamp.ToNanoseconds(), c.expected);
    }

    // A date the runtime cannot represent raises, and the value stays.
    CTimeStamp stamp = CTimeStamp::FromNanoseconds(before);
    EXPECT_EQ(OleErrorOf([&] { stamp.Parse(L"1970-01-01 00:00:00", L"%Y-%m-%d %H:%M:%S", 0); }), E_INVALIDARG);
    EXPECT_EQ(stamp.ToNanoseconds(), before);
}

TEST_F(TimeStampParse, DistancesBeyondSixtyFourBitsLeaveTheValueUnchanged) {
    const INT64 before = LocalNs(2024, 5, 6, 8, 0, 0);
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        INT64 base;
        INT64 expected;
    };
    const Case cases[] = {
        {L"%h:%M:%S.%ms%\u00B5s%ns", L"2562047:47:16.854775807", 0, INT64_MAX},
        {L"%h:%M:%S.%ms%\u00B5s%ns", L"-2562047:47:16.854775807", -1, INT64_MIN},
        {L"%h:%M:%S.%ms%\u00B5s%ns", L"2562047:47:16.854775808", 0, before},
        {L"%h:%M:%S", L"99999999999999999999999:00:00", 0, before},
        {L"%s", L"9223372037", 0, before},
        {L"%s", L"1", INT64_MAX, before},
        {L"%s", L"-1", INT64_MIN, before},
        {L"%s", L"-1", INT64_MAX, INT64_MAX - kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pattern << "\" \"" << c.text << "\" " << c.base);
        CTimeStamp stamp = CTimeStamp::FromNanoseconds(before);
        stamp.Parse(c.text, c.pattern, c.base);
        EXPECT_EQ(stamp.ToNanoseconds(), c.expected);
    }
}

}  // namespace

}  // namespace time_stamp_test
