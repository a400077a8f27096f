/*
 * Decodes the raw bytes of one sample into a CString, one function per storage format. Each
 * wchar_t holds a whole code point, so UTF-16 pairs are joined, and units that are no valid
 * character become a replacement mark. Sizes are in bytes and no terminator is needed. A zero ends
 * UTF-8, URL and UTF-32 texts, whereas the ANSI and UTF-16 loops run through the full size.
 */
#include "datatypes/StringSampleText.h"

#include <cstring>
#include <string>

#include "foundation/TextHelpers.h"
#include "platform/win32/codepage.h"

namespace string_text {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Covers high and low halves alike; takes 32 bits so that UTF-32 units can be tested too.
bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The printable characters of the C library's "C" classification, which
// the program uses whatever the user's locale: 0x21 to 0x7E and the blank.
bool IsPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

bool IsAsciiSpace(std::uint32_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

// White space of the wide classification, independent of the locale.
bool IsWideSpace(char16_t c) {
    // The no-break spaces 0xA0, 0x2007 and 0x202F are left out, so WideCharText shows them as
    // characters instead of escaping them.
    return IsAsciiSpace(c) || c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Printable in the wide classification: no control characters, no
// surrogates, no noncharacters at the plane's end.
bool IsWidePrintable(char16_t c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !IsSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
}

// UTF-8 within size, up to the first zero byte.
CString Utf8Text(const std::uint8_t* bytes, std::uint32_t size) {
    if (size == 0)
        return CString();
    // The search is bounded by size, so a text that fills its sample without a zero is taken
    // whole.
    const void* zero = std::memchr(bytes, 0, size);
    const auto length = zero != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(zero) - bytes)
                                        : static_cast<int>(size);
    if (length == 0)
        return CString();
    const auto* narrow = reinterpret_cast<const char*>(bytes);
    // The first call only measures; the second fills a buffer of exactly that length.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, narrow, length, nullptr, 0);
    if (needed <= 0)
        return CString();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, narrow, length, wide.data(), needed);
    return CString(wide.c_str(), needed);
}

template <class Unit>
Unit ReadUnit(const std::uint8_t* bytes, std::uint32_t index) {
    // The copy allows units at odd addresses. The index counts units, and the caller must keep it
    // below the number of complete ones.
    Unit unit;
    std::memcpy(&unit, bytes + static_cast<std::size_t>(index) * sizeof(Unit), sizeof(Unit));
    return unit;
}

}  // namespace

CString CharText(std::uint8_t byte, bool showCharacters, bool escape) {
    CString text;
    // With both flags set, 0x41 shows as "A" but a blank as "(20)", since it would be invisible;
    // without showCharacters 0x41 becomes "(41)".
    if (escape && (!showCharacters || !IsPrintableAscii(byte) || IsAsciiSpace(byte))) {
        text.Format(L"(%02X)", byte);
        return text;
    }
    // Unescaped, a zero byte gives an empty text.
    if (byte != 0)
        text = CString(platform::Cp1252ToWide(byte), 1);
    return text;
}

CString WideCharText(char16_t unit, bool showCharacters, bool escape) {
    CString text;
    if (escape && !(showCharacters && IsWidePrintable(unit) && !IsWideSpace(unit))) {
        text.Format(L"(%04X)", static_cast<unsigned>(unit));
        return text;
    }
    // A sample is a single unit, so a surrogate has no partner to join and is replaced.
    if (unit != 0)
        text = CString(IsSurrogate(unit) ? kReplacement : static_cast<wchar_t>(unit), 1);
    return text;
}

CString Str8Text(const std::uint8_t* bytes, std::uint32_t size, bool utf8) {
    if (utf8)
        return Utf8Text(bytes, size);
    std::wstring wide;
    wide.reserve(size);
    for (std::uint32_t i = 0; i < size; ++i)
        wide.push_back(platform::Cp1252ToWide(bytes[i]));
    return CString(wide.c_str(), static_cast<int>(wide.size()));
}

CString Str16Text(const std::uint8_t* bytes, std::uint32_t size) {
    // An odd last byte is dropped: size 7 gives 3 units.
    const std::uint32_t count = size / 2;
    std::wstring wide;
    wide.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char16_t unit = ReadUnit<char16_t>(bytes, i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char16_t low = ReadUnit<char16_t>(bytes, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                // Steps over the low half, which would otherwise be added again as a replacement
                // mark.
                ++i;
                continue;
            }
        }
        wide.push_back(IsSurrogate(unit) ? kReplacement : static_cast<wchar_t>(unit));
    }
    return CString(wide.c_str(), static_cast<int>(wide.size()));
}

CString Str32Text(const std::uint8_t* bytes, std::uint32_t size) {
    const std::uint32_t count = size / 4;
    std::wstring wide;
    wide.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char32_t unit = ReadUnit<char32_t>(bytes, i);
        if (unit == 0)
            break;
        wide.push_back(IsSurrogate(unit) || unit > 0x10FFFF ? kReplacement : static_cast<wchar_t>(unit));
    }
    return CString(wide.c_str(), static_cast<int>(wide.size()));
}

CString UrlText(const std::uint8_t* bytes, std::uint32_t size, bool showAddress) {
    const CStringPair parts = SplitAtPipe(Utf8Text(bytes, size));
    // An entry without a label falls back to its address, so it doesn't show as blank.
    return showAddress || parts.right.IsEmpty() ? parts.left : parts.right;
}

}  // namespace string_text
