// The edge of the 64-bit signed range in floating point, for conversions
// from double that must not overflow.
#pragma once

// 2^63, exact as a double: a finite double d converts to int64_t without
// overflow exactly when -kInt64RangeEnd <= d < kInt64RangeEnd.
constexpr double kInt64RangeEnd = 9223372036854775808.0;
