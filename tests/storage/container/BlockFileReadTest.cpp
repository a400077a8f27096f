// Reading blocks from real files: header and payload come in one positioned
// read bounded by the next block, so block sizes around that read's limit,
// blocks next to free areas and in front of the directory, and files that
// shrink while open are what can go wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "storage/container/BlockFile.h"
#include "tests/storage/TraceFileImage.h"
#include "tests/storage/TraceFileSupport.h"

namespace block_file_read_test {

namespace {

using DM::StorageResult;
using test::Bytes;

constexpr std::size_t kReadAhead = DM::BlockFile::kReadAhead;

class BlockFileRead : public test::TraceFolder {
protected:
    void SetUp() override {
        test::TraceFolder::SetUp();
        m_path = PathOf("t.ovtrace");
    }

    // Writes blocks of the given contents (stored as they are, so a block
    // takes 20 bytes more than its contents) in order and closes the file:
    // id -> contents.
    std::map<std::uint32_t, Bytes> WriteFile(const std::vector<Bytes>& contents) {
        std::map<std::uint32_t, Bytes> written;
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        EXPECT_EQ(file.Open(m_path.c_str(), true, false), StorageResult::Ok);
        for (const Bytes& bytes : contents) {
            DM::BlockData block = test::MakeBlock(bytes);
            EXPECT_EQ(file.WriteBlock(block), StorageResult::Ok);
            written[block.GetId()] = bytes;
        }
        EXPECT_EQ(file.Close(false), StorageResult::Ok);
        return written;
    }

    std::wstring m_path;
};

StorageResult Read(DM::BlockFile& file, std::uint32_t id, Bytes& contents) {
    DM::BlockData block(0, 0);
    StorageResult read = file.ReadBlock(id, block);
    contents = read == StorageResult::Ok ? test::ContentsOf(block) : Bytes{};
    return read;
}

TEST_F(BlockFileRead, BlocksOfEverySizeAroundTheReadAheadReadWhole) {
    std::vector<Bytes> contents;
    std::uint8_t seed = 1;
    for (std::size_t extent : {std::size_t{21}, kReadAhead - 1, kReadAhead, kReadAhead + 1, 2 * kReadAhead + 7, std::size_t{64}})
        contents.push_back(test::Filler(extent - DM::BlockHeader::kSize, seed++));
    std::map<std::uint32_t, Bytes> expected = WriteFile(contents);

    // Deleting leaves free areas behind blocks; the last block then ends at
    // the directory (read-only) or at the end of the file (writable).
    {
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        ASSERT_EQ(file.Open(m_path.c_str(), false, false), StorageResult::Ok);
        for (std::uint32_t id : {2u, 5u}) {
            ASSERT_EQ(file.DeleteBlock(id), StorageResult::Ok);
            expected.erase(id);
        }
        ASSERT_EQ(file.Close(false), StorageResult::Ok);
    }
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        ASSERT_EQ(file.Open(m_path.c_str(), false, readOnly), StorageResult::Ok);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [id, bytes] : expected) {
                Bytes read;
                EXPECT_EQ(Read(file, id, read), StorageResult::Ok) << "block " << id;
                EXPECT_EQ(read, bytes) << "block " << id;
            }
        }
        ASSERT_EQ(file.Close(false), StorageResult::Ok);
    }
}

// The file is cut by someone else while a reader has it open and knows its
// old length: every block that lost a byte reads as corrupt, at once and
// again, and the others still read.
TEST_F(BlockFileRead, AFileThatShrankUnderTheReaderReportsTheLostBlocksCorrupt) {
    const std::vector<Bytes> contents = {test::Filler(100, 1), test::Filler(kReadAhead + 100, 2),
                                         test::Filler(300, 3)};
    std::map<std::uint32_t, Bytes> expected = WriteFile(contents);
    const std::uint64_t second = 40 + 20 + 100;  // offsets of the block headers
    const std::uint64_t third = second + 20 + kReadAhead + 100;
    struct Case {
        const char* name;
        std::uint64_t cutAt;
        std::uint32_t firstLost;  // blocks from this id on are cut
    };
    const Case cases[] = {
        {"inside the last payload", third + 20 + 299, 3},
        {"inside the last header", third + 7, 3},
        {"inside the first read of a large block", second + 1000, 2},
        {"inside the rest of a large block", second + kReadAhead + 50, 2},
        {"right behind the first block", second, 2},
    };
    const std::uintmax_t fullSize = std::filesystem::file_size(m_folder / "t.ovtrace");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        ASSERT_EQ(file.Open(m_path.c_str(), false, true), StorageResult::Ok);
        Bytes read;
        ASSERT_EQ(Read(file, 1, read), StorageResult::Ok);
        std::filesystem::resize_file(m_folder / "t.ovtrace", c.cutAt);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [id, bytes] : expected) {
                StorageResult result = Read(file, id, read);
                EXPECT_EQ(result, id >= c.firstLost ? StorageResult::Corrupt : StorageResult::Ok) << "block " << id;
                if (result == StorageResult::Ok) {
                    EXPECT_EQ(read, bytes) << "block " << id;
                }
            }
        }
        ASSERT_EQ(file.Close(false), StorageResult::Ok);
        WriteFile(contents);  // whole again for the next case
        ASSERT_EQ(std::filesystem::file_size(m_folder / "t.ovtrace"), fullSize);
    }
}

}  // namespace

}  // namespace block_file_read_test
