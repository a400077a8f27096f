// Commits of the block file. A writable open changes nothing in the file;
// whatever file call of a session of several commits fails, and however (an
// error, a short write as on a full disk, a crash after which nothing
// reaches the disk), the file opens with the blocks of one whole commit, the
// last one or the one in progress; and a commit has its blocks on the disk
// before the header names them, and the header on the disk before it returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/storage/CacheOnMemoryDisk.h"

namespace block_file_commit_test {
namespace {

using DM::StorageResult;
using Fault = test::FaultInjectingFile::Fault;
using test::Bytes;
using test::Filler;
using Blocks = std::map<std::uint32_t, Bytes>;

// Blocks 1 to 4, written and closed without faults.
std::shared_ptr<test::MemoryDisk> ClosedFile(Blocks& blocks) {
    auto disk = test::MakeDisk();
    auto file = test::MakeBlockFile(disk);
    EXPECT_EQ(file->Open(L"t", true, false), StorageResult::Ok);
    for (std::uint8_t i = 1; i <= 4; ++i) {
        DM::BlockData block = test::MakeBlock(Filler(50 * i, i));
        EXPECT_EQ(file->WriteBlock(block), StorageResult::Ok);
        blocks[block.GetId()] = Filler(50 * i, i);
    }
    EXPECT_EQ(file->Close(false), StorageResult::Ok);
    return disk;
}

// A session of three commits (the last one the close's), each rewriting,
// deleting and adding blocks. states gets what each commit makes of the
// blocks (a change that failed changes nothing), the file as opened first;
// committed, the last state whose commit reported success (0: none did).
struct Session {
    std::vector<Blocks> states;
    std::size_t committed = 0;
    bool anyFailed = false;
    Blocks now;  // the blocks as the changes so far made them

    void Write(DM::BlockFile& file, std::uint32_t id, const Bytes& contents) {
        DM::BlockData block = test::MakeBlock(contents, DM::kCompressionNone, DM::kBlockTypeXml, id);
        if (file.WriteBlock(block) == StorageResult::Ok)
            now[id] = contents;
        else
            anyFailed = true;
    }
    // A block whose write failed is not there to delete: no second failure.
    void Remove(DM::BlockFile& file, std::uint32_t id) {
        if (file.DeleteBlock(id) == StorageResult::Ok)
            now.erase(id);
        else if (now.count(id) != 0)
            anyFailed = true;
    }
    void Committed(StorageResult result) {
        states.push_back(now);
        if (result == StorageResult::Ok)
            committed = states.size() - 1;
        else
            anyFailed = true;
    }
};

using Steps = void (*)(Session&, DM::BlockFile&);

// Opens the file and takes the steps, each change and commit recorded.
Session RunSession(DM::BlockFile& file, Blocks opened, Steps steps) {
    Session session;
    session.states.push_back(opened);
    if (file.Open(L"t", false, false) != StorageResult::Ok)
        return session;
    session.now = std::move(opened);
    steps(session, file);
    return session;
}

void SessionSteps(Session& session, DM::BlockFile& file) {
    auto write = [&](std::uint32_t id, const Bytes& contents) { session.Write(file, id, contents); };
    auto remove = [&](std::uint32_t id) { session.Remove(file, id); };
    auto commit = [&](StorageResult result) { session.Committed(result); };
    write(1, Filler(300, 11));
    remove(2);
    write(5, Filler(80, 15));
    commit(file.Commit());
    write(1, Filler(20, 12));  // smaller: would fit the space of an older copy
    write(3, Filler(150, 13));
    remove(5);
    write(6, Filler(70, 16));
    commit(file.Commit());
    write(4, Filler(10, 14));
    write(6, Filler(400, 17));
    commit(file.Close(false));
}

// The blocks of the file on the disk, as a reader opens it.
Blocks Reopened(const Bytes& bytes, StorageResult& opened) {
    test::ClosedFile closed = test::ReadClosedFile(test::MakeDisk(bytes));
    opened = closed.opened;
    return closed.blocks;
}

TEST(BlockFileCommits, AWritableOpenChangesNothingAndAFailedOneLeavesTheFileAsFound) {
    Blocks blocks;
    auto disk = ClosedFile(blocks);
    const Bytes original = disk->bytes;
    std::uint64_t callsOfAnOpen = 0;
    {
        auto counting = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(disk));
        test::FaultInjectingFile* calls = counting.get();
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(counting));
        ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
        callsOfAnOpen = calls->GetCallCount();
        EXPECT_EQ(disk->bytes, original) << "opened";
        ASSERT_EQ(file.Close(false), StorageResult::Ok);
        EXPECT_EQ(disk->bytes, original) << "closed without a change";
    }
    for (Fault fault : {Fault::Error, Fault::ShortWrite, Fault::Crash}) {
        for (std::uint64_t call = 1; call <= callsOfAnOpen; ++call) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(call));
            auto faulty = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(disk));
            faulty->InjectAt(call, fault);
            DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(faulty));
            if (file.Open(L"t", false, false) == StorageResult::Ok)
                file.Close(true);
            EXPECT_EQ(disk->bytes, original);
        }
    }
}

