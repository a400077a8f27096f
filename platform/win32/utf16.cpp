/*
 * Converts between 32-bit wide characters and UTF-16 one character at a time; WideToUtf16 and
 * Utf16Length both go through CodePoint, so a computed length matches the encoded text.
 */
#include "platform/win32/utf16.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePoint(wchar_t c) {
    // The unsigned cast turns a negative wchar_t into a huge value, so it is replaced too.
    char32_t value = static_cast<char32_t>(c);
    return value > 0x10FFFF ? kReplacement : value;
}

}  // namespace

std::size_t Utf16Length(wchar_t c) { return CodePoint(c) > 0xFFFF ? 2 : 1; }

std::size_t Utf16Length(std::wstring_view wide) {
    std::size_t units = 0;
    for (wchar_t c : wide)
        units += Utf16Length(c);
    return units;
}

std::u16string WideToUtf16(std::wstring_view wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        char32_t c = CodePoint(w);
        if (c > 0xFFFF) {
            // For 0x1F600 this leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower
            // ten, 0x200, give 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The bounds check keeps a high surrogate at the end of the text from reading past it.
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

}  // namespace platform
