// Text and local calendar positions of plain 64-bit nanosecond values: times
// (ns since 1970-01-01 00:00:00 UTC) and durations (ns). The document's time
// formatter shows every time stamp and time span with these, and the graph's
// time axis places its day ticks by local midnight.
#pragma once

#include <string>

#include "platform/win32/windows.h"

// The distance between valueNs and referenceNs as text by the pattern (a
// wcsftime pattern plus "%h", "%s", "%ms", "%µs" or "%us", "%ns"), with "-" in
// front when valueNs lies before the reference; a reference of 0 gives the
// absolute time. With rounding, a pattern without "%ms" rounds to the second,
// one with "%ms" but no microseconds to the millisecond, one with both but no
// "%ns" to the microsecond. utc selects UTC instead of local time. An AM/PM
// designator in the text moves to its end. Empty (without a sign) when the
// runtime cannot convert the time (before 1970, after the year 3000) or the
// text would be empty or longer than 127 characters.
std::wstring FormatTimeNs(const INT64& valueNs, LPCWSTR pattern, INT64 referenceNs, bool rounding, bool utc);

// A duration by its own tokens: "%D" days, "%H" hour of the day, "%M" minute and
// "%S" second (two digits), "%h" total hours, "%s" total seconds, "%ms", "%µs"
// or "%us", "%ns" three sub-second digits each, "%%" a percent sign. A negative
// duration gets "-" in front. With rounding, the duration is rounded to the
// finest unit the pattern shows. Empty when the pattern holds another token.
std::wstring FormatDuration(const INT64& durationNs, LPCWSTR pattern, bool rounding);

// ns since 1970 of the local midnight that starts the local day of timeNs.
INT64 GetLocalDayStart(const INT64& timeNs);

// ns since local midnight of that day: the wall-clock time of day with
// wallClock, else the time elapsed since midnight (they differ by the
// daylight-saving shift on the days it starts or ends).
INT64 GetLocalTimeOfDay(const INT64& timeNs, bool wallClock);

// A copy with '0' put in front until it has at least two characters.
std::wstring PadTwoDigits(std::wstring text);

// Decimal digits with '-' in front of negative values.
std::wstring Int64ToWString(INT64 value);
