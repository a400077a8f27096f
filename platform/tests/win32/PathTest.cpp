/*
 * Checks the path functions: making paths absolute, finding a path's folder, buffer size rules,
 * the current folder, the executable's name and above all the temporary folder. Tests of the
 * temporary folder first arrange folders, owners, modes and environment variables, then call
 * PrivateTempFolder, which makes the folder, and SessionPrivateFolder, which tells whether the
 * session had to fall back to one of its own. The current folder and the environment belong to the
 * whole process, so tests set them up before the calls that read them. Cases with a second user
 * run only where files can be given away.
 */
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SharedFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform_path_test {

namespace {

// Uses the returned length, which leaves out the terminator, so a path must stay under 512
// characters to come back whole.
std::wstring FullPath(const wchar_t* path) {
    wchar_t buffer[512];
    DWORD length = GetFullPathNameW(path, 512, buffer, nullptr);
    return std::wstring(buffer, length);
}

// Puts the process's current folder back when the test ends: the scratch
// folder a test moves into is gone then, and later tests of the process
// (and the programs they start) need a current folder.
class CurrentFolderKept {
public:
    // Takes the folder at construction, so an object must be made before the test changes the
    // current folder.
    CurrentFolderKept() : m_folder(std::filesystem::current_path()) {}
    ~CurrentFolderKept() {
        // The overload with an error code does not throw when the folder cannot be entered; a
        // destructor must not let an exception out.
        std::error_code ignored;
        std::filesystem::current_path(m_folder, ignored);
    }
    // A copy would put the folder back a second time, at the end of its own life.
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    std::filesystem::path m_folder;
};

}  // namespace

TEST(Path, FullPathIsAbsoluteAndNormalisedByTheTextAlone) {
    // Declared before the scratch folder and so destroyed after it; the old current folder comes
    // back once the scratch folder's own destructor has run.
    CurrentFolderKept kept;
    ScratchFolder folder;
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().wstring().c_str()));
    std::wstring here = folder.Path().wstring();
    struct Case {
        const wchar_t* path;
        std::wstring expected;
    };
    // Dots are worked out from the text without asking the file system: in /a/./b/../c the single
    // dot drops out, and the two dots take b with them, which leaves /a/c. Relative paths get the
    // current folder in front first.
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

// The folder a missing file's error and an open's checks look at.
TEST(Path, FolderOfAPathIsFoundByTheTextAlone) {
    // Separators at the end are dropped first, then the last name and one separator before it. So
    // a/b// gives a, while a//b keeps one of its two separators and gives a/. Where no folder is
    // left the answer is the root for an absolute path and a dot for a relative one.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"a//b", "a/"}, {"a/b//", "a"}, {"/a", "/"}, {"/a/", "/"},
        {"//a", "/"},       {"/", "/"},          {"///", "/"},   {"a", "."},     {"a/", "."}, {"", "."},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(platform::FolderOf(path), folder) << '"' << path << '"';
}

