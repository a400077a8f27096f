// Failures in the block cache: which of them stick and stop the store until
// it is opened again, that error tolerance lets all work go on until a
// commit mends the failure, and what a failed write at close leaves on the
// disk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/storage/CacheOnMemoryDisk.h"

namespace block_manager_fault_test {

namespace {

using DM::StorageResult;
using Fault = test::FaultInjectingFile::Fault;
using Mode = DM::BlockAccessMode;
using test::Bytes;
using test::Filler;

constexpr StorageResult kOk = StorageResult::Ok;
constexpr StorageResult kStopped = StorageResult::ErrorState;

// A file of four saved blocks, opened in a cache: one cached, one only on
// disk, one to delete and one to change.
struct Fixture {
    test::CacheOnMemoryDisk store;
    std::uint32_t cached = 1, onDisk = 2, doomed = 3, victim = 4;
    Bytes victimContents = Filler(500, 4);

    explicit Fixture(bool exhaustIds) {
        auto file = test::MakeBlockFile(store.disk);
        EXPECT_EQ(file->Open(L"t", true, false), kOk);
        for (std::uint32_t id = 1; id <= 4; ++id) {
            DM::BlockData block = test::MakeBlock(Filler(100 * id, static_cast<std::uint8_t>(id)),
                                                  DM::kCompressionNone, DM::kBlockTypeXml, id);
            EXPECT_EQ(file->WriteBlock(block), kOk);
        }
        if (exhaustIds) {
            DM::BlockData last = test::MakeBlock({1}, DM::kCompressionNone, DM::kBlockTypeXml, 0xFFFFFFFF);
            EXPECT_EQ(file->WriteBlock(last), kOk);
        }
        EXPECT_EQ(file->Close(false), kOk);
        EXPECT_EQ(store.OpenExisting(), kOk);
        for (std::uint32_t id : {cached, doomed, victim})
            store.Read(id);
    }
};

struct Outcomes {
    StorageResult access, create, remove, save;
};

Outcomes RunEveryKindOfWork(Fixture& f) {
    Outcomes outcomes;
    DM::Block* block = nullptr;
    outcomes.access = f.store.cache->AccessBlock(f.cached, &block, Mode::Read);
    f.store.cache->ReleaseBlock(&block, Mode::Read, false);
    outcomes.create = f.store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionNone);
    f.store.cache->ReleaseBlock(&block, Mode::Write, true);
    outcomes.remove = f.store.cache->DeleteBlock(f.doomed);
    outcomes.save = f.store.cache->SaveUnlockedModifiedBlocks(false);
    return outcomes;
}

TEST(BlockCacheFailures, TheFirstFailureSticksUntilTheStoreIsOpenedAgain) {
    struct Case {
        const char* what;
        std::function<StorageResult(Fixture&)> fail;
        StorageResult failed;  // what the failing call returns
        StorageResult sticky;  // the store's result afterwards; Ok: nothing sticks
        std::wstring text;     // the statistics' error text
        Outcomes strict;       // what work returns afterwards
        Outcomes tolerant;     // the same with error tolerance
        bool victimModified = false;  // the changed block is still to be saved
        bool exhaustIds = false;
        std::uint32_t maxBlocks = 0;  // a lower block limit, when set
    };
    const std::wstring injected = L"injected fault";
    const Outcomes stopped{kStopped, kStopped, kStopped, kStopped};
    const Outcomes working{kOk, kOk, kOk, kOk};
    const Outcomes noCreation{kOk, StorageResult::LimitReached, kOk, kOk};
    auto access = [](Fixture& f, std::uint32_t id, Mode mode) {
        DM::Block* block = nullptr;
        StorageResult result = f.store.cache->AccessBlock(id, &block, mode);
        f.store.cache->ReleaseBlock(&block, mode, false);
        return result;
    };
    auto create = [](Fixture& f) {
        DM::Block* block = nullptr;
        return f.store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionNone);
    };
    const Case cases[] = {
        {"a block that cannot be loaded",
         [&](Fixture& f) {
             f.store.FailNextFileCall();
             return access(f, f.onDisk, Mode::Read);
         },
         StorageResult::IoException, StorageResult::IoException, injected, stopped, working},
        // A block that does not load fails its reader alone: the file is fine.
        {"a block the file does not hold", [&](Fixture& f) { return access(f, 99, Mode::Read); },
         StorageResult::BlockNotFound, kOk, L"", working, working},
        {"a block that cannot be written when evicted",
         [&](Fixture& f) {
             f.store.Put(f.victim, f.victimContents);
             f.store.cache->SetMemoryLimit(0);
             f.store.FailNextFileCall();
             return access(f, f.cached, Mode::Read);
         },
         StorageResult::IoException, StorageResult::IoException, injected, stopped, working, true},
        {"a save pass that cannot write",
         [&](Fixture& f) {
             f.store.Put(f.victim, f.victimContents);
             f.store.FailNextFileCall();
             return f.store.cache->SaveUnlockedModifiedBlocks(false);
         },
         StorageResult::IoException, StorageResult::IoException, injected, stopped, working, true},
        {"a block that cannot be deleted",
         [&](Fixture& f) {
             f.store.FailNextFileCall();
             return f.store.cache->DeleteBlock(f.onDisk);
         },
         StorageResult::IoException, StorageResult::IoException, injected, stopped, working},
        // Running out of ids refuses the creation alone: the file is sound.
        {"no block id left", create, StorageResult::LimitReached, kOk, L"", noCreation, noCreation, false, true},
        {"the block limit reached", create, StorageResult::LimitReached, kOk, L"", noCreation, noCreation, false,
         false, 4},
        {"a second writer",
         [&](Fixture& f) {
             DM::Block* writer = f.store.Lock(f.victim, Mode::Write);
             StorageResult second = access(f, f.victim, Mode::Write);
             f.store.cache->ReleaseBlock(&writer, Mode::Write, false);
             return second;
         },
         StorageResult::BlockLocked, kOk, L"", working, working},
        {"deleting a locked block",
         [&](Fixture& f) {
             DM::Block* reader = f.store.Lock(f.victim, Mode::Read);
             StorageResult deleted = f.store.cache->DeleteBlock(f.victim);
             f.store.cache->ReleaseBlock(&reader, Mode::Read, false);
             return deleted;
         },
         StorageResult::BlockLocked, kOk, L"", working, working},
    };
    for (const Case& c : cases) {
        for (bool tolerant : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tolerant ? ", error tolerant" : ""));
            Fixture f(c.exhaustIds);
            if (c.maxBlocks != 0)
                f.store.cache->SetMaxBlockCount(c.maxBlocks);
            if (tolerant)
                f.store.cache->SetErrorTolerant();
            EXPECT_EQ(c.fail(f), c.failed);
            DM::BlockManagerStatistics statistics = f.store.Statistics();
            EXPECT_EQ(statistics.lastResult, c.sticky);
            EXPECT_EQ(statistics.errorText, c.text);
            if (c.victimModified) {
                EXPECT_EQ(statistics.modifiedBytes, f.victimContents.size()) << "kept in memory, still modified";
            }

