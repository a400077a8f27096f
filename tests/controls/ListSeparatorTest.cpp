/*
 * Checks the decimal and list separators that GetLocaleInfoW reports under two numeric locales,
 * and how the call fails on a short buffer or an unknown type.
 */
#include <gtest/gtest.h>

#include "platform/win32/errors.h"
#include "platform/win32/localeinfo.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace list_separator_test {

namespace {

// Lists of numbers are typed with the list separator, so it must never be
// the decimal separator.
TEST(ListSeparatorTest, NeverEqualsTheDecimalSeparator) {
    struct Case {
        const char* locale;
        const wchar_t* decimal;
        const wchar_t* list;
    };
    const Case cases[] = {{"C.UTF-8", L".", L","}, {"de_DE.UTF-8", L",", L";"}};
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case reads its separators under its own locale.
        ScopedNumericLocale locale(c.locale);
        wchar_t text[4] = {};
        ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 4), 2) << c.locale;
        EXPECT_STREQ(text, c.decimal) << c.locale;
        // With no buffer and length 0 the call returns the size needed: one character and the
        // terminator.
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, nullptr, 0), 2) << c.locale;
        ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, text, 4), 2) << c.locale;
        EXPECT_STREQ(text, c.list) << c.locale;
    }
}

TEST(ListSeparatorTest, ShortBufferAndUnknownTypeFailWithoutWriting) {
    // Room for one character, where two are needed. The "x" shows that the failed call left the
    // buffer alone.
    wchar_t text[1] = {L'x'};
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, text, 1), 0);
    EXPECT_EQ(::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(text[0], L'x');
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, text, 1), 0);
    EXPECT_EQ(::GetLastError(), ERROR_INVALID_FLAGS);
}

}  // namespace

}  // namespace list_separator_test
