// The file layer on real files in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/LongPath.h"
#include "platform/win32/windows.h"
#include "storage/container/BlockFile.h"
#include "storage/container/File.h"
#include "storage/container/Win32FileException.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/MemoryFile.h"

namespace file_layer_test {

namespace {

using io::FileResult;

// Gives the suite its own name; m_folder and PathOf, which places a name in that folder, come from
// the base.
class FileLayer : public test::TraceFolder {};

// Runs call and gives the code of the FileException it throws (deleting
// it), or nothing when it throws none.
template <class Call>
std::optional<FileResult> ThrownCode(Call call, std::wstring* message = nullptr) {
    try {
        call();
    } catch (io::FileException* exception) {
        // The exception arrives as a pointer that the catcher must free, so the code and the text
        // are copied out before the delete ends their life. The message is left untouched when
        // nothing is thrown.
        FileResult code = exception->code;
        if (message)
            *message = exception->message;
        delete exception;
        return code;
    }
    return std::nullopt;
}

TEST_F(FileLayer, OpeningAnOpenFileFailsAndKeepsTheFirstFile) {
    io::File file;
    ASSERT_TRUE(file.Open(PathOf("a").c_str(), true, false, nullptr));
    io::FileException result;
    // A refused open is reported through the result and the return value. Its message stays empty,
    // unlike the failures further down that carry the system's text.
    EXPECT_FALSE(file.Open(PathOf("b").c_str(), true, false, &result));
    EXPECT_EQ(result.code, FileResult::AlreadyOpen);
    EXPECT_TRUE(result.message.empty());
    EXPECT_TRUE(file.IsOpen());
    // The write goes through the first handle, which shows that the refused open did not close or
    // replace it.
    file.Write("x", 1);
    EXPECT_EQ(file.GetLength(), 1u);
    // Both opens ask for creation, so a check made after the system call would leave an empty "b"
    // behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "b"));
}

TEST_F(FileLayer, WritableOpensAreExclusiveAndReadersShare) {
    struct Case {
        bool firstReadOnly;
        bool secondReadOnly;
        FileResult second;
    };
    // Two readers are the one pair that may coexist; a writable open on either side makes the
    // second open fail.
    const Case cases[] = {
        {true, true, FileResult::None},
        {true, false, FileResult::SharingViolation},
        {false, true, FileResult::SharingViolation},
        {false, false, FileResult::SharingViolation},
    };
    // The file must exist before the table runs, because its opens do not create. The maker is
    // closed first, since its writable handle would make them fail.
    io::File maker;
    ASSERT_TRUE(maker.Open(PathOf("shared").c_str(), true, false, nullptr));
    maker.Close();
    for (const Case& c : cases) {
        // Both files live for one case. The readers of the first case, if still open, would make
        // the writable first open of the third case fail.
        io::File first, second;
        ASSERT_TRUE(first.Open(PathOf("shared").c_str(), false, c.firstReadOnly, nullptr));
        // Starts at None, so the case that succeeds compares equal even if Open leaves the result
        // alone.
        io::FileException result(FileResult::None, L"");
        bool opened = second.Open(PathOf("shared").c_str(), false, c.secondReadOnly, &result);
        EXPECT_EQ(opened, c.second == FileResult::None);
        EXPECT_EQ(result.code, c.second) << "first read-only " << c.firstReadOnly << ", second read-only "
                                         << c.secondReadOnly;
    }
}

TEST_F(FileLayer, ReadingStopsAtTheEndAndEmptyTransfersCallNothing) {
    io::File file;
    char buffer[16] = {};
    // Nothing is open: a system call would fail.
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    file.Write(buffer, 0);

    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    file.Write("hello", 5);
    file.Seek(0);
    // Asks for 16 bytes where 5 remain: a short count marks the end, and the next read gives 0
    // instead of throwing.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

// The positioned read, on a real file and through the seek and read that any
// other file falls back to: the same bytes, ends and positions.
TEST_F(FileLayer, ReadingAtAPositionStopsAtTheEndAndLeavesThePositionBehind) {
    struct Case {
        std::uint64_t position;
        std::uint32_t count;
        std::string bytes;
    };
    // The length of bytes is also the expected count. Reading 3 at position 2 of "hello world"
    // gives "llo" and leaves the position at 5. The last case would read "lo w" from position 3 if
    // its position were cut to 32 bits.
    const Case cases[] = {
        {2, 3, "llo"},
        {0, 16, "hello world"},  // short at the end
        {11, 4, ""},              // at the end: no error
        {0x1'0000'0003, 4, ""},   // far beyond it
    };
    io::File real;
    ASSERT_TRUE(real.Open(PathOf("f").c_str(), true, false, nullptr));
    auto disk = std::make_shared<test::MemoryDisk>();
    test::MemoryFile fallback(disk);
    ASSERT_TRUE(fallback.Open(L"f", true, false, nullptr));
    // The casts give both list elements one type, which the loop needs to deduce the list.
    for (io::IFile* file : {static_cast<io::IFile*>(&real), static_cast<io::IFile*>(&fallback)}) {
        SCOPED_TRACE(file == &real ? "real file" : "seek and read");
        file->Write("hello world", 11);
        for (const Case& c : cases) {
            char buffer[16] = {};
            std::uint32_t got = file->ReadAt(c.position, buffer, c.count);
            EXPECT_EQ(std::string(buffer, got), c.bytes) << "at " << c.position;
            // The position follows the bytes really read, not those asked for: 0 + 11 after the
            // short read, and 0x1'0000'0003 itself after the empty one.
            EXPECT_EQ(file->GetPosition(), c.position + got) << "at " << c.position;
        }
        // Position 4 differs from the 1 asked for below, so an empty read that still did its seek
        // would show.
        file->Seek(4);
        char buffer[4];
        EXPECT_EQ(file->ReadAt(1, buffer, 0), 0u);
        EXPECT_EQ(file->GetPosition(), 4u) << "an empty read moves nothing";
        // With the file closed, a read of zero bytes must return before it touches the handle,
        // while a read of one byte must reach it and throw.
        file->Close();
        EXPECT_EQ(file->ReadAt(0, buffer, 0), 0u) << "an empty read calls nothing";
        EXPECT_TRUE(ThrownCode([&] { file->ReadAt(0, buffer, 1); })) << "a failing read throws";
    }
}

TEST_F(FileLayer, LengthsAndPositionsUseAllSixtyFourBits) {
    io::File file;
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    file.SetLength(10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Setting the length also moves the position to the new end.
    EXPECT_EQ(file.GetPosition(), 10u);
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    // Win32's SetFilePointer returns the low half of the position, and all ones there is also its
    // failure value, so this valid seek must not be taken for a failed one. Seeking past the end
    // does not lengthen the file, which stays at 3 bytes.
    file.Seek(0x1'FFFF'FFFF);  // the low 32 bits all ones
    EXPECT_EQ(file.GetPosition(), 0x1'FFFF'FFFFu);
    EXPECT_EQ(file.GetLength(), 3u);
    file.Flush();
}

TEST_F(FileLayer, CreatingReplacesAnExistingFile) {
    io::File file;
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    file.Write("old contents", 12);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    file.Close();  // closing a closed file does nothing
    // Creating over the 12 bytes written above must succeed and empty the file.
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(FileLayer, FailuresCarryTheMappedCodeAndTheSystemsText) {
    io::File file;
    io::FileException result;
    EXPECT_FALSE(file.Open(PathOf("missing").c_str(), false, true, &result));
    EXPECT_EQ(result.code, FileResult::FileNotFound);
    EXPECT_FALSE(result.message.empty());
    EXPECT_FALSE(file.IsOpen());

    // Created and closed first, then reopened read-only, so that the open succeeds and the write
    // is what fails.
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    file.Close();
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), false, true, nullptr));
    std::wstring message;
    // Read and write failures have no result parameter and are thrown. The test asks for some code
    // other than None and does not fix which.
    std::optional<FileResult> thrown = ThrownCode([&] { file.Write("x", 1); }, &message);
    ASSERT_TRUE(thrown);
    EXPECT_NE(*thrown, FileResult::None);
    EXPECT_FALSE(message.empty());
    // Abort leaves the file closed even after a failed write; GetLength then has no open file and
    // throws.
    file.Abort();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(ThrownCode([&] { file.GetLength(); }));
}

TEST(Win32FileException, Win32ErrorsMapToFileResults) {
    struct Case {
        DWORD error;
        FileResult result;
    };
    // Several errors share one result, so the mapping cannot be reversed: both disk-full errors
    // give DiskFull, and an invalid handle counts as FileNotFound. ERROR_MORE_DATA gives Generic,
    // just as ERROR_GEN_FAILURE does.
    const Case cases[] = {
        {ERROR_SUCCESS, FileResult::None},
        {ERROR_FILE_NOT_FOUND, FileResult::FileNotFound},
        {ERROR_INVALID_HANDLE, FileResult::FileNotFound},
        {ERROR_PATH_NOT_FOUND, FileResult::BadPath},
        {ERROR_FILENAME_EXCED_RANGE, FileResult::BadPath},
        {ERROR_DIRECTORY, FileResult::BadPath},
        {ERROR_TOO_MANY_OPEN_FILES, FileResult::TooManyOpenFiles},
        {ERROR_ACCESS_DENIED, FileResult::AccessDenied},
        {ERROR_ALREADY_EXISTS, FileResult::AccessDenied},
        {ERROR_BAD_EXE_FORMAT, FileResult::InvalidFile},
        {ERROR_DIR_NOT_EMPTY, FileResult::DirectoryInUse},
        {ERROR_IO_PENDING, FileResult::HardwareError},
        {ERROR_NEGATIVE_SEEK, FileResult::BadSeek},
        {ERROR_SHARING_VIOLATION, FileResult::SharingViolation},
        {ERROR_LOCK_FAILED, FileResult::LockViolation},
        {ERROR_HANDLE_EOF, FileResult::EndOfFile},
        {ERROR_DISK_FULL, FileResult::DiskFull},
        {ERROR_HANDLE_DISK_FULL, FileResult::DiskFull},
        {ERROR_NO_SPOOL_SPACE, FileResult::NoSpoolSpace},
        {ERROR_GEN_FAILURE, FileResult::Generic},
        {ERROR_MORE_DATA, FileResult::Generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io::FileResultFromWin32Error(c.error), c.result) << "error " << c.error;
}

TEST(Win32FileException, TakesTheCallingThreadsLastErrorAndItsText) {
    // The constructor takes no argument and reads the thread's last error, so nothing that could
    // change that value may come between the two lines.
    SetLastError(ERROR_SHARING_VIOLATION);
    io::Win32FileException sharing;
    EXPECT_EQ(sharing.code, FileResult::SharingViolation);
    EXPECT_FALSE(sharing.message.empty());

    // Success is a valid input too: it gives None and an empty text, not the system's wording for
    // success.
    SetLastError(ERROR_SUCCESS);
    io::Win32FileException none;
    EXPECT_EQ(none.code, FileResult::None);
    EXPECT_TRUE(none.message.empty());

    SetLastError(ERROR_ACCESS_DENIED);
    std::optional<FileResult> thrown = ThrownCode([] { io::ThrowLastError(); });
    // An empty optional differs from every code, so this also fails if nothing was thrown.
    EXPECT_EQ(thrown, FileResult::AccessDenied);
}

TEST(LongPath, StrippingRemovesOnlyTheLongPathPrefix) {
    struct Case {
        const wchar_t* path;
        const wchar_t* stripped;
    };
    // The UNC form is more than a removal: its prefix, matched in either case, becomes the two
    // leading backslashes of a share path. Paths without the prefix, the empty one included, come
    // back unchanged.
    const Case cases[] = {
        {LR"(\\?\C:\dir\f)", LR"(C:\dir\f)"},
        {LR"(\\?\UNC\srv\s\f)", LR"(\\srv\s\f)"},
        {LR"(\\?\unc\srv\s\f)", LR"(\\srv\s\f)"},
        {LR"(\\srv\s\f)", LR"(\\srv\s\f)"},
        {L"/home/user/f", L"/home/user/f"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io::StripLongPathPrefix(c.path), c.stripped) << c.path;
}

TEST_F(FileLayer, PathsNormaliseToOneAbsoluteForm) {
    std::filesystem::create_directory(m_folder / "sub");
    io::File file;
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), true, false, nullptr));
    // The relative paths below resolve against the working directory, which is one for the whole
    // process.
    std::filesystem::current_path(m_folder);
    const std::wstring expected = PathOf("f");
    for (const wchar_t* path : {L"f", L"./f", L"sub/../f", L"sub//..//f"})
        EXPECT_EQ(io::NormalizePath(path), expected) << path;
    // Normalising a path that is already normal must change nothing, so callers may do it twice.
    EXPECT_EQ(io::NormalizePath(expected.c_str()), expected);
    EXPECT_EQ(io::MakeLongPath(L"sub/../f"), expected);
    // A file that does not exist yet still gets its absolute form.
    EXPECT_EQ(io::NormalizePath(L"sub/new"), PathOf("sub/new"));
}

TEST_F(FileLayer, PathsLongerThanTwoHundredSixtyCharactersOpen) {
    // Two names of 150 characters pass the 260 of MAX_PATH together, while each stays below the
    // 255 that common file systems allow for one name.
    std::filesystem::path folder = m_folder / std::string(150, 'a') / std::string(150, 'b');
    std::filesystem::create_directories(folder);
    std::wstring path = (folder / "trace.ovtrace").wstring();
    ASSERT_GT(path.size(), 300u);
    io::File file;
    ASSERT_TRUE(file.Open(path.c_str(), true, false, nullptr));
    file.Write("x", 1);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(folder / "trace.ovtrace"), 1u);
}

