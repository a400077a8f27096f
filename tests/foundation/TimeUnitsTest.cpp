// Seconds to the video players' 100-ns units: one rule for every caller.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/TimeUnits.h"

namespace {

// The range is half open: -2^63 fits a signed 64-bit count but 2^63 does not, so only the latter
// gives nullopt. Halves move away from zero, as -10,000,001.5 units become -10,000,002.
TEST(SecondsToHundredNs, RoundsToTheNearestUnitAndHasNoCountOutsideTheRange) {
    const double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double seconds;
        std::optional<std::int64_t> units;
    } cases[] = {
        {"0.567 s times 10^7 lies a hair below 5,670,000 as a double", 0.567, 5'670'000},
        {"a tenth", 0.1, 1'000'000},
        {"half a unit rounds away from zero", 0.00000005, 1},
        {"just below half a unit", 0.000000049, 0},
        {"negative, away from zero", -1.00000015, -10'000'002},
        {"zero", 0.0, 0},
        {"far out, still within 64 bits", 9.2e11, 9'200'000'000'000'000'000},
        {"2^63 units", 922337203685.4775808, std::nullopt},
        {"-2^63 units", -922337203685.4775808, std::numeric_limits<std::int64_t>::min()},
        {"far beyond", 1e300, std::nullopt},
        {"far below", -1e300, std::nullopt},
        {"infinity", kInf, std::nullopt},
        {"minus infinity", -kInf, std::nullopt},
        {"NaN", std::nan(""), std::nullopt},
    };
    // Comparing optionals checks presence as well as value, so a count of 0 cannot pass for
    // nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToHundredNs(c.seconds), c.units) << c.name;
}

// The division into seconds may be inexact, but at these sizes a double's error is far below half
// a unit, so rounding restores the count; 2^40 units are about 109,951 s.
TEST(SecondsToHundredNs, AUnitCountComesBackAsItsSeconds) {
    for (std::int64_t units : {std::int64_t{0}, std::int64_t{23'000'000}, std::int64_t{-7}, std::int64_t{1} << 40})
        EXPECT_EQ(SecondsToHundredNs(HundredNsToSeconds(units)), units);
}

}  // namespace
