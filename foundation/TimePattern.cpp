/*
 * Provides the steps that turn a time pattern into text. FindTokens notes offsets into the
 * pattern, rounding adjusts the distance, then the sub-second digits, the totals, the calendar
 * fields and the AM/PM move follow in that order. The order matters: sub-second digits keep the
 * text's length, while totals may shift it and make the noted offsets stale. The extra tokens must
 * also be replaced before wcsftime sees the pattern, as it does not know them.
 */
#include "foundation/TimePattern.h"

#include <cwchar>
#include <cwctype>

#include "foundation/TimeUnits.h"

namespace time_pattern {
namespace {

// The character at index, or 0 beyond the end (the terminator counts as one).
wchar_t At(const std::wstring& text, std::size_t index) { return index < text.size() ? text[index] : L'\0'; }

// Higher digits are cut off by the remainders, so callers pass undivided values: 777888
// microseconds write "888".
void WriteThreeDigits(std::wstring& text, std::size_t at, std::uint32_t value) {
    text[at] = static_cast<wchar_t>(L'0' + value / 100 % 10);
    text[at + 1] = static_cast<wchar_t>(L'0' + value / 10 % 10);
    text[at + 2] = static_cast<wchar_t>(L'0' + value % 10);
}

bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

}  // namespace

Tokens FindTokens(const std::wstring& pattern, bool letterU) {
    Tokens tokens;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%')
            continue;
        // At yields 0 beyond the end, so a final '%' matches no token.
        const wchar_t next = At(pattern, i + 1);
        const bool threeCharacters = At(pattern, i + 2) == L's';
        if (next == L'h')
            tokens.totalHours = i;
        else if (next == L's')
            tokens.totalSeconds = i;
        else if (next == L'm' && threeCharacters)
            tokens.milliseconds = i;
        else if ((next == L'\u00B5' || (letterU && next == L'u')) && threeCharacters)
            tokens.microseconds = i;
        else if (next == L'n' && threeCharacters)
            tokens.nanoseconds = i;
    }
    return tokens;
}

void AddNanoseconds(Distance& distance, std::uint32_t ns) {
    distance.nanoseconds += ns;
    // One carry is enough only while ns is at most a second: 999,999,999 + 500,000,000 leaves
    // 499,999,999 and one second more.
    if (distance.nanoseconds >= kNsPerSecond) {
        distance.nanoseconds -= static_cast<std::uint32_t>(kNsPerSecond);
        ++distance.seconds;
    }
}

bool RoundHalfUp(Distance& distance, std::int64_t unit) {
    const auto half = static_cast<std::uint32_t>(unit / 2);
    if (distance.nanoseconds % static_cast<std::uint32_t>(unit) < half)
        return false;
    // Adds half a unit without clearing the rest: at millisecond precision 1,600,000 ns become
    // 2,100,000, which the later cut shows as 2.
    AddNanoseconds(distance, half);
    return true;
}

void RoundToFinestShownUnit(Distance& distance, bool milliseconds, bool microseconds, bool nanoseconds) {
    if (!milliseconds)
        RoundHalfUp(distance, kNsPerSecond);
    else if (!microseconds)
        RoundHalfUp(distance, kNsPerMillisecond);
    else if (!nanoseconds)
        RoundHalfUp(distance, kNsPerMicrosecond);
}

void WriteSubsecondDigits(std::wstring& text, const Tokens& tokens, std::uint32_t ns) {
    if (tokens.milliseconds != kNone)
        WriteThreeDigits(text, tokens.milliseconds, ns / static_cast<std::uint32_t>(kNsPerMillisecond));
    if (tokens.microseconds != kNone)
        WriteThreeDigits(text, tokens.microseconds, ns / static_cast<std::uint32_t>(kNsPerMicrosecond));
    if (tokens.nanoseconds != kNone)
        WriteThreeDigits(text, tokens.nanoseconds, ns);
}

void WriteTotals(std::wstring& text, const Tokens& tokens, std::uint64_t seconds) {
    // The later token first, so that the position of the earlier one stays valid.
    struct Total {
        std::size_t at;
        std::uint64_t value;
    };
    Total first{tokens.totalSeconds, seconds};
    Total second{tokens.totalHours, seconds / kSecondsPerHour};
    if (first.at != kNone && second.at != kNone && first.at < second.at)
        std::swap(first, second);
    // The two characters of a token may become longer or shorter, which moves everything behind
    // them.
    for (const Total& total : {first, second})
        if (total.at != kNone)
            text.replace(total.at, 2, std::to_wstring(total.value));
}

std::wstring FormatCalendar(const std::wstring& pattern, const std::tm& fields) {
    wchar_t buffer[128];
    // wcsftime returns 0 when the result does not fit and leaves the buffer undefined; the length
    // of 0 keeps it from being read.
    const std::size_t length = std::wcsftime(buffer, 128, pattern.c_str(), &fields);
    return std::wstring(buffer, length);
}

std::wstring Designator(const std::tm& fields) { return FormatCalendar(L"%p", fields); }

void MoveDesignatorToEnd(std::wstring& text, const std::tm& fields) {
    const std::wstring designator = Designator(fields);
    if (designator.empty())
        return;
    const std::size_t at = text.find(designator);
    if (at == std::wstring::npos)
        return;
    std::size_t begin = at;
    while (begin > 0 && IsSpace(text[begin - 1]))
        --begin;
    std::size_t end = at + designator.size();
    while (end < text.size() && IsSpace(text[end]))
        ++end;
    // White space on both sides goes, so the neighbours join: "03:15 PM Mon" becomes "03:15Mon
    // PM".
    text.erase(begin, end - begin);
    text += L' ';
    text += designator;
}

}  // namespace time_pattern
