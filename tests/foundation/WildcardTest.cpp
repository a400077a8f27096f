/*
 * Checks the wildcard matcher and the search built on the same patterns, where '*' stands for any
 * run and '?' for one character. A slow but simple recursive matcher serves as the reference and
 * is compared with MatchWildcard over every short pattern and text, including the lengths the
 * first and last '*' took. Tables then cover letter case, surrogate pairs and the position and
 * length FindWildcard reports. A final case makes backtracking matchers take far too long.
 */
#include "foundation/Wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/utf8.h"

namespace wildcard_test {

namespace {

// The plain recursive definition of a match, which tries every split and takes
// exponential time: the reference the fast matcher must agree with.
bool ReferenceMatch(const wchar_t* p, const wchar_t* t, std::size_t* skippedFirst, std::size_t* skippedLast) {
    // Everything before the first '*' must match in place, one pattern character at a time.
    while (*p && *p != L'*') {
        if (!*t)
            return false;
        // A high surrogate and the unit after it count as one character, while a high surrogate at
        // the very end counts alone.
        if (*p == L'?')
            t += (*t >= 0xD800 && *t <= 0xDBFF && t[1]) ? 2 : 1;
        else if (*p != *t++)
            return false;
        ++p;
    }
    if (!*p)
        return !*t;
    // Adjacent stars act as one, so "**" reports a single skip count.
    while (*p == L'*')
        ++p;
    if (skippedFirst)
        *skippedFirst = 0;
    // An inner '*' resets this count when the recursion reaches it, so after a match it belongs to
    // the last '*' of the pattern.
    if (skippedLast)
        *skippedLast = 0;
    // Shorter runs are tried first, so the counts describe the shortest skip that works: "a*b*" on
    // "aXbYc" gives 1 for the first star and 2 for the last. The step is one unit, so a '*' may
    // end inside a surrogate pair.
    for (;; ++t) {
        // The first count is withheld from the recursion, or a later '*' would overwrite it.
        if (ReferenceMatch(p, t, nullptr, skippedLast))
            return true;
        // The end is tested only after trying the empty rest, which lets "*" match an empty text.
        if (!*t)
            return false;
        if (skippedFirst)
            ++*skippedFirst;
        if (skippedLast)
            ++*skippedLast;
    }
}

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

// Every string of up to maxLength characters from the alphabet.
std::vector<std::wstring> AllStrings(const std::wstring& alphabet, std::size_t maxLength) {
    std::vector<std::wstring> strings = {L""};
    // The vector grows while it is read, so the loop uses an index; push_back would invalidate
    // iterators. Strings come out in order of length, each extended once by every letter.
    for (std::size_t begin = 0; begin < strings.size(); ++begin)
        if (strings[begin].size() < maxLength)
            for (wchar_t c : alphabet)
                strings.push_back(strings[begin] + c);
    return strings;
}

}  // namespace

TEST(Wildcard, MatchAgreesWithTheRecursiveDefinitionOnEverySmallCase) {
    // Texts hold a UTF-16 surrogate pair as two units (D83D DE00), so that '?'
    // and '*' meet it whole and split.
    std::vector<std::wstring> texts;
    // X is a placeholder for the pair. Three letters up to length 5 give 364 texts, and the four
    // pattern characters give 1,365 patterns, nearly 500,000 combinations.
    for (const std::wstring& t : AllStrings(L"abX", 5)) {
        std::wstring text;
        for (wchar_t c : t)
            text += c == L'X' ? std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)} : std::wstring(1, c);
        texts.push_back(text);
    }
    for (const std::wstring& pattern : AllStrings(L"ab*?", 5))
        for (const std::wstring& text : texts) {
            // 99 exceeds any possible skip, as texts have at most 10 units. A matching pattern
            // without '*' must therefore leave both outputs at 99.
            std::size_t expectedFirst = 99, expectedLast = 99, first = 99, last = 99;
            const bool expected = ReferenceMatch(pattern.c_str(), text.c_str(), &expectedFirst, &expectedLast);
            ASSERT_EQ(MatchWildcard(pattern.c_str(), text.c_str(), true, &first, &last), expected)
                << Utf8(pattern) << " / " << text.size() << " units";
            if (expected) {
                ASSERT_EQ(first, expectedFirst) << Utf8(pattern);
                ASSERT_EQ(last, expectedLast) << Utf8(pattern);
            }
        }
}

