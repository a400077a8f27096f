/*
 * Checks two ways of turning bytes into wide text. The strict pair, Utf8ToWide and WideToUtf8,
 * puts U+FFFD in place of what it cannot convert and reports bad input through a flag. The native
 * pair loses nothing: a byte that is not part of valid UTF-8 becomes a wide value of its own and
 * is written back as that byte, and ShowKeptBytes makes such values readable.
 */
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

namespace platform_utf8_test {

using platform::NativeToWide;
using platform::ShowKeptBytes;
using platform::Utf8ToWide;
using platform::WideToNative;
using platform::WideToUtf8;

// The wide form of bytes that were not UTF-8: 0xDC00 plus the byte, so 0xFF becomes 0xDCFF.
std::wstring Kept(std::initializer_list<unsigned char> bytes) {
    std::wstring kept;
    for (unsigned char b : bytes)
        kept += static_cast<wchar_t>(0xDC00 + b);
    return kept;
}

TEST(Utf8, ValidTextRoundTrips) {
    const std::wstring texts[] = {L"", L"abc", L"\u00e4\u00f6\u00fc \u00b5s", L"\u20ac", L"\U0001F600 x"};
    for (const std::wstring& text : texts) {
        bool valid = false;
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text), &valid), text);
        EXPECT_TRUE(valid);
    }
}

TEST(Utf8, InvalidInputBecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    // E2 82 is a proper start of a three-byte sequence, so both bytes share one mark. 80 can never
    // follow E0, so E0 80 AF gives three.
    const Case cases[] = {
        {"\x80", L"\uFFFD"},                      // stray continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong '/'
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"a\xE2\x82", L"a\uFFFD"},                // truncated at the end
        {"\xE2\x82x", L"\uFFFDx"},                // truncated in the middle
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so a call that leaves the flag alone
        // fails the test.
        bool valid = true;
        EXPECT_EQ(Utf8ToWide(c.bytes, &valid), c.expected);
        EXPECT_FALSE(valid);
    }
}

TEST(Utf8, UnencodableWideValuesBecomeReplacementCharacters) {
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBD");
}

TEST(NativeText, EveryByteThatIsNotUtf8IsKeptAndWrittenBackAsItself) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    // ED B3 BF would decode to U+DCFF, the value that stands for a kept FF. Keeping its three
    // bytes one by one tells the two inputs apart.
    const Case cases[] = {
        {"", L""},
        {"plain/\xc3\xa4.ovtrace", L"plain/\u00e4.ovtrace"},
        {"tr\xff\xfe.ovtrace", L"tr" + Kept({0xFF, 0xFE}) + L".ovtrace"},
        {"\xe4", Kept({0xE4})},                               // Latin-1 a-umlaut
        {"\xe2\x82x\xe2\x82\xac", Kept({0xE2, 0x82}) + L"x\u20ac"},  // cut sequence, then a whole one
        {"\xed\xb3\xbf", Kept({0xED, 0xB3, 0xBF})},        // UTF-8 of U+DCFF itself
        {"\xc0\xaf", Kept({0xC0, 0xAF})},                    // overlong '/'
        {"\xf4\x90\x80\x80", Kept({0xF4, 0x90, 0x80, 0x80})},  // beyond U+10FFFF
        {"\xf0\x9f\x98\x80\x80", L"\U0001F600" + Kept({0x80})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativeToWide(c.bytes), c.wide) << c.bytes;
        EXPECT_EQ(WideToNative(c.wide), c.bytes) << c.bytes;
    }
    // Every byte value in every position comes back unchanged.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(WideToNative(NativeToWide(all)), all);
    // The added C3 is a lead byte with nothing after it, so here the end of the text cuts a
    // sequence.
    EXPECT_EQ(WideToNative(NativeToWide(all + "\xc3")), all + "\xc3");
}

TEST(NativeText, OtherUnencodableWideValuesBecomeReplacementCharacters) {
    // DC7F and DD00 lie just outside DC80 to DCFF, the range of kept bytes, so they are replaced
    // like any other lone surrogate.
    const std::wstring lone{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC7F), static_cast<wchar_t>(0xDD00),
                            static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(WideToNative(lone), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(NativeText, KeptBytesAreShownAsHexadecimalEscapes) {
    EXPECT_EQ(ShowKeptBytes(NativeToWide("tr\xff\xfe.ovtrace")), L"tr\\xFF\\xFE.ovtrace");
    EXPECT_EQ(ShowKeptBytes(NativeToWide("f-\x80\xc3\xa4")), L"f-\\x80\u00e4");
    // A backslash already in the text is not escaped, so the shown form cannot be turned back with
    // certainty.
    EXPECT_EQ(ShowKeptBytes(L"\u00e4 \uFFFD \\x41"), L"\u00e4 \uFFFD \\x41");
}

}  // namespace platform_utf8_test
