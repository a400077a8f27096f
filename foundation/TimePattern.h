// The steps that CTimeStamp::Format and FormatTimeNs share. Their patterns are
// the C runtime's wcsftime patterns plus tokens that wcsftime does not know:
// "%h" (total hours), "%s" (total seconds) and the sub-second digits "%ms",
// "%µs" and "%ns". These helpers find and write those tokens, format the rest
// through wcsftime, and move the AM/PM designator to the end of the text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace time_pattern {

constexpr std::size_t kNone = std::wstring::npos;

// Where the last occurrence of each token starts in a pattern; kNone when absent.
struct Tokens {
    std::size_t totalHours = kNone;
    std::size_t totalSeconds = kNone;
    std::size_t milliseconds = kNone;
    std::size_t microseconds = kNone;
    std::size_t nanoseconds = kNone;
};

// Scans the pattern once: every '%' is examined with the two characters after
// it (so the second '%' of "%%" may open a token, and "%m" before an 's' is
// always the millisecond token). With letterU, "%us" is a microsecond token too.
Tokens FindTokens(const std::wstring& pattern, bool letterU);

// A distance between two times: whole seconds and the nanoseconds below them.
struct Distance {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // 0..999,999,999
};

// Adds ns to the distance, carrying whole seconds.
void AddNanoseconds(Distance& distance, std::uint32_t ns);

// Adds half a unit (ns, at most a second) when the nanoseconds below a whole
// unit reach that half, so that cutting to the unit rounds; whether it added.
bool RoundHalfUp(Distance& distance, std::int64_t unit);

// Rounds to the finest unit shown: to the second without milliseconds, to the
// millisecond without microseconds, to the microsecond without nanoseconds.
void RoundToFinestShownUnit(Distance& distance, bool milliseconds, bool microseconds, bool nanoseconds);

// Overwrites each sub-second token in place by its three digits of ns; the
// text keeps its length.
void WriteSubsecondDigits(std::wstring& text, const Tokens& tokens, std::uint32_t ns);

// Replaces "%s" by the total seconds and "%h" by the total hours, in decimal.
void WriteTotals(std::wstring& text, const Tokens& tokens, std::uint64_t seconds);

// The pattern formatted by wcsftime for the calendar fields, into a buffer of
// 128 characters: empty when the output is empty or longer than 127 characters.
std::wstring FormatCalendar(const std::wstring& pattern, const std::tm& fields);

// The AM/PM designator that "%p" gives for the fields (empty in locales without one).
std::wstring Designator(const std::tm& fields);

// When the fields' designator occurs in text, removes its first occurrence with
// the white space directly around it and appends a blank and the designator.
void MoveDesignatorToEnd(std::wstring& text, const std::tm& fields);

}  // namespace time_pattern
