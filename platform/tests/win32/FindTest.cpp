/*
 * Runs wildcard searches over real scratch folders and checks which names a pattern selects and in
 * what order, what the find data says of an entry, and which error a failed search leaves. A
 * search takes its first entry from FindFirstFileW, the rest from FindNextFileW until that fails,
 * and ends with FindClose. The table test goes through the Search helper, while the other two call
 * the functions directly to look at the data and the errors.
 */
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform_find_test {

namespace {

// The names a search finds, in the order it finds them; empty when it fails.
std::vector<std::wstring> Search(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already filled data with the first entry, so the name is stored before
    // the next one is asked for.
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileW(find, &data));
    // Read before FindClose, which may set an error of its own. Another code here would mean the
    // search broke off early.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
}

using Names = std::vector<std::wstring>;

}  // namespace

TEST(Find, WildcardsInTheLastComponentSelectNames) {
    ScratchFolder folder;
    for (const char* name : {"a.dll", "b.dll", "ab.txt", "README", "Upper.DLL", "c.dll.bak"})
        folder.MakeFile(name);
    ::mkdir((folder.Path() / "sub.dll").c_str(), 0755);
    struct Case {
        const char* pattern;
        Names expected;
    };
    // The order is by character code, so capitals come first: README, Upper.DLL, a.dll. Matching
    // minds case, so *.dll leaves out Upper.DLL, and *.* also takes README, which has no dot.
    const Case cases[] = {
        {"*.dll", {L"a.dll", L"b.dll", L"sub.dll"}},
        {"?.dll", {L"a.dll", L"b.dll"}},
        {"a*", {L"a.dll", L"ab.txt"}},
        {"*.*", {L".", L"..", L"README", L"Upper.DLL", L"a.dll", L"ab.txt", L"b.dll", L"c.dll.bak", L"sub.dll"}},
        {"*dll*", {L"a.dll", L"b.dll", L"c.dll.bak", L"sub.dll"}},
        {"README", {L"README"}},
        {"*.so", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(folder / c.pattern), c.expected) << c.pattern;
}

TEST(Find, FindDataDescribesTheEntry) {
    ScratchFolder folder;
    folder.MakeFile("five.bin", "12345");
    ::mkdir((folder.Path() / "folder").c_str(), 0755);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder / "f*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"five.bin");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // A FILETIME counts 100 ns steps from 1601, so the high half is zero only within the first
    // seven minutes or so of that year.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    ASSERT_TRUE(FindNextFileW(find, &data));
    EXPECT_STREQ(data.cFileName, L"folder");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CloseHandle(find));  // a find handle closes with FindClose only
    EXPECT_TRUE(FindClose(find));
}

TEST(Find, FailedSearchesTellAMissingFolderFromNoMatch) {
    ScratchFolder folder;
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW((folder / "*.dll").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW((folder / "missing/*.dll").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace platform_find_test
