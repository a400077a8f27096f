// Opens in a folder others can write: whatever another user put at the name
// first, an open that may create or write never writes into, truncates or
// follows it; reading what others share goes on as before. A folder of the
// user's own group, which holds only them, is the user's alone; a team's
// folder shares its members' files as their permissions allow.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/AccessList.h"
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
    // Everyone's folder, and a group's that holds another user.
    for (mode_t folderMode : {mode_t{01777}, mode_t{0770}, mode_t{02775}}) {
        SCOPED_TRACE("folder mode " + std::to_string(folderMode));
        test::SharedFolder shared(folderMode);
        const std::filesystem::path precious = m_own.Path() / "precious";
        const std::string kept = "alias ls='ls --color'\n";
        struct Case {
            const char* name;
            std::function<bool(const test::SharedFolder&, const std::string&)> plant;
            // An open of the existing file is as its permissions allow (a
            // teammate's, or the user's own that has another name there).
            bool opensAsItIs = false;
        };
        const Case cases[] = {
            {"a link to a file of the user's", [&](auto& f, auto& n) { return f.Link(n, precious); }},
            {"a link to a name the user may make",
             [&](auto& f, auto& n) { return f.Link(n, m_own.Path() / "made"); }},
            {"another user's file all may write", [](auto& f, auto& n) { return f.File(n, "theirs"); }, true},
            {"another user's FIFO", [](auto& f, auto& n) { return f.Fifo(n); }},
            {"another user's folder", [](auto& f, auto& n) { return f.Folder(n); }},
            {"a second name of a file of the user's",
             [&](auto& f, auto& n) { return f.HardLink(n, precious); }, true},
        };
        const DWORD dispositions[] = {OPEN_ALWAYS, CREATE_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING};
        int n = 0;
        for (const Case& c : cases) {
            for (DWORD disposition : dispositions) {
                if (c.opensAsItIs && disposition == OPEN_EXISTING)
                    continue;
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

// Lets a user or a group write a folder through its access list, as
// setfacl -m does.
bool LetWrite(const std::filesystem::path& folder, std::uint16_t tag, std::uint32_t id) {
    return test::SetAccessList(folder, {{test::AclEntry::kOwner, 7},
                                        {tag, 7, id},
                                        {test::AclEntry::kOwningGroup, 5},
                                        {test::AclEntry::kMask, 7},
                                        {test::AclEntry::kOthers, 5}});
}

// With a umask of 002 every folder the user makes is 0775, of the group
// useradd -U made for them alone: their own links and second names there
// are theirs and open for writing, as in a folder at 0755, and so is a
// link only the superuser could have given another user there. A group
// that holds another user, or an access list that lets one write, makes
// the folder shared: another user's link may then be theirs, and is not
// followed; a second name still opens, as anywhere.
TEST_F(SharedFolderFile, InAFolderOfTheUsersOwnGroupTheirLinksAndSecondNamesOpenForWriting) {
    const gid_t own = test::UsersPrivateGroup();
    struct Case {
        const char* name;
        mode_t mode;
        std::optional<gid_t> group;
        std::function<bool(const std::filesystem::path&)> list;  // an access list to give it
        bool usersAlone;
    };
    const Case cases[] = {
        {"the user's own group, 0775", 0775, own, nullptr, true},
        {"the user's own group, 2775", 02775, own, nullptr, true},
        {"a group that holds another user", 0775, test::AnotherUsersGroup(), nullptr, false},
        {"an access list that lets another user write", 0755, std::nullopt,
         [](auto& folder) { return LetWrite(folder, test::AclEntry::kUser, test::kAnotherUser); }, false},
        {"an access list that lets the user's own group write", 0755, std::nullopt,
         [&](auto& folder) { return LetWrite(folder, test::AclEntry::kGroup, own); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SharedFolder folder(c.mode, c.group);
        ASSERT_FALSE(folder.Path().empty());
        if (c.list)
            ASSERT_TRUE(c.list(folder.Path()));
        std::ofstream(folder / "run1.ovtrace", std::ios::binary) << "trace";
        std::ofstream(folder / "run2.ovtrace", std::ios::binary) << "trace";
        std::filesystem::create_symlink("run1.ovtrace", folder / "latest.ovtrace");
        std::filesystem::create_hard_link(folder / "run2.ovtrace", folder / "second.ovtrace");
        std::ofstream(folder / "run3.ovtrace", std::ios::binary) << "trace";
        ASSERT_TRUE(folder.Link("given.ovtrace", "run3.ovtrace"));

        HANDLE latest = Open(folder / "latest.ovtrace", OPEN_EXISTING);
        EXPECT_NE(latest, INVALID_HANDLE_VALUE) << "the user's own link";
        EXPECT_TRUE(WriteFile(latest, "T", 1, nullptr, nullptr));
        CloseHandle(latest);
        EXPECT_EQ(test::FileBytes(folder / "run1.ovtrace"), "Trace");

        HANDLE second = Open(folder / "second.ovtrace", OPEN_EXISTING);
        EXPECT_NE(second, INVALID_HANDLE_VALUE) << "the user's own second name";
        EXPECT_TRUE(WriteFile(second, "T", 1, nullptr, nullptr));
        CloseHandle(second);
        EXPECT_EQ(test::FileBytes(folder / "run2.ovtrace"), "Trace");
        EXPECT_EQ(platform::WhyNotWritable(platform::NativeToWide((folder / "second.ovtrace").string()).c_str()),
                  platform::WriteRefusal::kNone);

        SetLastError(0);
        HANDLE given = Open(folder / "given.ovtrace", OPEN_EXISTING);
        EXPECT_EQ(given != INVALID_HANDLE_VALUE, c.usersAlone) << "another user's link";
        if (given != INVALID_HANDLE_VALUE)
            CloseHandle(given);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(platform::WhyNotWritable(platform::NativeToWide((folder / "given.ovtrace").string()).c_str()),
                  c.usersAlone ? platform::WriteRefusal::kNone : platform::WriteRefusal::kOthersName);
    }
}

// A team keeps its traces in one folder (root:team 2775): a member's trace
// the user may write opens for writing as its permissions allow, and so does
// the user's own, whatever other names it has (one a teammate gave it in
// their home, one the user gave it there). Only what another member could
// have put there to turn the open against the user (their link) is
// refused, with its own reason.
TEST_F(SharedFolderFile, ATeammatesTraceOpensForWritingAndAnotherMembersLinkIsNotFollowed) {
    test::SharedFolder team(02775);
    test::SharedFolder teammatesHome(0755);
    ASSERT_EQ(::chown(teammatesHome.Path().c_str(), test::kAnotherUser, test::AnotherUsersGroup()), 0);
    std::ofstream(m_own.Path() / "run1.ovtrace", std::ios::binary) << "mine";
    ASSERT_TRUE(team.File("shared.ovtrace", "theirs", 0664));
    ASSERT_TRUE(team.File("locked.ovtrace", "theirs", 0444));
    ASSERT_TRUE(team.Link("theirs.ovtrace", m_own.Path() / "run1.ovtrace"));
    std::filesystem::create_symlink(m_own.Path() / "run1.ovtrace", team / "mine.ovtrace");
    std::ofstream(team / "grabbed.ovtrace", std::ios::binary) << "mine";
    ASSERT_TRUE(teammatesHome.HardLink("grab.ovtrace", team / "grabbed.ovtrace"));
    std::ofstream(team / "run2.ovtrace", std::ios::binary) << "mine";
    ASSERT_TRUE(team.HardLink("run2-again.ovtrace", team / "run2.ovtrace"));
    struct Case {
        const char* name;
        platform::WriteRefusal refusal;
    };
    const Case cases[] = {
        {"shared.ovtrace", platform::WriteRefusal::kNone},
        {"mine.ovtrace", platform::WriteRefusal::kNone},
        {"grabbed.ovtrace", platform::WriteRefusal::kNone},
        {"run2.ovtrace", platform::WriteRefusal::kNone},
        {"run2-again.ovtrace", platform::WriteRefusal::kNone},
        {"theirs.ovtrace", platform::WriteRefusal::kOthersName},
        {"locked.ovtrace", platform::WriteRefusal::kReadOnlyAttribute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = platform::NativeToWide((team / c.name).string());
        EXPECT_EQ(platform::WhyNotWritable(path.c_str()), c.refusal);
        SetLastError(0);
        HANDLE file = Open(team / c.name, OPEN_EXISTING);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.refusal == platform::WriteRefusal::kNone);
        if (file == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            HANDLE reader = Open(team / c.name, OPEN_EXISTING, GENERIC_READ);
            EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "read as ever";
            CloseHandle(reader);
            continue;
        }
        EXPECT_TRUE(WriteFile(file, "ours", 4, nullptr, nullptr));
        CloseHandle(file);
    }
    EXPECT_EQ(test::FileBytes(team / "shared.ovtrace"), "oursrs");
    EXPECT_EQ(test::FileBytes(m_own.Path() / "run1.ovtrace"), "ours") << "through the user's own link only";
    EXPECT_EQ(test::FileBytes(teammatesHome / "grab.ovtrace"), "ours") << "one file, whichever name";
    EXPECT_EQ(test::FileBytes(team / "run2.ovtrace"), "ours") << "written through both of its names";
}

// TMPDIR is the user's folder in a team's folder, and another member swaps it
// for their link to a folder of the user's, back and forth, while the
// program makes its own files there: each lands in the folder it checked,
// never where the link leads.
TEST_F(SharedFolderFile, AFolderSwappedForAnotherUsersLinkWhileOwnFilesAreMadeNeverLeadsThem) {
    test::SharedFolder team(02775);
    const std::filesystem::path docs = m_own.Path() / "docs";
    std::filesystem::create_directory(docs);
    std::filesystem::create_directory(team / "tmp");
    ::chmod((team / "tmp").c_str(), 0700);
    ASSERT_TRUE(team.Link("swap", docs));
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done.load())
            ::renameat2(AT_FDCWD, (team / "tmp").c_str(), AT_FDCWD, (team / "swap").c_str(), RENAME_EXCHANGE);
    });
    const std::wstring log = platform::NativeToWide((team / "tmp/own.log").string());
    int made = 0;
    for (int i = 0; i < 3000; ++i) {
        HANDLE file = platform::CreateOwnFileW(log.c_str(), GENERIC_WRITE, 0, OPEN_ALWAYS);
        if (file != INVALID_HANDLE_VALUE) {
            ++made;
            CloseHandle(file);
        }
    }
    done = true;
    swapper.join();
    EXPECT_GT(made, 0);
    EXPECT_TRUE(std::filesystem::is_empty(docs));
}

}  // namespace

}  // namespace win32_platform_shared_folder_file_test
