// Helpers shared by the tests of time stamps and time texts: a fixture that
// pins the time zone to one with daylight saving, and local times as ns.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/TimeStamp.h"
#include "tests/support/TimeZoneAndLocale.h"

constexpr INT64 kSecond = 1000000000;
constexpr INT64 kHour = 3600 * kSecond;

// ns since 1970 of a local time.
inline INT64 LocalNs(int year, int month, int day, int hour, int minute, int second, INT32 ns = 0) {
    return CTimeStamp::FromDateTime(year, month, day, hour, minute, second, ns).ToNanoseconds();
}

inline std::wstring Text(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

// Every test runs in Europe/Berlin (CET, CEST from the last Sunday in March
// to the last Sunday in October).
class BerlinTime : public testing::Test {
protected:
    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP() << "time zone data for Europe/Berlin is not installed (scripts/install-deps adds tzdata)";
    }

private:
    ScopedTimeZone m_zone{"Europe/Berlin"};
};

// The same, run once under C.UTF-8 and once under German conventions
// (day before month, four-digit year, no AM/PM designator).
class BerlinTimeInLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP() << "time zone data for Europe/Berlin is not installed (scripts/install-deps adds tzdata)";
        if (!m_locale.Available())
            GTEST_SKIP() << "locale " << GetParam() << " is not installed (scripts/install-deps makes it)";
    }
    bool IsGerman() const { return std::string(GetParam()).rfind("de_DE", 0) == 0; }

private:
    ScopedTimeZone m_zone{"Europe/Berlin"};
    ScopedTimeLocale m_locale{GetParam()};
};

inline std::string LocaleTestName(const testing::TestParamInfo<const char*>& info) {
    return std::string(info.param).rfind("de_DE", 0) == 0 ? "German" : "CUtf8";
}
