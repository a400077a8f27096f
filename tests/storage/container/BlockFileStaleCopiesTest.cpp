// The copies that no commit lists, as a scan of the file sees them: a mark
// that cannot be written is written by the next commit; while copies may lie
// unmarked the file is longer than its directory, and an open that finds it
// so marks them; until a commit has marked the copies it gave up, the list
// of the records it wrote lies live ahead of its directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/TraceFileImage.h"
#include "tests/support/HookedMemoryFile.h"

namespace block_file_stale_copies_test {
namespace {

using DM::StorageResult;
using test::Bytes;
using test::Filler;

[[noreturn]] void Fail() { throw new io::FileException(io::FileResult::HardwareError, L"injected fault"); }

// Records 1 to 4 (XML blocks) and a data block, each 200 bytes, closed.
std::shared_ptr<test::MemoryDisk> ClosedRecords() {
    auto disk = test::MakeDisk();
    auto file = test::MakeBlockFile(disk);
    EXPECT_EQ(file->Open(L"t", true, false), StorageResult::Ok);
    for (std::uint8_t k = 1; k <= 5; ++k) {
        DM::BlockData block = test::MakeBlock(Filler(200, k), DM::kCompressionNone,
                                              k == 5 ? std::uint32_t{4} : std::uint32_t{DM::kBlockTypeXml});
        EXPECT_EQ(file->WriteBlock(block), StorageResult::Ok);
    }
    EXPECT_EQ(file->Close(false), StorageResult::Ok);
    return disk;
}

StorageResult Rewrite(DM::BlockFile& file, std::uint32_t id, std::size_t size, std::uint8_t seed) {
    DM::BlockData block = test::MakeBlock(Filler(size, seed), DM::kCompressionNone, DM::kBlockTypeXml, id);
    return file.WriteBlock(block);
}

std::uint64_t DirectoryOffsetOf(const Bytes& bytes) {
    DM::FileHeader header;
    std::copy(bytes.begin(), bytes.begin() + DM::FileHeader::kSize, header.GetBytes());
    return header.GetDirectoryOffset();
}

std::uint64_t DirectoryEndOf(const Bytes& bytes) {
    std::uint64_t at = DirectoryOffsetOf(bytes);
    return at + DM::BlockHeader::Decode(bytes.data() + at)->GetExtent();
}

// The live copies of each block that a scan of the bytes finds (the
// directories left out), by id: their offsets.
std::map<std::uint32_t, std::vector<std::uint64_t>> LiveCopies(const Bytes& bytes) {
    std::map<std::uint32_t, std::vector<std::uint64_t>> copies;
    for (const test::ScannedBlock& block : test::ScanLiveBlocks(bytes))
        copies[block.id].push_back(block.offset);
    return copies;
}

// The live directory blocks a scan finds, by offset: what they list, and
// where they end.
struct FoundDirectory {
    DM::BlockDirectory contents;
    std::uint64_t end;
};

std::map<std::uint64_t, FoundDirectory> LiveDirectories(const Bytes& bytes) {
    std::map<std::uint64_t, FoundDirectory> found;
    DM::ZstdCompression zstd;
    for (std::size_t at = DM::FileHeader::kSize; at + DM::BlockHeader::kSize <= bytes.size(); ++at) {
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(bytes.data() + at);
        if (!header || header->mark != DM::BlockHeader::kLiveMark || header->type != DM::kBlockTypeDirectory ||
            header->GetExtent() > bytes.size() - at)
            continue;
        Bytes raw(header->rawSize);
        if (!zstd.Decompress(raw.data(), header->rawSize, bytes.data() + at + DM::BlockHeader::kSize,
                             header->storedSize))
            continue;
        if (std::optional<DM::BlockDirectory> directory = DM::BlockDirectory::Decode(raw.data(), header->rawSize))
            found[at] = {*directory, at + header->GetExtent()};
    }
    return found;
}

// The process of a session: once killAtHeader is set, it ends right after
// the next header write; after Kill or that, no change reaches the disk.
struct Process {
    bool killAtHeader = false;
    bool dead = false;

    std::unique_ptr<io::IFile> File(std::shared_ptr<test::MemoryDisk> disk) {
        return std::make_unique<test::HookedMemoryFile>(
            disk, [this](test::FileCall call, std::uint64_t position, std::uint32_t count) {
                if (dead)
                    Fail();
                if (killAtHeader && call == test::FileCall::Write && position == 0 && count == DM::FileHeader::kSize)
                    dead = true;  // this write reaches the disk, no later one
            });
    }
    void Kill() { dead = true; }
};

// Every mark write fails while failMarks is set: the commits still succeed,
// the marks are owed, and the next commit whose marks go through writes them.
TEST(StaleCopyMarks, AMarkThatCannotBeWrittenIsWrittenByTheNextCommit) {
    auto disk = ClosedRecords();
    bool failMarks = false;
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion,
                       std::make_unique<test::HookedMemoryFile>(
                           disk, [&](test::FileCall call, std::uint64_t, std::uint32_t count) {
                               if (failMarks && call == test::FileCall::Write && count == 2)
                                   Fail();
                           }));
    ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
    failMarks = true;
    ASSERT_EQ(Rewrite(file, 1, 300, 11), StorageResult::Ok);
    ASSERT_EQ(file.Commit(), StorageResult::Ok);
    EXPECT_EQ(LiveCopies(disk->bytes)[1].size(), 2u) << "the old copy is left live";
    EXPECT_GT(disk->bytes.size(), DirectoryEndOf(disk->bytes)) << "the file tells that it holds one";

