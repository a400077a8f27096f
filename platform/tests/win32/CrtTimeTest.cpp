// The runtime's time conversions accept exactly the Windows range, 1970 to the
// end of the year 3000, in UTC and in local time.
#include "platform/win32/crt_time.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TimeZoneAndLocale.h"

namespace platform_crt_time_test {

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

Fields Of(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool operator==(const Fields& a, const Fields& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// The inverse of Of, taking off the offsets that std::tm uses. A tm_isdst of -1 leaves it to the
// conversion to work out whether daylight saving holds: noon on 1 July 2024 is read as UTC+2 and
// so becomes 10:00 UTC.
std::tm LocalFields(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return tm;
}

class CrtTime : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, where the local times would not match
    // without the zone's data.
    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP() << "time zone data for Europe/Berlin is not installed";
    }
    ScopedTimeZone m_zone{"Europe/Berlin"};
};

TEST_F(CrtTime, ConversionsAcceptOnlyTheWindowsRange) {
    struct Case {
        __time64_t time;
        bool accepted;
        Fields utc;
        Fields local;
    };
    // The range is judged by the instant, not by the local year: the last accepted second already
    // reads 00:59:59 on 1 January 3001 in Berlin. In the March row, 01:00 UTC is the moment the
    // local clock jumps from 02:00 to 03:00.
    const Case cases[] = {
        {-1, false, {}, {}},
        {0, true, {1970, 1, 1, 0, 0, 0}, {1970, 1, 1, 1, 0, 0}},
        {1711846800, true, {2024, 3, 31, 1, 0, 0}, {2024, 3, 31, 3, 0, 0}},  // daylight saving begins
        {_MAX__TIME64_T, true, {3000, 12, 31, 23, 59, 59}, {3001, 1, 1, 0, 59, 59}},
        {_MAX__TIME64_T + 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::tm utc{}, local{};
        errno = 0;
        EXPECT_EQ(_gmtime64_s(&utc, &c.time), c.accepted ? 0 : EINVAL);
        EXPECT_EQ(_localtime64_s(&local, &c.time), c.accepted ? 0 : EINVAL);
        if (c.accepted) {
            EXPECT_TRUE(Of(utc) == c.utc);
            EXPECT_TRUE(Of(local) == c.local);
        } else {
            EXPECT_EQ(errno, EINVAL);
            // A refused conversion fills the fields with -1. Both structs started at zero, so the
            // value must come from the call.
            EXPECT_EQ(utc.tm_year, -1);
            EXPECT_EQ(local.tm_hour, -1);
        }
    }
    const __time64_t zero = 0;
    EXPECT_EQ(_localtime64_s(nullptr, &zero), EINVAL);
    std::tm tm{};
    EXPECT_EQ(_gmtime64_s(&tm, nullptr), EINVAL);
}

TEST_F(CrtTime, MakingATimeRefusesResultsOutsideTheRangeAndNormalisesFields) {
    struct Case {
        std::tm fields;
        __time64_t expected;
        Fields normalised;
    };
    // 31 February 2001 lies three days past the 28th and becomes 3 March, whose local midnight is
    // 23:00 UTC of the day before. The last two rows are one second apart, on either side of the
    // upper limit.
    const Case cases[] = {
        // Local midnight of 1 January 1970 lies an hour before the start of 1970.
        {LocalFields(1970, 1, 1, 0, 0, 0), -1, {}},
        {LocalFields(1970, 1, 1, 1, 0, 0), 0, {1970, 1, 1, 1, 0, 0}},
        {LocalFields(2024, 7, 1, 12, 0, 0), 1719828000, {2024, 7, 1, 12, 0, 0}},
        {LocalFields(2001, 2, 31, 0, 0, 0), 983574000, {2001, 3, 3, 0, 0, 0}},
        {LocalFields(3001, 1, 1, 0, 59, 59), _MAX__TIME64_T, {3001, 1, 1, 0, 59, 59}},
        {LocalFields(3001, 1, 1, 1, 0, 0), -1, {}},
    };
    // Taken by copy because _mktime64 writes the normalised fields back into the struct it is
    // given, and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(_mktime64(&c.fields), c.expected);
        if (c.expected != -1) {
            EXPECT_TRUE(Of(c.fields) == c.normalised);
        }
    }
    EXPECT_EQ(_mktime64(nullptr), -1);
}

}  // namespace

}  // namespace platform_crt_time_test