TEST(Path, BufferFunctionsReturnTheNeededSizeWhenTheBufferIsShort) {
    // Filled with a letter so that a write by the failing call would show.
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(GetFullPathNameW(L"/abcdef", 4, small, nullptr), 8u);  // 7 characters and the zero
    EXPECT_EQ(small[0], L'x');                                         // untouched
    EXPECT_EQ(GetFullPathNameW(L"/abcdef", 0, nullptr, nullptr), 8u);

    wchar_t buffer[16];
    LPWSTR filePart = nullptr;
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 16, buffer, &filePart), 8u);
    EXPECT_STREQ(filePart, L"def");
    // filePart still points at def from the call before, so null proves that it is reset when the
    // path ends in a separator and has no last name.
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
    // Too short a buffer gives the needed size with the terminator, one more than the length
    // returned on success.
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer.data(), 3), path.size() + 1);

    // Unlike GetFullPathNameW, this function needs the file to exist.
    std::wstring missing = folder / "missing.txt";
    EXPECT_EQ(GetLongPathNameW(missing.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Path, TempPathIsTmpdirElseTheUsersOwnFolderWithATrailingSeparator) {
    ScratchFolder runtime;
    test::ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());
    // Ends in a separator like the function's result, so the two compare as plain text.
    const std::wstring own = platform::Utf8ToWide((runtime.Path() / "orvalen/").string());
    struct Case {
        const char* tmpdir;  // null: unset
        std::wstring expected;
    };
    // A separator is added only where one is missing, and an empty TMPDIR counts the same as an
    // unset one.
    const Case cases[] = {
        {"/var/scratch", L"/var/scratch/"},
        {"/var/scratch/", L"/var/scratch/"},
        {"", own},
        {nullptr, own},
    };
    for (const Case& c : cases) {
        if (c.tmpdir != nullptr)
            environment.Set("TMPDIR", c.tmpdir);
        else
            ::unsetenv("TMPDIR");
        wchar_t buffer[MAX_PATH];
        DWORD length = GetTempPathW(MAX_PATH, buffer);
        EXPECT_EQ(std::wstring(buffer, length), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

// Without TMPDIR the temporary folder is the user's alone: never a folder
// that others may enter or change, nor a link that could lead anywhere; when
// neither the runtime's nor the cache's will do, the session gets one in the
// temporary folder. Rows marked so need a second user: run the tests as the
// superuser (scripts/test in CI does), who hands things to uid 65534.
TEST(Path, TheUsersOwnTemporaryFolderIsOneOnlyTheUserMayEnter) {
    ScratchFolder root;
    test::SharedFolder temporary;  // TMPDIR, where a session's folder goes
    const std::filesystem::path runtime = root.Path() / "runtime";
    const std::filesystem::path cache = root.Path() / "cache";
    const std::filesystem::path home = root.Path() / "home";
    const std::filesystem::path theirLink = root.Path() / "their-link";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(home);
    // Left empty as a mark for the table: the name of a session's folder is known only after the
    // call, so the loop works out the real path for these rows.
    const std::filesystem::path session;  // the session's own folder in TMPDIR
    // One row is the two variables, a step that prepares the folders, and the folder that must
    // come out. The last two fields have defaults, so rows name them only when needed.
    struct Case {
        const char* name;
        std::optional<std::string> runtime;  // XDG_RUNTIME_DIR; nothing: unset
        std::optional<std::string> cache;    // XDG_CACHE_HOME; nothing: unset
        std::function<void()> before;
        std::filesystem::path expected;
        bool needsSecondUser = false;
        std::filesystem::path leftAlone = {};  // where nothing is made: a folder passed over
    };
    // The rows share one set of folders, and before runs after the loop has reset them. The last
    // row must stay last, because the check behind the loop looks at the cache it leaves.
    const Case cases[] = {
        {"in the runtime folder", runtime.string(), cache.string(), [] {}, runtime / "orvalen"},
        {"in the cache without a runtime folder", std::nullopt, cache.string(), [] {}, cache / "orvalen"},
        {"a relative runtime folder is none", "runtime", cache.string(), [] {}, cache / "orvalen"},
        {"the user's own that others may enter is closed to them", runtime.string(), cache.string(),
         [&] {
             std::filesystem::create_directory(runtime / "orvalen");
             ::chmod((runtime / "orvalen").c_str(), 0755);
         },
         runtime / "orvalen"},
        {"a runtime folder of a group that holds another user", runtime.string(), cache.string(),
         [&] {
             ::chown(runtime.c_str(), static_cast<uid_t>(-1), test::AnotherUsersGroup());
             ::chmod(runtime.c_str(), 0770);
         },
         cache / "orvalen", true},
        {"a home and cache of the user's own group at 0775 (umask 002)", std::nullopt, std::nullopt,
         [&] {
             // Writable by the group, but the group is the user's private one, so no other user
             // gets in and the cache is still accepted.
             std::filesystem::create_directories(home / ".cache");
             for (const auto& folder : {home, home / ".cache"}) {
                 ::chown(folder.c_str(), static_cast<uid_t>(-1), test::UsersPrivateGroup());
                 ::chmod(folder.c_str(), 0775);
             }
         },
         home / ".cache/orvalen"},
        {"a link of another user's on the way to the runtime folder", theirLink.string(), cache.string(),
         [&] {
             // The link leads to a good folder, so only its owner can rule it out. lchown changes
             // the link itself, where chown would follow it to the runtime folder.
             std::filesystem::create_directory_symlink(runtime, theirLink);
             ::lchown(theirLink.c_str(), test::kAnotherUser, test::kAnotherUser);
         },
         cache / "orvalen", true, runtime / "orvalen"},
        {"a home whose cache another user made", std::nullopt, std::nullopt,
         [&] {
             // Another user owns the cache, and with neither variable set the session's folder in
             // TMPDIR is all that is left.
             std::filesystem::create_directories(home / ".cache");
             ::chown((home / ".cache").c_str(), test::kAnotherUser, test::kAnotherUser);
             ::chmod((home / ".cache").c_str(), 0777);
         },
         session, true, home / ".cache/orvalen"},
        {"a link at the runtime's", runtime.string(), cache.string(),
         [&] {
             // The target belongs to the user and has mode 0700, so it is turned down only for
             // being reached through a link.
             std::filesystem::create_directories(home / "elsewhere");
             ::chmod((home / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(home / "elsewhere", runtime / "orvalen");
         },
         cache / "orvalen"},
        {"in the home's cache, made when missing", std::nullopt, std::nullopt, [] {}, home / ".cache/orvalen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that need a second user are passed over rather than failed when the tests lack the
        // rights.
        if (c.needsSecondUser && !test::SharedFolder::CanPlantForAnotherUser())
            continue;
        std::error_code ignored;
        // Clears what the row before made. remove_all deletes a link and not its target, so the
        // folder behind theirLink survives until its own entry or reset.
        for (const auto& folder : {runtime / "orvalen", cache, home / ".cache", theirLink})
            std::filesystem::remove_all(folder, ignored);
        // Undoes the group and mode changes of earlier rows, since a runtime folder left at 0770
        // would change the outcome of the next one.
        for (const auto& folder : {runtime, home}) {
            ::chown(folder.c_str(), static_cast<uid_t>(-1), ::getegid());
            ::chmod(folder.c_str(), 0700);
        }
        // Must run before PrivateTempFolder, which judges the folders as it finds them.
        c.before();
        test::ScopedEnvironment environment;
        environment.Set("HOME", home.string());
        environment.Set("TMPDIR", temporary.Path().string());
        // A row without a value gets an empty one here and loses the variable altogether just
        // below, so the unset case is tested and not only the empty one.
        environment.Set("XDG_RUNTIME_DIR", c.runtime.value_or(""));
        environment.Set("XDG_CACHE_HOME", c.cache.value_or(""));
        if (!c.runtime)
            ::unsetenv("XDG_RUNTIME_DIR");
        if (!c.cache)
            ::unsetenv("XDG_CACHE_HOME");
        // This call makes the folder as well as naming it, so the checks on the disk come after
        // it.
        const std::string own = platform::WideToNative(platform::PrivateTempFolder());
        std::filesystem::path expected = c.expected;
        if (expected == session) {
            // The result ends in a separator, so parent_path takes off only that and leaves the
            // folder itself.
            expected = std::filesystem::path(own).parent_path();
            EXPECT_EQ(expected.parent_path(), temporary.Path());
            // A find from the end limited to position 0 tests for a prefix; what follows the
            // user's number is left open.
            EXPECT_EQ(expected.filename().string().rfind("orvalen-" + std::to_string(::geteuid()) + "-", 0), 0u);
            EXPECT_EQ(platform::SessionPrivateFolder(), expected.string()) << "the user is told";
            // A second call must return the folder already made, not make another.
            EXPECT_EQ(platform::WideToNative(platform::PrivateTempFolder()), own) << "the same for the session";
        } else {
            // Without a value no session folder was needed, so there is nothing to tell the user.
            EXPECT_EQ(platform::SessionPrivateFolder(), std::nullopt);
        }
        // symlink_status does not follow a last link, so even a link that leads nowhere would
        // count as something made.
        if (!c.leftAlone.empty())
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(c.leftAlone)));
        EXPECT_EQ(own, expected.string() + "/");
        struct stat info {};
        // lstat looks at the entry itself, so a link in place of the folder would not pass with
        // its target's mode. The mask 07777 also covers the set-id and sticky bits, which must be
        // clear.
        ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    // The last row starts without a cache folder in the home, so this one was made by
    // PrivateTempFolder and must be closed to others as well.
    struct stat madeCache {};
    ASSERT_EQ(::stat((home / ".cache").c_str(), &madeCache), 0);
    EXPECT_EQ(madeCache.st_mode & 07777, 0700u);
}

// With a shared home another user may fill the temporary folder with names
// of the user's session folders first, hundreds of them, sorting before and
// after any the user makes: the user's session still gets a folder of its
// own, one and the same for every call, and no other is left behind.
TEST(Path, AnotherUsersNamesInTheTemporaryFolderNeverTakeTheSessionsFolder) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder home;
    test::SharedFolder temporary;
    // A cache owned by another user rules out the home, so the session has to use the crowded
    // temporary folder.
    std::filesystem::create_directories(home.Path() / ".cache");
    ::chown((home.Path() / ".cache").c_str(), test::kAnotherUser, test::kAnotherUser);
    const std::string prefix = "orvalen-" + std::to_string(::geteuid()) + "-";
    // Odd numbers get a 0 and even ones zz, to sort before and after other names, and the kind
    // turns with the remainder by three: 1 gives the file 01, 2 the link zz2, 3 the folder 03.
    // That makes a hundred of each kind.
    for (int i = 1; i <= 300; ++i) {
        const std::string name = prefix + (i % 2 ? "0" : "zz") + std::to_string(i);
        ASSERT_TRUE(i % 3 == 0   ? temporary.Folder(name)
                    : i % 3 == 1 ? temporary.File(name, "")
                                 : temporary.Link(name, home.Path()));
    }
    test::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Set("TMPDIR", temporary.Path().string());
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    // The name ends in a separator, so one parent_path gives the folder itself and two give the
    // folder that holds it.
    const std::filesystem::path own = platform::WideToNative(platform::PrivateTempFolder());
    EXPECT_EQ(platform::WideToNative(platform::PrivateTempFolder()), own.string());
    EXPECT_EQ(own.parent_path().parent_path(), temporary.Path());
    EXPECT_EQ(platform::SessionPrivateFolder(), own.parent_path().string());
    int users = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.Path())) {
        struct stat info {};
        // With stat, the planted links would be counted as the user's, because they lead to the
        // home folder that the user made.
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        users += info.st_uid == ::geteuid() ? 1 : 0;
        if (info.st_uid == ::geteuid())
            EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    // Two calls have been made by now, so a folder dropped after a name clash or a second one for
    // the second call would raise the count.
    EXPECT_EQ(users, 1);
}

// A shared home, and a temporary folder another user may change (theirs,
// though everyone may write it): no folder can be the user's alone, nothing
// is made where another user could take it, and the user is told.
TEST(Path, WhenNoFolderCanBeTheUsersAloneNoneIsMadeAndTheUserIsTold) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder home;
    std::filesystem::create_directories(home.Path() / ".cache");
    ::chown((home.Path() / ".cache").c_str(), test::kAnotherUser, test::kAnotherUser);
    test::SharedFolder temporary;
    // Asserted because the test rests on it: whoever owns the temporary folder can rename or
    // remove what others put there.
    ASSERT_EQ(::chown(temporary.Path().c_str(), test::kAnotherUser, test::kAnotherUser), 0);
    test::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Set("TMPDIR", temporary.Path().string());
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    // An empty name stands for failure here, so callers must check for it before they add a file
    // name.
    EXPECT_EQ(platform::PrivateTempFolder(), L"");
    // A value that is empty differs from no value: it says that a session folder was needed and
    // could not be had.
    EXPECT_EQ(platform::SessionPrivateFolder(), std::optional<std::string>(""));
    // A folder made first and judged afterwards would be left behind and show up here.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(home.Path() / ".cache"));
}

// Without a home the session's folder is the temporary folder, made where
// every user's scratch folder keeps it the user's.
TEST(Path, WithoutAHomeTheTemporaryFolderIsTheSessionsOwn) {
    test::SharedFolder temporary;
    test::ScopedEnvironment environment;
    // Empty variables count as missing ones, so neither the home's cache nor a runtime folder is
    // open to use. No second user is needed for this, so the test runs for everyone.
    environment.Set("HOME", "");
    environment.Set("XDG_RUNTIME_DIR", "");
    environment.Set("XDG_CACHE_HOME", "");
    environment.Set("TMPDIR", temporary.Path().string());
    const std::filesystem::path own = platform::WideToNative(platform::PrivateTempFolder());
    EXPECT_EQ(own.parent_path().parent_path(), temporary.Path());
    struct stat info {};
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    // The fallback folder is held to the same mode as the ordinary ones.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(Path, CurrentDirectoryFollowsSetCurrentDirectory) {
    // Made before the scratch folder for the same order of destruction as in the first test.
    CurrentFolderKept kept;
    ScratchFolder folder;
    std::wstring file = folder.MakeFile("plain.txt");
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().wstring().c_str()));
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    EXPECT_EQ(std::wstring(buffer, length), folder.Path().wstring());
    // The needed size counts the terminator, one more than the length returned when the name fits.
    EXPECT_EQ(GetCurrentDirectoryW(2, buffer), length + 1);

    // A plain file exists but is no folder, so its error differs from that of a missing path.
    EXPECT_FALSE(SetCurrentDirectoryW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectoryW((folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Path, ModuleFileNameIsTheRunningExecutable) {
    char expected[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", expected, sizeof expected);
    ASSERT_GT(length, 0);
    std::wstring executable = platform::Utf8ToWide(std::string(expected, static_cast<std::size_t>(length)));

    wchar_t buffer[4096];
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4096), executable.size());
    EXPECT_EQ(std::wstring(buffer), executable);
    // The handle of the main module and a null handle both stand for the running executable.
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 4096), executable.size());

    // A short buffer gets the cut name and reports its own size, as on Windows.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size of 5 includes the terminator, so four characters of the name remain.
    EXPECT_EQ(std::wstring(buffer), executable.substr(0, 4));

    // Asking for a library by name finds no module, not even for a name that is present in each
    // Windows process.
    EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace platform_path_test
