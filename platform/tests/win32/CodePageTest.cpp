/*
 * Conversions between narrow and wide text are checked here for code page 1252 and UTF-8: which
 * characters map to which bytes, what replaces those that cannot be mapped, and which error each
 * refused call leaves. Tests of the mapping mostly go through ToNarrow and ToWide, which supply
 * buffers large enough that size never decides the result. Tests of lengths and of refused
 * arguments call the API directly. A wchar_t holds a whole code point here, so a surrogate in wide
 * text is invalid input and not half of a pair.
 */
#include "platform/win32/codepage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/errors.h"

namespace platform_code_page_test {

namespace {

// The call's own return value is kept in result, and bytes is cut to that length, so a failed call
// leaves bytes empty.
struct Narrow {
    std::string bytes;
    BOOL usedDefault = FALSE;
    int result = 0;
};

Narrow ToNarrow(UINT codePage, DWORD flags, const std::wstring& text, LPCSTR defaultChar = nullptr) {
    Narrow out;
    // Four bytes per character is the most UTF-8 needs. The extra one keeps the size above zero
    // for empty text, since an output size of 0 would only measure. Two characters give a buffer
    // of 9.
    out.bytes.resize(text.size() * 4 + 1);
    out.result = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.bytes.data(),
                                     static_cast<int>(out.bytes.size()), defaultChar, &out.usedDefault);
    out.bytes.resize(out.result > 0 ? static_cast<std::size_t>(out.result) : 0);
    return out;
}

// One wide character per byte is enough, as no byte decodes to more than one. A failed conversion
// returns an empty string, so callers that must see the failure pass result and check it for 0.
std::wstring ToWide(UINT codePage, DWORD flags, const std::string& bytes, int* result = nullptr) {
    std::wstring wide(bytes.size() + 1, L'\0');
    int length = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                     static_cast<int>(wide.size()));
    if (result)
        *result = length;
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

}  // namespace

// The cases that pass CP_ACP and expect 1252 bytes rest on this.
TEST(CodePage, AnsiCodePageIs1252) { EXPECT_EQ(GetACP(), 1252u); }

TEST(CodePage, Cp1252DecodesTheWindowsCharacters) {
    struct Case {
        unsigned char byte;
        wchar_t expected;
    };
    const Case cases[] = {
        {0x41, L'A'},     {0x80, 0x20AC}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8E, 0x017D}, {0x96, 0x2013},
        {0x99, 0x2122},   {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
        // the five bytes 1252 leaves undefined map to the C1 control of the same value
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    // With MB_ERR_INVALID_CHARS set, the five undefined bytes would fail here if they were treated
    // as invalid, so the rows also show that they count as valid.
    for (const Case& c : cases)
        EXPECT_EQ(ToWide(CP_ACP, MB_ERR_INVALID_CHARS, std::string(1, static_cast<char>(c.byte))),
                  std::wstring(1, c.expected))
            << "byte " << int(c.byte);
}

TEST(CodePage, EveryCp1252ByteRoundTripsWithoutTheDefaultChar) {
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256. Byte 0 is part of the
    // input, which works because ToWide passes an explicit length.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    int decoded = 0;
    std::wstring wide = ToWide(1252, MB_ERR_INVALID_CHARS, all, &decoded);
    ASSERT_EQ(decoded, 256);
    // None of the 256 characters is a combining mark, so WC_COMPOSITECHECK must join nothing and
    // every byte must come back as it was.
    Narrow back = ToNarrow(1252, WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK, wide);
    EXPECT_EQ(back.bytes, all);
    EXPECT_FALSE(back.usedDefault);
}

TEST(CodePage, Cp1252EncodingPutsTheDefaultCharForMissingCharacters) {
    struct Case {
        std::wstring text;
        DWORD flags;
        LPCSTR defaultChar;
        std::string expected;
        BOOL usedDefault;
    };
    const Case cases[] = {
        {L"a\u4E00b", 0, nullptr, "a?b", TRUE},
        {L"a\u4E00b", WC_NO_BEST_FIT_CHARS, "#", "a#b", TRUE},
        {L"\u0100", 0, nullptr, "?", TRUE},  // no best fit to 'A'
        {std::wstring(1, static_cast<wchar_t>(0xD800)), 0, nullptr, "?", TRUE},
        {L"\U0001F600", 0, nullptr, "?", TRUE},  // one wide character, one default char
        {L"\u20AC\u2122", 0, nullptr, "\x80\x99", FALSE},
        // a base letter and a combining mark join where 1252 has the letter
        {L"e\u0301", WC_COMPOSITECHECK, nullptr, "\xE9", FALSE},
        {L"Z\u030C", WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS, nullptr, "\x8E", FALSE},
        {L"e\u0301", 0, nullptr, "e?", TRUE},
        {L"q\u0301", WC_COMPOSITECHECK, nullptr, "q?", TRUE},
    };
    for (const Case& c : cases) {
        Narrow out = ToNarrow(CP_ACP, c.flags, c.text, c.defaultChar);
        EXPECT_EQ(out.bytes, c.expected);
        EXPECT_EQ(out.usedDefault, c.usedDefault);
    }
}

TEST(CodePage, Utf8DecodingReplacesOrRejectsInvalidInput) {
    struct Case {
        std::string bytes;
        std::wstring replaced;  // without MB_ERR_INVALID_CHARS
    };
    // The number of U+FFFD matters. In E0 80 AF the byte 80 may not follow E0, so each of the
    // three bytes is replaced by itself. E2 82 is a valid start that merely ends too early, so
    // both bytes together give one.
    const Case invalid[] = {
        {"\x80", L"\uFFFD"},                         // stray continuation byte
        {"a\xC0\xAF", L"a\uFFFD\uFFFD"},             // overlong '/'
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},     // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"x\xE2\x82", L"x\uFFFD"},                   // cut off
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(ToWide(CP_UTF8, 0, c.bytes), c.replaced);
        // Starting at -1 makes sure that the 0 checked below was written by the conversion.
        int result = -1;
        SetLastError(ERROR_SUCCESS);
        ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
    // A character beyond U+FFFF is one wchar_t here.
    int result = 0;
    // The seven bytes split into 1 for h, 2 for U+00E9 and 4 for U+1F600, which makes three wide
    // characters.
    EXPECT_EQ(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "h\xC3\xA9\xF0\x9F\x98\x80", &result), L"h\u00E9\U0001F600");
    EXPECT_EQ(result, 3);
}