            Outcomes expected = tolerant ? c.tolerant : c.strict;
            Outcomes outcomes = RunEveryKindOfWork(f);
            EXPECT_EQ(outcomes.access, expected.access);
            EXPECT_EQ(outcomes.create, expected.create);
            EXPECT_EQ(outcomes.remove, expected.remove);
            EXPECT_EQ(outcomes.save, expected.save);
            EXPECT_EQ(f.store.Statistics().lastResult, c.sticky) << "the first cause stays";
            // A commit of all that was kept mends the failure; a stopped store refuses it.
            bool refused = !tolerant && c.sticky != kOk;
            EXPECT_EQ(f.store.cache->Commit(), refused ? kStopped : kOk);
            EXPECT_EQ(f.store.Statistics().lastResult, refused ? c.sticky : kOk);

            // Closing and opening again clears it, and nothing changed was lost.
            ASSERT_EQ(f.store.cache->Close(false), kOk);
            ASSERT_EQ(f.store.OpenExisting(), kOk);
            EXPECT_EQ(f.store.Statistics().lastResult, kOk);
            EXPECT_EQ(f.store.Read(f.cached), Filler(100, 1));
            if (c.victimModified) {
                EXPECT_EQ(f.store.Read(f.victim), f.victimContents);
            }
        }
    }
}

