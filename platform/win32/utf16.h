// Wide (UTF-32 wchar_t) text <-> UTF-16 code units, for the places where a
// stored format or a byte count is UTF-16: registry values, resources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Encodes wide text as UTF-16. Characters beyond U+FFFF become surrogate
// pairs; a lone surrogate value stays one code unit (UTF-16 can hold it, as
// Windows strings can); values beyond U+10FFFF become U+FFFD.
std::u16string WideToUtf16(std::wstring_view wide);

// Decodes UTF-16: surrogate pairs combine, a lone surrogate stays as its value,
// so WideToUtf16 and Utf16ToWide round-trip every text that WideToUtf16 makes.
std::wstring Utf16ToWide(std::u16string_view utf16);

// The number of UTF-16 code units that one wide character takes (1 or 2).
std::size_t Utf16Length(wchar_t c);

// The number of UTF-16 code units of a wide text.
std::size_t Utf16Length(std::wstring_view wide);

}  // namespace platform