TEST(CodePage, Utf8EncodingOfLoneSurrogates) {
    std::wstring lone = L"a";
    lone += static_cast<wchar_t>(0xDC00);
    char buffer[16];
    // One byte for 'a' and three for U+FFFD, which stands in for the surrogate, make 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone.data(), 2, buffer, sizeof buffer, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(buffer, 4), "a\xEF\xBF\xBD");

    struct Case {
        DWORD flags;
        LPCSTR defaultChar;
        DWORD error;
    };
    // All rows use the same text with its lone surrogate. The last two still report a flag or
    // parameter error, so bad arguments are refused whatever the text holds.
    const Case failing[] = {
        {WC_ERR_INVALID_CHARS, nullptr, ERROR_NO_UNICODE_TRANSLATION},
        {WC_NO_BEST_FIT_CHARS, nullptr, ERROR_INVALID_FLAGS},
        {0, "?", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : failing) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, c.flags, lone.data(), 2, buffer, sizeof buffer, c.defaultChar, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(CodePage, SizesAndBuffersFollowTheWindowsRules) {
    // Output size 0 measures; -1 counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    // U+00E9 takes two bytes in UTF-8 and the terminator one, making 3. The next call gives a
    // length of 1, so no terminator is counted.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u00E9", 1, nullptr, 0, nullptr, nullptr), 1);

    // Two elements are one too few for "abc" but enough for the one-character rows, so those can
    // fail only for the reason they name.
    wchar_t wide[2];
    char narrow[2];
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    const Case failing[] = {
        {"wide output too small", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2); },
         ERROR_INSUFFICIENT_BUFFER},
        {"narrow output too small",
         [&] { return WideCharToMultiByte(1252, 0, L"abc", 3, narrow, 2, nullptr, nullptr); },
         ERROR_INSUFFICIENT_BUFFER},
        {"empty input", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 2); }, ERROR_INVALID_PARAMETER},
        {"other code page", [&] { return MultiByteToWideChar(437, 0, "abc", 3, wide, 2); }, ERROR_INVALID_PARAMETER},
        {"MB_PRECOMPOSED with UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 2); },
         ERROR_INVALID_FLAGS},
        {"WC_ERR_INVALID_CHARS with 1252",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, L"a", 1, narrow, 2, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : failing) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(CodePage, TheThreadsAnsiCodePageConvertsAs1252) {
    const char text[] = "\xE4\x80";  // ä and the euro sign in 1252
    wchar_t wide[4] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text, 2, wide, 4), 2);
    EXPECT_EQ(std::wstring(wide, 2), L"\u00E4\u20AC");
    char back[4] = {};
    // The explicit length of 2 means no terminator is written or counted, so the comparison takes
    // exactly two bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, wide, 2, back, 4, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(back, 2), std::string(text, 2));
}

}  // namespace platform_code_page_test