// Whatever file call of a close fails, and however, the file opens with
// every block as last written, or with every block of its last commit (as
// it was opened), or (a header torn by a crash) goes to repair: it never
// opens with a block missing or stale.
TEST(BlockCacheFailures, AFileWhoseCloseFailedNeverOpensWithABlockMissing) {
    struct Session {
        test::CacheOnMemoryDisk store;
        std::map<std::uint32_t, Bytes> opened;
        std::map<std::uint32_t, Bytes> expected;
        std::uint64_t callsBeforeClose = 0;

        Session() {
            EXPECT_EQ(store.Create(), kOk);
            for (std::uint8_t i = 1; i <= 4; ++i)
                expected[store.Add(Filler(100 * i, i))] = Filler(100 * i, i);
            opened = expected;
            EXPECT_EQ(store.cache->Close(false), kOk);
            EXPECT_EQ(store.OpenExisting(), kOk);
            store.Read(1);
            for (auto [id, size] : {std::pair<std::uint32_t, std::size_t>{2, 700}, {3, 50}}) {
                expected[id] = Filler(size, static_cast<std::uint8_t>(id + 10));
                store.Put(id, expected[id]);
            }
            Bytes added = Filler(250, 77);
            expected[store.Add(added)] = added;
            callsBeforeClose = store.file->GetCallCount();
        }
    };
    std::uint64_t callsOfClose = 0;
    {
        Session clean;
        ASSERT_EQ(clean.store.cache->Close(false), kOk);
        callsOfClose = clean.store.file->GetCallCount() - clean.callsBeforeClose;
        test::ClosedFile closed = test::ReadClosedFile(clean.store.disk);
        ASSERT_EQ(closed.opened, kOk);
        EXPECT_EQ(closed.blocks, clean.expected);
    }
    ASSERT_GT(callsOfClose, 15u);

    for (Fault fault : {Fault::Error, Fault::ShortWrite, Fault::Crash}) {
        for (std::uint64_t call = 1; call <= callsOfClose; ++call) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(call));
            Session session;
            session.store.file->InjectAt(session.callsBeforeClose + call, fault);
            StorageResult closed = session.store.cache->Close(false);
            EXPECT_EQ(session.store.Statistics().lastResult, closed);
            EXPECT_FALSE(session.store.cache->IsOpen());
            test::ClosedFile reopened = test::ReadClosedFile(session.store.disk);
            if (closed == kOk) {
                EXPECT_EQ(reopened.opened, kOk);
                EXPECT_EQ(reopened.blocks, session.expected);
            } else if (reopened.opened == kOk) {
                EXPECT_TRUE(reopened.blocks == session.expected || reopened.blocks == session.opened);
            } else {
                EXPECT_EQ(fault, Fault::Crash);
                EXPECT_EQ(reopened.opened, StorageResult::Corrupt);
            }
        }
    }
}

// Reopening closes first; a close that had to abandon the file leaves the
// store closed and reports why, instead of opening a file that lost what
// the store held (a new file, never committed, reads as never closed). A block still held at a close does not hide the cause either
// (a reopen does not even start while one is held).
TEST(BlockCacheFailures, AReopenWhoseCloseFailedReportsTheFailure) {
    for (bool blockHeld : {false, true}) {
        SCOPED_TRACE(blockHeld ? "another block held" : "nothing held");
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), kOk);
        std::uint32_t held = store.Add(Filler(50, 1));
        std::uint32_t lost = store.Add(Filler(100, 2));
        DM::Block* holder = blockHeld ? store.Lock(held, Mode::Read) : nullptr;
        if (!blockHeld) {
            ASSERT_EQ(store.cache->DeleteBlock(held), kOk);
        }
        store.FailNextFileCall();

        EXPECT_EQ(blockHeld ? store.cache->Close(false) : store.cache->Reopen(true), StorageResult::IoException);
        EXPECT_FALSE(store.cache->IsOpen());
        DM::BlockManagerStatistics statistics = store.Statistics();
        EXPECT_EQ(statistics.lastResult, StorageResult::IoException);
        EXPECT_EQ(statistics.errorText, L"injected fault");
        EXPECT_EQ(test::ReadClosedFile(store.disk).opened, StorageResult::Corrupt) << "goes to repair";
        EXPECT_EQ(store.OnDisk().count(lost), 0u);
        store.cache->ReleaseBlock(&holder, Mode::Read, false);
    }
}


// One document save as the trace makes it: each record rewritten when its
// text differs from the cached one, then a commit, left out when a record
// did not reach the cache; error tolerance once a failure is known. Save
// passes, as the flush thread runs them, come between the record writes and
// before the commit. Which records change, their sizes and where the passes
// fall come from the seed.
struct SaveSession {
    static constexpr int kRecords = 5;
    static constexpr int kSaves = 5;