// Runs session once undisturbed, then with each fault at each of its file
// calls: the file opens with one whole commit, the last that reported
// success or the one after it, and a session without a reported failure
// (a deleted mark or a cut that failed is not one) leaves its last state.
void ExpectOneWholeCommitAfterEveryFault(Steps steps) {
    Blocks opened;
    const Bytes original = ClosedFile(opened)->bytes;
    std::uint64_t callsOfASession = 0;
    {
        auto disk = test::MakeDisk(original);
        auto counting = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(disk));
        test::FaultInjectingFile* calls = counting.get();
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(counting));
        Session session = RunSession(file, opened, steps);
        ASSERT_FALSE(session.anyFailed);
        ASSERT_EQ(session.committed, 3u);
        callsOfASession = calls->GetCallCount();
        StorageResult reopened = StorageResult::Ok;
        EXPECT_EQ(Reopened(disk->bytes, reopened), session.states.back());
    }
    ASSERT_GT(callsOfASession, 40u);

    for (Fault fault : {Fault::Error, Fault::ShortWrite, Fault::Crash}) {
        for (std::uint64_t call = 1; call <= callsOfASession; ++call) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(call));
            auto disk = test::MakeDisk(original);
            auto faulty = std::make_unique<test::FaultInjectingFile>(std::make_unique<test::MemoryFile>(disk));
            faulty->InjectAt(call, fault);
            Session session;
            {
                DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(faulty));
                session = RunSession(file, opened, steps);
            }
            StorageResult reopened = StorageResult::Ok;
            Blocks blocks = Reopened(disk->bytes, reopened);
            if (reopened != StorageResult::Ok) {
                // Only a header torn by the crash itself: it reads as damaged,
                // and goes to repair, never as no trace.
                EXPECT_EQ(fault, Fault::Crash);
                EXPECT_EQ(reopened, StorageResult::Corrupt);
                continue;
            }
            // The last commit that reported success, or the next one, which
            // may have failed only once its header was written.
            std::size_t last = session.committed;
            bool whole = blocks == session.states[last] ||
                         (last + 1 < session.states.size() && blocks == session.states[last + 1]);
            EXPECT_TRUE(whole) << "after " << last << " commits the file holds " << blocks.size() << " blocks";
            // A commit reported as done is on the disk.
            if (!session.anyFailed)
                EXPECT_EQ(blocks, session.states.back());
        }
    }
}

TEST(BlockFileCommits, AFaultAnywhereInASessionLeavesOneWholeCommit) {
    ExpectOneWholeCommitAfterEveryFault(SessionSteps);
}

// Blocks written since the last commit and deleted or rewritten before the
// next are freed at once: their deleted marks and the cuts of the file's
// free end happen between commits, where a failure is not reported.
void TailSessionSteps(Session& session, DM::BlockFile& file) {
    auto write = [&](std::uint32_t id, const Bytes& contents) { session.Write(file, id, contents); };
    auto remove = [&](std::uint32_t id) { session.Remove(file, id); };
    auto commit = [&](StorageResult result) { session.Committed(result); };
    write(5, Filler(120, 21));
    remove(5);  // the file's end is free again
    write(1, Filler(90, 22));
    write(1, Filler(95, 23));  // the copy before it is freed, not at the end
    write(6, Filler(60, 24));
    commit(file.Commit());
    write(7, Filler(200, 25));
    write(3, Filler(40, 26));
    write(7, Filler(210, 27));
    remove(7);
    commit(file.Commit());
    write(3, Filler(45, 28));
    write(8, Filler(30, 29));
    remove(8);
    write(6, Filler(65, 30));
    commit(file.Close(false));
}


