// The units of the nanosecond times and durations, defined once for the time
// stamp, its texts and its parsing.
#pragma once

#include <cstdint>

constexpr std::int64_t kNsPerMicrosecond = 1000;
constexpr std::int64_t kNsPerMillisecond = 1000 * kNsPerMicrosecond;
constexpr std::int64_t kNsPerSecond = 1000 * kNsPerMillisecond;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kNsPerMinute = 60 * kNsPerSecond;
constexpr std::int64_t kNsPerHour = kSecondsPerHour * kNsPerSecond;
constexpr std::int64_t kNsPerDay = kSecondsPerDay * kNsPerSecond;
