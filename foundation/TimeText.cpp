/*
 * Turns 64-bit nanosecond times and durations into text, and finds where a time lies within its
 * local day. Times go through the time_pattern helpers and the C runtime's calendar, while
 * durations are expanded token by token with integer arithmetic on an unsigned magnitude. The day
 * functions ask the runtime for local calendar fields first and fall back to UTC days when it
 * refuses the time. No state is kept here between calls.
 */
#include "foundation/TimeText.h"

#include <ctime>

#include "foundation/TimePattern.h"
#include "foundation/TimeUnits.h"

namespace {

// Negating after the cast keeps the arithmetic unsigned, so INT64_MIN gives 2^63 instead of
// overflowing.
std::uint64_t Magnitude(INT64 value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The sub-second tokens of a duration pattern, for rounding: every character
// directly after a '%' (a '%' after a '%' keeps looking at the next one).
struct DurationUnits {
    bool milliseconds = false;
    bool microseconds = false;
    bool nanoseconds = false;
};

DurationUnits ShownUnits(const std::wstring& pattern) {
    DurationUnits units;
    bool afterPercent = false;
    for (wchar_t c : pattern) {
        if (!afterPercent) {
            afterPercent = c == L'%';
            continue;
        }
        if (c == L'%')
            continue;
        afterPercent = false;
        if (c == L'm')
            units.milliseconds = true;
        else if (c == L'u' || c == L'\u00B5')
            units.microseconds = true;
        else if (c == L'n')
            units.nanoseconds = true;
    }
    return units;
}

// The last three decimal digits of value, zero-padded; higher digits drop out through the % 10, so
// callers need not reduce it: 1,234 gives "234".
std::wstring ThreeDigits(std::uint64_t value) {
    return {static_cast<wchar_t>(L'0' + value / 100 % 10), static_cast<wchar_t>(L'0' + value / 10 % 10),
            static_cast<wchar_t>(L'0' + value % 10)};
}

// The local calendar fields of the whole seconds of timeNs; false when the
// runtime cannot convert them (before 1970, after the year 3000).
bool LocalFields(INT64 timeNs, std::tm& fields) {
    // The division truncates toward zero, so a time less than one second before 1970 converts as
    // second 0.
    const __time64_t seconds = timeNs / kNsPerSecond;
    return _localtime64_s(&fields, &seconds) == 0;
}

bool IsFirstDayOf1970(const std::tm& fields) {
    return fields.tm_year == 70 && fields.tm_mon == 0 && fields.tm_mday == 1;
}

INT64 WallClockSeconds(const std::tm& fields) {
    return fields.tm_hour * kSecondsPerHour + fields.tm_min * 60 + fields.tm_sec;
}

// mktime of the local midnight that starts the fields' day; -1 when it fails.
__time64_t LocalMidnight(std::tm fields) {
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    // -1 lets the runtime decide daylight saving for midnight itself, which can differ from the
    // flag of the original time on a day the clocks change.
    fields.tm_isdst = -1;
    return _mktime64(&fields);
}

// Where the runtime cannot convert a time, days are counted in UTC. The day
// that holds the first values of the 64-bit range begins before it: its start
// is clamped to the first value.
INT64 UtcDayStart(INT64 timeNs) {
    INT64 days = timeNs / kNsPerDay;
    // Division truncates toward zero, so a negative remainder needs one day less: -1 ns gives day
    // 0, corrected to day -1.
    if (timeNs % kNsPerDay < 0)
        --days;
    INT64 start = 0;
    return __builtin_mul_overflow(days, kNsPerDay, &start) ? INT64_MIN : start;
}

}  // namespace

std::wstring FormatTimeNs(const INT64& valueNs, LPCWSTR pattern, INT64 referenceNs, bool rounding, bool utc) {
    // A local time before 1970 is a time the runtime cannot convert.
    if (!utc && referenceNs == 0 && valueNs < 0)
        return {};
    std::wstring text = pattern ? pattern : L"";
    const time_pattern::Tokens tokens = time_pattern::FindTokens(text, true);

    const bool negative = valueNs < referenceNs;
    // Unsigned subtraction of the smaller from the larger gives the exact distance even where a
    // signed difference would exceed 64 bits.
    const std::uint64_t distanceNs = negative ? static_cast<std::uint64_t>(referenceNs) - static_cast<std::uint64_t>(valueNs)
                                              : static_cast<std::uint64_t>(valueNs) - static_cast<std::uint64_t>(referenceNs);
    time_pattern::Distance distance{distanceNs / kNsPerSecond, static_cast<std::uint32_t>(distanceNs % kNsPerSecond)};
    if (rounding)
        time_pattern::RoundToFinestShownUnit(distance, tokens.milliseconds != time_pattern::kNone,
                                             tokens.microseconds != time_pattern::kNone,
                                             tokens.nanoseconds != time_pattern::kNone);

    // The sub-second digits and totals must be written before the calendar step, because wcsftime
    // has its own meaning for %m and %h.
    time_pattern::WriteSubsecondDigits(text, tokens, distance.nanoseconds);
    time_pattern::WriteTotals(text, tokens, distance.seconds);

    std::tm fields{};
    const __time64_t seconds = static_cast<__time64_t>(distance.seconds);
    if (distance.seconds > static_cast<std::uint64_t>(_MAX__TIME64_T) ||
        (utc ? _gmtime64_s(&fields, &seconds) : _localtime64_s(&fields, &seconds)) != 0)
        return {};
    text = time_pattern::FormatCalendar(text, fields);
    if (text.empty())
        return {};
    time_pattern::MoveDesignatorToEnd(text, fields);
    // The sign goes in last, after the empty check, so a failed conversion never leaves a lone
    // "-".
    if (negative)
        text.insert(text.begin(), L'-');
    return text;
}

std::wstring FormatDuration(const INT64& durationNs, LPCWSTR pattern, bool rounding) {
    const std::wstring source = pattern ? pattern : L"";
    std::wstring text = durationNs < 0 ? L"-" : L"";
    std::uint64_t d = Magnitude(durationNs);
    if (rounding) {
        const DurationUnits units = ShownUnits(source);
        time_pattern::Distance distance{d / kNsPerSecond, static_cast<std::uint32_t>(d % kNsPerSecond)};
        time_pattern::RoundToFinestShownUnit(distance, units.milliseconds, units.microseconds, units.nanoseconds);
        // The rounded value is put back together so that a carry reaches every larger unit:
        // 59.9996 s shown to the millisecond becomes 60 s, which prints minute 01 and second 00.
        d = distance.seconds * kNsPerSecond + distance.nanoseconds;
    }
    const std::uint64_t s = d / kNsPerSecond;

    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != L'%') {
            text += source[i];
            continue;
        }
        if (++i == source.size())
            break;  // a '%' at the end stands for nothing
        switch (const wchar_t token = source[i]) {
        case L'%': text += L'%'; break;
        case L'D': text += std::to_wstring(d / kNsPerDay); break;
        // Total hours less the hours of the whole days: 90,000 s is 25 - 24 = 1. Unlike minutes
        // and seconds, the hour is not padded.
        case L'H': text += std::to_wstring(s / kSecondsPerHour - s / kSecondsPerDay * 24); break;
        case L'M': text += PadTwoDigits(std::to_wstring(s / 60 - s / kSecondsPerHour * 60)); break;
        case L'S': text += PadTwoDigits(std::to_wstring(s % 60)); break;
        case L'h': text += std::to_wstring(s / kSecondsPerHour); break;
        case L's': text += std::to_wstring(s); break;
        case L'm':
        case L'u':
        case L'\u00B5':
        case L'n': {
            // A unit letter counts only with an "s" after it; otherwise the whole result is empty,
            // including what was already built.
            if (i + 1 >= source.size() || source[i + 1] != L's')
                return {};
            ++i;
            const std::int64_t unit = token == L'm' ? kNsPerMillisecond : token == L'n' ? 1 : kNsPerMicrosecond;
            // For 1,234,567,890 ns, "%ms" gives 234, "%µs" 567 and "%ns" 890.
            text += ThreeDigits(d / static_cast<std::uint64_t>(unit));
            break;
        }
        default: return {};
        }
    }
    return text;
}

