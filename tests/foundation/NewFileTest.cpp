// Files made new under a drawn name: whatever stands at a drawn name is passed
// over untouched, and the numbers cannot be had again by seeding rand. A
// file replaced when written is the one opening its name for writing would
// write, or nothing changes.
#include "foundation/NewFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/utf8.h"
#include "tests/support/AccessList.h"
#include "tests/support/SharedFolder.h"

namespace new_file_test {

namespace {

namespace fs = std::filesystem;

// Names "n<number>" in the folder, drawn from a list.
struct Drawn {
    explicit Drawn(const fs::path& folder, std::deque<std::uint32_t> numbers) : folder(folder), numbers(numbers) {}
    CString operator()(std::uint32_t number) const {
        return platform::Utf8ToWide((folder / ("n" + std::to_string(number))).string()).c_str();
    }
    std::uint32_t Draw() {
        const std::uint32_t next = numbers.front();
        numbers.pop_front();
        return next;
    }
    fs::path folder;
    std::deque<std::uint32_t> numbers;
};

// The path of a made file, its handle closed.
CString MadePath(const NewFile& made) {
    if (made.handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(made.handle);
    return made.path;
}

TEST(NewFile, ANameThatIsTakenInAnyWayIsPassedOverUntouched) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    std::ofstream(elsewhere.Path() / "notes") << "keep";
    std::ofstream(folder.Path() / "n1") << "a file";
    fs::create_directory(folder.Path() / "n2");
    fs::create_symlink(elsewhere.Path() / "notes", folder.Path() / "n3");
    fs::create_symlink(elsewhere.Path() / "made", folder.Path() / "n4");
    ASSERT_EQ(::mkfifo((folder.Path() / "n5").c_str(), 0600), 0);
    Drawn drawn(folder.Path(), {1, 2, 3, 4, 5, 6, 7});

    const CString made = MadePath(CreateNewFileNamed(drawn, [&] { return drawn.Draw(); }));
    EXPECT_EQ(made, drawn(6));
    EXPECT_EQ(drawn.numbers.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.Path() / "n6")));
    EXPECT_EQ(fs::file_size(folder.Path() / "n6"), 0u);
    EXPECT_EQ(folder.ReadFile("n1"), "a file");
    EXPECT_EQ(elsewhere.ReadFile("notes"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere.Path() / "made"));
}

TEST(NewFile, NoFileWhenEveryDrawIsTakenOrTheFolderRefuses) {
    ScratchFolder folder;
    std::ofstream(folder.Path() / "n9") << "";
    int draws = 0;
    EXPECT_EQ(MadePath(CreateNewFileNamed(Drawn(folder.Path(), {}), [&] { return ++draws, 9u; })), CString());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(draws, kMaxNameDraws);

    draws = 0;
    EXPECT_EQ(MadePath(CreateNewFileNamed(Drawn(folder.Path() / "missing", {}), [&] { return ++draws, 1u; })),
              CString());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(draws, 1) << "a folder that refuses every name is not asked again";
}

// The C run time's rand, seeded with the start time that ps shows, gives the
// same numbers again to whoever seeds it so.
TEST(NewFile, TheNumbersDoNotRepeatWithRandsSeed) {
    std::srand(1);
    const std::uint32_t first = UnpredictableNumber();
    std::srand(1);
    EXPECT_NE(UnpredictableNumber(), first);
}

