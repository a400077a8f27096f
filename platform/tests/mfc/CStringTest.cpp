/*
 * Pins down how CString and CStringA behave: substring clamping, tokenizing, in-place edits, raw
 * buffer access, formatting, code page conversion, searching, comparison and string table loading.
 * The tests share no state, since each one builds its own strings. Within a test the same string
 * is often edited step by step, so an expectation depends on the calls above it. Misuse is checked
 * through OleErrorOf, which runs a lambda, deletes the exception it throws and returns the SCODE.
 */
#include "platform/mfc/cstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <ostream>
#include <vector>

#include "platform/tests/mfc/CaughtException.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"

namespace platform_c_string_test {

// A narrow stream cannot write wide text, so the string goes through UTF-8; the quotes make blanks
// at either end visible.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << platform::WideToUtf8(s.GetString()) << '"'; }

TEST(CString, MidLeftAndRightClampToTheString) {
    const CString s = L"abcdef";
    struct Case {
        CString actual;
        const wchar_t* expected;
    };
    // A negative start is raised to 0 without shortening the count, so Mid(-2, 3) gives three
    // characters and not one. Mid(1, INT_MAX) guards against computing start + count, which would
    // overflow an int.
    const Case cases[] = {
        {s.Left(2), L"ab"},    {s.Left(-1), L""},        {s.Left(99), L"abcdef"},    {s.Right(2), L"ef"},
        {s.Right(-3), L""},    {s.Right(99), L"abcdef"}, {s.Mid(2), L"cdef"},        {s.Mid(2, 3), L"cde"},
        {s.Mid(-2, 3), L"abc"}, {s.Mid(4, 9), L"ef"},    {s.Mid(6), L""},            {s.Mid(99, 2), L""},
        {s.Mid(1, -1), L""},   {s.Mid(1, INT_MAX), L"bcdef"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.actual, c.expected);
}

TEST(CString, TokenizeSkipsDelimitersAndEndsWithMinusOne) {
    const CString text = L" ,a,,b c, ";
    int start = 0;
    std::vector<CString> tokens;
    // Tokenize moves start past the token it returns. The loop must test start and not the token:
    // after "c" only delimiters are left, so that call sets -1 and its result is not stored.
    for (CString token = text.Tokenize(L", ", start); start != -1; token = text.Tokenize(L", ", start))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<CString>{L"a", L"b", L"c"}));

    // Without delimiters the rest is one token, and the loop still ends.
    start = 2;
    EXPECT_STREQ(text.Tokenize(L"", start), L"a,,b c, ");
    EXPECT_STREQ(text.Tokenize(L"", start), L"");
    EXPECT_EQ(start, -1);

    start = -1;
    EXPECT_EQ(OleErrorOf([&] { text.Tokenize(L",", start); }), E_INVALIDARG);
}

TEST(CString, ReplaceRemoveInsertAndDelete) {
    CString s = L"abcabc";
    EXPECT_EQ(s.Replace(L"", L"x"), 0);  // an empty pattern replaces nothing
    EXPECT_STREQ(s, L"abcabc");
    EXPECT_EQ(s.Replace(L"b", L"bb"), 2);  // the replacement is not searched again
    EXPECT_STREQ(s, L"abbcabbc");
    // A null replacement counts as empty text, so both "bb" are cut out.
    EXPECT_EQ(s.Replace(L"bb", nullptr), 2);
    EXPECT_STREQ(s, L"acac");
    EXPECT_EQ(s.Replace(L'a', L'x'), 2);
    EXPECT_EQ(s.Remove(L'c'), 2);
    EXPECT_STREQ(s, L"xx");
    // Insert clamps the index, -5 to the front and 99 to the end, and returns the new length.
    EXPECT_EQ(s.Insert(-5, L"<"), 3);
    EXPECT_EQ(s.Insert(99, L'>'), 4);
    // The source lies in the buffer being changed, so it has to survive the shift or reallocation:
    // "<x" + "<xx>" + "x>" makes 8 characters.
    EXPECT_EQ(s.Insert(2, s.GetString()), 8);  // a text of the string itself
    EXPECT_STREQ(s, L"<x<xx>x>");
    // The count is cut to the two characters left, giving "<x<xx>". The next call starts at 0 and
    // drops "<x", and a start past the end removes nothing.
    EXPECT_EQ(s.Delete(6, 99), 6);
    EXPECT_EQ(s.Delete(-1, 2), 4);
    EXPECT_EQ(s.Delete(9), 4);
    EXPECT_STREQ(s, L"<xx>");
}

