// The C runtime's 64-bit time conversions with the Windows runtime's range.
//
// Windows converts only times from 1970-01-01 00:00:00 to 3000-12-31 23:59:59
// UTC; glibc converts far wider. Code written for Windows relies on the failures
// outside that range (no text for times beyond the year 3000, a failing local
// midnight at the very start of 1970), so these functions refuse what the
// Windows runtime refuses and use glibc's conversions inside the range. Local
// time follows the time zone of the C library (TZ, tzset).
#pragma once

#include <cstdint>
#include <ctime>

using __time64_t = std::int64_t;
using errno_t = int;

// The last second the conversions accept: 3000-12-31 23:59:59 UTC.
constexpr __time64_t _MAX__TIME64_T = 32535215999LL;

// The calendar fields of a time in local time or UTC. 0 on success; EINVAL for a
// null pointer or a time outside 0.._MAX__TIME64_T, with every field of result
// (when given) set to -1.
errno_t _localtime64_s(std::tm* result, const __time64_t* time);
errno_t _gmtime64_s(std::tm* result, const __time64_t* time);

// The time of local calendar fields (tm_isdst < 0: the runtime decides daylight
// saving); the fields are normalised in place. -1 when the result lies outside
// 0.._MAX__TIME64_T.
__time64_t _mktime64(std::tm* fields);
