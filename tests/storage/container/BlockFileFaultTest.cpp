// File errors in the middle of block-file work: whatever call fails, and
// however (an error, a short write, a crash after which nothing reaches the
// disk), no block whose write was reported done is lost.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/TraceFileImage.h"
#include "tests/support/FaultInjectingFile.h"

namespace block_file_fault_test {

namespace {

using DM::StorageResult;
using Fault = test::FaultInjectingFile::Fault;
using test::Bytes;

// The contents a block may have: several when a change of it failed, since
// a failed change may or may not have reached the file. nullopt: absent.
using Acceptable = std::set<std::optional<Bytes>>;

// Every intact copy of each block that reached the bytes, whatever its mark
// (a record's copy gets its live one only from its commit): id -> contents.
std::map<std::uint32_t, std::set<Bytes>> CopiesById(const Bytes& file) {
    std::map<std::uint32_t, std::set<Bytes>> found;
    for (test::ScannedBlock& block : test::ScanLiveBlocks(file, true))
        found[block.id].insert(std::move(block.contents));
    return found;
}

// Blocks 1 to 4 of different sizes, each followed by a small keeper block,
// written and closed without faults.
struct Fixture {
    std::shared_ptr<test::MemoryDisk> disk = test::MakeDisk();
    std::map<std::uint32_t, Acceptable> expected;

    Fixture() {
        auto file = test::MakeBlockFile(disk);
        EXPECT_EQ(file->Open(L"t", true, false), StorageResult::Ok);
        for (std::uint8_t i = 1; i <= 4; ++i) {
            for (const Bytes& contents : {test::Filler(40 * i, i), Bytes{i}}) {
                DM::BlockData block = test::MakeBlock(contents);
                EXPECT_EQ(file->WriteBlock(block), StorageResult::Ok);
                expected[block.GetId()] = {contents};
            }
        }
        EXPECT_EQ(file->Close(false), StorageResult::Ok);
    }
};

struct Session {
    bool anyFailed = false;
    StorageResult closed = StorageResult::Ok;
};

// One working session on the fixture's file; records what each change may
// have left.
Session RunSession(DM::BlockFile& file, std::map<std::uint32_t, Acceptable>& expected) {
    Session session;
    if (file.Open(L"t", false, false) != StorageResult::Ok)
        return {true, StorageResult::InvalidCall};
    auto change = [&](std::uint32_t id, std::optional<Bytes> contents, StorageResult result) {
        session.anyFailed = session.anyFailed || result != StorageResult::Ok;
        Acceptable& acceptable = expected.try_emplace(id, Acceptable{std::nullopt}).first->second;
        if (result == StorageResult::Ok)
            acceptable.clear();
        acceptable.insert(std::move(contents));
    };
    auto rewrite = [&](std::uint32_t id, const Bytes& contents) {
        DM::BlockData block = test::MakeBlock(contents, DM::kCompressionNone, DM::kBlockTypeXml, id);
        change(id, contents, file.WriteBlock(block));
    };
    rewrite(3, test::Filler(30, 30));   // smaller: would fit into its own area
    rewrite(5, test::Filler(200, 50));  // larger
    change(1, std::nullopt, file.DeleteBlock(1));
    DM::BlockData fresh = test::MakeBlock(test::Filler(60, 90));
    StorageResult written = file.WriteBlock(fresh);
    if (fresh.GetId() != 0)
        change(fresh.GetId(), test::Filler(60, 90), written);
    rewrite(7, test::Filler(160, 70));  // same size
    rewrite(3, test::Filler(90, 31));   // again, now with a free area to go to
    session.closed = file.Close(false);
    return session;
}

void ExpectNothingLost(const Bytes& bytes, const std::map<std::uint32_t, Acceptable>& expected,
                       StorageResult closed) {
    std::map<std::uint32_t, std::set<Bytes>> scanned = CopiesById(bytes);
    for (const auto& [id, acceptable] : expected) {
        bool found = acceptable.count(std::nullopt) > 0;
        for (const Bytes& copy : scanned[id])
            found = found || acceptable.count(copy) > 0;
        EXPECT_TRUE(found) << "no intact copy of block " << id;
    }
    if (closed != StorageResult::Ok)
        return;
    // A file that closed cleanly opens again with every block as expected.
    auto reopened = test::MakeBlockFile(test::MakeDisk(bytes));
    ASSERT_EQ(reopened->Open(L"t", false, true), StorageResult::Ok);
    for (const auto& [id, acceptable] : expected) {
        DM::BlockData block(0, 0);
        StorageResult read = reopened->ReadBlock(id, block);
        std::optional<Bytes> contents;
        if (read == StorageResult::Ok)
            contents = test::ContentsOf(block);
        else
            EXPECT_EQ(read, StorageResult::BlockNotFound) << "block " << id;
        EXPECT_TRUE(acceptable.count(contents)) << "block " << id << " reads " << read;
    }
}

TEST(BlockFileFaults, NoCommittedBlockIsLostWhereverAFileCallFails) {
    std::uint64_t callsOfASession = 0;
    {
        Fixture fixture;
        auto counting = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(fixture.disk));
        test::FaultInjectingFile* calls = counting.get();
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(counting));
        Session session = RunSession(file, fixture.expected);
        ASSERT_FALSE(session.anyFailed);
        ASSERT_EQ(session.closed, StorageResult::Ok);
        callsOfASession = calls->GetCallCount();
        ExpectNothingLost(fixture.disk->bytes, fixture.expected, StorageResult::Ok);
    }
    ASSERT_GT(callsOfASession, 30u);

