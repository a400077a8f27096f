#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

namespace platform_utf8_test {

using platform::Utf8ToWide;
using platform::WideToUtf8;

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
        bool valid = true;
        EXPECT_EQ(Utf8ToWide(c.bytes, &valid), c.expected);
        EXPECT_FALSE(valid);
    }
}

TEST(Utf8, UnencodableWideValuesBecomeReplacementCharacters) {
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBD");
}

}  // namespace platform_utf8_test