TEST(Wildcard, MatchCasesAndSurrogatePairs) {
    // Built from two explicit units, because a character literal would become a single unit where
    // wchar_t has 32 bits.
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    struct Case {
        std::wstring pattern;
        std::wstring text;
        bool caseSensitive;
        bool expected;
    };
    const Case cases[] = {
        {L"", L"", true, true},
        {L"", L"a", true, false},
        {L"?", pair, true, true},            // a surrogate pair is one character
        {L"??", pair, true, false},
        {L"?", L"\U0001F600", true, true},   // as is a character beyond U+FFFF in one wchar_t
        {L"a?c", L"abc", true, true},
        {L"a?c", L"ac", true, false},
        {L"SPEED*", L"speed_front", false, true},
        {L"SPEED*", L"speed_front", true, false},
        {L"*\u00C4*", L"x\u00E4y", false, true},  // lower-cased by the user's locale
        {L"*", L"", true, true},
        {L"a*b*c", L"aXbYc", true, true},
        {L"a*b*c", L"aXbYcZ", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern.c_str(), c.text.c_str(), c.caseSensitive, nullptr, nullptr), c.expected)
            << Utf8(c.pattern) << " / " << Utf8(c.text);
}

TEST(Wildcard, FindGivesTheLeftmostOccurrence) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool found;
        std::size_t start;
        std::size_t length;
    };
    // An inner '*' takes as little as possible: "b*d" finds "bcd", not "bcdbd". A trailing '*'
    // takes the rest of the text, and a leading one makes the match start at 0.
    const Case cases[] = {
        {L"b*d", L"abcdbd", true, 1, 3},
        {L"*c", L"abcd", true, 0, 3},
        {L"c*", L"abcd", true, 2, 2},
        {L"bc", L"abcbc", true, 1, 2},
        {L"?c", L"abcd", true, 1, 2},
        {L"*", L"abcd", true, 0, 4},
        {L"", L"abcd", true, 0, 0},
        {L"", L"", true, 0, 0},
        {L"x", L"abcd", false, 0, 0},
        {L"B", L"abc", true, 1, 1},  // case-insensitive below
    };
    for (const Case& c : cases) {
        std::size_t start = 99, length = 99;
        ASSERT_EQ(FindWildcard(c.pattern, c.text, false, &start, &length), c.found) << Utf8(c.pattern);
        if (c.found) {
            EXPECT_EQ(start, c.start) << Utf8(c.pattern);
            EXPECT_EQ(length, c.length) << Utf8(c.pattern);
        }
    }
    // Both outputs are optional.
    EXPECT_TRUE(FindWildcard(L"b", L"abc", true, nullptr, nullptr));
}

TEST(Wildcard, ManyStarsOnALongTextFinishWithoutBacktrackingEverySplit) {
    // Trying every split would take about C(200, 30) steps here; the matcher
    // must settle each '*' once.
    std::wstring pattern;
    for (int i = 0; i < 30; ++i)
        pattern += L"*a";
    const std::wstring text(200, L'a');
    // The text has no 'b', so failure is certain, but a naive matcher finds out only after trying
    // every way to place the 30 letters.
    EXPECT_FALSE(MatchWildcard((pattern + L"*b").c_str(), text.c_str(), true, nullptr, nullptr));
    EXPECT_FALSE(FindWildcard((pattern + L"b").c_str(), text.c_str(), false, nullptr, nullptr));
    // The same stars succeed once the 'b' is gone, which shows that it alone caused the failures
    // above.
    EXPECT_TRUE(MatchWildcard((pattern + L"*").c_str(), text.c_str(), false, nullptr, nullptr));
}

}  // namespace wildcard_test
