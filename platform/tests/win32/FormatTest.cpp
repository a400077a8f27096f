/*
 * Checks the printf family against the Windows C runtime's rules: argument widths, integer sizes,
 * flags, the spelling of inf and nan, and the results and errno of failed or cut output. Two
 * variadic helpers turn a format and its arguments into a string, or into the mark <error> when
 * formatting fails, so that tables can compare plain text. Later tests call the functions
 * directly, because they check return values, errno and what is left in a small buffer.
 */
#include "platform/win32/crt_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/win32/types.h"

namespace platform_format_test {

namespace {

// Formats in two passes: the first only counts the characters, the second writes them into a
// string of that size. The arguments must fit the format, as with printf.
std::wstring Wide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // The counting pass uses up the list it is given, so it gets a copy and args stays fresh for
    // the writing pass.
    va_list counting;
    va_copy(counting, args);
    int length = _vscwprintf(format, counting);
    va_end(counting);
    // One place more than the length, because vswprintf_s also writes a terminator; substr takes
    // it off again below.
    std::wstring text(length < 0 ? 0 : static_cast<std::size_t>(length) + 1, L'\0');
    if (length >= 0)
        vswprintf_s(text.data(), text.size(), format, args);
    va_end(args);
    return length < 0 ? L"<error>" : text.substr(0, static_cast<std::size_t>(length));
}

// Formats in one pass into a fixed buffer, so expected texts must stay under 256 characters.
std::string Narrow(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[256];
    int length = vsprintf_s(buffer, sizeof buffer, format, args);
    va_end(args);
    return length < 0 ? "<error>" : std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

TEST(Format, WideFormatsFollowTheWindowsRuntime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::wstring actual;
        const wchar_t* expected;
    };
    // Arguments are cut to the size the format names: 65535 as %hd keeps 16 bits and reads -1, and
    // -1 as %hu reads 65535. A negative width taken from an argument means left-justified, so -5
    // with the value 1 gives 1 and four spaces. The # flag adds no prefix to zero. %a of 1.0
    // writes out all thirteen hexadecimal digits of the fraction, and the 0 flag pads inf with
    // spaces rather than zeros.
    const Case cases[] = {
        // string and character widths: %s is wide, %S and %hs narrow (read as 1252)
        {Wide(L"%s|%ls|%ws", L"w1", L"w2", L"w3"), L"w1|w2|w3"},
        {Wide(L"%S|%hs", "n1", "n\xE9"), L"n1|n\u00E9"},
        {Wide(L"%c%lc%hc%C", L'a', L'b', 'c', '\x80'), L"abc\u20AC"},
        {Wide(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        // integer sizes: l is 32 bits, ll, I64, I, z 64 bits
        {Wide(L"%I64i|%lli|%I64d", INT64_MIN, -5LL, 7LL), L"-9223372036854775808|-5|7"},
        {Wide(L"%I64u|%llu|%I64x|%I64X", UINT64_MAX, 1ULL << 40, 0xABCULL, 0xABCULL),
         L"18446744073709551615|1099511627776|abc|ABC"},
        {Wide(L"%lu|%ld|%lx", 0xFFFFFFFFu, -1, 0xFFFFFFFFu), L"4294967295|-1|ffffffff"},
        {Wide(L"%I32d|%Id|%zd|%zu", -3, static_cast<INT_PTR>(-4), static_cast<SSIZE_T>(-5), static_cast<size_t>(6)),
         L"-3|-4|-5|6"},
        {Wide(L"%hd|%hu|%hhd|%hhu", 65535, -1, 255, -1), L"-1|65535|-1|255"},
        {Wide(L"%i|%u|%d", INT32_MIN, 4000000000u, 0), L"-2147483648|4000000000|0"},
        // flags, widths and precision
        {Wide(L"[%4d][%-4d][%04d][%+d][% d][%6.4d][%-06d]", 42, 42, 42, 42, 42, 42, 42),
         L"[  42][42  ][0042][+42][ 42][  0042][42    ]"},
        {Wide(L"[%08X][%02X][%04x][%#x][%#X][%#o][%#x]", 0xBEEFu, 5u, 0x1Au, 31u, 31u, 8u, 0u),
         L"[0000BEEF][05][001a][0x1f][0X1F][010][0]"},
        {Wide(L"[%.0d][%.3d][%-+5d]", 0, -7, 3), L"[][-007][+3   ]"},
        {Wide(L"[%*d][%*d][%.*s][%*.*s]", 5, 1, -5, 1, 2, L"abc", 4, 1, L"xyz"), L"[    1][1    ][ab][   x]"},
        {Wide(L"[%6s][%-6s][%.2s][%05s][%3c]", L"abc", L"abc", L"abc", L"12", L'z'),
         L"[   abc][abc   ][ab][00012][  z]"},
        {Wide(L"%p", reinterpret_cast<void*>(0xDEADBEEF)), L"00000000DEADBEEF"},
        {Wide(L"100%% %s", L"sure"), L"100% sure"},
        // floating point: the C library's digits, the Windows spellings of inf and nan
        {Wide(L"%.17g|%.16g|%g|%g", 0.1, 0.1, 1e-5, 123456789.0), L"0.10000000000000001|0.1|1e-05|1.23457e+08"},
        {Wide(L"%f|%.3f|%e|%.2E|%Lf", 1.5, 3.14159, 1000.0, 0.000123, 2.5L),
         L"1.500000|3.142|1.000000e+03|1.23E-04|2.500000"},
        {Wide(L"[%8.2f][%-8.2f][%08.2f][%+.1f][% .1f]", -3.14159, 3.14159, -3.14159, 2.0, 2.0),
         L"[   -3.14][3.14    ][-0003.14][+2.0][ 2.0]"},
        {Wide(L"%a|%.1a|%A", 1.0, 1.5, -2.0), L"0x1.0000000000000p+0|0x1.8p+0|-0X1.0000000000000P+1"},
        {Wide(L"%f|%f|%F|%+g|%e", inf, -inf, inf, inf, nan), L"inf|-inf|INF|+inf|nan"},
        {Wide(L"%g|%f|%G", -nan, std::numeric_limits<double>::signaling_NaN(), -nan),
         L"-nan(ind)|nan(snan)|-NAN(IND)"},
        {Wide(L"[%6f][%-6f][%06f]", inf, inf, -inf), L"[   inf][inf   ][  -inf]"},
    };
    // The texts were already formatted while the table was built; this loop only compares them.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, NarrowFormatsTakeWideTextWithCapitalOrL) {
    // In a narrow format %s is narrow and %S is wide, the reverse of the wide functions. Wide text
    // comes out as 1252 bytes: U+20AC becomes 0x80 and U+2122 becomes 0x99.
    EXPECT_EQ(Narrow("%s|%S|%ls|%hs|%c|%C", "n", L"w\u00E9", L"\u20AC", "h", 'c', L'\u2122'), "n|w\xE9|\x80|h|c|\x99");
    EXPECT_EQ(Narrow("%lli %I64i %.17g", 123LL, -9LL, 0.5), "123 -9 0.5");
    // A wide character that 1252 lacks cannot be written.
    errno = 0;
    EXPECT_EQ(Narrow("%ls", L"\u4E00"), "<error>");
    EXPECT_EQ(errno, EILSEQ);
}

TEST(Format, InvalidFormatsFail) {
    // An unknown letter, the refused %n, a percent sign with nothing after it, and two sizes that
    // do not go with their type.
    const wchar_t* invalid[] = {L"%y", L"%n", L"abc%", L"%hf", L"%Ls"};
    for (const wchar_t* format : invalid) {
        // Cleared on each round, so that an EINVAL from the format before cannot satisfy the
        // check.
        errno = 0;
        int unused = 0;
        EXPECT_EQ(_scwprintf(format, &unused), -1) << format;
        EXPECT_EQ(errno, EINVAL) << format;
    }
}

TEST(Format, CountingAndBoundedFormatting) {
    // Four characters of key= and thirteen digits make 17; the terminator is not counted.
    EXPECT_EQ(_scwprintf(L"%s=%I64i", L"key", 1234567890123LL), 17);
    EXPECT_EQ(_scprintf("%5d", 1), 5);

    wchar_t small[4];
    errno = 0;
    EXPECT_EQ(swprintf_s(small, 4, L"%s", L"abcd"), -1);  // needs 5 with the terminator
    EXPECT_EQ(errno, ERANGE);
    // Text that does not fit leaves an empty string, not a cut one.
    EXPECT_EQ(small[0], L'\0');
    EXPECT_EQ(swprintf_s(small, 4, L"%s", L"abc"), 3);
    EXPECT_EQ(std::wstring(small), L"abc");

    // _TRUNCATE keeps what fits, here three digits and the terminator, and still returns -1 to
    // tell that the text was cut.
    EXPECT_EQ(_snwprintf_s(small, 4, _TRUNCATE, L"%d", 123456), -1);
    EXPECT_EQ(std::wstring(small), L"123");
    EXPECT_EQ(_snwprintf_s(small, 4, 2, L"%d", 123456), -1);  // at most count characters
    EXPECT_EQ(std::wstring(small), L"12");
    // A count larger than the buffer does no harm while the text itself fits: 12 needs three
    // places of four.
    EXPECT_EQ(_snwprintf_s(small, 4, 10, L"%d", 12), 2);

    char narrow[4];
    errno = 0;
    EXPECT_EQ(_snprintf_s(narrow, 4, 10, "%d", 123456), -1);  // the count does not fit the buffer
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(narrow[0], '\0');
}

}  // namespace platform_format_test