// A name made in a folder everyone can write only the user may read.
TEST(NewFile, ANewFileWhereEveryoneCanWriteIsTheUsersAlone) {
    test::SharedFolder shared;
    ASSERT_FALSE(shared.Path().empty());
    const CString made = MadePath(CreateNewFileNamed(Drawn(shared.Path(), {}), [] { return 7u; }));
    ASSERT_FALSE(made.IsEmpty());
    struct stat info {};
    ASSERT_EQ(::stat((shared / "n7").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

using test::AclEntry;

// What stands at a name: the file's bytes, owner, group, mode and access
// list, or where it links to.
struct Standing {
    std::string bytes;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::vector<AclEntry> list;
    fs::path linksTo;

    bool operator==(const Standing&) const = default;
};

Standing AFile(const std::string& bytes, uid_t owner, gid_t group, mode_t mode, std::vector<AclEntry> list = {}) {
    return Standing{bytes, owner, group, mode, std::move(list), {}};
}

Standing ALink(uid_t owner, gid_t group, const fs::path& to) { return Standing{"", owner, group, 0777, {}, to}; }

Standing StandingAt(const fs::path& path) {
    Standing standing;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return standing;
    if (S_ISLNK(info.st_mode))
        standing.linksTo = fs::read_symlink(path);
    else
        standing.bytes = test::FileBytes(path);
    standing.owner = info.st_uid;
    standing.group = info.st_gid;
    standing.mode = info.st_mode & 07777;
    standing.list = test::AccessListOf(path);
    return standing;
}

void PrintTo(const Standing& standing, std::ostream* out) {
    *out << '"' << standing.bytes << "\" " << standing.owner << ':' << standing.group << ' ' << std::oct
         << standing.mode << std::dec << ' ' << standing.list.size() << " entries"
         << (standing.linksTo.empty() ? "" : " -> " + standing.linksTo.string());
}

// What a user who is not the superuser gets, in the folders a team shares,
// when a settings file or a kept trace is written at a name they chose: the
// file that opening the name for writing (truncating it) would write, as it
// is (its owner, group, mode and access list), or a new one as the folder
// makes any new file; or nothing changes, and the outcome says why. The
// user is in the team's group (the other user's); the teammate is the other
// user; the folders are the superuser's, of the team's group.
TEST(ReplaceWhenWritten, WritesWhatOpeningTheNameWouldWriteOrChangesNothing) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can act as another user";
    const uid_t user = test::SpareUser();
    const gid_t own = test::UsersPrivateGroup();
    const gid_t team = test::AnotherUsersGroup();
    const gid_t teammates = test::SpareGroup(own + 1);  // the teammate's own group, which the user is not in
    const std::string fresh = "the settings just written";
    const std::string older = "an older file of the teammate's, longer than the new one";
    const std::vector<AclEntry> namedReader = {{AclEntry::kOwner, 6},
                                               {AclEntry::kUser, 4, test::kAnotherUser},
                                               {AclEntry::kOwningGroup, 6},
                                               {AclEntry::kMask, 6},
                                               {AclEntry::kOthers, 0}};
    // A file of owner and group at name in the folder, with bytes and mode.
    const auto file = [](const test::SharedFolder& folder, const char* name, const std::string& bytes, uid_t owner,
                         gid_t group, mode_t mode) {
        return folder.File(name, bytes, mode) && ::chown((folder / name).c_str(), owner, group) == 0;
    };
    struct Case {
        const char* what;
        mode_t folderMode;
        bool defaultList;  // setfacl -d -m g:team:rw on the folder
        std::function<bool(const test::SharedFolder&)> plant;
        const char* chosen;
        ReplaceFailure failure;
        const char* written;  // what to look at afterwards
        std::function<Standing(const test::SharedFolder&)> after;
        bool writeFails = false;
    };
    const std::vector<Case> cases = {
        {"a link of the user's whose target's folder is missing", 02775, false,
         [&](auto& folder) {
             return ::symlink((folder / "usbdisk/cfg.ovsettings").c_str(), (folder / "gone.ovsettings").c_str()) ==
                        0 &&
                    ::lchown((folder / "gone.ovsettings").c_str(), user, own) == 0;
         },
         "gone.ovsettings", ReplaceFailure::kFolderMissing, "gone.ovsettings",
         [&](auto& folder) { return ALink(user, own, folder / "usbdisk/cfg.ovsettings"); }},
        {"a link of the user's that leads back to itself: no folder is missing", 02775, false,
         [&](auto& folder) {
             return ::symlink((folder / "loop.ovsettings").c_str(), (folder / "loop.ovsettings").c_str()) == 0 &&
                    ::lchown((folder / "loop.ovsettings").c_str(), user, own) == 0;
         },
         "loop.ovsettings", ReplaceFailure::kNotWritten, "loop.ovsettings",
         [&](auto& folder) { return ALink(user, own, folder / "loop.ovsettings"); }},
        {"another user's link where others may write", 02775, false,
         [&](auto& folder) { return folder.Link("theirs.ovsettings", folder / "target"); }, "theirs.ovsettings",
         ReplaceFailure::kOthersLink, "theirs.ovsettings",
         [&](auto& folder) {
             return ALink(test::kAnotherUser, test::kAnotherUser, folder / "target");
         }},
        {"a teammate's file of their own group the user may not write", 02775, false,
         [&](auto& folder) { return file(folder, "theirs.ovsettings", older, test::kAnotherUser, teammates, 0660); },
         "theirs.ovsettings", ReplaceFailure::kFileNotPermitted, "theirs.ovsettings",
         [&](auto&) { return AFile(older, test::kAnotherUser, teammates, 0660); }},
        {"a teammate's file of the team's the user may write, in a sticky folder", 03775, false,
         [&](auto& folder) { return file(folder, "team.ovsettings", older, test::kAnotherUser, team, 0664); },
         "team.ovsettings", ReplaceFailure::kNone, "team.ovsettings",
         [&](auto&) { return AFile(fresh, test::kAnotherUser, team, 0664); }},
        {"a teammate's file the user may write, in a folder the user may not write", 02755, false,
         [&](auto& folder) { return file(folder, "team.ovsettings", older, test::kAnotherUser, team, 0664); },
         "team.ovsettings", ReplaceFailure::kNone, "team.ovsettings",
         [&](auto&) { return AFile(fresh, test::kAnotherUser, team, 0664); }},
        {"a teammate's file the user may write, the write failing", 03775, false,
         [&](auto& folder) { return file(folder, "team.ovsettings", older, test::kAnotherUser, team, 0664); },
         "team.ovsettings", ReplaceFailure::kNotWritten, "team.ovsettings",
         [&](auto&) { return AFile(older, test::kAnotherUser, team, 0664); }, true},
        {"the user's own file, in a sticky folder", 03775, false,
         [&](auto& folder) { return file(folder, "mine.ovsettings", older, user, team, 0664); }, "mine.ovsettings",
         ReplaceFailure::kNone, "mine.ovsettings", [&](auto&) { return AFile(fresh, user, team, 0664); }},
        {"a new file, in a folder whose default access list lets the team write", 02770, true, nullptr,
         "new.ovsettings", ReplaceFailure::kNone, "new.ovsettings",
         [&](auto&) {
             return AFile(fresh, user, team, 0660,
                          {{AclEntry::kOwner, 6},
                           {AclEntry::kOwningGroup, 7},
                           {AclEntry::kGroup, 6, team},
                           {AclEntry::kMask, 6},
                           {AclEntry::kOthers, 0}});
         }},
        {"the user's own file with an access list of its own, in that folder", 02770, true,
         [&](auto& folder) {
             return file(folder, "mine.ovsettings", older, user, team, 0660) &&
                    test::SetAccessList(folder / "mine.ovsettings", namedReader);
         },
         "mine.ovsettings", ReplaceFailure::kNone, "mine.ovsettings",
         [&](auto&) { return AFile(fresh, user, team, 0660, namedReader); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::SharedFolder folder(c.folderMode, team);
        ASSERT_FALSE(folder.Path().empty());
        if (c.defaultList && !test::LetGroupWriteNewFiles(folder.Path(), team))
            GTEST_SKIP() << "the file system keeps no access lists";
        if (c.plant)
            ASSERT_TRUE(c.plant(folder));
        // The user's own runtime folder, for what cannot be made beside the file.
        ScratchFolder runtime;
        ASSERT_EQ(::chown(runtime.Path().c_str(), user, own), 0);
        const auto entries = std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());

        const int failure = test::AsUser(user, own, {team}, [&] {
            ::umask(022);
            ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            const ReplaceOutcome outcome =
                ReplaceWhenWritten(platform::Utf8ToWide((folder / c.chosen).string()).c_str(), [&](const NewFile& partial) {
                    DWORD written = 0;
                    const bool wrote =
                        ::WriteFile(partial.handle, fresh.data(), static_cast<DWORD>(fresh.size()), &written, nullptr);
                    return ::CloseHandle(partial.handle) && wrote && !c.writeFails;
                });
            if (outcome.failure == ReplaceFailure::kFolderMissing &&
                outcome.missing != platform::Utf8ToWide((fs::canonical(folder.Path()) / "usbdisk").string()).c_str())
                return 200;
            return static_cast<int>(outcome.failure);
        });

        EXPECT_EQ(failure, static_cast<int>(c.failure));
        EXPECT_EQ(StandingAt(folder / c.written), c.after(folder));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  entries + (!c.plant && c.failure == ReplaceFailure::kNone ? 1 : 0))
            << "nothing in the making is left";
        for (const auto& entry : fs::recursive_directory_iterator(runtime.Path()))
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    }
}

}  // namespace

}  // namespace new_file_test
