/*
 * Checks the number parsers against the Windows C runtime's rules: values out of range stop at the
 * limit and set ERANGE, and long has 32 bits even where the platform's own has 64. One table
 * drives narrow and wide parsers of different result types through a common function type, and a
 * second one checks where parsing stops.
 */
#include "platform/win32/crt_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

namespace platform_numbers_test {

namespace {

// Widens char by char without decoding, which is right for the plain ASCII texts used here.
std::wstring Widened(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

}  // namespace

TEST(Numbers, ParsersSaturateAsTheWindowsRuntime) {
    // One row is a parser, its text, and the value and errno it must leave; call only names the
    // parser in failure messages.
    struct Case {
        const char* call;
        const char* text;
        std::function<long long(const char*)> parse;
        long long expected;
        int error;  // errno afterwards, 0 when untouched
    };
    const auto i64 = [](int base) { return [base](const char* t) { return _strtoi64(t, nullptr, base); }; };
    const auto wi64 = [](const char* t) { return _wcstoi64(Widened(t).c_str(), nullptr, 10); };
    // The table holds signed values, so the largest unsigned 64-bit number appears there as -1.
    const auto u64 = [](const char* t) { return static_cast<long long>(_strtoui64(t, nullptr, 10)); };
    const auto wu64 = [](const char* t) { return static_cast<long long>(_wcstoui64(Widened(t).c_str(), nullptr, 10)); };
    const auto ul = [](int base) {
        return [base](const char* t) { return static_cast<long long>(platform::WinStrtoul(t, nullptr, base)); };
    };
    // Base 16 is fixed here, so 123456789 has nine hexadecimal digits and overflows 32 bits.
    const auto wul = [](const char* t) { return static_cast<long long>(platform::WinWcstoul(Widened(t).c_str(), nullptr, 16)); };
    const auto l = [](const char* t) { return static_cast<long long>(platform::WinStrtol(t, nullptr, 10)); };
    const auto wl = [](int base) {
        return [base](const char* t) { return static_cast<long long>(platform::WinWcstol(Widened(t).c_str(), nullptr, base)); };
    };
    const auto wtoi = [](const char* t) { return static_cast<long long>(_wtoi(Widened(t).c_str())); };
    const auto wtoi64 = [](const char* t) { return _wtoi64(Widened(t).c_str()); };
    const auto atoi64 = [](const char* t) { return _atoi64(t); };

    // The unsigned parsers check the digits first and then apply the sign. So -1 wraps to
    // 0xFFFFFFFF without an error, while -100000000 in base 16 is already 2^32 before the sign and
    // gives the maximum with ERANGE. The signed limits are not errors themselves:
    // 9223372036854775807 passes, and one more sets ERANGE. A base of 1 is refused with EINVAL.
    const Case cases[] = {
        {"_strtoi64", " \t-12abc", i64(10), -12, 0},
        {"_strtoi64", "abc", i64(10), 0, 0},
        {"_strtoi64", "9223372036854775807", i64(10), INT64_MAX, 0},
        {"_strtoi64", "9223372036854775808", i64(10), INT64_MAX, ERANGE},
        {"_strtoi64", "-9223372036854775808", i64(10), INT64_MIN, 0},
        {"_strtoi64", "-99999999999999999999999", i64(10), INT64_MIN, ERANGE},
        {"_strtoi64", "0x7fffffffffffffff0", i64(16), INT64_MAX, ERANGE},
        {"_strtoi64", "0x1F", i64(0), 31, 0},
        {"_strtoi64", "017", i64(0), 15, 0},
        {"_strtoi64", "12", i64(1), 0, EINVAL},
        {"_wcstoi64", "-9223372036854775809", wi64, INT64_MIN, ERANGE},
        {"_strtoui64", "18446744073709551615", u64, -1, 0},
        {"_strtoui64", "18446744073709551616", u64, -1, ERANGE},
        {"_wcstoui64", "-1", wu64, -1, 0},
        // 32-bit long, as on Windows
        {"WinStrtoul", "FFFFFFFF", ul(16), 0xFFFFFFFFLL, 0},
        {"WinStrtoul", "0x100000000", ul(16), 0xFFFFFFFFLL, ERANGE},
        {"WinStrtoul", "-1", ul(16), 0xFFFFFFFFLL, 0},
        {"WinStrtoul", "-100000000", ul(16), 0xFFFFFFFFLL, ERANGE},
        {"WinStrtoul", " +0x1aZ", ul(16), 26, 0},
        {"WinWcstoul", "123456789", wul, 0xFFFFFFFFLL, ERANGE},
        {"WinStrtol", "2147483648", l, INT32_MAX, ERANGE},
        {"WinStrtol", "-2147483648", l, INT32_MIN, 0},
        {"WinWcstol", "7FFFFFFF", wl(16), INT32_MAX, 0},
        {"WinWcstol", "80000000", wl(16), INT32_MAX, ERANGE},
        {"WinWcstol", "-80000001", wl(16), INT32_MIN, ERANGE},
        {"WinWcstol", "FFFFFF", wl(16), 0xFFFFFF, 0},
        {"_wtoi", "99999999999", wtoi, INT32_MAX, ERANGE},
        {"_wtoi", "-99999999999", wtoi, INT32_MIN, ERANGE},
        {"_wtoi", "  42 apples", wtoi, 42, 0},
        {"_wtoi64", "-12345678901234", wtoi64, -12345678901234LL, 0},
        {"_atoi64", "99999999999999999999", atoi64, INT64_MAX, ERANGE},
    };
    for (const Case& c : cases) {
        // The parsers leave errno alone on success, so a value from the row before would otherwise
        // show up here.
        errno = 0;
        EXPECT_EQ(c.parse(c.text), c.expected) << c.call << "(\"" << c.text << "\")";
        EXPECT_EQ(errno, c.error) << c.call << "(\"" << c.text << "\")";
    }
}

TEST(Numbers, EndPointsAfterTheDigitsOrAtTheStart) {
    struct Case {
        const char* text;
        int base;
        std::size_t end;
    };
    // Blanks and sign count towards the end: two blanks, a minus and two digits give 5. Without a
    // digit the end is the start of the text, blanks included. A 0x with no hexadecimal digit
    // after it is just the number 0, so the end is 1, before the x.
    const Case cases[] = {
        {"  -12abc", 10, 5}, {"abc", 10, 0}, {"  +", 10, 0}, {"0x", 16, 1}, {"0xG", 0, 1}, {"0x1g", 16, 3},
        {"99999999999999999999x", 10, 20},  // saturated values still end after their digits
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        _strtoi64(c.text, &end, c.base);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.end) << c.text;
        // Kept in a variable because wideEnd points into this string and is read after the call.
        std::wstring wide = Widened(c.text);
        wchar_t* wideEnd = nullptr;
        // A 32-bit wide parser must stop at the same place as the 64-bit narrow one, although
        // their ranges differ.
        platform::WinWcstol(wide.c_str(), &wideEnd, c.base);
        EXPECT_EQ(static_cast<std::size_t>(wideEnd - wide.c_str()), c.end) << c.text;
    }
}

TEST(Numbers, WtofReadsTheLongestPrefix) {
    EXPECT_DOUBLE_EQ(_wtof(L" 1.5e3xyz"), 1500.0);
    EXPECT_DOUBLE_EQ(_wtof(L"-0.25"), -0.25);
    EXPECT_EQ(_wtof(L"x"), 0.0);
}

}  // namespace platform_numbers_test
