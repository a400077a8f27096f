// What tells one file from another and shows that it changed
// (GetFileInformationByHandle and its basic kind), and the mark of a file
// the program leaves in the making.
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/ownfilemark.h"
#include "platform/win32/windows.h"
#include "tests/support/WithoutLeaseRight.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace win32_platform_file_identity_test {

namespace {

HANDLE OpenToAsk(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(file, &information));
    return information;
}

std::uint64_t IndexOf(const BY_HANDLE_FILE_INFORMATION& i) {
    return (std::uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow;
}

}  // namespace

TEST(FileIdentity, TellsTheFileItsSizeLinksAndLastWrite) {
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("f", "12345");
    struct stat info;
    ASSERT_EQ(::stat((folder.Path() / "f").c_str(), &info), 0);
    // A handle that may do nothing but ask, while a writer holds the file alone.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE asking = OpenToAsk(path);
    ASSERT_NE(asking, INVALID_HANDLE_VALUE);
    const BY_HANDLE_FILE_INFORMATION before = InformationOf(asking);
    EXPECT_EQ(IndexOf(before), info.st_ino);
    EXPECT_EQ(before.nFileSizeLow, 5u);
    EXPECT_EQ(before.nFileSizeHigh, 0u);
    EXPECT_EQ(before.nNumberOfLinks, 1u);
    EXPECT_EQ(before.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    // Written through the other handle, then removed: the same file, grown,
    // written later, and without a name.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
    DWORD written = 0;
    ASSERT_TRUE(SetFilePointerEx(writer, LARGE_INTEGER{}, nullptr, FILE_END));
    ASSERT_TRUE(WriteFile(writer, "678", 3, &written, nullptr));
    ASSERT_EQ(::unlink((folder.Path() / "f").c_str()), 0);
    const BY_HANDLE_FILE_INFORMATION after = InformationOf(asking);
    EXPECT_EQ(after.dwVolumeSerialNumber, before.dwVolumeSerialNumber);
    EXPECT_EQ(IndexOf(after), IndexOf(before));
    EXPECT_EQ(after.nFileSizeLow, 8u);
    EXPECT_GT(platform::FileTimeTicks(after.ftLastWriteTime), platform::FileTimeTicks(before.ftLastWriteTime));
    EXPECT_EQ(after.nNumberOfLinks, 0u);

    // Another file at the name is another file.
    const std::wstring again = folder.MakeFile("f", "12345");
    HANDLE other = OpenToAsk(again);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_NE(IndexOf(InformationOf(other)), IndexOf(before));
    CloseHandle(other);
    CloseHandle(asking);
    CloseHandle(writer);

    BY_HANDLE_FILE_INFORMATION unused{};
    SetLastError(0);
    EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &unused));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The change time follows every write and every change of what the system
// keeps of the file, and unlike the last write time no program can set it
// back: a writer that restores the write time it found (as a copy keeping
// its source's times does) still shows.
TEST(FileIdentity, TheChangeTimeShowsAWriteWhoseWriteTimeWasSetBack) {
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("f", "12345");
    HANDLE asking = OpenToAsk(path);
    ASSERT_NE(asking, INVALID_HANDLE_VALUE);
    auto basic = [&] {
        FILE_BASIC_INFO information{};
        EXPECT_TRUE(GetFileInformationByHandleEx(asking, FileBasicInfo, &information, sizeof information));
        return information;
    };
    const FILE_BASIC_INFO before = basic();
    EXPECT_EQ(before.LastWriteTime.QuadPart,
              static_cast<LONGLONG>(platform::FileTimeTicks(InformationOf(asking).ftLastWriteTime)));
    EXPECT_EQ(before.FileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
    struct stat found;
    ASSERT_EQ(::stat((folder.Path() / "f").c_str(), &found), 0);
    std::fstream(folder.Path() / "f", std::ios::binary | std::ios::in | std::ios::out).put('X');
    const struct timespec times[2] = {found.st_atim, found.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder.Path() / "f").c_str(), times, 0), 0);
    const FILE_BASIC_INFO after = basic();
    EXPECT_EQ(after.LastWriteTime.QuadPart, before.LastWriteTime.QuadPart);
    EXPECT_GT(after.ChangeTime.QuadPart, before.ChangeTime.QuadPart);

    // Only the basic kind is answered, into a buffer that holds it.
    FILE_BASIC_INFO unused{};
    SetLastError(0);
    EXPECT_FALSE(GetFileInformationByHandleEx(asking, static_cast<FILE_INFO_BY_HANDLE_CLASS>(1), &unused,
                                              sizeof unused));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetFileInformationByHandleEx(asking, FileBasicInfo, &unused, sizeof unused - 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    CloseHandle(asking);
    EXPECT_FALSE(GetFileInformationByHandleEx(INVALID_HANDLE_VALUE, FileBasicInfo, &unused, sizeof unused));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A program that writes a file without taking part in the sharing (a copy
// coming in, as a file manager writes it) is seen while its file is open.
TEST(FileIdentity, AnOpenForWritingElsewhereIsSeenWhateverItShares) {
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("f", "12345");
    HANDLE asking = OpenToAsk(path);
    ASSERT_NE(asking, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::optional<bool>(false));
    {
        std::ofstream writer(folder.Path() / "f", std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer.is_open());
        EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::optional<bool>(true));
    }
    EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::optional<bool>(false));
    // A reader that shares nothing is no writer.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::optional<bool>(false));
    CloseHandle(reader);
    CloseHandle(asking);
}

