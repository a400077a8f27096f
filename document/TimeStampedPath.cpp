/*
 * Takes a path apart into base, time suffix and extension, and builds a path carrying a given
 * time. MakeTimeStampedPath splits first, so an existing suffix is replaced rather than followed
 * by a second one. Suffixes are local time in both directions, while the times themselves are
 * seconds as time_t counts them.
 */
#include "document/TimeStampedPath.h"

#include <cwctype>
#include <ctime>

namespace {

// X stands for one decimal digit; every other character must match exactly.
constexpr wchar_t kSuffixForm[] = L"_XXXX-XX-XX_XX-XX-XX";
// The array size includes the terminating null, hence - 1; the length is 20.
constexpr std::size_t kSuffixLength = sizeof(kSuffixForm) / sizeof(wchar_t) - 1;

// The caller must make sure that 20 characters follow from at.
bool MatchesSuffixForm(const std::wstring& text, std::size_t at) {
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        const wchar_t c = text[at + i];
        if (kSuffixForm[i] == L'X' ? !(c >= L'0' && c <= L'9') : c != kSuffixForm[i])
            return false;
    }
    return true;
}

// Expects digits only, as MatchesSuffixForm has checked.
int Number(const std::wstring& text, std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i)
        value = value * 10 + (text[at + i] - L'0');
    return value;
}

// The suffix's fields as local time, when each lies in its range.
std::optional<std::int64_t> ParseSuffix(const std::wstring& suffix) {
    std::tm fields{};
    fields.tm_year = Number(suffix, 1, 4) - 1900;
    fields.tm_mon = Number(suffix, 6, 2) - 1;
    fields.tm_mday = Number(suffix, 9, 2);
    fields.tm_hour = Number(suffix, 12, 2);
    fields.tm_min = Number(suffix, 15, 2);
    fields.tm_sec = Number(suffix, 18, 2);
    // Lets mktime find out whether daylight saving time applies.
    fields.tm_isdst = -1;
    // Checked beforehand because mktime would accept a month 13 and carry it into the next year.
    if (fields.tm_year < 70 || fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 || fields.tm_mday > 31 ||
        fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 59)
        return std::nullopt;
    const std::time_t time = std::mktime(&fields);
    if (time == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(time);
}

}  // namespace

TimeStampedPath SplitTimeStampedPath(const std::wstring& path) {
    TimeStampedPath parts;
    // A '.' in a folder name starts no extension.
    std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.rfind(L'/');
    // In "logs.d/trace" the dot at 4 lies before the slash at 6, so there is no extension.
    if (dot != std::wstring::npos && slash != std::wstring::npos && dot < slash)
        dot = std::wstring::npos;
    parts.base = dot == std::wstring::npos ? path : path.substr(0, dot);
    if (dot != std::wstring::npos)
        parts.extension = path.substr(dot);
    // Strictly greater, so a base consisting of nothing but a suffix is kept as the name.
    if (parts.base.size() > kSuffixLength) {
        const std::size_t at = parts.base.size() - kSuffixLength;
        if (MatchesSuffixForm(parts.base, at)) {
            parts.time = ParseSuffix(parts.base.substr(at));
            // The suffix goes even when its fields gave no time, such as month 13.
            parts.base.erase(at);
        }
    }
    return parts;
}

std::wstring MakeTimeStampedPath(const std::wstring& path, std::int64_t seconds) {
    const TimeStampedPath parts = SplitTimeStampedPath(path);
    std::wstring suffix;
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    wchar_t text[64] = {};
    // If either conversion fails, the suffix stays empty and the path comes out without a time.
    if (localtime_r(&time, &local) != nullptr && std::wcsftime(text, 64, L"_%Y-%m-%d_%H-%M-%S", &local) > 0)
        suffix = text;
    return parts.base + suffix + parts.extension;
}