    failMarks = false;
    ASSERT_EQ(Rewrite(file, 2, 300, 12), StorageResult::Ok);
    ASSERT_EQ(file.Commit(), StorageResult::Ok);
    for (const auto& [id, offsets] : LiveCopies(disk->bytes))
        EXPECT_EQ(offsets.size(), 1u) << "block " << id;
    EXPECT_EQ(disk->bytes.size(), DirectoryEndOf(disk->bytes));
    EXPECT_EQ(file.Close(false), StorageResult::Ok);
}

// A session writes copies into free space and gives copies up, and ends
// before its commit marks them (a kill after its header, or before it): the
// file is longer than its directory, and a writable open marks every copy
// that no commit lists, the old directory and the list of records among
// them. A read-only open changes nothing.
TEST(StaleCopyMarks, AnOpenAfterAKillMarksTheCopiesThatNoCommitLists) {
    for (bool headerWritten : {false, true}) {
        SCOPED_TRACE(headerWritten ? "killed after the header" : "killed before the header");
        auto disk = ClosedRecords();
        Process process;
        {
            DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, process.File(disk));
            ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
            ASSERT_EQ(file.DeleteBlock(3), StorageResult::Ok);  // free space to write into
            ASSERT_EQ(file.Commit(), StorageResult::Ok);
            ASSERT_EQ(Rewrite(file, 1, 150, 21), StorageResult::Ok);  // into record 3's old place
            ASSERT_EQ(Rewrite(file, 2, 150, 22), StorageResult::Ok);
            process.killAtHeader = headerWritten;
            if (headerWritten)
                EXPECT_NE(file.Commit(), StorageResult::Ok);
            process.Kill();
            file.Close(false);
        }
        const Bytes left = disk->bytes;
        EXPECT_GT(left.size(), DirectoryEndOf(left));
        EXPECT_EQ(LiveCopies(left)[1].size(), 2u);
        EXPECT_EQ(LiveCopies(left)[2].size(), 2u);
        EXPECT_EQ(LiveDirectories(left).size(), headerWritten ? 3u : 1u) << "the old directory and a list";

        auto reader = test::MakeBlockFile(disk);
        ASSERT_EQ(reader->Open(L"t", false, true), StorageResult::Ok);
        EXPECT_EQ(reader->Close(false), StorageResult::Ok);
        EXPECT_EQ(disk->bytes, left) << "a read-only open changes nothing";

        auto writer = test::MakeBlockFile(disk);
        ASSERT_EQ(writer->Open(L"t", false, false), StorageResult::Ok);
        for (const auto& [id, offsets] : LiveCopies(disk->bytes))
            EXPECT_EQ(offsets.size(), 1u) << "block " << id;
        EXPECT_EQ(LiveDirectories(disk->bytes).size(), 1u) << "the header's directory alone";
        DM::BlockData block(0, 0);
        ASSERT_EQ(writer->ReadBlock(1, block), StorageResult::Ok);
        EXPECT_EQ(test::ContentsOf(block), headerWritten ? Filler(150, 21) : Filler(200, 1));
        EXPECT_EQ(writer->Close(false), StorageResult::Ok);
    }
}

// Killed right after its header, a commit leaves the copies it gave up live;
// the list of the records it wrote lies live a byte or more ahead of its
// directory, naming their new copies. A commit that ends leaves none.
TEST(StaleCopyMarks, UntilACommitHasMarkedWhatItGaveUpTheListOfItsRecordsLiesAheadOfItsDirectory) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed after the header" : "not killed");
        auto disk = ClosedRecords();
        Process process;
        {
            DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, process.File(disk));
            ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
            ASSERT_EQ(file.DeleteBlock(4), StorageResult::Ok);  // free space for a copy and the list
            ASSERT_EQ(file.Commit(), StorageResult::Ok);
            process.killAtHeader = killed;
            ASSERT_EQ(Rewrite(file, 1, 120, 31), StorageResult::Ok);
            ASSERT_EQ(Rewrite(file, 2, 400, 32), StorageResult::Ok);
            file.Commit();
            file.Close(false);
        }
        const std::uint64_t directory = DirectoryOffsetOf(disk->bytes);
        std::map<std::uint64_t, FoundDirectory> live = LiveDirectories(disk->bytes);
        std::map<std::uint32_t, std::vector<std::uint64_t>> copies = LiveCopies(disk->bytes);
        if (!killed) {
            EXPECT_EQ(live.size(), 1u);
            for (const auto& [id, offsets] : copies)
                EXPECT_EQ(offsets.size(), 1u) << "block " << id;
            continue;
        }
        EXPECT_EQ(copies[1].size(), 2u);
        EXPECT_EQ(copies[2].size(), 2u);
        std::optional<DM::BlockDirectory> committed = test::DirectoryOf(disk->bytes);
        ASSERT_TRUE(committed);
        auto lists = std::count_if(live.begin(), live.end(), [&](const auto& found) {
            const DM::BlockDirectory& list = found.second.contents;
            if (!list.freeAreas.empty() || list.blocks.size() != 2 || found.second.end >= directory)
                return false;
            for (const DM::DirectoryEntry& entry : list.blocks) {
                auto listed = std::find_if(committed->blocks.begin(), committed->blocks.end(),
                                           [&](const DM::DirectoryEntry& e) { return e.id == entry.id; });
                if (listed == committed->blocks.end() || listed->offset != entry.offset)
                    return false;
            }
            return true;
        });
        EXPECT_EQ(lists, 1) << "the list of records 1 and 2 at their new copies";
    }
}

}  // namespace
}  // namespace block_file_stale_copies_test
