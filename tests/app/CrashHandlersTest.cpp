// The name of a crash dump and the run time's parameter errors.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"
#include "tests/support/SharedFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/CrashHandlers.h"

namespace crash_handlers_test {

namespace {

// Checks how a dump's path is composed, where the dump file is created when its name is already
// occupied in a shared folder, and that a run-time parameter error becomes an exception. The
// second test plants something at the expected name, creates and writes the dump, then looks at
// both folders and at the files a link could have led to. It needs superuser rights and
// XDG_RUNTIME_DIR set.
TEST(CrashHandlers, TheDumpIsNamedAfterProgramBuildAndTime) {
    struct Case {
        const wchar_t* name;
        unsigned build;
        const wchar_t* time;
        const wchar_t* path;
    };
    // Spaces become underscores and the dot is dropped, so 1.2 ends up as 12. Build 0 is still
    // written, and an empty time leaves its underscore before the extension.
    const Case cases[] = {
        {L"Orvalen viewer", 4639, L"20260112093005", L"/tmp/Orvalen_viewer_4639_20260112093005.dmp"},
        {L"Orvalen viewer 1.2", 0, L"20260112093005", L"/tmp/Orvalen_viewer_12_0_20260112093005.dmp"},
        {L"Orvalen viewer", 7, L"", L"/tmp/Orvalen_viewer_7_.dmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashDumpPath(L"/tmp/", c.name, c.build, c.time), CString(c.path));
}

// A dump's name is known ahead (program, build, second): whatever another
// user put there in a folder everyone can write, the dump neither writes into
// nor through it, and goes to the user's own temporary folder instead.
TEST(CrashHandlers, WhatAnotherUserPutAtTheDumpsNameStaysAsItIsAndTheDumpGoesToTheUsersOwnFolder) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    // Must equal the name built from the program, build and time passed to CreateCrashDumpFile
    // below; otherwise the planted entry would not be in the way.
    const std::string name = "Orvalen_viewer_4639_20260112093005.dmp";
    const std::filesystem::path home = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "home-files";
    std::filesystem::create_directories(home);
    const std::filesystem::path precious = home / "notes.txt";
    // Far longer than the 12 bytes of the dump, so a write into this file would show as a changed
    // start or a lost rest.
    const std::string preciousText(3893, 'n');
    struct Case {
        const char* name;
        std::function<bool(const test::SharedFolder&)> plant;
    };
    // The link to "made" dangles, so following it would create that file. Opening a FIFO just for
    // writing can wait for a reader. The hard link shares its contents with notes.txt without
    // being a symbolic link.
    const Case cases[] = {
        {"nothing", [](auto&) { return true; }},
        {"a link to a file of the user's", [&](auto& f) { return f.Link(name, precious); }},
        {"a link to a name the user may make", [&](auto& f) { return f.Link(name, home / "made"); }},
        {"another user's file all may write", [&](auto& f) { return f.File(name, "theirs"); }},
        {"another user's FIFO", [&](auto& f) { return f.Fifo(name); }},
        {"another user's folder", [&](auto& f) { return f.Folder(name); }},
        {"a second name of a file of the user's", [&](auto& f) { return f.HardLink(name, precious); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before planting, because a hard link needs an existing file.
        std::ofstream(precious, std::ios::binary | std::ios::trunc) << preciousText;
        test::SharedFolder shared;
        ASSERT_TRUE(c.plant(shared));
        const std::filesystem::path own = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "orvalen" / name;
        // A dump from the case before would otherwise occupy the fallback name.
        std::filesystem::remove(own);
        // Looks at the entry itself: following the dangling link would report the name as free.
        const std::filesystem::file_status planted = std::filesystem::symlink_status(shared / name);
        const bool taken = std::filesystem::exists(planted);
        // Only regular files are read back; reading a FIFO could block.
        const bool readable = std::filesystem::is_regular_file(planted);
        const std::string takenBytes = readable ? test::FileBytes(shared / name) : "";

        CString path;
        const CString folder = platform::Utf8ToWide(shared.Path().string() + "/").c_str();
        HANDLE file = CreateCrashDumpFile(folder, L"Orvalen viewer", 4639, L"20260112093005", path);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, "Back trace:\n", 12, &written, nullptr));
        CloseHandle(file);

        const std::filesystem::path dump = taken ? own : shared / name;
        EXPECT_EQ(std::wstring(path.GetString()), platform::Utf8ToWide(dump.string()));
        EXPECT_EQ(test::FileBytes(dump), "Back trace:\n");
        struct stat info {};
        // lstat does not follow links, so a link at the dump's path fails the check for a regular
        // file.
        ASSERT_EQ(::lstat(dump.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // Only the user may read the dump: the file itself where everyone can
        // write, the user's own folder otherwise.
        struct stat reach {};
        ASSERT_EQ(::stat(taken ? own.parent_path().c_str() : dump.c_str(), &reach), 0);
        // The mask 077 keeps the group's and others' bits: mode 0600 gives 0, while 0640 would
        // leave 040.
        EXPECT_EQ(reach.st_mode & 077, 0u);
        EXPECT_EQ(test::FileBytes(precious), preciousText);
        EXPECT_FALSE(std::filesystem::exists(home / "made"));
        if (readable) {
            EXPECT_EQ(test::FileBytes(shared / name), takenBytes);
        }
    }
}

TEST(CrashHandlers, AParameterErrorInARunTimeCallBecomesAnException) {
    InstallInvalidParameterHandler();
    EXPECT_THROW(_invalid_parameter(nullptr, nullptr, nullptr, 0, 0), std::invalid_argument);
    // The handler holds for the whole process, so it is taken out for the tests that run later.
    _set_invalid_parameter_handler(nullptr);
}

}  // namespace

}  // namespace crash_handlers_test
