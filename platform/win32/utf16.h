// UTF-16 <-> wide (UTF-32 wchar_t) conversion, for the file formats and peers
// that hold UTF-16 whatever the width of wchar_t.
//
// A surrogate pair becomes one wide character and back. A lone surrogate
// passes through as it is in either direction, as Windows keeps it in its
// 16-bit strings, so that any sequence of UTF-16 units survives a round trip.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Wide values beyond U+10FFFF become U+FFFD.
std::u16string WideToUtf16(std::wstring_view wide);
std::wstring Utf16ToWide(std::u16string_view utf16);

}  // namespace platform