// Records every call that changes the disk or flushes it, and where.
class CallLog : public test::MemoryFile {
public:
    explicit CallLog(std::shared_ptr<test::MemoryDisk> disk) : MemoryFile(std::move(disk)) {}

    void Write(const void* buffer, std::uint32_t count) override {
        calls.push_back("write " + std::to_string(GetPosition()) + " " + std::to_string(count));
        MemoryFile::Write(buffer, count);
    }
    void Flush() override {
        calls.push_back("flush");
        MemoryFile::Flush();
    }
    void SetLength(std::uint64_t length) override {
        calls.push_back("cut " + std::to_string(length));
        MemoryFile::SetLength(length);
    }

    std::vector<std::string> calls;
};

TEST(BlockFileCommits, TheBlocksReachTheDiskBeforeTheHeaderAndTheHeaderBeforeTheCommitEnds) {
    Blocks opened;
    auto disk = ClosedFile(opened);
    auto logging = std::make_unique<CallLog>(disk);
    CallLog& log = *logging;
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(logging));
    ASSERT_EQ(file.Open(L"t", false, false), StorageResult::Ok);
    DM::BlockData block = test::MakeBlock(Filler(500, 9), DM::kCompressionNone, DM::kBlockTypeXml, 2);
    ASSERT_EQ(file.WriteBlock(block), StorageResult::Ok);
    ASSERT_EQ(file.Commit(), StorageResult::Ok);

    const std::string header = "write 0 " + std::to_string(DM::FileHeader::kSize);
    auto at = std::find(log.calls.begin(), log.calls.end(), header);
    ASSERT_NE(at, log.calls.end()) << "no header written";
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), header), 1);
    ASSERT_NE(at, log.calls.begin());
    EXPECT_EQ(*std::prev(at), "flush") << "blocks and directory not flushed before the header";
    ASSERT_NE(std::next(at), log.calls.end());
    EXPECT_EQ(*std::next(at), "flush") << "the header not flushed";
    // The block and the directory are written before; after the header only
    // the marks of the copies the commit gave up (two bytes each), then the
    // cut to the new directory's end (the file was a byte longer meanwhile).
    EXPECT_GE(std::count_if(log.calls.begin(), at, [](const std::string& c) { return c.rfind("write", 0) == 0; }), 2);
    ASSERT_GT(log.calls.end() - at, 2);
    EXPECT_EQ(log.calls.back(), "cut " + std::to_string(disk->bytes.size()));
    for (auto after = std::next(at, 2); after != std::prev(log.calls.end()); ++after)
        EXPECT_TRUE(after->size() > 2 && after->substr(after->size() - 2) == " 2") << *after;

    // Nothing changed since: a second commit writes nothing.
    log.calls.clear();
    EXPECT_EQ(file.Commit(), StorageResult::Ok);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(file.Close(false), StorageResult::Ok);
}

TEST(BlockFileCommits, AFailedDeletedMarkOrCutBetweenCommitsLosesNoLaterCommit) {
    // The session marks a freed copy and cuts the file's free end before
    // its first commit writes the header.
    Blocks opened;
    auto disk = ClosedFile(opened);
    auto logging = std::make_unique<CallLog>(disk);
    CallLog& log = *logging;
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(logging));
    RunSession(file, opened, TailSessionSteps);
    const std::string header = "write 0 " + std::to_string(DM::FileHeader::kSize);
    auto committed = std::find(log.calls.begin(), log.calls.end(), header);
    EXPECT_TRUE(std::any_of(log.calls.begin(), committed, [](const std::string& c) { return c.rfind("cut", 0) == 0; }));
    EXPECT_TRUE(std::any_of(log.calls.begin(), committed, [](const std::string& c) {
        return c.rfind("write", 0) == 0 && c.substr(c.size() - 2) == " 2";
    }));

    ExpectOneWholeCommitAfterEveryFault(TailSessionSteps);
}

}  // namespace
}  // namespace block_file_commit_test
