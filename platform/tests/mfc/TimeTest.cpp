// CTime hands out its calendar fields, or null where the runtime cannot convert.
#include "platform/mfc/time.h"

#include <gtest/gtest.h>

#include "tests/support/TimeZoneAndLocale.h"

namespace platform_time_test {

TEST(Time, CalendarFieldsInLocalTimeAndUtcOrNullOutsideTheRange) {
    // The expected local hour depends on this zone: in July Berlin is two hours ahead of UTC,
    // daylight saving included, so 10:00 UTC reads as 12:00 with tm_isdst set.
    ScopedTimeZone zone("Europe/Berlin");
    if (!zone.Available())
        GTEST_SKIP() << "time zone data for Europe/Berlin is not installed";

    const CTime summer(1719828000);  // 2024-07-01 10:00:00 UTC
    EXPECT_EQ(summer.GetTime(), 1719828000);
    std::tm local{}, utc{};
    EXPECT_EQ(summer.GetLocalTm(&local), &local);
    EXPECT_EQ(summer.GetGmtTm(&utc), &utc);
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_isdst, 1);
    EXPECT_EQ(utc.tm_hour, 10);
    EXPECT_EQ(utc.tm_mday, 1);
    EXPECT_EQ(summer.GetLocalTm(nullptr), nullptr);

    EXPECT_EQ(CTime().GetTime(), 0);
    // One value just below zero and one just above _MAX__TIME64_T. Both conversions must answer
    // null for them although the buffer they get is valid.
    for (__time64_t refused : {__time64_t{-1}, _MAX__TIME64_T + 1}) {
        std::tm fields{};
        EXPECT_EQ(CTime(refused).GetLocalTm(&fields), nullptr);
        EXPECT_EQ(CTime(refused).GetGmtTm(&fields), nullptr);
    }
}

}  // namespace platform_time_test
