/*
 * Runs three path functions over slash-separated wide strings, mostly as tables of input and
 * expected result. PathRemoveFileSpecW and PathStripPathW edit the string they are given, so those
 * rows are first copied into a writable buffer. PathCanonicalizeW writes to a separate buffer of
 * MAX_PATH characters.
 */
#include "platform/win32/shlwapi_path.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_shlwapi_path_test {

TEST(ShlwapiPath, PathRemoveFileSpecCutsTheLastComponentButKeepsTheRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
        BOOL removed;
    };
    // FALSE marks the rows with nothing to cut, "/" and ""; "name" is cut down to an empty string
    // and still counts as removed.
    const Case cases[] = {
        {L"/usr/bin/orvalen", L"/usr/bin", TRUE}, {L"/orvalen", L"/", TRUE}, {L"/", L"/", FALSE},
        {L"a/b/", L"a/b", TRUE},                  {L"name", L"", TRUE},      {L"", L"", FALSE},
    };
    for (const Case& c : cases) {
        std::wstring buffer = c.path;
        EXPECT_EQ(PathRemoveFileSpecW(buffer.data()), c.removed) << c.path;
        // Compared up to the terminator, because a cut made through data() leaves the wstring's
        // own size as it was.
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.path;
    }
    EXPECT_FALSE(PathRemoveFileSpecW(nullptr));
}

TEST(ShlwapiPath, PathStripPathKeepsTheLastComponent) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // A trailing slash stays with its component: "/usr/lib/" gives "lib/", not an empty string.
    const Case cases[] = {
        {L"/usr/lib/orvalen/import.orvx", L"import.orvx"},
        {L"/usr/lib/", L"lib/"},
        {L"/orvalen", L"orvalen"},
        {L"/", L"/"},
        {L"name.en", L"name.en"},
        {L"a//b", L"b"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring buffer = c.path;
        PathStripPathW(buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.path;
    }
    PathStripPathW(nullptr);
}

TEST(ShlwapiPath, PathCanonicalizeResolvesDotsAndNeverClimbsAboveTheRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // In the third row the first ".." undoes name_3 and the second name_4, which leaves
    // "/name_1/name_2".
    const Case cases[] = {
        {L"/name_1/./name_2/../name_3", L"/name_1/name_3"},
        {L"/name_1/../name_2/./name_3", L"/name_2/name_3"},
        {L"/name_1/./name_2/./name_3/../name_4/..", L"/name_1/name_2"},
        {L"/..", L"/"},
        {L"/a/../../b", L"/b"},
        {L"//a///b/", L"/a/b/"},
        {L"a/b/./", L"a/b/"},
        {L"../a", L"a"},
        {L"a/..", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that the rows expecting "" prove that an empty result is written
        // too.
        wchar_t buffer[MAX_PATH] = L"untouched";
        ASSERT_TRUE(PathCanonicalizeW(buffer, c.path)) << c.path;
        EXPECT_STREQ(buffer, c.expected) << c.path;
    }
}

TEST(ShlwapiPath, PathCanonicalizeRefusesNullAndOverlongPaths) {
    wchar_t buffer[MAX_PATH] = L"untouched";
    // Cleared so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(PathCanonicalizeW(buffer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(PathCanonicalizeW(nullptr, L"/a"));

    // The slash makes it MAX_PATH + 1 characters, too long for the buffer even before the
    // terminator.
    const std::wstring overlong = L"/" + std::wstring(MAX_PATH, L'x');
    EXPECT_FALSE(PathCanonicalizeW(buffer, overlong.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_STREQ(buffer, L"untouched");
}

}  // namespace platform_shlwapi_path_test
