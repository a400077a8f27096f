// Trace file names that carry the time of their recording: "base_YYYY-MM-DD_hh-mm-ss.ext".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TimeStampedPath {
    std::wstring base;       // without a time suffix
    std::wstring extension;  // from the file name's last '.', the '.' included; empty without one
    // The suffix's local time in seconds since 1970, when the path had a
    // valid one.
    std::optional<std::int64_t> time;
};

// Splits path into base and extension and takes off a time suffix of the form
// "_XXXX-XX-XX_XX-XX-XX" (X a digit) at the end of a base longer than it.
TimeStampedPath SplitTimeStampedPath(const std::wstring& path);

// path with its time suffix replaced by seconds as local time
// ("_%Y-%m-%d_%H-%M-%S"; no suffix when the time cannot be formatted).
std::wstring MakeTimeStampedPath(const std::wstring& path, std::int64_t seconds);
