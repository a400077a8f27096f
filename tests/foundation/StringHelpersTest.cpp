/*
 * Exercises small text helpers: trimming and cutting wide strings, printf-like formatting,
 * splitting, UTF-8 conversion and making text readable for display. Tables of inputs and results
 * cover the ordinary cases together with empty, null and out-of-range arguments. Some helpers
 * return a new string and others edit the argument in place, so the tests of the latter work on a
 * fresh copy for each case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/FormatHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/WStringHelpers.h"
#include "platform/tests/mfc/CaughtException.h"
#include "tests/support/PrintStrings.h"

namespace string_helpers_test {

TEST(WStringHelpers, TrimRemovesCWhiteSpaceAtEitherEnd) {
    const std::wstring padded = L" \t\n\v\f\r a b \r\n\t ";
    struct Case {
        // A function pointer lets all the trimmers run on the same padded text; each one changes
        // its argument directly.
        void (*trim)(std::wstring&);
        const wchar_t* expected;
    };
    const Case cases[] = {
        {WStringTrimLeft, L"a b \r\n\t "},
        {WStringTrimRight, L" \t\n\v\f\r a b"},
        {WStringTrimEnd, L" \t\n\v\f\r a b"},
        {WStringTrim, L"a b"},
    };
    for (const Case& c : cases) {
        std::wstring text = padded;
        c.trim(text);
        EXPECT_EQ(text, c.expected);
    }
    // With nothing but white space the trimming must stop at the empty string.
    std::wstring blank = L" \t ";
    WStringTrim(blank);
    EXPECT_EQ(blank, L"");
}

TEST(WStringHelpers, LeftAndRightClampTheCount) {
    const std::wstring text = L"abcdef";
    struct Case {
        int n;
        const wchar_t* left;
        const wchar_t* right;
    };
    // A negative count is taken as 0 and one beyond the length as the whole string, so -1 gives ""
    // and INT_MAX gives "abcdef".
    const Case cases[] = {
        {2, L"ab", L"ef"}, {0, L"", L""}, {-1, L"", L""}, {6, L"abcdef", L"abcdef"}, {INT_MAX, L"abcdef", L"abcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WStringLeft(text, c.n), c.left) << c.n;
        EXPECT_EQ(WStringRight(text, c.n), c.right) << c.n;
    }
}

TEST(WStringHelpers, ReplaceCountsTheReplacedCharacters) {
    std::wstring text = L"a.b.c";
    EXPECT_EQ(WStringReplace(text, L'.', L'/'), 2u);
    EXPECT_EQ(text, L"a/b/c");
    EXPECT_EQ(WStringReplace(text, L'x', L'y'), 0u);
}

TEST(FormatHelpers, EachStringKindFormatsWithTheWindowsConventions) {
    const CString name = L"Kan\u00E4le";
    EXPECT_STREQ(FormatCString(L"%s: %lli", name.GetString(), -12345678901LL), L"Kan\u00E4le: -12345678901");
    // By the Windows convention, %s in a wide format takes a wide string and %hs a narrow one;
    // standard C reads %s as narrow there. The number is the largest unsigned 64-bit value, so any
    // narrowing or sign error would show.
    EXPECT_EQ(FormatStdWString(L"%s=%hs %I64u", L"x", "y", 18446744073709551615ULL), L"x=y 18446744073709551615");
    // The width 5 pads "3.14" with one space, and %08X fills BEEF with zeros up to eight digits.
    EXPECT_EQ(FormatStdString("%s|%5.2f|%08X", "abc", 3.14159, 0xBEEFu), "abc| 3.14|0000BEEF");

    // Long output is measured first, so nothing is cut.
    const std::string longText(5000, 'z');
    EXPECT_EQ(FormatStdString("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(FormatStdString(""), "");
}

TEST(FormatHelpers, InvalidFormatsGiveEmptyStandardStringsAndRaiseForCString) {
    // The writing conversion %n, positional arguments and a null format all count as invalid. The
    // standard string functions answer with "", which a caller cannot tell from an empty result;
    // FormatCString raises E_INVALIDARG instead.
    EXPECT_EQ(FormatStdString("%n", nullptr), "");
    EXPECT_EQ(FormatStdWString(L"%1$d", 1), L"");
    EXPECT_EQ(FormatStdString(nullptr), "");
    EXPECT_EQ(OleErrorOf([] { FormatCString(L"%n", nullptr); }), E_INVALIDARG);
}

TEST(TextHelpers, SplitStringGivesEveryFieldBetweenSeparators) {
    struct Case {
        const wchar_t* text;
        bool trim;
        std::vector<CString> fields;
    };
    // There is always one field more than separators: "" gives one empty field and "," gives two.
    const Case cases[] = {
        {L"a, b,,c", true, {L"a", L"b", L"", L"c"}},
        {L"a, b,,c", false, {L"a", L" b", L"", L"c"}},
        {L"", false, {L""}},
        {L"x,", false, {L"x", L""}},
        {L",", true, {L"", L""}},
    };
    for (const Case& c : cases) {
        // The list must start out empty, because a filled one is used in place of the text.
        std::vector<CString> fields;
        EXPECT_STREQ(SplitString(c.text, 0, &fields, L',', c.trim), c.fields[0]) << c.text;
        EXPECT_EQ(fields, c.fields) << c.text;
        // Without a list the text is split for this one field, and the result must be the same.
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_STREQ(SplitString(c.text, static_cast<int>(i), nullptr, L',', c.trim), c.fields[i]) << c.text;
        // One past the last field and a negative index both give "", so a caller may probe for
        // optional fields.
        EXPECT_STREQ(SplitString(c.text, static_cast<int>(c.fields.size()), nullptr, L',', c.trim), L"") << c.text;
        EXPECT_STREQ(SplitString(c.text, -1, nullptr, L',', c.trim), L"") << c.text;
    }
}

TEST(TextHelpers, SplitStringServesAFilledFieldListAsACache) {
    // These fields deliberately do not match the text. Index 1 would be "text" if the string were
    // split, so "second" can only come from the list, and a list must not be reused for another
    // text without clearing it.
    std::vector<CString> fields = {L"first", L"second"};
    EXPECT_STREQ(SplitString(L"other,text", 1, &fields, L',', false), L"second");
    // An index beyond the cached fields gives "" and does not cause a new split, so the size stays
    // 2.
    EXPECT_STREQ(SplitString(L"other,text", 2, &fields, L',', false), L"");
    EXPECT_EQ(fields.size(), 2u);

    // A negative index splits the text and appends its fields.
    EXPECT_STREQ(SplitString(L"x;y", -1, &fields, L';', false), L"");
    EXPECT_EQ(fields, (std::vector<CString>{L"first", L"second", L"x", L"y"}));
}

TEST(TextHelpers, SplitAtPipeCutsAtTheFirstPipe) {
    struct Case {
        const wchar_t* text;
        const wchar_t* left;
        const wchar_t* right;
    };
    // Text without a pipe goes entirely to the left part, and later pipes stay in the right part.
    const Case cases[] = {
        {L"x|y|z", L"x", L"y|z"},
        {L"|", L"", L""},
        {L"https://example.org", L"https://example.org", L""},
        {L"|label", L"", L"label"},
    };
    for (const Case& c : cases) {
        const CStringPair pair = SplitAtPipe(c.text);
        EXPECT_STREQ(pair.left, c.left) << c.text;
        EXPECT_STREQ(pair.right, c.right) << c.text;
    }
}

TEST(TextHelpers, Utf8ConversionsRoundTripAndReplaceInvalidBytes) {
    const char* utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80";
    const CString wide = Utf8ToCString(utf8);
    EXPECT_STREQ(wide, L"Gr\u00FC\u00DFe \U0001F600");
    EXPECT_STREQ(WideToUtf8(wide), utf8);

    // FF never occurs in UTF-8, so that one byte becomes U+FFFD and the letters around it survive.
    EXPECT_STREQ(Utf8ToCString("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_STREQ(Utf8ToCString(""), L"");
    EXPECT_STREQ(Utf8ToCString(nullptr), L"");
    EXPECT_STREQ(WideToUtf8(L""), "");
    EXPECT_STREQ(WideToUtf8(nullptr), "");
}

TEST(TextHelpers, GroupDigitsSeparatesThousandsFromTheRight) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    // Groups of three are counted over characters, not digits: the sign in "-123" is a fourth
    // character and gets split off. No space is put in front when the length is a multiple of
    // three.
    const Case cases[] = {
        {L"1234567", L"1 234 567"}, {L"123", L"123"}, {L"1234", L"1 234"},
        {L"-123", L"- 123"},        {L"", L""},       {L"123456", L"123 456"},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        GroupDigits(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
}

TEST(TextHelpers, ShowControlCharactersMakesTabsAndLineBreaksVisible) {
    // Each control character is replaced on its own, so "\r\n" shows two arrows and the length of
    // the text does not change.
    CString text = L"a\tb\nc\rd\r\n";
    ShowControlCharacters(text);
    EXPECT_STREQ(text, L"a\u2192b\u21B2c\u21B2d\u21B2\u21B2");
}

}  // namespace string_helpers_test
