// The decimal fields of the view states the graph and the table write into a
// document's "View" records.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <optional>

#include "platform/mfc/afx.h"

namespace vis {

// A decimal integer that fills the whole field: an optional sign, then
// digits, within Integer's range. With unsignedTimes (times the table writes
// as unsigned decimals) the sign can only be '-', and a value above the
// signed range, up to 2^64 - 1, is the two's complement of a negative time.
template <class Integer>
std::optional<Integer> ParseViewStateDecimal(const CString& field, bool unsignedTimes = false) {
    const wchar_t* text = field.GetString();
    const bool signedText = *text == L'-' || (!unsignedTimes && *text == L'+');
    const wchar_t* digits = signedText ? text + 1 : text;
    if (*digits == 0 || std::wcsspn(digits, L"0123456789") != std::wcslen(digits))
        return std::nullopt;
    errno = 0;
    if (unsignedTimes && *text != L'-') {
        static_assert(sizeof(Integer) <= sizeof(unsigned long long));
        const unsigned long long value = std::wcstoull(digits, nullptr, 10);
        return errno == 0 ? std::optional<Integer>(static_cast<Integer>(value)) : std::nullopt;
    }
    const long long value = std::wcstoll(text, nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        return std::nullopt;
    return static_cast<Integer>(value);
}

}  // namespace vis
