// A file made to replace one the user names (an export, a trace kept where
// the user chooses): it takes the place of the file the name leads to
// through the user's links, as editors write through them, and that file's
// permissions, or a new file's (the umask's) where there is none. Another
// user's link where others may write leads it nowhere.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/SharedFolder.h"

namespace win32_platform_replaced_file_test {

namespace {

namespace fs = std::filesystem;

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
        EXPECT_EQ(platform::WrittenFileOf(Wide(c.given).c_str()), Wide(c.written));
    }
}

// Where others may write, a link of another user's is no way to the file:
// what replaces the name replaces the link, and takes no permissions from
// where it leads. In the user's own folder any link is the user's to follow.
TEST(ReplacedFile, AnotherUsersLinkWhereOthersMayWriteLeadsNowhere) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder own;
    const fs::path folder = fs::canonical(own.Path());
    std::ofstream(folder / "open.txt") << "all may write";
    ::chmod((folder / "open.txt").c_str(), 0666);
    test::SharedFolder shared;
    ASSERT_TRUE(shared.Link("theirs.ovsettings", folder / "open.txt"));
    fs::create_symlink(folder / "open.txt", folder / "given.ovsettings");
    ASSERT_EQ(::lchown((folder / "given.ovsettings").c_str(), test::kAnotherUser, test::kAnotherUser), 0);
    const test::ScopedUmask umask(022);

    const fs::path theirs = shared / "theirs.ovsettings";
    EXPECT_EQ(platform::WrittenFileOf(Wide(theirs).c_str()), Wide(theirs));
    EXPECT_EQ(ModeTaken(shared / "made", theirs), 0644u);
    EXPECT_EQ(platform::WrittenFileOf(Wide(folder / "given.ovsettings").c_str()), Wide(folder / "open.txt"));
    EXPECT_EQ(ModeTaken(folder / "made", folder / "given.ovsettings"), 0666u);
}

// The file that replaces another takes its permissions, through the user's
// link those of the file it leads to; one that replaces none gets what the
// umask leaves of 0666, as any new file of the user's.
TEST(ReplacedFile, ItsModeIsTheReplacedFilesOrANewFilesByTheUmask) {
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
        {"no file, umask 022", "new.ovtrace", 022, 0644},
        {"no file, umask 002", "new.ovtrace", 002, 0664},
        {"no file, umask 077", "new.ovtrace", 077, 0600},
        {"a link to no file, umask 002", "dangling.ovtrace", 002, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedUmask umask(c.umask);
        EXPECT_EQ(ModeTaken(folder / "made", folder / c.replaced), c.mode);
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.ovtrace"));
}

}  // namespace

}  // namespace win32_platform_replaced_file_test