    test::CacheOnMemoryDisk store;
    std::vector<std::uint32_t> ids;
    std::vector<Bytes> cached;              // what the cache holds of each record
    std::vector<std::vector<Bytes>> saves;  // the records of each save
    std::vector<bool> reported;             // each save's commit reported success
    bool closedWell = false;                // the close saved and committed

    // The first save is committed before any fault can come.
    explicit SaveSession(unsigned seed) : m_random(seed) {
        EXPECT_EQ(store.Create(), kOk);
        saves.emplace_back();
        for (int record = 0; record < kRecords; ++record) {
            saves[0].push_back(Contents(0, record));
            ids.push_back(store.Add(saves[0].back()));
            cached.push_back(saves[0].back());
        }
        reported.push_back(store.cache->Commit() == kOk);
    }

    void Run() {
        for (int save = 1; save < kSaves; ++save) {
            if (store.Statistics().lastResult != kOk)
                store.cache->SetErrorTolerant();
            saves.push_back(saves.back());
            bool recordFailed = false;
            for (int record = 0; record < kRecords; ++record) {
                MaybeSavePass();
                if (m_random() % 4 != 0)
                    saves[save][record] = Contents(save, record);
                if (saves[save][record] != cached[record] && !Put(record, saves[save][record]))
                    recordFailed = true;
            }
            MaybeSavePass();
            reported.push_back(!recordFailed && store.cache->Commit() == kOk);
        }
        // As the trace closes: a last commit, then the close, abandoned when
        // that commit failed or the store is in error.
        const bool saved = store.cache->Commit() == kOk;
        const bool abandon = !saved || store.Statistics().lastResult != kOk;
        closedWell = store.cache->Close(abandon) == kOk && !abandon;
    }

private:
    Bytes Contents(int save, int record) {
        Bytes contents(50 + m_random() % 400, static_cast<std::uint8_t>(save * kRecords + record));
        contents[0] = static_cast<std::uint8_t>(save);
        return contents;
    }
    bool Put(int record, const Bytes& contents) {
        DM::Block* block = nullptr;
        if (store.cache->AccessBlock(ids[record], &block, Mode::Write) != kOk)
            return false;
        test::Fill(*block, contents);
        store.cache->ReleaseBlock(&block, Mode::Write, true);
        cached[record] = contents;
        return true;
    }
    void MaybeSavePass() {
        if (m_random() % 3 == 0)
            store.cache->SaveUnlockedModifiedBlocks(m_random() % 2 == 0);
    }

    std::mt19937 m_random;
};

// A failure at any file call of a session, in a save pass or in a commit,
// leaves the file with one whole save: the last one that reported success,
// or a later one; and the last save of all when the close reported none.
TEST(BlockCacheFailures, SavePassesBetweenTheWritesOfASaveLeaveOneWholeSaveAfterAnyFailure) {
    for (unsigned seed = 0; seed < 12; ++seed) {
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", fault at call " + std::to_string(k));
            SaveSession session(seed);
            ASSERT_TRUE(session.reported[0]);
            const std::uint64_t faultAt = session.store.file->GetCallCount() + k;
            session.store.file->InjectAt(faultAt, Fault::Error);
            session.Run();
            const test::ClosedFile file = test::ReadClosedFile(session.store.disk);
            ASSERT_EQ(file.opened, kOk);
            std::optional<int> found;
            for (int save = 0; save < SaveSession::kSaves; ++save) {
                std::map<std::uint32_t, Bytes> records;
                for (int record = 0; record < SaveSession::kRecords; ++record)
                    records[session.ids[record]] = session.saves[save][record];
                if (file.blocks == records)
                    found = save;
            }
            ASSERT_TRUE(found.has_value()) << "no whole save";
            if (session.closedWell) {
                EXPECT_EQ(*found, SaveSession::kSaves - 1);
            } else {
                int lastReported = 0;
                for (int save = 0; save < SaveSession::kSaves; ++save)
                    if (session.reported[save])
                        lastReported = save;
                EXPECT_GE(*found, lastReported);
            }
            if (session.store.file->GetCallCount() < faultAt)
                break;  // the session ended before its fault
        }
    }
}

}  // namespace

}  // namespace block_manager_fault_test