INT64 GetLocalDayStart(const INT64& timeNs) {
    std::tm fields{};
    if (!LocalFields(timeNs, fields))
        return UtcDayStart(timeNs);
    // East of UTC this day's midnight lies before 1970, where mktime fails, so the wall-clock time
    // is subtracted instead: at UTC+1, time 0 is 01:00 and the day starts at -3,600 s.
    if (IsFirstDayOf1970(fields))
        return timeNs - WallClockSeconds(fields) * kNsPerSecond - timeNs % kNsPerSecond;
    const __time64_t midnight = LocalMidnight(fields);
    if (midnight == -1)
        return UtcDayStart(timeNs);
    return midnight * kNsPerSecond;
}

INT64 GetLocalTimeOfDay(const INT64& timeNs, bool wallClock) {
    std::tm fields{};
    if (!LocalFields(timeNs, fields))
        return timeNs - UtcDayStart(timeNs);
    const INT64 subsecond = timeNs % kNsPerSecond;
    // -1 selects the wall-clock reading below, whether it was asked for, the day is the first of
    // 1970 or mktime failed.
    const __time64_t midnight = wallClock || IsFirstDayOf1970(fields) ? -1 : LocalMidnight(fields);
    if (midnight == -1)
        return WallClockSeconds(fields) * kNsPerSecond + subsecond;
    // Elapsed time: when clocks jump from 02:00 to 03:00, a wall clock of 03:30 gives 2.5 hours
    // here.
    return (timeNs / kNsPerSecond - midnight) * kNsPerSecond + subsecond;
}

std::wstring PadTwoDigits(std::wstring text) {
    while (text.size() < 2)
        text.insert(text.begin(), L'0');
    return text;
}

std::wstring Int64ToWString(INT64 value) { return std::to_wstring(value); }
