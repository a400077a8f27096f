// Opens in a folder others can write: whatever another user put at the name
// first, an open that may create or write never writes into, truncates or
// follows it; reading what others share goes on as before.
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/SharedFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace win32_platform_shared_folder_file_test {

namespace {

HANDLE Open(const std::filesystem::path& path, DWORD disposition, DWORD access = GENERIC_READ | GENERIC_WRITE) {
    return CreateFileW(platform::NativeToWide(path.string()).c_str(), access, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

class SharedFolderFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SharedFolder::CanPlantForAnotherUser())
            GTEST_SKIP() << "only the superuser can make files of another user";
        ASSERT_FALSE(m_shared.Path().empty());
    }

    test::SharedFolder m_shared;
    ScratchFolder m_own;  // the user's private folder
};

TEST_F(SharedFolderFile, WhatAnotherUserPutAtTheNameIsNeitherWrittenNorTruncatedNorFollowed) {
    const std::filesystem::path precious = m_own.Path() / "precious";
    const std::string kept = "alias ls='ls --color'\n";
    struct Case {
        const char* name;
        std::function<bool(const test::SharedFolder&, const std::string&)> plant;
    };
    const Case cases[] = {
        {"a link to a file of the user's", [&](auto& f, auto& n) { return f.Link(n, precious); }},
        {"a link to a name the user may make", [&](auto& f, auto& n) { return f.Link(n, m_own.Path() / "made"); }},
        {"another user's file all may write", [](auto& f, auto& n) { return f.File(n, "theirs"); }},
        {"another user's FIFO", [](auto& f, auto& n) { return f.Fifo(n); }},
        {"another user's folder", [](auto& f, auto& n) { return f.Folder(n); }},
        {"a second name of a file of the user's", [&](auto& f, auto& n) { return f.HardLink(n, precious); }},
    };
    const DWORD dispositions[] = {OPEN_ALWAYS, CREATE_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING};
    int n = 0;
    for (const Case& c : cases) {
        for (DWORD disposition : dispositions) {
            SCOPED_TRACE(std::string(c.name) + ", disposition " + std::to_string(disposition));
            std::ofstream(precious, std::ios::binary | std::ios::trunc) << kept;
            const std::string name = "taken" + std::to_string(n++);
            ASSERT_TRUE(c.plant(m_shared, name));
            struct stat before {};
            ::lstat((m_shared / name).c_str(), &before);

            SetLastError(0);
            HANDLE file = Open(m_shared / name, disposition);
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            if (file != INVALID_HANDLE_VALUE) {
                WriteFile(file, "x", 1, nullptr, nullptr);
                CloseHandle(file);
            }
            EXPECT_EQ(test::FileBytes(precious), kept);
            EXPECT_FALSE(std::filesystem::exists(m_own.Path() / "made"));
            struct stat after {};
            ::lstat((m_shared / name).c_str(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_size, before.st_size);
        }
    }
    // Files others share there are read as ever, through their links too.
    for (const char* name : {"taken0", "taken8"}) {
        HANDLE reader = Open(m_shared / name, OPEN_EXISTING, GENERIC_READ);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << name;
        CloseHandle(reader);
    }
}

TEST_F(SharedFolderFile, TheUsersOwnFileThereIsUsedAndANewOneOnlyTheUserMayRead) {
    std::ofstream(m_shared / "own", std::ios::binary) << "old";
    HANDLE own = Open(m_shared / "own", OPEN_ALWAYS);
    ASSERT_NE(own, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(own);

    for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS}) {
        const std::string name = "new" + std::to_string(disposition);
        HANDLE made = Open(m_shared / name, disposition);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << disposition;
        CloseHandle(made);
        struct stat info {};
        ASSERT_EQ(::stat((m_shared / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << disposition;
    }
}

// The user's own folder holds only what the user put there: a link is
// followed, as the system follows one on Windows.
TEST_F(SharedFolderFile, InTheUsersOwnFolderALinkIsFollowedAsEver) {
    std::ofstream(m_own.Path() / "target", std::ios::binary) << "old";
    std::filesystem::create_symlink(m_own.Path() / "target", m_own.Path() / "link");
    HANDLE file = Open(m_own.Path() / "link", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
    CloseHandle(file);
    EXPECT_EQ(m_own.ReadFile("target"), "new");
}

}  // namespace

}  // namespace win32_platform_shared_folder_file_test
