// Opens in a folder others can write: whatever another user put at the name
// first, an open that may create or write never writes into, truncates or
// follows it; reading what others share goes on as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/SharedFolder.h"

namespace win32_platform_shared_folder_file_test {

namespace {

HANDLE Open(const std::filesystem::path& path, DWORD disposition,
            DWORD access = GENERIC_READ | GENERIC_WRITE) {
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
    // Everyone's folder, and the user's group's, which another member shares.
    for (mode_t folderMode : {mode_t{01777}, mode_t{0770}, mode_t{02775}}) {
        SCOPED_TRACE("folder mode " + std::to_string(folderMode));
        test::SharedFolder shared(folderMode);
        const std::filesystem::path precious = m_own.Path() / "precious";
        const std::string kept = "alias ls='ls --color'\n";
        struct Case {
            const char* name;
            std::function<bool(const test::SharedFolder&, const std::string&)> plant;
        };
        const Case cases[] = {
            {"a link to a file of the user's", [&](auto& f, auto& n) { return f.Link(n, precious); }},
            {"a link to a name the user may make",
             [&](auto& f, auto& n) { return f.Link(n, m_own.Path() / "made"); }},
            {"another user's file all may write", [](auto& f, auto& n) { return f.File(n, "theirs"); }},
            {"another user's FIFO", [](auto& f, auto& n) { return f.Fifo(n); }},
            {"another user's folder", [](auto& f, auto& n) { return f.Folder(n); }},
            {"a second name of a file of the user's",
             [&](auto& f, auto& n) { return f.HardLink(n, precious); }},
        };
        const DWORD dispositions[] = {OPEN_ALWAYS, CREATE_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING};
        int n = 0;
        for (const Case& c : cases) {
            for (DWORD disposition : dispositions) {
                SCOPED_TRACE(std::string(c.name) + ", disposition " + std::to_string(disposition));
                std::ofstream(precious, std::ios::binary | std::ios::trunc) << kept;
                const std::string name = "taken" + std::to_string(n++);
                ASSERT_TRUE(c.plant(shared, name));
                struct stat before {};
                ::lstat((shared / name).c_str(), &before);

                SetLastError(0);
                HANDLE file = Open(shared / name, disposition);
                EXPECT_EQ(file, INVALID_HANDLE_VALUE);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
                if (file != INVALID_HANDLE_VALUE) {
                    WriteFile(file, "x", 1, nullptr, nullptr);
                    CloseHandle(file);
                }
                EXPECT_EQ(test::FileBytes(precious), kept);
                EXPECT_FALSE(std::filesystem::exists(m_own.Path() / "made"));
                struct stat after {};
                ::lstat((shared / name).c_str(), &after);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_size, before.st_size);
            }
        }
        // Files others share there are read as ever, through their links too.
        for (const char* name : {"taken0", "taken8"}) {
            HANDLE reader = Open(shared / name, OPEN_EXISTING, GENERIC_READ);
            EXPECT_NE(reader, INVALID_HANDLE_VALUE) << name;
            CloseHandle(reader);
        }
    }
}

// The program's own files (platform::CreateOwnFileW) hold so in every folder:
// the user's own, one that is another user's, and one reached through a link
// another user made (TMPDIR=/tmp/$USER made first by them) are no different.
TEST_F(SharedFolderFile, TheProgramsOwnFilesFollowNoLinkAndAreTheUsersAloneInAnyFolder) {
    const std::filesystem::path precious = m_own.Path() / "precious";
    std::ofstream(precious, std::ios::binary) << "kept";
    std::filesystem::create_directory(m_own.Path() / "home");
    ::chmod((m_own.Path() / "home").c_str(), 0755);
    ASSERT_TRUE(m_shared.Link("own.log", precious));
    ASSERT_TRUE(m_shared.Link("user", m_own.Path() / "home"));
    ASSERT_TRUE(m_shared.Folder("theirs"));
    std::filesystem::create_symlink(precious, m_own.Path() / "home/own.log");
    auto open = [](const std::filesystem::path& path, DWORD disposition) {
        return platform::CreateOwnFileW(platform::NativeToWide(path.string()).c_str(), GENERIC_WRITE, 0,
                                        disposition);
    };
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool made;
    };
    const Case cases[] = {
        {"a link at the name, in everyone's folder", m_shared / "own.log", false},
        {"a link at the name, in the user's own folder", m_own.Path() / "home/own.log", false},
        {"a folder reached through another user's link", m_shared / "user/new.log", false},
        {"another user's folder", m_shared / "theirs/new.log", false},
        {"the user's own folder others may read", m_own.Path() / "home/new.log", true},
        {"everyone's folder", m_shared / "new.log", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (DWORD disposition : {CREATE_ALWAYS, OPEN_ALWAYS, CREATE_NEW}) {
            HANDLE file = open(c.path, disposition);
            EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.made) << disposition;
            if (file != INVALID_HANDLE_VALUE) {
                EXPECT_TRUE(WriteFile(file, "x", 1, nullptr, nullptr));
                CloseHandle(file);
                struct stat info {};
                ASSERT_EQ(::lstat(c.path.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0600u);
                std::filesystem::remove(c.path);
            } else {
                const bool taken = std::filesystem::exists(std::filesystem::symlink_status(c.path));
                EXPECT_EQ(GetLastError(),
                          static_cast<DWORD>(disposition == CREATE_NEW && taken ? ERROR_FILE_EXISTS
                                                                                : ERROR_ACCESS_DENIED));
            }
        }
    }
    EXPECT_EQ(test::FileBytes(precious), "kept");
    EXPECT_FALSE(std::filesystem::exists(m_own.Path() / "home/new.log"));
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