    for (Fault fault : {Fault::Error, Fault::ShortWrite, Fault::Crash}) {
        for (std::uint64_t call = 1; call <= callsOfASession; ++call) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(call));
            Fixture fixture;
            auto faulty = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(fixture.disk));
            faulty->InjectAt(call, fault);
            Session session;
            {
                DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(faulty));
                session = RunSession(file, fixture.expected);
            }
            // A fault may go unreported only where it loses nothing (the mark
            // of a copy given up): the file then opens with every block.
            ExpectNothingLost(fixture.disk->bytes, fixture.expected, session.closed);
        }
    }
}

// The plain case of the above: the new copy of a rewritten block cannot be
// written. The old copy stays readable, listed and on the disk.
TEST(BlockFileFaults, AFailedRewriteKeepsTheOldCopy) {
    for (Fault fault : {Fault::Error, Fault::ShortWrite}) {
        Fixture fixture;
        auto faulty = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(fixture.disk));
        test::FaultInjectingFile* calls = faulty.get();
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(faulty));
        ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
        Bytes old = **fixture.expected[3].begin();

        // The write of the new copy is the only write of a rewrite before the
        // old copy is marked deleted: fail the first write call after this one.
        DM::BlockData probe = test::MakeBlock(test::Filler(10, 1));
        ASSERT_EQ(file.WriteBlock(probe), StorageResult::Ok);
        std::uint64_t before = calls->GetCallCount();
        DM::BlockData counted = test::MakeBlock(test::Filler(10, 2), DM::kCompressionNone, DM::kBlockTypeXml, probe.GetId());
        ASSERT_EQ(file.WriteBlock(counted), StorageResult::Ok);
        std::uint64_t callsOfARewrite = calls->GetCallCount() - before;
        // Seek, read and length of the old header; length and seek for the
        // placement; then the write of the new copy.
        calls->InjectAt(calls->GetCallCount() + 6, fault);
        ASSERT_GT(callsOfARewrite, 6u);

        DM::BlockData rewritten = test::MakeBlock(test::Filler(30, 30), DM::kCompressionNone, DM::kBlockTypeXml, 3);
        EXPECT_EQ(file.WriteBlock(rewritten), StorageResult::IoException);
        EXPECT_EQ(file.GetLastErrorText(), fault == Fault::Error ? L"injected fault" : L"");
        DM::BlockData read(0, 0);
        ASSERT_EQ(file.ReadBlock(3, read), StorageResult::Ok);
        EXPECT_EQ(test::ContentsOf(read), old);
        ASSERT_EQ(file.Close(false), StorageResult::Ok);

        auto reopened = test::MakeBlockFile(fixture.disk);
        ASSERT_EQ(reopened->Open(L"t", false, true), StorageResult::Ok);
        ASSERT_EQ(reopened->ReadBlock(3, read), StorageResult::Ok);
        EXPECT_EQ(test::ContentsOf(read), old);
    }
}

}  // namespace

}  // namespace block_file_fault_test
