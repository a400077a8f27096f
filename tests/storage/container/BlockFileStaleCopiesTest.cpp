// The copies that no commit lists, as a scan of the file sees them: a record
// copy carries no mark until its commit; a mark that cannot be written is
// written by the next commit; while copies may lie unmarked the file is
// longer than its directory, and an open that finds it so marks them; until
// a commit has marked the copies it gave up, the list of the records it
// wrote lies live ahead of its directory, naming the header that commits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "storage/container/RecordList.h"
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

bool IsHeaderWrite(test::FileCall call, std::uint64_t position, std::uint32_t count) {
    return call == test::FileCall::Write && position == 0 && count == DM::FileHeader::kSize;
}

// The process of a session: once killAtHeader is set, it ends right after
// the next header write; once killAtFlush is set, at the next flush (the one
// before a commit's header); after Kill or either, no change reaches the disk.
struct Process {
    bool killAtHeader = false;
    bool killAtFlush = false;
    bool dead = false;

    std::unique_ptr<io::IFile> File(std::shared_ptr<test::MemoryDisk> disk) {
        return std::make_unique<test::HookedMemoryFile>(
            disk, [this](test::FileCall call, std::uint64_t position, std::uint32_t count) {
                if (dead || (killAtFlush && call == test::FileCall::Flush)) {
                    dead = true;
                    Fail();
                }
                if (killAtHeader && IsHeaderWrite(call, position, count))
                    dead = true;  // this write reaches the disk, no later one
            });
    }
    void Kill() { dead = true; }
};

// A record's new copy reaches the file without a mark: a scan finds only the
// copy of the last commit, while the file reads, rewrites and deletes the
// new one as any other. The commit marks it live.
TEST(StaleCopyMarks, ARecordCopyCarriesNoMarkUntilItsCommit) {
    auto disk = ClosedRecords();
    auto file = test::MakeBlockFile(disk);
    ASSERT_EQ(file->Open(L"t", false, false), StorageResult::Ok);
    const auto before = LiveCopies(disk->bytes);
    ASSERT_EQ(Rewrite(*file, 1, 150, 41), StorageResult::Ok);
    ASSERT_EQ(Rewrite(*file, 2, 150, 42), StorageResult::Ok);
    ASSERT_EQ(Rewrite(*file, 2, 160, 43), StorageResult::Ok);
    DM::BlockData added = test::MakeBlock(Filler(90, 44), DM::kCompressionNone, DM::kBlockTypeXml);
    ASSERT_EQ(file->WriteBlock(added), StorageResult::Ok);
    ASSERT_EQ(file->DeleteBlock(added.GetId()), StorageResult::Ok);
    EXPECT_EQ(LiveCopies(disk->bytes), before);
    DM::BlockData read(0, 0);
    ASSERT_EQ(file->ReadBlock(1, read), StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(read), Filler(150, 41));
    ASSERT_EQ(file->ReadBlock(2, read), StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(read), Filler(160, 43));

    ASSERT_EQ(file->Commit(), StorageResult::Ok);
    std::optional<DM::BlockDirectory> committed = test::DirectoryOf(disk->bytes);
    ASSERT_TRUE(committed);
    std::map<std::uint32_t, std::vector<std::uint64_t>> listed;
    for (const DM::DirectoryEntry& entry : committed->blocks)
        listed[entry.id].push_back(entry.offset);
    EXPECT_EQ(LiveCopies(disk->bytes), listed);
    EXPECT_EQ(file->Close(false), StorageResult::Ok);
}

// Every mark write after a commit's header fails while failMarks is set: the
// commits still succeed, the marks are owed, and the next commit whose marks
// go through writes them.
TEST(StaleCopyMarks, AMarkThatCannotBeWrittenIsWrittenByTheNextCommit) {
    auto disk = ClosedRecords();
    bool failMarks = false;
    bool afterHeader = false;
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion,
                       std::make_unique<test::HookedMemoryFile>(
                           disk, [&](test::FileCall call, std::uint64_t position, std::uint32_t count) {
                               if (failMarks && afterHeader && call == test::FileCall::Write && count == 2)
                                   Fail();
                               afterHeader = afterHeader || IsHeaderWrite(call, position, count);
                           }));
    ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
    failMarks = true;
    ASSERT_EQ(Rewrite(file, 1, 300, 11), StorageResult::Ok);
    ASSERT_EQ(file.Commit(), StorageResult::Ok);
    EXPECT_EQ(LiveCopies(disk->bytes)[1].size(), 2u) << "the old copy is left live";
    EXPECT_GT(disk->bytes.size(), DirectoryEndOf(disk->bytes)) << "the file tells that it holds one";

    failMarks = false;
    afterHeader = false;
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
    enum class Kill { BeforeTheCommit, AfterTheRecordsMarks, AfterTheHeader };
    for (Kill kill : {Kill::BeforeTheCommit, Kill::AfterTheRecordsMarks, Kill::AfterTheHeader}) {
        SCOPED_TRACE(kill == Kill::BeforeTheCommit        ? "killed before the commit"
                     : kill == Kill::AfterTheRecordsMarks ? "killed after the marks of its records"
                                                          : "killed after the header");
        const bool headerWritten = kill == Kill::AfterTheHeader;
        const bool recordsLive = kill != Kill::BeforeTheCommit;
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
            process.killAtFlush = kill == Kill::AfterTheRecordsMarks;
            if (recordsLive)
                EXPECT_NE(file.Commit(), StorageResult::Ok);
            process.Kill();
            file.Close(false);
        }
        const Bytes left = disk->bytes;
        EXPECT_GT(left.size(), DirectoryEndOf(left));
        EXPECT_EQ(LiveCopies(left)[1].size(), recordsLive ? 2u : 1u);
        EXPECT_EQ(LiveCopies(left)[2].size(), recordsLive ? 2u : 1u);
        EXPECT_EQ(LiveDirectories(left).size(), recordsLive ? 3u : 1u) << "both directories and a list";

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
// directory, naming their new copies and the header. A commit that ends
// leaves none.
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
        DM::FileHeader header;
        std::copy(disk->bytes.begin(), disk->bytes.begin() + DM::FileHeader::kSize, header.GetBytes());
        auto lists = std::count_if(live.begin(), live.end(), [&](const auto& found) {
            std::optional<DM::RecordList> list = DM::RecordList::From(found.second.contents);
            if (!list || list->written.size() != 2 || !list->carried.empty() ||
                !(list->commits == DM::CommitName::Of(header)) || found.second.end >= directory)
                return false;
            for (const DM::DirectoryEntry& entry : list->written) {
                auto listed = std::find_if(committed->blocks.begin(), committed->blocks.end(),
                                           [&](const DM::DirectoryEntry& e) { return e.id == entry.id; });
                if (listed == committed->blocks.end() || listed->offset != entry.offset)
                    return false;
            }
            return true;
        });
        EXPECT_EQ(lists, 1) << "the list of records 1 and 2 at their new copies, naming the header";
    }
}

}  // namespace
}  // namespace block_file_stale_copies_test
