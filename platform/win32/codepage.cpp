/*
 * Converts text between bytes and wide characters through Windows-1252 or UTF-8 in the manner of
 * the Windows calls. Both calls check their arguments, turn pointer and count into a view with
 * Input, convert the whole text into a string, and leave it to Deliver to report the length, copy
 * it or fail for lack of room. Code page 1252 goes through one 32-entry table used in both
 * directions, while UTF-8 is left to the platform helpers. The whole-string functions at the end
 * share the 1252 code but do not fail for a character.
 */
#include "platform/win32/codepage.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/win32/errors.h"
#include "platform/win32/utf8.h"

namespace {

constexpr UINT kAnsiCodePage = 1252;

// Bytes 0x80..0x9F of Windows-1252; every other byte is the Latin-1 character
// of the same value. The five bytes the code page leaves undefined map to the
// C1 control of the same value, as Windows maps them.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Base letters that a combining mark turns into a precomposed letter of 1252
// (bases[i] + mark = composed[i]).
struct Composition {
    wchar_t mark;
    const wchar_t* bases;
    const wchar_t* composed;
};
// In each row bases and composed must stay equal in length and order, since a position found in
// one indexes the other.
constexpr Composition kCompositions[] = {
    {0x0300, L"AEIOUaeiou", L"ÀÈÌÒÙàèìòù"},      // grave
    {0x0301, L"AEIOUYaeiouy", L"ÁÉÍÓÚÝáéíóúý"},  // acute
    {0x0302, L"AEIOUaeiou", L"ÂÊÎÔÛâêîôû"},      // circumflex
    {0x0303, L"ANOano", L"ÃÑÕãñõ"},              // tilde
    {0x0308, L"AEIOUYaeiouy", L"ÄËÏÖÜŸäëïöüÿ"},  // diaeresis
    {0x030A, L"Aa", L"Åå"},                      // ring above
    {0x030C, L"SZsz", L"ŠŽšž"},                  // caron
    {0x0327, L"Cc", L"Çç"},                      // cedilla
};

// The precomposed letter of base + mark, or 0.
wchar_t Compose(wchar_t base, wchar_t mark) {
    for (const Composition& c : kCompositions) {
        if (c.mark != mark)
            continue;
        // wcschr also finds the terminator, so a base of 0 would match without the extra test.
        if (const wchar_t* at = std::wcschr(c.bases, base); at && base != 0)
            return c.composed[at - c.bases];
    }
    return 0;
}

UINT ResolveCodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_THREAD_ACP ? kAnsiCodePage : codePage;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Hands a finished conversion to the caller's buffer by the Windows rules.
template <class CharT>
int Deliver(const std::basic_string<CharT>& result, CharT* out, int capacity) {
    // The length is returned as an int, so a longer result cannot be reported.
    if (result.size() > static_cast<std::size_t>(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int length = static_cast<int>(result.size());
    // A length query; out may be null here, as the callers allow it for capacity 0.
    if (capacity == 0)
        return length;
    if (length > capacity) {
        // The part that fits is still written, without a terminator being added: "abc" into 2
        // places leaves "ab" and returns 0.
        std::memcpy(out, result.data(), static_cast<std::size_t>(capacity) * sizeof(CharT));
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(out, result.data(), result.size() * sizeof(CharT));
    return length;
}

// Turns the Windows (pointer, count) form into a view; -1 counts up to and
// including the terminator.
template <class CharT>
std::basic_string_view<CharT> Input(const CharT* text, int count) {
    // With -1 the terminator is converted and counted too, so "ab" gives 3; with an explicit count
    // no terminator is added.
    if (count == -1)
        return {text, std::char_traits<CharT>::length(text) + 1};
    return {text, static_cast<std::size_t>(count)};
}

std::string WideTo1252(std::wstring_view wide, DWORD flags, char defaultChar, bool& usedDefault) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if ((flags & WC_COMPOSITECHECK) && i + 1 < wide.size()) {
            // The pair e and U+0301 gives U+00E9, written as the single byte 0xE9, and the extra
            // step of i skips the mark. A mark that joins with nothing is converted alone on its
            // own turn and yields the default character.
            if (wchar_t composed = Compose(wide[i], wide[i + 1])) {
                int byte = platform::WideToCp1252(composed);
                if (byte >= 0) {
                    out += static_cast<char>(byte);
                    ++i;
                    continue;
                }
            }
        }
        int byte = platform::WideToCp1252(wide[i]);
        if (byte < 0) {
            usedDefault = true;
            out += defaultChar;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace

UINT GetACP() { return kAnsiCodePage; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                        int cchWideChar) {
    if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !wide))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string_view bytes = Input(multiByte, cbMultiByte);
    std::wstring result;
    switch (ResolveCodePage(codePage)) {
    case kAnsiCodePage:
        // Both flags are accepted without effect: every byte has a character, so nothing can be
        // invalid.
        if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS))
            return Fail(ERROR_INVALID_FLAGS);
        result = platform::AnsiToWide(bytes);
        break;
    case CP_UTF8: {
        if (flags & ~MB_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        bool valid = true;
        result = platform::Utf8ToWide(bytes, &valid);
        // Without the flag, the text with its replacements goes on to Deliver like valid text.
        if (!valid && (flags & MB_ERR_INVALID_CHARS))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        break;
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return Deliver(result, wide, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!wide || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte))
        return Fail(ERROR_INVALID_PARAMETER);
    std::wstring_view text = Input(wide, cchWideChar);
    std::string result;
    switch (ResolveCodePage(codePage)) {
    case kAnsiCodePage: {
        if (flags & ~(WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS))
            return Fail(ERROR_INVALID_FLAGS);
        bool usedDefault = false;
        result = WideTo1252(text, flags, defaultChar ? defaultChar[0] : '?', usedDefault);
        // Set before Deliver runs, so the flag is filled for a length query and for a short buffer
        // as well.
        if (usedDefaultChar)
            *usedDefaultChar = usedDefault ? TRUE : FALSE;
        break;
    }
    case CP_UTF8: {
        if (flags & ~WC_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        if (defaultChar || usedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        bool valid = true;
        result = platform::WideToUtf8(text, &valid);
        if (!valid && (flags & WC_ERR_INVALID_CHARS))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        break;
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return Deliver(result, multiByte, cbMultiByte);
}

namespace platform {

wchar_t Cp1252ToWide(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : static_cast<wchar_t>(byte);
}

int WideToCp1252(wchar_t c) {
    // wchar_t can be signed, hence the lower bound. U+0080 falls through to the table and is not
    // found there, so it has no byte, whereas U+0081 sits at index 1 and returns 0x81.
    if ((c >= 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

std::wstring AnsiToWide(std::string_view ansi) {
    std::wstring wide;
    wide.reserve(ansi.size());
    for (char byte : ansi)
        wide += Cp1252ToWide(static_cast<unsigned char>(byte));
    return wide;
}

std::string WideToAnsi(std::wstring_view wide) {
    bool usedDefault = false;
    // Flags of 0 mean no joining: e followed by U+0301 becomes "e?".
    return WideTo1252(wide, 0, '?', usedDefault);
}

}  // namespace platform
