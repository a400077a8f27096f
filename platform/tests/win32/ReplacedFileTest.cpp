// A file made to replace one the user names (an export, a trace kept where
// the user chooses): it lands on the file that opening the name for writing
// would write, through the user's links, as editors write through them; it
// takes that file's permissions, group and access list, and a new one is
// made as the system makes any new file in its folder. Another user's link
// where others may write, or a folder that is not there, leads nowhere; a
// file the user may not write is not replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/AccessList.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/SharedFolder.h"

namespace win32_platform_replaced_file_test {

namespace {

namespace fs = std::filesystem;
using Standing = platform::WrittenFile::Standing;

std::wstring Wide(const fs::path& path) { return platform::NativeToWide(path.string()); }

// The mode TakeModeOf gives a new file (0600, as the program's own files
// are made) that is to replace the named one.
mode_t ModeTaken(const fs::path& made, const fs::path& replaced) {
    const HANDLE file = platform::CreateOwnFileW(Wide(made).c_str(), GENERIC_WRITE, 0, CREATE_NEW,
                                                 platform::OwnFileFolder::kAny);
    if (file == INVALID_HANDLE_VALUE)
        return 07777;
    platform::TakeModeOf(file, Wide(replaced).c_str());
    ::CloseHandle(file);
    struct stat info {};
    ::stat(made.c_str(), &info);
    fs::remove(made);
    return info.st_mode & 0777;
}

TEST(ReplacedFile, TheNameLeadsThroughTheUsersLinksToTheFileWritten) {
    ScratchFolder own;
    const fs::path folder = fs::canonical(own.Path());
    fs::create_directories(folder / "proj");
    fs::create_directories(folder / "elsewhere");
    std::ofstream(folder / "proj/mine.ovsettings") << "settings";
    fs::create_symlink("mine.ovsettings", folder / "proj/link.ovsettings");
    fs::create_symlink("link.ovsettings", folder / "proj/chain.ovsettings");
    fs::create_symlink(folder / "elsewhere/new.ovsettings", folder / "proj/dangling.ovsettings");
    fs::create_directory_symlink(folder / "proj", folder / "shortcut");
    struct Case {
        const char* name;
        fs::path given;
        fs::path written;
    };
    const Case cases[] = {
        {"a file", folder / "proj/mine.ovsettings", folder / "proj/mine.ovsettings"},
        {"a name yet to be made", folder / "proj/made.ovsettings", folder / "proj/made.ovsettings"},
        {"the user's link", folder / "proj/link.ovsettings", folder / "proj/mine.ovsettings"},
        {"a chain of the user's links", folder / "proj/chain.ovsettings", folder / "proj/mine.ovsettings"},
        {"a link to a name yet to be made", folder / "proj/dangling.ovsettings", folder / "elsewhere/new.ovsettings"},
        {"a folder reached through a link", folder / "shortcut/link.ovsettings", folder / "proj/mine.ovsettings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::WrittenFileOf(Wide(c.given).c_str()).path, Wide(c.written));
    }
}

// What stands where a write lands, and where it lands nowhere: a folder on
// the way that is not there (a link's target on a drive not mounted) is
// named, and nothing is taken for the name as given.
TEST(ReplacedFile, WhatStandsWhereTheWriteLandsOrWhyItLandsNowhere) {
    ScratchFolder own;
    const fs::path folder = fs::canonical(own.Path());
    std::ofstream(folder / "mine.ovsettings") << "settings";
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "usbdisk/cfg.ovsettings", folder / "gone.ovsettings");
    fs::create_directory_symlink(folder / "usbdisk", folder / "mount");
    struct Case {
        const char* name;
        fs::path given;
        Standing standing;
        DWORD error;
        fs::path missing;
    };
    const Case cases[] = {
        {"the user's own file", folder / "mine.ovsettings", Standing::kUsersOwnFile, ERROR_SUCCESS, {}},
        {"nothing yet", folder / "new.ovsettings", Standing::kNothing, ERROR_SUCCESS, {}},
        {"a folder", folder / "sub", Standing::kNoFile, ERROR_SUCCESS, {}},
        {"a link whose target's folder is missing", folder / "gone.ovsettings", Standing::kNothing,
         ERROR_PATH_NOT_FOUND, folder / "usbdisk"},
        {"a link to a missing folder on the way", folder / "mount/cfg.ovsettings", Standing::kNothing,
         ERROR_PATH_NOT_FOUND, folder / "usbdisk"},
        {"a missing folder", folder / "none/cfg.ovsettings", Standing::kNothing, ERROR_PATH_NOT_FOUND,
         folder / "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::WrittenFile written = platform::WrittenFileOf(Wide(c.given).c_str());
        EXPECT_EQ(written.error, c.error);
        EXPECT_EQ(written.path.empty(), c.error != ERROR_SUCCESS);
        EXPECT_EQ(written.standing, c.standing);
        EXPECT_EQ(written.missing, Wide(c.missing));
        EXPECT_FALSE(written.othersLink);
    }
}

// Where others may write, a link of another user's is no way to the file:
// a write of its name lands nowhere (as opening it for writing is refused),
// and a file of another user's is theirs. In the user's own folder any link
// is the user's to follow.
TEST(ReplacedFile, AnotherUsersLinkWhereOthersMayWriteLeadsNowhere) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder own;
    const fs::path folder = fs::canonical(own.Path());
    std::ofstream(folder / "open.txt") << "all may write";
    ::chmod((folder / "open.txt").c_str(), 0666);
    test::SharedFolder shared;
    ASSERT_TRUE(shared.Link("theirs.ovsettings", folder / "open.txt"));
    ASSERT_TRUE(shared.File("their.txt", "theirs"));
    fs::create_symlink(folder / "open.txt", folder / "given.ovsettings");
    ASSERT_EQ(::lchown((folder / "given.ovsettings").c_str(), test::kAnotherUser, test::kAnotherUser), 0);

    const platform::WrittenFile theirs = platform::WrittenFileOf(Wide(shared / "theirs.ovsettings").c_str());
    EXPECT_TRUE(theirs.path.empty());
    EXPECT_TRUE(theirs.othersLink);
    EXPECT_EQ(theirs.error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::WrittenFileOf(Wide(shared / "their.txt").c_str()).standing, Standing::kOthersFile);
    EXPECT_EQ(platform::WrittenFileOf(Wide(folder / "given.ovsettings").c_str()).path, Wide(folder / "open.txt"));
    EXPECT_EQ(ModeTaken(folder / "made", folder / "given.ovsettings"), 0666u);
}

// The file that replaces another takes its permissions, through the user's
// link those of the file it leads to; one that replaces none keeps what it
// was made with.
TEST(ReplacedFile, ItsModeIsTheReplacedFiles) {
    ScratchFolder own;
    const fs::path folder = own.Path();
    std::ofstream(folder / "team.ovtrace") << "trace";
    ::chmod((folder / "team.ovtrace").c_str(), 0664);
    std::ofstream(folder / "private.ovtrace") << "trace";
    ::chmod((folder / "private.ovtrace").c_str(), 0600);
    fs::create_symlink("team.ovtrace", folder / "link.ovtrace");
    fs::create_symlink("missing.ovtrace", folder / "dangling.ovtrace");
    struct Case {
        const char* name;
        const char* replaced;
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {
        {"a file of the team's", "team.ovtrace", 077, 0664},
        {"a file of the user's alone", "private.ovtrace", 002, 0600},
        {"the user's link, by the file it leads to", "link.ovtrace", 077, 0664},
        {"no file", "new.ovtrace", 002, 0600},
        {"a link to no file", "dangling.ovtrace", 002, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedUmask umask(c.umask);
        EXPECT_EQ(ModeTaken(folder / "made", folder / c.replaced), c.mode);
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.ovtrace"));
}

using test::AclEntry;

// A team's folder (2770, of the other user's group, which holds them) whose
// default access list lets the team write: false where the file system
// keeps no access lists.
bool LetTheTeamWriteNewFiles(const test::SharedFolder& folder) {
    return !folder.Path().empty() && test::LetGroupWriteNewFiles(folder.Path(), test::AnotherUsersGroup());
}

// A new file the user asks for is made as any program's new file there:
// by the umask, or where the folder has a default access list, by that
// list alone (touch gives the same); of the folder's group where its
// set-group-id bit says so. Never over what stands at the name.
TEST(ReplacedFile, ANewFileOfTheUsersIsMadeAsTheFolderMakesAnyNewFile) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can give a folder another group";
    const test::SharedFolder listed(02770, test::AnotherUsersGroup());
    if (!LetTheTeamWriteNewFiles(listed))
        GTEST_SKIP() << "the file system keeps no access lists";
    const test::SharedFolder team(02775, test::AnotherUsersGroup());
    const test::ScopedUmask umask(022);
    struct Case {
        const char* name;
        fs::path made;
        mode_t mode;
        std::vector<AclEntry> list;
    };
    const Case cases[] = {
        {"a team's folder, umask 022", team / "new.ovsettings", 0644, {}},
        {"a default access list that lets the team write", listed / "new.ovsettings", 0660,
         {{AclEntry::kOwner, 6},
          {AclEntry::kOwningGroup, 7},
          {AclEntry::kGroup, 6, test::AnotherUsersGroup()},
          {AclEntry::kMask, 6},
          {AclEntry::kOthers, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HANDLE file = platform::CreateUsersNewFileW(Wide(c.made).c_str());
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file, "new", 3, &written, nullptr));
        ::CloseHandle(file);
        struct stat info {};
        ASSERT_EQ(::lstat(c.made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        EXPECT_EQ(info.st_gid, test::AnotherUsersGroup());
        EXPECT_EQ(test::AccessListOf(c.made), c.list);
        EXPECT_EQ(platform::CreateUsersNewFileW(Wide(c.made).c_str()), INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), ERROR_FILE_EXISTS);
    }
    ScratchFolder elsewhere;
    fs::create_symlink(elsewhere.Path() / "target", team / "link");
    EXPECT_EQ(platform::CreateUsersNewFileW(Wide(team / "link").c_str()), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(elsewhere.Path() / "target"));
}

// A file that replaces another takes its access list with its mode, also
// where the folder's default list gave the new file one of its own, and
// has none where the old one had none.
TEST(ReplacedFile, ItTakesTheReplacedFilesAccessList) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can give a folder another group";
    const test::SharedFolder listed(02770, test::AnotherUsersGroup());
    if (!LetTheTeamWriteNewFiles(listed))
        GTEST_SKIP() << "the file system keeps no access lists";
    const std::vector<AclEntry> named = {{AclEntry::kOwner, 6},
                                         {AclEntry::kUser, 4, test::kAnotherUser},
                                         {AclEntry::kOwningGroup, 4},
                                         {AclEntry::kMask, 4},
                                         {AclEntry::kOthers, 0}};
    const fs::path withList = listed / "listed.ovsettings";
    std::ofstream(withList) << "old";
    ASSERT_TRUE(test::SetAccessList(withList, named));
    const fs::path plain = listed / "plain.ovsettings";
    std::ofstream(plain) << "old";
    ::removexattr(plain.c_str(), test::kAccessList);  // the one the folder's default gave it
    ::chmod(plain.c_str(), 0640);
    struct Case {
        const char* name;
        fs::path replaced;
        std::vector<AclEntry> list;
        mode_t mode;
    };
    const Case cases[] = {
        {"a list that names another user", withList, named, 0640},
        {"no list", plain, {}, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path made = listed / "made";
        const HANDLE file =
            platform::CreateOwnFileW(Wide(made).c_str(), GENERIC_WRITE, 0, CREATE_NEW, platform::OwnFileFolder::kAny);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(platform::TakeModeOf(file, Wide(c.replaced).c_str()));
        ::CloseHandle(file);
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        EXPECT_EQ(test::AccessListOf(made), c.list);
        fs::remove(made);
    }
}

// A rename never replaces a file the user may not write, whatever the
// folder lets them rename; one they may write it replaces as ever.
TEST(ReplacedFile, AMoveReplacesNoFileTheUserMayNotWrite) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can act as another user";
    const test::SharedFolder team(02775, test::AnotherUsersGroup());
    const gid_t teammates = test::SpareGroup(test::UsersPrivateGroup() + 1);
    struct Case {
        const char* name;
        gid_t group;
        bool replaced;
    };
    const Case cases[] = {
        {"a teammate's file of their own group, 0660", teammates, false},
        {"a teammate's file of the team's group, 0660", test::AnotherUsersGroup(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = team / "theirs.ovsettings";
        ASSERT_TRUE(team.File("theirs.ovsettings", "theirs", 0660));
        ASSERT_EQ(::chown(target.c_str(), test::kAnotherUser, c.group), 0);
        ASSERT_TRUE(team.File("new.partial", "mine", 0644));
        ASSERT_EQ(::chown((team / "new.partial").c_str(), test::SpareUser(), test::UsersPrivateGroup()), 0);
        const int moved = test::AsUser(test::SpareUser(), test::UsersPrivateGroup(), {test::AnotherUsersGroup()}, [&] {
            const bool done = ::MoveFileExW(Wide(team / "new.partial").c_str(), Wide(target).c_str(),
                                            MOVEFILE_REPLACE_EXISTING) != FALSE;
            return done ? 0 : ::GetLastError() == ERROR_ACCESS_DENIED ? 1 : 2;
        });
        EXPECT_EQ(moved, c.replaced ? 0 : 1);
        EXPECT_EQ(test::FileBytes(target), c.replaced ? "mine" : "theirs");
        fs::remove(team / "new.partial");
        fs::remove(target);
    }
}

}  // namespace

}  // namespace win32_platform_replaced_file_test