TEST(CString, GetBufferAndReleaseBuffer) {
    CString s = L"old";
    wchar_t* buffer = s.GetBuffer(10);
    // Text written through the pointer bypasses the stored length, which is right again only after
    // ReleaseBuffer.
    wcscpy(buffer, L"new text");
    s.ReleaseBuffer();  // -1: up to the terminator
    EXPECT_EQ(s.GetLength(), 8);
    EXPECT_STREQ(s, L"new text");

    buffer = s.GetBuffer(2);  // never shorter than the text
    EXPECT_STREQ(buffer, L"new text");
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, L"new");

    // The length grows from 3 to 5 and "new" stays. Both added characters are filled in because
    // ReleaseBuffer(-1) stops at the first zero.
    buffer = s.GetBufferSetLength(5);
    buffer[3] = L'!';
    buffer[4] = L'?';
    s.ReleaseBuffer(-1);
    EXPECT_STREQ(s, L"new!?");

    s.Preallocate(100);
    EXPECT_STREQ(s, L"new!?");
    // The text has 5 characters; 6 is refused even after Preallocate(100), so preallocating does
    // not widen what this call accepts.
    EXPECT_EQ(OleErrorOf([&] { s.ReleaseBufferSetLength(6); }), E_INVALIDARG);
    EXPECT_EQ(OleErrorOf([&] { s.GetBuffer(-1); }), E_INVALIDARG);
}

TEST(CString, FormatUsesTheWindowsConventions) {
    CString s;
    s.Format(L"%s/%hs/%I64i/%.17g", L"w", "n", -1234567890123LL, 0.1);
    EXPECT_STREQ(s, L"w/n/-1234567890123/0.10000000000000001");
    // The argument points into the string being overwritten, so the result must be complete before
    // the old text goes.
    s.Format(L"[%s]", s.GetString());  // formatting from the string itself
    EXPECT_STREQ(s, L"[w/n/-1234567890123/0.10000000000000001]");
    s = L"x";
    s.AppendFormat(L"%02X", 10);
    EXPECT_STREQ(s, L"x0A");

    CStringA narrow;
    // In a narrow format %S takes the other width, here a wide string.
    narrow.Format("%lli %S", 5LL, L"w");
    EXPECT_STREQ(narrow, "5 w");

    EXPECT_EQ(OleErrorOf([&] { s.Format(L"%y"); }), E_INVALIDARG);
    EXPECT_STREQ(s, L"x0A");  // a failed format leaves the string
}

TEST(CString, NarrowAndWideConvertThroughTheAnsiCodePage) {
    EXPECT_STREQ(CString("\x80\xE9"), L"\u20AC\u00E9");
    // The euro sign has a place in the code page, byte 0x80; U+4E00 has none and becomes a
    // question mark.
    EXPECT_STREQ(CStringA(L"\u20AC\u4E00"), "\x80?");
    CString wide = CStringA("caf\xE9");
    EXPECT_STREQ(wide, L"caf\u00E9");
    CStringA narrow;
    narrow = wide;
    EXPECT_STREQ(narrow, "caf\xE9");
}