// Of another user's file the system tells nothing, whether a writer holds
// it or not: only its owner may take a lease. The tests run as the
// superuser, who may take any file's lease and so asks as a teammate would
// without that right.
TEST(FileIdentity, WhetherAnotherUsersFileIsBeingWrittenIsNotTold) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can hand a file to another user";
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("f", "12345");
    ASSERT_EQ(::chown((folder.Path() / "f").c_str(), 65534, 65534), 0);
    HANDLE asking = OpenToAsk(path);
    ASSERT_NE(asking, INVALID_HANDLE_VALUE);
    {
        const test::WithoutLeaseRight teammate;
        EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::nullopt);
        std::ofstream writer(folder.Path() / "f", std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer.is_open());
        EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::nullopt);
    }
    EXPECT_EQ(platform::IsFileOpenForWritingElsewhere(asking), std::optional<bool>(false)) << "the right back";
    CloseHandle(asking);
}

// Only the very file that was marked, of the user's, with one name, counts
// as marked; a copy that carries the mark's bytes, a second name or a link
// to it, and a like file without the mark do not.
TEST(OwnFileMark, CountsOnlyTheFileItWasPutOn) {
    ScratchFolder folder;
    const std::wstring marked = folder / "run_1a2b3c4d.ovtrace";
    HANDLE made = platform::CreateOwnFileW(marked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                                           platform::OwnFileFolder::kAny);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    if (!platform::MarkOwnFile(made, "repair target")) {
        CloseHandle(made);
        GTEST_SKIP() << "the file system keeps no extended attributes";
    }
    CloseHandle(made);
    EXPECT_TRUE(platform::IsMarkedOwnFile(marked.c_str(), "repair target"));
    EXPECT_FALSE(platform::IsMarkedOwnFile(marked.c_str(), "export"));

    const std::filesystem::path& dir = folder.Path();
    // A copy with the same attribute value.
    folder.MakeFile("copy.ovtrace", "x");
    char value[256];
    const ssize_t length = ::getxattr((dir / "run_1a2b3c4d.ovtrace").c_str(), "user.orvalen.own", value, sizeof(value));
    ASSERT_GT(length, 0);
    ASSERT_EQ(::setxattr((dir / "copy.ovtrace").c_str(), "user.orvalen.own", value, length, 0), 0);
    EXPECT_FALSE(platform::IsMarkedOwnFile((folder / "copy.ovtrace").c_str(), "repair target"));
    // A link to the marked file, and the file once it has a second name.
    std::filesystem::create_symlink(dir / "run_1a2b3c4d.ovtrace", dir / "link.ovtrace");
    EXPECT_FALSE(platform::IsMarkedOwnFile((folder / "link.ovtrace").c_str(), "repair target"));
    std::filesystem::create_hard_link(dir / "run_1a2b3c4d.ovtrace", dir / "second.ovtrace");
    EXPECT_FALSE(platform::IsMarkedOwnFile(marked.c_str(), "repair target"));
    // A like name without a mark, and no file at all.
    EXPECT_FALSE(platform::IsMarkedOwnFile(folder.MakeFile("run_20240101.ovtrace", "mine").c_str(), "repair target"));
    EXPECT_FALSE(platform::IsMarkedOwnFile((folder / "missing").c_str(), "repair target"));
}

}  // namespace win32_platform_file_identity_test