// The block file's fallback to reading rests on the sharing codes of real files.
TEST_F(FileLayer, ABlockFileOpenElsewhereOpensReadOnly) {
    std::wstring path = PathOf("t.ovtrace");
    {
        // The inner scope destroys the writing block file before the path is opened again; its
        // writable handle would shut out the reader below.
        DM::BlockFile made(DM::kTraceFileMagics, DM::kTraceFileVersion);
        ASSERT_EQ(made.Open(path.c_str(), true, false), DM::StorageResult::Ok);
        DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
        std::fill_n(block.Resize(100), 100, 42);
        ASSERT_EQ(made.WriteBlock(block), DM::StorageResult::Ok);
        EXPECT_EQ(made.GetPath(), path);
    }
    // Stays open to the end of the test. It shares with other readers but not with a writer, so
    // the block file's writable open meets a sharing violation.
    io::File reader;
    ASSERT_TRUE(reader.Open(path.c_str(), false, true, nullptr));
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    // Asks for a writable open and still gets Ok, so a caller has to ask IsReadOnly to learn what
    // it was given.
    ASSERT_EQ(file.Open(path.c_str(), false, false), DM::StorageResult::Ok);
    EXPECT_TRUE(file.IsReadOnly());
    // The type and compression given here are placeholders for the read to replace. The first
    // block written has id 1.
    DM::BlockData block(0, 0);
    ASSERT_EQ(file.ReadBlock(1, block), DM::StorageResult::Ok);
    EXPECT_EQ(block.GetSize(), 100u);
    // Index 99 is the last of the 100 bytes, so a payload cut short would show here.
    EXPECT_EQ(block.GetData()[99], 42);
}

}  // namespace

}  // namespace file_layer_test
