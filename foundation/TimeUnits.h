// The units of the nanosecond times and durations, defined once for the time
// stamp, its texts and its parsing; and the distance between two times.
#pragma once

#include <cstdint>

constexpr std::int64_t kNsPerMicrosecond = 1000;
constexpr std::int64_t kNsPerMillisecond = 1000 * kNsPerMicrosecond;
constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kNsPerSecond = kMillisecondsPerSecond * kNsPerMillisecond;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kMinutesPerHour = 60;
constexpr std::int64_t kHoursPerDay = 24;
constexpr std::int64_t kSecondsPerHour = kMinutesPerHour * kSecondsPerMinute;
constexpr std::int64_t kSecondsPerDay = kHoursPerDay * kSecondsPerHour;
constexpr std::int64_t kNsPerMinute = kSecondsPerMinute * kNsPerSecond;
constexpr std::int64_t kNsPerHour = kSecondsPerHour * kNsPerSecond;
constexpr std::int64_t kNsPerDay = kSecondsPerDay * kNsPerSecond;

// to - from in ns as a double: exact where the difference fits 53 bits, and
// without overflow where it exceeds 64 bits (times of 2024 lie near 2^60 ns,
// where the times themselves step by 256 ns as doubles).
inline double TimeDistance(std::int64_t from, std::int64_t to) {
    std::int64_t distance = 0;
    if (__builtin_sub_overflow(to, from, &distance))
        return static_cast<double>(to) - static_cast<double>(from);
    return static_cast<double>(distance);
}
