#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform_path_test {

namespace {

std::wstring FullPath(const wchar_t* path) {
    wchar_t buffer[512];
    DWORD length = GetFullPathNameW(path, 512, buffer, nullptr);
    return std::wstring(buffer, length);
}

}  // namespace

TEST(Path, FullPathIsAbsoluteAndNormalisedByTheTextAlone) {
    ScratchFolder folder;
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().wstring().c_str()));
    std::wstring here = folder.Path().wstring();
    struct Case {
        const wchar_t* path;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"/a/b/c", L"/a/b/c"},
        {L"/a//b///c", L"/a/b/c"},
        {L"/a/./b/../c", L"/a/c"},
        {L"/a/b/", L"/a/b/"},           // a trailing separator stays
        {L"/a/b/..", L"/a"},
        {L"/../..", L"/"},              // nothing above the root
        {L"rel/x.txt", here + L"/rel/x.txt"},
        {L"./rel/../y", here + L"/y"},
        {L".", here},
        {L"/no such/file", L"/no such/file"},  // need not exist
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullPath(c.path), c.expected) << c.path;
}

TEST(Path, BufferFunctionsReturnTheNeededSizeWhenTheBufferIsShort) {
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(GetFullPathNameW(L"/abcdef", 4, small, nullptr), 8u);  // 7 characters and the zero
    EXPECT_EQ(small[0], L'x');                                         // untouched
    EXPECT_EQ(GetFullPathNameW(L"/abcdef", 0, nullptr, nullptr), 8u);

    wchar_t buffer[16];
    LPWSTR filePart = nullptr;
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 16, buffer, &filePart), 8u);
    EXPECT_STREQ(filePart, L"def");
    EXPECT_EQ(GetFullPathNameW(L"/abc/", 16, buffer, &filePart), 5u);
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameW(L"", 16, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(Path, LongPathIsThePathItselfForAnExistingFile) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("file.txt");
    std::vector<wchar_t> buffer(path.size() + 1);
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())), path.size());
    EXPECT_EQ(std::wstring(buffer.data()), path);
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer.data(), 3), path.size() + 1);

    std::wstring missing = folder / "missing.txt";
    EXPECT_EQ(GetLongPathNameW(missing.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Path, TempPathIsTmpdirOrTmpWithATrailingSeparator) {
    struct Case {
        const char* tmpdir;  // null: unset
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"/var/scratch", L"/var/scratch/"},
        {"/var/scratch/", L"/var/scratch/"},
        {"", L"/tmp/"},
        {nullptr, L"/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir != nullptr)
            ::setenv("TMPDIR", c.tmpdir, 1);
        else
            ::unsetenv("TMPDIR");
        wchar_t buffer[MAX_PATH];
        DWORD length = GetTempPathW(MAX_PATH, buffer);
        EXPECT_EQ(std::wstring(buffer, length), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST(Path, CurrentDirectoryFollowsSetCurrentDirectory) {
    ScratchFolder folder;
    std::wstring file = folder.MakeFile("plain.txt");
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().wstring().c_str()));
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    EXPECT_EQ(std::wstring(buffer, length), folder.Path().wstring());
    EXPECT_EQ(GetCurrentDirectoryW(2, buffer), length + 1);

    EXPECT_FALSE(SetCurrentDirectoryW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectoryW((folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Path, ModuleFileNameIsTheRunningExecutable) {
    char expected[4096];
    ssize_t length = ::readlink("/proc/self/exe", expected, sizeof expected);
    ASSERT_GT(length, 0);
    std::wstring executable = platform::Utf8ToWide(std::string(expected, static_cast<std::size_t>(length)));

    wchar_t buffer[4096];
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4096), executable.size());
    EXPECT_EQ(std::wstring(buffer), executable);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 4096), executable.size());

    // A short buffer gets the cut name and reports its own size, as on Windows.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(buffer), executable.substr(0, 4));

    EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace platform_path_test
