// The time stamps of a trace, in ns since 1970-01-01 00:00 UTC: their range,
// the gap bit of a placeholder sample and the bases of relative times. Trace
// files and documents store these values: they never change.
#pragma once

#include <cstdint>

namespace DM {

// The largest time stamp, 2^62 - 1 ns (the start of a signal without
// samples); the bit above it is the gap bit.
constexpr std::int64_t kMaxTime = 0x3FFFFFFFFFFFFFFF;

// Bit 62 of a stamp flags a placeholder sample (lost data): the curve ends
// there and tables leave it out. It is no part of the time.
constexpr std::int64_t kGapFlag = std::int64_t{1} << 62;

inline bool IsGapStamp(std::int64_t stamp) { return (stamp & kGapFlag) != 0; }
inline std::int64_t StampTime(std::int64_t stamp) { return stamp & ~kGapFlag; }

// 1980-01-01 00:00 at UTC+1 (1979-12-31 23:00 UTC): the time that relative
// time stamps count from.
constexpr std::int64_t kRelativeTimeBase = 315529200000000000;
// 1990-01-01 00:00 at UTC+1: a trace whose first sample is earlier holds
// relative times rather than dates.
constexpr std::int64_t kFirstAbsoluteTime = 631148400000000000;

}  // namespace DM
