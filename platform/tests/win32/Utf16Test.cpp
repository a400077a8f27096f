/*
 * Checks the conversion between UTF-16 code units and wide strings that hold a whole code point in
 * each wchar_t. Surrogate pairs must join and split, lone surrogates must survive the trip there
 * and back, and a value above U+10FFFF must become U+FFFD.
 */
#include "platform/win32/utf16.h"

#include <gtest/gtest.h>

namespace platform_utf16_test {

using platform::Utf16ToWide;
using platform::WideToUtf16;

TEST(Utf16, SurrogatePairsJoinAndSplit) {
    struct Case {
        std::wstring wide;
        std::u16string utf16;
    };
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    const Case cases[] = {
        {L"", u""},
        {L"a\u00E4\u20AC", u"a\u00E4\u20AC"},
        {L"\U0001F600", {char16_t(0xD83D), char16_t(0xDE00)}},
        {L"x\U0010FFFFy", {u'x', char16_t(0xDBFF), char16_t(0xDFFF), u'y'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf16(c.wide), c.utf16);
        EXPECT_EQ(Utf16ToWide(c.utf16), c.wide);
    }
}

TEST(Utf16, LoneSurrogatesPassThroughAndRoundTrip) {
    const std::u16string units[] = {
        {char16_t(0xD800)},                        // high at the end
        {char16_t(0xDC00), u'a'},                  // low without a high
        {char16_t(0xD800), u'a', char16_t(0xDC00)},
        {char16_t(0xDBFF), char16_t(0xDBFF), char16_t(0xDC00)},  // the second high pairs
    };
    for (const std::u16string& u : units)
        EXPECT_EQ(WideToUtf16(Utf16ToWide(u)), u);
    // The round trip does not show the wide form in between, so one case pins it.
    EXPECT_EQ(Utf16ToWide(std::u16string{char16_t(0xD800), u'a'}), (std::wstring{wchar_t(0xD800), L'a'}));
}

TEST(Utf16, ValuesBeyondUnicodeBecomeReplacementCharacters) {
    EXPECT_EQ(WideToUtf16(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\uFFFD");
}

}  // namespace platform_utf16_test