TEST(CString, TrimFindAndCompare) {
    CString s = L" \t x y \r\n";
    EXPECT_STREQ(s.Trim(), L"x y");
    s = L"xxabcyx";
    // Trimming a copy keeps s intact for the searches below. The argument is a set of characters,
    // not a prefix or suffix.
    EXPECT_STREQ(CString(s).Trim(L"xy"), L"abc");
    EXPECT_STREQ(CString(s).TrimLeft(L'x'), L"abcyx");
    EXPECT_STREQ(CString(s).TrimRight(L"x"), L"xxabcy");
    EXPECT_STREQ(CString(L"  a  ").TrimLeft(), L"a  ");
    EXPECT_STREQ(CString(L"  a  ").TrimRight(), L"  a");

    EXPECT_EQ(s.Find(L'x', 2), 6);
    // A start outside the string means "not found" here, whereas GetAt raises an error.
    EXPECT_EQ(s.Find(L'x', 99), -1);
    EXPECT_EQ(s.Find(L'x', -1), -1);
    EXPECT_EQ(s.Find(L"bc"), 3);
    EXPECT_EQ(s.Find(L"", 7), 7);
    EXPECT_EQ(s.ReverseFind(L'x'), 6);
    EXPECT_EQ(s.ReverseFind(L'q'), -1);
    EXPECT_EQ(s.FindOneOf(L"cb"), 3);
    EXPECT_STREQ(s.SpanIncluding(L"xa"), L"xxa");
    EXPECT_STREQ(s.SpanExcluding(L"c"), L"xxab");

    EXPECT_EQ(CString(L"\u00C4b").CompareNoCase(L"\u00E4B"), 0);
    // Ignoring case puts "a" before "B"; Compare goes by character code, where B (66) comes before
    // a (97).
    EXPECT_LT(CString(L"a").CompareNoCase(L"B"), 0);
    EXPECT_LT(CString(L"B").Compare(L"a"), 0);
    EXPECT_EQ(CStringA("\xC4").CompareNoCase("\xE4"), 0);  // 1252 letters
    EXPECT_TRUE(CString(L"a") < L"b");
    EXPECT_TRUE(L"b" > CString(L"a"));
    EXPECT_TRUE(CString(L"a") == L"a");
    EXPECT_TRUE(CString(L"a") != CString(L"A"));
    EXPECT_STREQ(CString(L"\u00E4x").MakeUpper(), L"\u00C4X");
    EXPECT_STREQ(CStringA("\xC4X").MakeLower(), "\xE4x");
}

TEST(CString, IndicesOutsideTheStringAreInvalidArguments) {
    CString s = L"ab";
    EXPECT_EQ(s.GetAt(1), L'b');
    EXPECT_EQ(s[2], L'\0');  // the terminator may be read
    EXPECT_EQ(OleErrorOf([&] { s.GetAt(3); }), E_INVALIDARG);
    // Index 2 holds the terminator: it may be read, but overwriting it would leave the text
    // without an end.
    EXPECT_EQ(OleErrorOf([&] { s.SetAt(2, L'c'); }), E_INVALIDARG);
    EXPECT_EQ(OleErrorOf([&] { CString(L"abc", -1); }), E_INVALIDARG);
    s.SetAt(0, L'x');
    EXPECT_STREQ(s, L"xb");
}

// The test program carries the program's resources, as the program does.
TEST(CString, LoadStringReadsTheStringTableOfTheResourceModule) {
    CString s = L"kept";
    // An identifier that is not in the table makes the load fail without touching the string.
    EXPECT_FALSE(s.LoadString(7));
    EXPECT_STREQ(s, L"kept");
    EXPECT_TRUE(s.LoadString(IDS_FILE_ACCESS_ERROR));
    EXPECT_STREQ(s, L"An error occured while accessing \"%1\".\n\n%2");
    CStringA narrow;
    EXPECT_TRUE(narrow.LoadString(IDS_TIME_LAYOUT_LETTERS));
    EXPECT_STREQ(narrow, "YMDHhmsm\xB5n");  // through the ANSI code page
}

}  // namespace platform_c_string_test
