/*
 * Exercises the Win32 file calls on real files in a scratch folder: opening by disposition,
 * reading, writing, seeking, cutting and reserving space, attributes, moving, deleting and making
 * folders. Most tests open a file through one helper that shares nothing, act on the handle, and
 * then compare the return value, the last error and the bytes left on disk. The position within a
 * file is state that several calls share, so the order of seeks, reads and writes in a test
 * decides its expected numbers. Refused calls are also checked for leaving the file as it was.
 */
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace win32_platform_file_test {

namespace {

// The share mode is 0, so a handle from here has to be closed before the same file can be opened
// again. The default access includes writing, which the tests on read-only files rely on to be
// refused.
HANDLE Create(const std::wstring& path, DWORD disposition, DWORD access = GENERIC_READ | GENERIC_WRITE) {
    return CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void MakeReadOnly(const ScratchFolder& folder, const std::string& name) {
    ::chmod((folder.Path() / name).c_str(), 0444);
}

}  // namespace

TEST(File, DispositionsCreateTruncateOrRefuseAsDocumented) {
    struct Case {
        DWORD disposition;
        bool exists;
        DWORD expectedError;  // the last error after the call
        const char* expectedText;  // the file's text afterwards, null when the open fails
    };
    // ERROR_ALREADY_EXISTS goes with a successful open: CREATE_ALWAYS and OPEN_ALWAYS use it to
    // tell that the file was there before. CREATE_NEW on an existing file does fail, but its row
    // still names a text, to show that the refusal kept the old bytes.
    const Case cases[] = {
        {CREATE_NEW, false, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that a file made by one disposition cannot turn up as an
        // existing file in the next.
        ScratchFolder folder;
        std::wstring path = c.exists ? folder.MakeFile("f", "old") : folder / "f";
        // A value no row expects: a successful open must itself reset the last error to
        // ERROR_SUCCESS, not merely leave it alone.
        SetLastError(12345);
        HANDLE file = Create(path, c.disposition);
        EXPECT_EQ(GetLastError(), c.expectedError) << "disposition " << c.disposition << " exists " << c.exists;
        bool opens = c.expectedError == ERROR_SUCCESS || c.expectedError == ERROR_ALREADY_EXISTS;
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, opens) << "disposition " << c.disposition;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (c.expectedText != nullptr) {
            EXPECT_EQ(folder.ReadFile("f"), c.expectedText) << "disposition " << c.disposition;
        }
    }
}

// A path checked as a regular file may name a FIFO by the time it is opened:
// neither the open nor a read waits for a writer that never comes.
TEST(File, AFifoWithoutWriterHoldsNeitherTheOpenNorARead) {
    ScratchFolder folder;
    const std::wstring fifo = folder / "swapped.ovtemplate";
    ASSERT_EQ(::mkfifo((folder.Path() / "swapped.ovtemplate").c_str(), 0600), 0);
    // Runs on a thread of its own so that a blocked call can be noticed after ten seconds. An open
    // that is refused outright also passes, since the test is about not waiting and not about the
    // result.
    auto openAndRead = std::async(std::launch::async, [&] {
        HANDLE file = Create(fifo, OPEN_EXISTING, GENERIC_READ);
        if (file == INVALID_HANDLE_VALUE)
            return;
        char buffer[16];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
    });
    const bool ended = openAndRead.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The destructor of a future from std::async waits for its thread, so leaving with the open
    // still stuck would hang the whole run instead of failing this test.
    if (!ended) {
        // A writer lets the open go on, so that the test ends.
        const int writer = ::open((folder.Path() / "swapped.ovtemplate").c_str(), O_WRONLY | O_NONBLOCK);
        openAndRead.wait();
        ::close(writer);
    }
    EXPECT_TRUE(ended) << "the open or the read waited for a writer";

    // A regular file opens as ever: its reads wait for the disk as usual.
    HANDLE file = Create(folder.MakeFile("plain", "text"), OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // O_NONBLOCK must not remain set on the descriptor of a regular file, whatever the open does
    // to get past a FIFO.
    EXPECT_EQ(::fcntl(platform::FileDescriptorFromHandle(file), F_GETFL) & O_NONBLOCK, 0);
    CloseHandle(file);
}

TEST(File, ReadsWritesSeeksAndSetsTheEnd) {
    ScratchFolder folder;
    HANDLE file = Create(folder / "data.bin", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);

    LARGE_INTEGER position;
    position.QuadPart = 4;
    LARGE_INTEGER reached;
    ASSERT_TRUE(SetFilePointerEx(file, position, &reached, FILE_BEGIN));
    EXPECT_EQ(reached.QuadPart, 4);
    char buffer[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "456789");  // short at the end of the file
    // Without an OVERLAPPED, a read at the end of the file succeeds with a count of 0. The test of
    // reads at an offset expects ERROR_HANDLE_EOF in the same place.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);

    // Three back from the end of ten bytes is position 7, and SetEndOfFile cuts the file at the
    // current position, leaving 7 bytes.
    position.QuadPart = -3;
    ASSERT_TRUE(SetFilePointerEx(file, position, &reached, FILE_END));
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 7);

    // The position is still 7, so moving by -8 would lead to -1. The move is refused with an error
    // of its own.
    position.QuadPart = -8;
    EXPECT_FALSE(SetFilePointerEx(file, position, nullptr, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    // The low 32 bits alone would be 5, so a size or position cut to 32 bits anywhere on the way
    // would show up in the comparison below.
    position.QuadPart = (LONGLONG{1} << 32) + 5;  // beyond 4 GiB: a valid position, the length grows sparse
    ASSERT_TRUE(SetFilePointerEx(file, position, &reached, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, position.QuadPart);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // A closed handle is no longer valid, and closing it again must be reported rather than pass
    // unnoticed.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A read at the offset an OVERLAPPED names, as on a synchronous handle on
// Windows: the bytes there, fewer at the end, ERROR_HANDLE_EOF from the end on,
// and the position left behind the bytes read.
TEST(File, ReadAtAnOffsetReadsThereAndMovesThePositionBehind) {
    ScratchFolder folder;
    HANDLE file = Create(folder.MakeFile("f", "0123456789"), OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    struct Case {
        std::uint64_t offset;
        DWORD count;
        bool succeeds;
        std::string bytes;
        LONGLONG positionAfter;  // -1: unchanged
    };
    // A successful read leaves the position at the offset plus the bytes actually read: 3 + 4
    // gives 7, while 16 bytes asked for at 6 yield four and stop at 10. A read of no bytes
    // succeeds and still moves the position, to 2.
    const Case cases[] = {
        {3, 4, true, "3456", 7},
        {0, 10, true, "0123456789", 10},
        {6, 16, true, "6789", 10},  // short at the end
        {2, 0, true, "", 2},
        {10, 4, false, "", -1},  // at the end
        {(std::uint64_t{1} << 32) + 1, 4, false, "", -1},  // far beyond it, above 4 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " count " + std::to_string(c.count));
        LARGE_INTEGER position;
        position.QuadPart = 1;
        // No successful row ends at 1, so a read that failed to move the position would be caught.
        ASSERT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
        OVERLAPPED at = {};
        // The 64-bit offset travels in two halves. For the last row both are 1; if the high half
        // were ignored, the read would succeed at offset 1 and return "1234" instead of failing.
        at.Offset = static_cast<DWORD>(c.offset);
        at.OffsetHigh = static_cast<DWORD>(c.offset >> 32);
        char buffer[16] = {};
        // Starts at a count no row expects, so a failing read has to set it to 0 to match its
        // empty text.
        DWORD got = 99;
        EXPECT_EQ(ReadFile(file, buffer, c.count, &got, &at) != FALSE, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
        }
        EXPECT_EQ(std::string(buffer, got), c.bytes);
        // InternalHigh carries the number of bytes transferred, which is 0 after a failure as
        // well.
        EXPECT_EQ(at.InternalHigh, got);
        // Moving by 0 from the current position is the way to ask where the position stands
        // without changing it.
        position.QuadPart = 0;
        LARGE_INTEGER reached;
        ASSERT_TRUE(SetFilePointerEx(file, position, &reached, FILE_CURRENT));
        if (c.positionAfter >= 0) {
            EXPECT_EQ(reached.QuadPart, c.positionAfter);
        }
    }
    CloseHandle(file);

    // Positioned writes do not exist; a write-only handle reads nothing.
    HANDLE writer = Create(folder / "f", OPEN_EXISTING, GENERIC_WRITE);
    OVERLAPPED at = {};
    DWORD count = 0;
    char byte;
    EXPECT_FALSE(WriteFile(writer, "x", 1, &count, &at));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The file has bytes at offset 0, so this failure comes from the missing read access and not
    // from the end of the file.
    EXPECT_FALSE(ReadFile(writer, &byte, 1, &count, &at));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
}

// The position a read at an offset leaves is where the next call that uses
// the position starts: a read, a write, the end set there, a move from it.
TEST(File, CallsThatUseThePositionStartBehindTheLastReadAtAnOffset) {
    struct Case {
        const char* what;
        // Makes one call, or the few it needs, on a handle whose position is 5. It must leave the
        // handle open, since the loop closes it.
        std::function<void(HANDLE)> use;
        std::string contents;  // of the file afterwards
    };
    // Two bytes read at offset 3 leave the position at 5. From there a read returns "56", a write
    // replaces those two characters, setting the end keeps the first five, and a move by 2 arrives
    // at 7.
    const Case cases[] = {
        {"read",
         [](HANDLE file) {
             char buffer[2] = {};
             DWORD got = 0;
             EXPECT_TRUE(ReadFile(file, buffer, 2, &got, nullptr));
             EXPECT_EQ(std::string(buffer, got), "56");
         },
         "0123456789"},
        {"write",
         [](HANDLE file) {
             DWORD put = 0;
             EXPECT_TRUE(WriteFile(file, "xy", 2, &put, nullptr));
         },
         "01234xy789"},
        {"end", [](HANDLE file) { EXPECT_TRUE(SetEndOfFile(file)); }, "01234"},
        {"move",
         [](HANDLE file) {
             LARGE_INTEGER by;
             by.QuadPart = 2;
             LARGE_INTEGER reached;
             EXPECT_TRUE(SetFilePointerEx(file, by, &reached, FILE_CURRENT));
             EXPECT_EQ(reached.QuadPart, 7);
         },
         "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        HANDLE file = Create(folder.MakeFile("f", "0123456789"), OPEN_EXISTING);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        OVERLAPPED at = {};
        at.Offset = 3;
        char buffer[2] = {};
        DWORD got = 0;
        ASSERT_TRUE(ReadFile(file, buffer, 2, &got, &at));
        c.use(file);
        // Closed before the contents are compared, so that the text is that of a file no longer in
        // use.
        CloseHandle(file);
        EXPECT_EQ(folder.ReadFile("f"), c.contents);
    }
}

TEST(File, AccessTheHandleLacksIsDenied) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("f", "text");
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD count = 0;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Setting the end and flushing count as writing and are refused on a handle opened for reading
    // alone.
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_FALSE(FlushFileBuffers(reader));
    CloseHandle(reader);

    HANDLE writer = Create(path, OPEN_EXISTING, GENERIC_WRITE);
    char byte;
    EXPECT_FALSE(ReadFile(writer, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
}

TEST(File, ReadOnlyAttributeIsAFileWithoutOwnerWritePermission) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("locked.txt", "keep");
    std::wstring other = folder.MakeFile("other.txt");
    // FILE_ATTRIBUTE_NORMAL stands for the absence of other attributes, so it gives way to
    // FILE_ATTRIBUTE_READONLY below instead of being combined with it.
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
    MakeReadOnly(folder, "locked.txt");
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(folder.Path().wstring().c_str()), FILE_ATTRIBUTE_DIRECTORY);

    // Held for every user, as on Windows, even where the system would let root write.
    EXPECT_EQ(Create(path, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Create(path, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Replacing a file would destroy its contents just as deleting it would, so the read-only
    // target is protected even though the source may be moved.
    EXPECT_FALSE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Checked after all the refused calls together: CREATE_ALWAYS in particular must fail before
    // it empties the file.
    EXPECT_EQ(folder.ReadFile("locked.txt"), "keep");

    // The attribute bars writing, not reading, so an open that asks for GENERIC_READ alone still
    // succeeds.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
}

TEST(File, MissingFileAndMissingFolderAreDifferentErrors) {
    ScratchFolder folder;
    struct Case {
        std::wstring path;
        DWORD expected;
    };
    // What decides is whether the containing folder exists. If it does, the file is missing; if it
    // does not, the path is. An empty path counts as a missing path. Attributes, open and delete
    // must agree on the code.
    const Case cases[] = {
        {folder / "missing.txt", ERROR_FILE_NOT_FOUND},
        {folder / "no-folder/missing.txt", ERROR_PATH_NOT_FOUND},
        {L"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), c.expected);
        EXPECT_EQ(Create(c.path, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.expected);
        EXPECT_FALSE(DeleteFileW(c.path.c_str()));
        EXPECT_EQ(GetLastError(), c.expected);
    }
    EXPECT_EQ(Create(folder.Path().wstring(), OPEN_EXISTING, GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);  // a folder is no file
}

TEST(File, MoveReplacesATargetOnlyWhenAsked) {
    ScratchFolder folder;
    std::wstring source = folder.MakeFile("new.bin", "repaired");
    std::wstring target = folder.MakeFile("run.bin", "damaged");

    // The refused move has to leave the source in place, because the next call moves that same
    // file again, this time with leave to replace the target.
    EXPECT_FALSE(MoveFileW(source.c_str(), target.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder.ReadFile("run.bin"), "repaired");
    // A move leaves nothing behind under the old name, so asking for its attributes fails.
    EXPECT_EQ(GetFileAttributesW(source.c_str()), INVALID_FILE_ATTRIBUTES);

    std::wstring backup = folder / "run - Backup.bin";
    EXPECT_TRUE(MoveFileW(target.c_str(), backup.c_str()));
    EXPECT_EQ(folder.ReadFile("run - Backup.bin"), "repaired");
}

TEST(File, CreateDirectoryMakesOneFolderWhereNothingStands) {
    ScratchFolder folder;
    folder.MakeFile("file");
    struct Case {
        std::wstring path;
        DWORD expected;  // ERROR_SUCCESS: made
    };
    // The order of the rows matters: the first makes the folder that the second then finds in its
    // way. The last shows that a missing parent is an error and is not made along the way.
    const Case cases[] = {
        {folder / "made", ERROR_SUCCESS},
        {folder / "made", ERROR_ALREADY_EXISTS},
        {folder / "file", ERROR_ALREADY_EXISTS},
        {folder / "missing/made", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Keeps a code left by an earlier row from passing for the one this row expects. Rows that
        // succeed do not compare the last error.
        SetLastError(12345);
        EXPECT_EQ(CreateDirectoryW(c.path.c_str(), nullptr) != FALSE, c.expected == ERROR_SUCCESS);
        if (c.expected != ERROR_SUCCESS)
            EXPECT_EQ(GetLastError(), c.expected) << platform::WideToUtf8(c.path);
    }
    EXPECT_EQ(GetFileAttributesW((folder / "made").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(folder.ReadFile("file"), "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

// Room reserved beyond a file's end leaves its size and bytes as they are,
// and room the disk cannot give (a petabyte) fails there, before anything
// is written; an allocation short of the end cuts the file there, as on
// Windows.
TEST(File, AllocationReservesRoomBeyondTheEndOrCutsTheFile) {
    ScratchFolder folder;
    const HANDLE file = Create(folder.MakeFile("f", "old bytes"), OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILE_ALLOCATION_INFO room{};
    // One mebibyte, far more than the nine bytes the file holds, so the request lies beyond its
    // end and must not show in its size.
    room.AllocationSize.QuadPart = 1 << 20;
    EXPECT_TRUE(SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room));
    EXPECT_EQ(folder.ReadFile("f"), "old bytes");
    struct stat info {};
    ASSERT_EQ(::stat((folder.Path() / "f").c_str(), &info), 0);
    // st_blocks counts units of 512 bytes, so the reserved mebibyte appears as at least 2048 of
    // them although the file's length has not changed.
    EXPECT_GE(info.st_blocks * 512, 1 << 20) << "the room is the file's";

    room.AllocationSize.QuadPart = LONGLONG{1} << 50;
    EXPECT_FALSE(SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(folder.ReadFile("f"), "old bytes");

    // Less than the nine bytes present, so this cuts the file after its third byte: "old bytes"
    // becomes "old".
    room.AllocationSize.QuadPart = 3;
    EXPECT_TRUE(SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room));
    EXPECT_EQ(folder.ReadFile("f"), "old");
    // The buffer and its size are the same as before, so it is the information class that gets
    // refused here.
    EXPECT_FALSE(SetFileInformationByHandle(file, FileBasicInfo, &room, sizeof room));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(file);
}

}  // namespace win32_platform_file_test
