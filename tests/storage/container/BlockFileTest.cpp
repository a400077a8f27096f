/*
 * Drives a block file on an in-memory disk through its public calls and checks the results, the
 * counters and the raw bytes left on the disk. The fixture creates a file open for writing and
 * shares its disk with the test, so the bytes can be looked at while a session runs as well as
 * after it. The usual path is to write blocks, delete or rewrite some, commit or close, then
 * decode the directory from the bytes or open the file again. Space given up by blocks that no
 * commit lists is free at once, while that of committed blocks waits for the next commit, so where
 * a test commits decides what it measures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "tests/storage/AllCodecs.h"
#include "tests/storage/TraceFileImage.h"

namespace block_file_test {

namespace {

using DM::StorageResult;
using test::Bytes;

// A block file on a fresh memory disk, created and open for writing.
struct NewFile {
    // The disk must stay declared ahead of the file: members are initialised in the order of
    // declaration, and the file is built on this disk. Both hold it, so its bytes remain readable
    // whatever state the file is in.
    std::shared_ptr<test::MemoryDisk> disk = test::MakeDisk();
    std::unique_ptr<DM::BlockFile> file = test::MakeBlockFile(disk);

    // EXPECT rather than ASSERT, since a gtest ASSERT returns from the function and cannot be used
    // in a constructor. After a failed open the test goes on and its later calls report failures
    // too.
    NewFile() { EXPECT_EQ(file->Open(L"new.ovtrace", true, false), StorageResult::Ok); }

    // Writes a new block of contents stored without compression; its id.
    std::uint32_t Write(const Bytes& contents) {
        // The block starts with id 0, which asks WriteBlock to issue one and store it in the
        // block. That is why the id is read only after the write.
        DM::BlockData block = test::MakeBlock(contents);
        EXPECT_EQ(file->WriteBlock(block), StorageResult::Ok);
        return block.GetId();
    }
    // A block whose header and payload take exactly extent bytes.
    std::uint32_t WriteTaking(std::size_t extent, std::uint8_t seed = 0) {
        // The extent must be at least the size of a block header, or the unsigned subtraction
        // wraps round to a huge length. With the header's 20 bytes, an extent of 21 is a block
        // with one byte of contents. The seed varies the contents, so that blocks of one size can
        // be told apart.
        return Write(test::Filler(extent - DM::BlockHeader::kSize, seed));
    }
    Bytes Read(std::uint32_t id) {
        // Type and compression are placeholders that the read replaces with those of the stored
        // block.
        DM::BlockData block(0, 0);
        EXPECT_EQ(file->ReadBlock(id, block), StorageResult::Ok);
        return test::ContentsOf(block);
    }
    // Closes and gives the directory's view: id -> offset, and the free areas.
    DM::BlockDirectory CloseAndList() {
        // Closing without abandoning commits, so the directory decoded below is the one of that
        // last commit. It comes from the disk's bytes and not from the file object, which checks
        // what was really written. The file is closed afterwards, and a test that goes on must
        // open it again.
        EXPECT_EQ(file->Close(false), StorageResult::Ok);
        std::optional<DM::BlockDirectory> directory = test::DirectoryOf(disk->bytes);
        EXPECT_TRUE(directory);
        // An empty directory in place of a missing one lets the test run on to its own checks
        // instead of reading an empty optional.
        return directory.value_or(DM::BlockDirectory{});
    }
    // The abandoned count is dropped here. Those bytes are part of the free count as well, so the
    // result covers areas that the file no longer keeps in its list.
    std::uint64_t FreeBytes() {
        std::uint64_t freeBytes = 0, abandoned = 0;
        file->GetSpaceCounters(freeBytes, abandoned);
        return freeBytes;
    }
};

// A missing id is reported as a failure, and the 0 returned then cannot be mistaken for a block's
// place, because the file header lies there.
std::uint64_t OffsetOf(const DM::BlockDirectory& directory, std::uint32_t id) {
    for (const DM::DirectoryEntry& entry : directory.blocks)
        if (entry.id == id)
            return entry.offset;
    ADD_FAILURE() << "block " << id << " not listed";
    return 0;
}

TEST(BlockFile, WrittenBlocksOpenAgainIntactWithEveryCodec) {
    // Declared ahead of the files that are given pointers to its codecs, so that it outlives them.
    test::AllCodecs codecs;
    struct Written {
        Bytes contents;
        std::uint32_t type;
        std::uint32_t compression;
    };
    std::map<std::uint32_t, Written> written;
    // The time codecs refuse contents that are not a time block, so they get this one, while the
    // other codecs get plain filler.
    Bytes timeBlock = test::MakeTimeBlock({5, 0, 0}, {1'000'000'000'000, 1'000'000'000'500, 1'000'000'100'000});
    auto disk = test::MakeDisk();
    {
        auto file = test::MakeBlockFile(disk);
        // Registrations belong to the file object and not to the file on disk, so the reading pass
        // below repeats them for its own object. The remaining codecs in the loop work without
        // being registered.
        for (std::uint8_t id : {2, 4, 6})
            file->RegisterCompression(id, codecs.ById(id));
        ASSERT_EQ(file->Open(L"t", true, false), StorageResult::Ok);
        for (std::uint32_t compression = 0; compression <= 6; ++compression) {
            bool timeCodec = compression == 2 || compression == 4 || compression == 6;
            Bytes contents = timeCodec ? timeBlock : test::Filler(3000, static_cast<std::uint8_t>(compression));
            // The type is set to 3 + compression, giving 3 to 9, so that type and codec differ in
            // each block and a mix-up of the two header fields would show.
            DM::BlockData block = test::MakeBlock(contents, compression, 3 + compression);
            ASSERT_EQ(file->WriteBlock(block), StorageResult::Ok);
            written[block.GetId()] = {contents, 3 + compression, compression};
        }
        // Contents of no bytes must survive the round trip too, as a block that is listed and
        // reads back empty.
        DM::BlockData empty = test::MakeBlock({});
        ASSERT_EQ(file->WriteBlock(empty), StorageResult::Ok);
        written[empty.GetId()] = {{}, DM::kBlockTypeXml, DM::kCompressionNone};
        // The block brings its own id, far above those issued so far. No block has that id yet, so
        // the write adds a block instead of rewriting one.
        DM::BlockData chosenId = test::MakeBlock({1, 2, 3}, DM::kCompressionZstd, DM::kBlockTypeXml, 500);
        ASSERT_EQ(file->WriteBlock(chosenId), StorageResult::Ok);
        written[500] = {{1, 2, 3}, DM::kBlockTypeXml, DM::kCompressionZstd};
        ASSERT_EQ(file->Close(false), StorageResult::Ok);
    }
    for (bool readOnly : {false, true}) {
        auto file = test::MakeBlockFile(disk);
        for (std::uint8_t id : {2, 4, 6})
            file->RegisterCompression(id, codecs.ById(id));
        ASSERT_EQ(file->Open(L"t", false, readOnly), StorageResult::Ok);
        // Seven blocks from the loop, the empty one and the one with the chosen id make nine. The
        // directory is not counted, nor is the id that the commit took for itself.
        EXPECT_EQ(file->GetBlockCount(), written.size());
        for (const auto& [id, expected] : written) {
            DM::BlockData block(0, 0);
            ASSERT_EQ(file->ReadBlock(id, block), StorageResult::Ok) << "block " << id;
            EXPECT_EQ(block.GetId(), id);
            EXPECT_EQ(block.GetType(), expected.type);
            EXPECT_EQ(block.GetCompression(), expected.compression);
            EXPECT_EQ(test::ContentsOf(block), expected.contents) << "block " << id;
        }
        // New ids continue above the highest one issued, including chosen
        // ones and the one the commit issued for itself.
        DM::BlockData next(DM::kBlockTypeXml, 0);
        // The highest id chosen is 500 and the commit on closing took 501, which makes 502 the
        // next one. Issuing an id is tried only in the session that is open for writing.
        if (!readOnly) {
            EXPECT_EQ(file->NewBlockId(next), StorageResult::Ok);
            EXPECT_EQ(next.GetId(), 502u);
        }
        EXPECT_EQ(file->Close(false), StorageResult::Ok);
    }
}

TEST(BlockFile, CallsThatDoNotFitTheStateAreInvalid) {
    // The flag open gives the state the file is in when the call is made, and readOnly matters
    // only together with it.
    struct Case {
        const char* what;
        std::function<StorageResult(DM::BlockFile&)> call;
        bool open;
        bool readOnly = false;
    };
    const Case cases[] = {
        {"open while open", [](DM::BlockFile& f) { return f.Open(L"t", false, false); }, true},
        {"create read-only", [](DM::BlockFile& f) { return f.Open(L"t", true, true); }, false},
        {"close while closed", [](DM::BlockFile& f) { return f.Close(false); }, false},
        {"write while closed", [](DM::BlockFile& f) { DM::BlockData b(2, 0); return f.WriteBlock(b); }, false},
        {"read while closed", [](DM::BlockFile& f) { DM::BlockData b(2, 0); return f.ReadBlock(1, b); }, false},
        {"delete while closed", [](DM::BlockFile& f) { return f.DeleteBlock(1); }, false},
        {"new id while closed", [](DM::BlockFile& f) { DM::BlockData b(2, 0); return f.NewBlockId(b); }, false},
        {"new id for a block that has one",
         [](DM::BlockFile& f) { DM::BlockData b = test::MakeBlock({}, 0, 2, 7); return f.NewBlockId(b); }, true},
        {"write read-only", [](DM::BlockFile& f) { DM::BlockData b(2, 0); return f.WriteBlock(b); }, true, true},
        {"delete read-only", [](DM::BlockFile& f) { return f.DeleteBlock(1); }, true, true},
    };
    // Each case has a file of its own, so one call cannot affect the next. The block written first
    // gets id 1, the id that the read and delete cases name, so InvalidCall there comes from the
    // state of the file and not from a missing block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewFile made;
        made.Write({1});
        ASSERT_EQ(made.file->Close(false), StorageResult::Ok);
        if (c.open) {
            ASSERT_EQ(made.file->Open(L"t", false, c.readOnly), StorageResult::Ok);
        }
        EXPECT_EQ(c.call(*made.file), StorageResult::InvalidCall);
    }

    // With no magic to write or to accept, a file cannot even be created.
    DM::BlockFile noMagics({}, "05", std::make_unique<test::MemoryFile>(test::MakeDisk()));
    EXPECT_EQ(noMagics.Open(L"t", true, false), StorageResult::InvalidCall);
}

TEST(BlockFile, UnknownIdsAreNotFound) {
    NewFile made;
    // This is the only block, so id + 1 has not been issued. The delete below takes effect for
    // lookups at once, without a commit, and a second delete of the same id is told apart from the
    // first.
    std::uint32_t id = made.Write({1, 2});
    DM::BlockData block(0, 0);
    EXPECT_EQ(made.file->ReadBlock(id + 1, block), StorageResult::BlockNotFound);
    EXPECT_EQ(made.file->DeleteBlock(id + 1), StorageResult::BlockNotFound);
    EXPECT_EQ(made.file->DeleteBlock(id), StorageResult::Ok);
    EXPECT_EQ(made.file->ReadBlock(id, block), StorageResult::BlockNotFound);
    EXPECT_EQ(made.file->DeleteBlock(id), StorageResult::BlockNotFound);
}

TEST(BlockFile, AFileThatMayNotBeWrittenOpensReadOnly) {
    // Both kinds of protection let a writable open fall back to read-only, but they differ in the
    // error that creating gives, so that result is kept per case.
    struct Case {
        const char* what;
        std::function<void(test::MemoryDisk&)> protect;
        StorageResult created;  // what creating it gives
    };
    const Case cases[] = {
        {"write-protected", [](test::MemoryDisk& d) { d.writeProtected = true; }, StorageResult::IoException},
        {"open for reading elsewhere", [](test::MemoryDisk& d) { d.readers = 1; }, StorageResult::InUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewFile made;
        std::uint32_t id = made.Write({4, 5, 6});
        ASSERT_EQ(made.file->Close(false), StorageResult::Ok);
        // The protection is set only after the close, which still has to write its commit. The
        // bytes are then kept, to show that neither the refused changes nor the refused creation
        // touched them.
        c.protect(*made.disk);
        Bytes before = made.disk->bytes;

        // Writing is asked for and the open still succeeds. IsReadOnly is how a caller learns that
        // it did not get write access, and the changes below are then refused as in a file opened
        // read-only on purpose.
        ASSERT_EQ(made.file->Open(L"t", false, false), StorageResult::Ok);
        EXPECT_TRUE(made.file->IsReadOnly());
        EXPECT_EQ(made.Read(id), (Bytes{4, 5, 6}));
        DM::BlockData block = test::MakeBlock({7});
        EXPECT_EQ(made.file->WriteBlock(block), StorageResult::InvalidCall);
        EXPECT_EQ(made.file->DeleteBlock(id), StorageResult::InvalidCall);
        EXPECT_EQ(made.file->Close(false), StorageResult::Ok);
        EXPECT_EQ(made.disk->bytes, before);

        // Creating truncates, which a file that may not be written refuses.
        EXPECT_EQ(made.file->Open(L"t", true, false), c.created);
        EXPECT_FALSE(made.file->IsOpen());
        EXPECT_EQ(made.disk->bytes, before);
    }
}

// What a crash leaves of a file open for writing reads as its last commit;
// abandoning leaves the same on purpose. A new file never committed has no
// directory and reads as corrupt.
TEST(BlockFile, AFileLeftOpenForWritingReadsAsItsLastCommit) {
    // The bytes are taken before the first commit: the block is already written, but no directory
    // leads to it. The close that follows commits it and gives the later part of the test a state
    // to fall back to.
    NewFile made;
    std::uint32_t kept = made.Write({1});
    auto neverCommitted = test::MakeBlockFile(test::MakeDisk(made.disk->bytes));
    EXPECT_EQ(neverCommitted->Open(L"t", false, true), StorageResult::Corrupt);
    ASSERT_EQ(made.file->Close(false), StorageResult::Ok);
    ASSERT_EQ(made.file->Open(L"t", false, false), StorageResult::Ok);
    // One new block and one rewrite of a committed block, both left uncommitted. The first must
    // vanish and the second must show its old contents, which works only because the rewrite did
    // not overwrite the old copy.
    std::uint32_t lost = made.Write({2});
    DM::BlockData changed = test::MakeBlock({3}, DM::kCompressionNone, DM::kBlockTypeXml, kept);
    ASSERT_EQ(made.file->WriteBlock(changed), StorageResult::Ok);

    // A second disk made from the bytes so far stands for the crash, while the writing session
    // stays open and can be abandoned further down.
    auto crashed = test::MakeBlockFile(test::MakeDisk(made.disk->bytes));
    ASSERT_EQ(crashed->Open(L"t", false, true), StorageResult::Ok);
    DM::BlockData block(0, 0);
    ASSERT_EQ(crashed->ReadBlock(kept, block), StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(block), (Bytes{1}));
    EXPECT_EQ(crashed->ReadBlock(lost, block), StorageResult::BlockNotFound);

    // Closing with true abandons the changes, so the same checks as for the crash must hold on the
    // original disk.
    EXPECT_EQ(made.file->Close(true), StorageResult::Ok);
    EXPECT_EQ(made.file->Open(L"t", false, true), StorageResult::Ok);
    EXPECT_EQ(made.Read(kept), (Bytes{1}));
    EXPECT_EQ(made.file->ReadBlock(lost, block), StorageResult::BlockNotFound);
}

TEST(BlockFile, ReadOnlyOpenAndCloseChangeNothing) {
    NewFile made;
    made.Write({1, 2, 3});
    ASSERT_EQ(made.file->Close(false), StorageResult::Ok);
    // Taken after the close, so that the commit's own writes are part of the picture that the
    // read-only session is compared with.
    Bytes closed = made.disk->bytes;
    ASSERT_EQ(made.file->Open(L"t", false, true), StorageResult::Ok);
    EXPECT_EQ(made.disk->bytes, closed);
    EXPECT_EQ(made.file->Close(false), StorageResult::Ok);
    EXPECT_EQ(made.disk->bytes, closed);
}

TEST(BlockFile, AnEmptyBlockIsABareHeader) {
    NewFile made;
    // A new file is just its 40 byte header at this point, so the empty block takes the length
    // from 40 to 60.
    std::uint64_t before = made.file->GetFileLength();
    std::uint32_t id = made.Write({});
    EXPECT_EQ(made.file->GetFileLength(), before + DM::BlockHeader::kSize);
    EXPECT_TRUE(made.Read(id).empty());
}

TEST(BlockFile, FreeSpaceAtTheEndGoesBackToTheFileSystem) {
    NewFile made;
    // Neither block has been committed, so deleting one frees its space immediately. Going from
    // the last to the first keeps the free space at the end each time: the length drops from 200
    // to 140 and then to 40, with no free area left over.
    std::uint32_t first = made.WriteTaking(100);
    std::uint32_t second = made.WriteTaking(60);
    EXPECT_EQ(made.file->GetFileLength(), 40u + 100 + 60);
    ASSERT_EQ(made.file->DeleteBlock(second), StorageResult::Ok);
    EXPECT_EQ(made.file->GetFileLength(), 40u + 100);
    EXPECT_EQ(made.FreeBytes(), 0u);
    ASSERT_EQ(made.file->DeleteBlock(first), StorageResult::Ok);
    EXPECT_EQ(made.file->GetFileLength(), 40u);
}

TEST(BlockFile, DeletedNeighboursMergeIntoOneArea) {
    NewFile made;
    // The blocks lie at 40, 140 and 200. The fourth one, at 280, stays, because without it the
    // merged area would reach the end of the file and be cut off.
    std::uint32_t a = made.WriteTaking(100, 1);
    std::uint32_t b = made.WriteTaking(60, 2);
    std::uint32_t c = made.WriteTaking(80, 3);
    made.WriteTaking(30, 4);
    // The middle block goes last, so its area has to join a free neighbour on both sides: 100 + 60
    // + 80 gives one area of 240 bytes at offset 40.
    for (std::uint32_t id : {a, c, b})
        ASSERT_EQ(made.file->DeleteBlock(id), StorageResult::Ok);
    EXPECT_EQ(made.FreeBytes(), 240u);
    DM::BlockDirectory directory = made.CloseAndList();
    ASSERT_EQ(directory.freeAreas.size(), 1u);
    EXPECT_EQ(directory.freeAreas[0], (DM::FreeArea{40, 240}));
}

// Deleted blocks of the last commit become free space with the next commit.
TEST(BlockFile, NewBlocksTakeTheSmallestFittingAreaOldestFirst) {
    NewFile made;
    std::map<char, std::uint32_t> ids;
    for (auto [name, extent] : {std::pair{'A', 1000}, {'B', 600}, {'C', 600}, {'D', 2000}}) {
        ids[name] = made.WriteTaking(extent);
        made.WriteTaking(21);  // keeps the areas apart
    }
    // Closing commits the blocks, which is what makes the deletes below wait for a commit. The
    // offsets are kept to compare the new places with.
    DM::BlockDirectory before = made.CloseAndList();
    ASSERT_EQ(made.file->Open(L"t", false, false), StorageResult::Ok);
    for (char name : {'A', 'B', 'C', 'D'})
        ASSERT_EQ(made.file->DeleteBlock(ids[name]), StorageResult::Ok);
    // Only the byte the file grows by behind its directory as the session
    // starts to change it (it may hold copies that no commit lists now).
    EXPECT_EQ(made.FreeBytes(), 1u) << "the last commit still lists them";
    ASSERT_EQ(made.file->Commit(), StorageResult::Ok);

    // B and C both have 600 bytes, the smallest size that fits 500, and B is taken as the older,
    // leaving 100. The next block fills C exactly. For 601 bytes neither would do, so A is used
    // and keeps 1000 - 601 = 399, and D is never needed.
    std::uint32_t fitsSixHundred = made.WriteTaking(500);
    std::uint32_t fitsSixHundredAgain = made.WriteTaking(600);
    std::uint32_t fitsThousand = made.WriteTaking(601);
    DM::BlockDirectory after = made.CloseAndList();
    EXPECT_EQ(OffsetOf(after, fitsSixHundred), OffsetOf(before, ids['B']));
    EXPECT_EQ(OffsetOf(after, fitsSixHundredAgain), OffsetOf(before, ids['C']));
    EXPECT_EQ(OffsetOf(after, fitsThousand), OffsetOf(before, ids['A']));
    std::vector<DM::FreeArea> expected = {
        {OffsetOf(before, ids['A']) + 601, 399},
        {OffsetOf(before, ids['B']) + 500, 100},
        {OffsetOf(before, ids['D']), 2000},
    };
    // Behind them only the directories of earlier commits.
    after.freeAreas.resize(std::min<std::size_t>(after.freeAreas.size(), expected.size()));
    EXPECT_EQ(after.freeAreas, expected);
}

TEST(BlockFile, BeyondMaxFreeAreasTheSmallestIsAbandoned) {
    NewFile made;
    // One area more than the file keeps in its list, so exactly one has to be given up.
    constexpr std::size_t kAreas = DM::BlockFile::kMaxFreeAreas + 1;
    std::vector<std::uint32_t> doomed;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < kAreas; ++i) {
        // The size 21 comes up at i = 525. The block deleted last, at i = 1024, takes 21 + 499 =
        // 520 bytes, so the area dropped is neither the first nor the last one freed, and only a
        // choice by size passes.
        std::size_t extent = 21 + (i + 500) % kAreas;  // sizes 21 to 1045, the smallest in the middle
        doomed.push_back(made.WriteTaking(extent));
        total += extent;
        // A small live block behind each doomed one keeps the freed areas from merging, which
        // would leave too few of them to pass the limit.
        made.WriteTaking(21);
    }
    // No commit lists these blocks yet, so each delete adds its area straight away and the limit
    // is passed within this loop.
    for (std::uint32_t id : doomed)
        ASSERT_EQ(made.file->DeleteBlock(id), StorageResult::Ok);
    std::uint64_t freeBytes = 0, abandoned = 0;
    made.file->GetSpaceCounters(freeBytes, abandoned);
    EXPECT_EQ(freeBytes, total);  // abandoned bytes stay counted as free
    EXPECT_EQ(abandoned, 21u);
    // The directory lists only the areas that were kept. The abandoned one is missing from it and
    // lives on in the counters alone.
    DM::BlockDirectory directory = made.CloseAndList();
    EXPECT_EQ(directory.freeAreas.size(), DM::BlockFile::kMaxFreeAreas);
    for (const DM::FreeArea& area : directory.freeAreas)
        EXPECT_NE(area.size, 21u);

    // The counters live in the header.
    ASSERT_EQ(made.file->Open(L"t", false, true), StorageResult::Ok);
    std::uint64_t freeAgain = 0, abandonedAgain = 0;
    made.file->GetSpaceCounters(freeAgain, abandonedAgain);
    EXPECT_EQ(freeAgain, total);
    EXPECT_EQ(abandonedAgain, 21u);
}

// A rewrite never puts the new copy over the old one, not even where it
// would fit into the old copy's own area: the old copy stays as the last
// commit lists it until the next commit, which frees it and marks it
// deleted (an XML record's old copy gets no mark: it is no block to a scan
// any more). The rewrite after that uses the freed area again, the directory
// goes right behind the blocks, and the file is as long as before.
TEST(BlockFile, ARewrittenBlocksOldCopyIsFreedByTheNextCommitAndUsedAgain) {
    // The type decides which mark the old copy carries after the commit. The moves and the free
    // space are the same for both.
    for (std::uint32_t type : {std::uint32_t{DM::kBlockTypeXml}, std::uint32_t{4}}) {  // a record, a data block
        SCOPED_TRACE("type " + std::to_string(type));
        NewFile made;
        DM::BlockData first = test::MakeBlock(test::Filler(100, 1), DM::kCompressionNone, type);
        ASSERT_EQ(made.file->WriteBlock(first), StorageResult::Ok);
        std::uint32_t id = first.GetId();
        std::uint32_t keeper = made.WriteTaking(30, 2);
        DM::BlockDirectory before = made.CloseAndList();
        // Taken with one copy of each block and one directory in the file, as the measure for the
        // length at the end.
        const std::uint64_t closedLength = made.disk->bytes.size();
        ASSERT_EQ(made.file->Open(L"t", false, false), StorageResult::Ok);
        // The block takes 120 bytes, the 20 of its header and 100 of contents.
        DM::FreeArea oldCopy{OffsetOf(before, id), 120};
        // A copy and not a pointer into the disk, because the write below makes the disk's bytes
        // grow and may move them.
        const Bytes oldBytes(made.disk->bytes.begin() + static_cast<std::ptrdiff_t>(oldCopy.offset),
                             made.disk->bytes.begin() + static_cast<std::ptrdiff_t>(oldCopy.End()));

        // Giving the block the id of a stored one makes this write a rewrite. The size is the same
        // as before, so the old place would fit exactly and only the rule keeps it from being
        // used.
        DM::BlockData rewritten = test::MakeBlock(test::Filler(100, 9), DM::kCompressionNone, type, id);
        ASSERT_EQ(made.file->WriteBlock(rewritten), StorageResult::Ok);
        EXPECT_EQ(made.Read(id), test::Filler(100, 9));
        EXPECT_EQ(made.FreeBytes(), 1u) << "the byte behind the directory alone";
        EXPECT_TRUE(std::equal(oldBytes.begin(), oldBytes.end(),
                               made.disk->bytes.begin() + static_cast<std::ptrdiff_t>(oldCopy.offset)))
            << "the old copy untouched until the commit";
        ASSERT_EQ(made.file->Commit(), StorageResult::Ok);
        EXPECT_EQ(DM::BlockHeader::Decode(made.disk->bytes.data() + oldCopy.offset)->mark,
                  type == DM::kBlockTypeXml ? DM::BlockHeader::kNoMark : DM::BlockHeader::kDeletedMark);
        std::optional<DM::BlockDirectory> committed = test::DirectoryOf(made.disk->bytes);
        ASSERT_TRUE(committed);
        ASSERT_FALSE(committed->freeAreas.empty());
        EXPECT_EQ(committed->freeAreas.front(), oldCopy);

        // This time the first place is free and fits exactly. The copy it replaces lies behind the
        // keeper, so after the closing commit that space goes back to the file system and no free
        // area is left.
        DM::BlockData again = test::MakeBlock(test::Filler(100, 10), DM::kCompressionNone, type, id);
        ASSERT_EQ(made.file->WriteBlock(again), StorageResult::Ok);
        DM::BlockDirectory after = made.CloseAndList();
        EXPECT_EQ(OffsetOf(after, id), oldCopy.offset);
        EXPECT_EQ(OffsetOf(after, keeper), OffsetOf(before, keeper));
        EXPECT_TRUE(after.freeAreas.empty());
        EXPECT_EQ(made.disk->bytes.size(), closedLength);
    }
}

TEST(BlockFile, IdsRunOutAtTheLargestId) {
    NewFile made;
    // Choosing the largest id uses up all the ids at once, since new ones are only issued above
    // the highest.
    DM::BlockData last = test::MakeBlock({1}, DM::kCompressionNone, DM::kBlockTypeXml, DM::BlockFile::kMaxBlockId);
    ASSERT_EQ(made.file->WriteBlock(last), StorageResult::Ok);
    DM::BlockData fresh = test::MakeBlock({2});
    EXPECT_EQ(made.file->NewBlockId(fresh), StorageResult::LimitReached);
    // The block has no id, so the write has to ask for one and fails in the same way. The id must
    // still be 0 then, so that the block does not look stored.
    EXPECT_EQ(made.file->WriteBlock(fresh), StorageResult::LimitReached);
    EXPECT_EQ(fresh.GetId(), 0u);
    // The commit succeeds although no id is left to issue, and the limit still holds once the file
    // is open again.
    ASSERT_EQ(made.file->Close(false), StorageResult::Ok);
    ASSERT_EQ(made.file->Open(L"t", false, false), StorageResult::Ok);
    EXPECT_EQ(made.file->NewBlockId(fresh), StorageResult::LimitReached);
}

TEST(BlockFile, BlocksThatNoCodecCanStoreAreRefused) {
    // Ahead of the file in the declarations, so that the codec is still there when the file, which
    // was given its address, is destroyed.
    test::AllCodecs codecs;
    NewFile made;
    made.file->RegisterCompression(DM::kCompressionTimeZstd, &codecs.timeZstd);
    // No codec is known under 9. The second block names a registered codec that cannot take its 13
    // bytes, and both give the same result and leave no block behind.
    DM::BlockData unknownCodec = test::MakeBlock({1, 2, 3}, 9);
    EXPECT_EQ(made.file->WriteBlock(unknownCodec), StorageResult::CompressionUnavailable);
    DM::BlockData notATimeBlock = test::MakeBlock(test::Filler(13, 1), DM::kCompressionTimeZstd);
    EXPECT_EQ(made.file->WriteBlock(notATimeBlock), StorageResult::CompressionUnavailable);
    EXPECT_EQ(made.file->GetBlockCount(), 0u);
}

TEST(BlockFile, CommittingAnOlderGenerationWritesTheCurrentMagic) {
    test::TraceFileImage image;
    image.header.SetMagicAndVersion("ov3tra", "ce");
    // An image built by hand has to name its highest id itself. With 1 here, the block added later
    // gets an id above that of the existing block and does not replace it.
    image.header.SetHighestBlockId(1);
    std::uint64_t offset = image.AppendBlock(1, {7, 7});
    DM::BlockDirectory directory;
    directory.blocks = {{1, offset}};
    image.AppendDirectory(directory);
    const Bytes original = image.Finish();
    auto disk = test::MakeDisk(original);
    auto file = test::MakeBlockFile(disk);
    // Opened and closed without a change, it stays as it was.
    ASSERT_EQ(file->Open(L"old.ov3trace", false, false), StorageResult::Ok);
    ASSERT_EQ(file->Close(false), StorageResult::Ok);
    EXPECT_EQ(disk->bytes, original);
    // Only a session that changes something writes a commit, and that commit puts the current
    // magic and version into the header. The old block is not rewritten, and it must still be
    // readable under the new header.
    ASSERT_EQ(file->Open(L"old.ov3trace", false, false), StorageResult::Ok);
    DM::BlockData added = test::MakeBlock({8});
    ASSERT_EQ(file->WriteBlock(added), StorageResult::Ok);
    ASSERT_EQ(file->Close(false), StorageResult::Ok);
    EXPECT_EQ(std::memcmp(disk->bytes.data(), "ovtrc_05", 8), 0);
    ASSERT_EQ(file->Open(L"old.ov3trace", false, true), StorageResult::Ok);
    DM::BlockData block(0, 0);
    ASSERT_EQ(file->ReadBlock(1, block), StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(block), (Bytes{7, 7}));
}

}  // namespace

}  // namespace block_file_test
