// The texts of the character and string data types' samples. A sample's bytes
// are read within its size only: samples are not terminated, and one may end
// at the very end of its block. Wide text here is UTF-32 (wchar_t is 32 bits),
// so 16-bit text is decoded, never copied unit by unit.
#pragma once

#include <cstdint>

#include "platform/mfc/afx.h"

namespace string_text {

// A CHAR sample. With escape, "(%02X)" stands for a byte that is not shown
// as itself: showCharacters off, not printable in the C library's "C"
// classification (which also excludes every byte from 0x80), or white
// space. Otherwise the byte through the ANSI code page; 0 is the empty text.
CString CharText(std::uint8_t byte, bool showCharacters, bool escape);
// A WCHAR sample (one UTF-16 unit). With escape, "(%04X)" stands for a unit
// that is not shown as itself: showCharacters off, not printable, or white
// space; a surrogate is never printable. Otherwise the character; 0 is the
// empty text.
CString WideCharText(char16_t unit, bool showCharacters, bool escape);
// 8-bit text: UTF-8 up to the first zero byte (invalid sequences become
// U+FFFD), or every byte through the ANSI code page.
CString Str8Text(const std::uint8_t* bytes, std::uint32_t size, bool utf8);
// UTF-16 text of size / 2 units (an odd last byte is ignored): pairs joined,
// a lone surrogate becomes U+FFFD.
CString Str16Text(const std::uint8_t* bytes, std::uint32_t size);
// UTF-32 text of size / 4 units (an incomplete last unit is ignored), ending
// at the first zero unit; a surrogate or a unit above U+10FFFF becomes U+FFFD.
CString Str32Text(const std::uint8_t* bytes, std::uint32_t size);
// A URL sample: UTF-8 up to the first zero byte, "address|label". The address
// with showAddress or without a label, else the label.
CString UrlText(const std::uint8_t* bytes, std::uint32_t size, bool showAddress);

}  // namespace string_text
