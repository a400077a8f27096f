// The block cache: locking, deleting, eviction order, save passes, growth
// under readers, statistics, reopening and blocks still held at close.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "storage/common/BlockReadIntent.h"
#include "tests/storage/CacheOnMemoryDisk.h"

namespace block_manager_test {

namespace {

using DM::StorageResult;
using Mode = DM::BlockAccessMode;
using test::Bytes;
using test::Filler;

// Every case starts from a fresh store and an empty cache, takes the holders' locks in order and
// then asks for one more. Only a second writer is refused, and a refusal leaves the caller's slot
// null.
TEST(BlockCache, WriteLocksExcludeEachOtherButNotReaders) {
    struct Case {
        std::vector<Mode> holders;  // in the order they lock; the first loads the block
        Mode asked;
        StorageResult expected;
    };
    // The last case shows that the order of locking does not matter to the rule: the reader came
    // first, but it is the writer after it that makes the second write request fail.
    const Case cases[] = {
        {{}, Mode::Write, StorageResult::Ok},
        {{Mode::Read}, Mode::Write, StorageResult::Ok},
        {{Mode::Read, Mode::Read}, Mode::Write, StorageResult::Ok},
        {{Mode::Write}, Mode::Read, StorageResult::Ok},
        {{Mode::Write}, Mode::Write, StorageResult::BlockLocked},
        {{Mode::Read, Mode::Write}, Mode::Write, StorageResult::BlockLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("holders " + std::to_string(c.holders.size()) + ", asked " +
                     std::to_string(static_cast<int>(c.asked)));
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t id = store.Add(Filler(100, 1));
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        // Closing and opening again drops the cached copy that Add left, so the first lock has to
        // load the block from the file. In the case without holders, that first lock is the one
        // under test.
        ASSERT_EQ(store.OpenExisting(), StorageResult::Ok);

        std::vector<DM::Block*> held;
        for (Mode mode : c.holders)
            held.push_back(store.Lock(id, mode));
        DM::Block* asked = nullptr;
        EXPECT_EQ(store.cache->AccessBlock(id, &asked, c.asked), c.expected);
        if (c.expected == StorageResult::Ok) {
            ASSERT_NE(asked, nullptr);
            EXPECT_EQ(test::ContentsOf(*asked), Filler(100, 1));
            for (DM::Block* block : held)
                EXPECT_EQ(block, asked) << "one cached copy for every holder";
        } else {
            EXPECT_EQ(asked, nullptr);
        }
        // This runs in the refused cases too, where the slot is null and the release does nothing.
        store.cache->ReleaseBlock(&asked, c.asked, false);
        EXPECT_EQ(asked, nullptr);
        // A release names the mode its lock was taken in, so the modes are walked in step with the
        // held pointers.
        for (std::size_t i = 0; i < held.size(); ++i)
            store.cache->ReleaseBlock(&held[i], c.holders[i], false);

        EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok) << "contention is no failure";
        DM::Block* writer = store.Lock(id, Mode::Write);  // every lock is gone
        store.cache->ReleaseBlock(&writer, Mode::Write, false);
    }
}

// A request for several blocks either fills every slot or locks nothing. The cases vary which
// block needs loading and where the refused one stands in the list, because a block locked before
// the refusal must be given back.
TEST(BlockCache, SeveralBlocksAreLockedTogetherOrNotAtAll) {
    // Block 0 is cached, 1 is in the file only, 2 is held by a writer.
    struct Case {
        const char* what;
        // Indexes into ids, not block ids, in the order in which the request lists them.
        std::vector<int> asked;
        StorageResult expected;
    };
    const Case cases[] = {
        {"a cached block and one loaded", {0, 1}, StorageResult::Ok},
        {"loaded first", {1, 0}, StorageResult::Ok},
        {"one held by a writer", {0, 2, 1}, StorageResult::BlockLocked},
        {"the refused one first", {2, 0}, StorageResult::BlockLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        const std::uint32_t ids[] = {store.Add(Filler(100, 0)), store.Add(Filler(100, 1)), store.Add(Filler(100, 2))};
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        ASSERT_EQ(store.OpenExisting(), StorageResult::Ok);
        // Locking and releasing block 0 brings it into the cache and leaves it unlocked. Block 1
        // is not touched after opening, so its request has to go to the file.
        DM::Block* cached = store.Lock(ids[0], Mode::Read);
        store.cache->ReleaseBlock(&cached, Mode::Read, false);
        DM::Block* writer = store.Lock(ids[2], Mode::Write);

        // Slots are indexed by block number, not by position in the request. For asked = {1, 0},
        // ask(0) yields ids[1] with slots[1] and ask(1) yields ids[0] with slots[0], so the checks
        // below can use the same index for block, slot and filler.
        DM::Block* slots[3] = {};
        const auto ask = [&](std::size_t i) { return std::pair{ids[c.asked[i]], &slots[c.asked[i]]}; };
        // The length of a braced list is fixed where it is written, so requests for two and for
        // three blocks need a call each.
        const StorageResult result = c.asked.size() == 2
                                         ? store.cache->AccessBlocks({ask(0), ask(1)}, Mode::Write)
                                         : store.cache->AccessBlocks({ask(0), ask(1), ask(2)}, Mode::Write);
        EXPECT_EQ(result, c.expected);
        for (const int i : c.asked) {
            // With {0, 2, 1}, blocks 0 and 1 were free to lock and only 2 was not, yet all three
            // slots have to be null.
            if (c.expected != StorageResult::Ok || i == 2) {
                EXPECT_EQ(slots[i], nullptr) << "block " << i;
            } else {
                ASSERT_NE(slots[i], nullptr) << "block " << i;
                EXPECT_EQ(test::ContentsOf(*slots[i]), Filler(100, static_cast<std::uint8_t>(i)));
            }
        }
        // All three slots are passed whatever the case asked for; those not asked for or refused
        // are null and are skipped.
        store.cache->ReleaseBlocks({&slots[0], &slots[1], &slots[2]}, Mode::Write);
        // The writer has to go before the loop below, whose own write lock on block 2 would
        // otherwise be refused.
        store.cache->ReleaseBlock(&writer, Mode::Write, false);
        for (const std::uint32_t id : ids) {
            DM::Block* again = store.Lock(id, Mode::Write);  // nothing stayed locked
            ASSERT_NE(again, nullptr);
            store.cache->ReleaseBlock(&again, Mode::Write, false);
        }
        EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok);
    }
}

// A reader moving on locks the next blocks and releases the ones it held in
// one go: a block it holds and asks for again never leaves the cache in
// between, even with no memory for unlocked blocks, and what it held goes
// also when the next blocks cannot be had.
TEST(BlockCache, MovingOnReleasesTheHeldBlocksOnceTheNextAreLocked) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    const std::uint32_t a = store.Add(Filler(100, 1));
    const std::uint32_t b = store.Add(Filler(100, 2));
    ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
    ASSERT_EQ(store.OpenExisting(), StorageResult::Ok);
    // With a limit of 0 an unlocked block is evicted at the next access. If the call below
    // released a before locking it again, a would have to be read from the file once more, and the
    // call count would show it.
    store.cache->SetMemoryLimit(0);
    DM::Block* held = store.Lock(a, Mode::Read);
    ASSERT_NE(held, nullptr);

    const std::uint64_t calls = store.file->GetCallCount();
    DM::Block* next = nullptr;
    ASSERT_EQ(store.cache->AccessBlocksReleasing({{a, &next}}, {&held}, Mode::Read), StorageResult::Ok);
    EXPECT_EQ(held, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(store.file->GetCallCount(), calls) << "a was not read again";
    EXPECT_EQ(test::ContentsOf(*next), Filler(100, 1));
    DM::Block* other = nullptr;
    // Block a is in both lists here: it passes from the slot next to the slot held, while b has to
    // be loaded. Afterwards next is null, held points to a and other to b.
    ASSERT_EQ(store.cache->AccessBlocksReleasing({{a, &held}, {b, &other}}, {&next}, Mode::Read), StorageResult::Ok);
    EXPECT_GT(store.file->GetCallCount(), calls) << "b is read";
    EXPECT_EQ(test::ContentsOf(*other), Filler(100, 2));
    // Moves the pointer to a back into next without touching its lock. Clearing held keeps one
    // slot per lock, so that a is released just once, by the call below.
    next = held;
    held = nullptr;

    // No block has the id 9999, so the request fails, and the slots to be released must be emptied
    // all the same.
    DM::Block* missing = nullptr;
    EXPECT_EQ(store.cache->AccessBlocksReleasing({{9999, &missing}}, {&next, &other}, Mode::Read),
              StorageResult::BlockNotFound);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(missing, nullptr);
    // DeleteBlock answers BlockLocked while a block has a holder, so Ok here proves that the
    // failed request gave back the lock on a.
    EXPECT_EQ(store.cache->DeleteBlock(a), StorageResult::Ok) << "nothing holds a";
}

// Deleting a held block answers BlockLocked but leaves the deletion pending, and the last release
// carries it out. Each case deletes one of two blocks and checks that the file keeps its copy
// until then, and that the other block survives.
TEST(BlockCache, ADeletedBlockLeavesCacheAndFileAtItsLastRelease) {
    struct Case {
        const char* what;
        // Whether the block has a copy in the file before it is deleted. Without one, no release
        // may write it there.
        bool saved;
        std::vector<Mode> holders;
    };
    const Case cases[] = {
        {"saved, unlocked", true, {}},
        {"never saved, unlocked", false, {}},
        {"saved, read", true, {Mode::Read}},
        {"saved, written", true, {Mode::Write}},
        {"never saved, written", false, {Mode::Write}},
        {"saved, two readers and a writer", true, {Mode::Read, Mode::Write, Mode::Read}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t kept = store.Add(Filler(200, 2));
        std::uint32_t id = store.Add(Filler(300, 3));
        if (c.saved) {
            ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
        }
        std::vector<DM::Block*> held;
        for (Mode mode : c.holders)
            held.push_back(store.Lock(id, mode));

        EXPECT_EQ(store.cache->DeleteBlock(id),
                  c.holders.empty() ? StorageResult::Ok : StorageResult::BlockLocked);
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Checked ahead of each release: with three holders the copy must still be in the file
            // after the first two have let go.
            EXPECT_EQ(store.OnDisk().count(id), c.saved ? 1u : 0u) << "deleted before its last release";
            store.cache->ReleaseBlock(&held[i], c.holders[i], false);
        }

        DM::BlockManagerStatistics statistics = store.Statistics();
        EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
        // Cached bytes count whole allocations. The kept 200 bytes take one granule, and a deleted
        // block left behind in the cache would add another.
        EXPECT_EQ(statistics.cachedBytes, DM::BlockBuffer::kGranularity) << "only the kept block is cached";
        EXPECT_EQ(store.OnDisk().count(id), 0u);
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        test::ClosedFile closed = test::ReadClosedFile(store.disk);
        ASSERT_EQ(closed.opened, StorageResult::Ok);
        // Comparing the whole map also proves that closing did not bring the deleted block back.
        EXPECT_EQ(closed.blocks, (std::map<std::uint32_t, Bytes>{{kept, Filler(200, 2)}}));
    }
}

// Eviction writes modified blocks as it goes, so the order of the blocks at
// the end of the file is the order in which they left the cache.
TEST(BlockCache, EvictionTakesLowPriorityFirstThenTheLongestUnlocked) {
    struct Case {
        const char* what;
        std::string priorities;  // per block 'A', 'B', ...: its priority digit
        std::string releases;    // a block named again is locked and released again
        std::string evicted;
    };
    // In the case "classes mixed", B and E have priority 0, A and C have 1, D has 2: B and E go
    // first in release order, then A and C, then D. In the last case B, C and D share priority 1;
    // releasing C again puts it behind D, which gives B, D, C and then A and E of priority 2.
    const Case cases[] = {
        {"one class, in release order", "111", "ABC", "ABC"},
        {"one class, released backwards", "111", "CBA", "CBA"},
        {"lower priority first", "210", "ABC", "CBA"},
        {"classes mixed", "10120", "ABCDE", "BEACD"},
        {"a block unlocked again goes behind its class", "1110", "ABCDA", "DBCA"},
        {"one taken from the middle of its class and back", "21112", "ABCDEC", "BDCAE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        // Every block starts out held by the write lock of its creation, so none can be evicted
        // before the releases below name it.
        std::map<char, DM::Block*> held;
        std::map<std::uint32_t, char> names;
        for (std::size_t i = 0; i < c.priorities.size(); ++i) {
            char name = static_cast<char>('A' + i);
            // A reference into the map: CreateBlock fills the entry itself, and the release below
            // sets the same entry back to null.
            DM::Block*& block = held[name];
            ASSERT_EQ(store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeSampleData, DM::kCompressionNone),
                      StorageResult::Ok);
            test::Fill(*block, Filler(100, static_cast<std::uint8_t>(i)));
            // Set while the block is still held, so that the release puts it in the eviction class
            // of this priority.
            block->SetPriority(c.priorities[i] - '0');
            names[block->GetId()] = name;
        }
        for (char name : c.releases) {
            DM::Block*& block = held[name];
            // A null entry means that this letter was released before. Its block is then read by
            // id, which takes it out of its class and puts it back at the end.
            if (block) {
                store.cache->ReleaseBlock(&block, Mode::Write, true);
            } else {
                for (const auto& [id, named] : names)
                    if (named == name)
                        store.Read(id);
            }
        }

        // Every block was released as modified, so emptying the cache writes each one as it
        // leaves.
        ASSERT_EQ(store.cache->ManageUnlockedMemory(0), StorageResult::Ok);
        std::string order;
        for (const test::ScannedBlock& block : test::ScanLiveBlocks(store.disk->bytes))
            order += names[block.id];
        EXPECT_EQ(order, c.evicted);
        EXPECT_EQ(store.Statistics().cachedBytes, 0u);
    }
}

// Two blocks are loaded, the time block first, and then memory is cut until only one fits. In one
// class the longest unlocked goes, which is the time block; with a raised load priority the data
// block goes in its place.
TEST(BlockCache, ABlockTypeLoadsIntoTheEvictionClassSetForIt) {
    for (bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "time blocks kept longer" : "every type alike");
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::vector<std::uint32_t> ids;
        for (std::uint32_t type : {6u, 4u}) {  // a time block, then a data block
            DM::Block* block = nullptr;
            ASSERT_EQ(store.cache->CreateBlock(&block, Mode::Write, type, DM::kCompressionNone), StorageResult::Ok);
            test::Fill(*block, Filler(3000, static_cast<std::uint8_t>(type)));
            ids.push_back(block->GetId());
            store.cache->ReleaseBlock(&block, Mode::Write, true);
        }
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        // Set while the store is closed; the setting has to hold for the blocks loaded after the
        // opening.
        if (raised)
            store.cache->SetLoadPriority(6, DM::kBlockPriorityKeep);
        ASSERT_EQ(store.OpenExisting(true), StorageResult::Ok);
        // The order matters: the time block has to be the one unlocked longest, or it would stay
        // cached without a raised priority too.
        store.Read(ids[0]);
        store.Read(ids[1]);
        // Each block has 3000 bytes of contents, so 3072 bytes have room for one of them but not
        // for both.
        ASSERT_EQ(store.cache->ManageUnlockedMemory(3 * 1024), StorageResult::Ok);
        EXPECT_EQ(store.IsCached(ids[0]), raised) << "the time block, loaded first";
    }
}

// Under the sanitizers' allocator, which never hands freed memory out again
// soon, only the cache's own pool can give the same allocation back.
TEST(BlockCache, AnEvictedBlocksMemoryHoldsABlockLoadedAfterIt) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 24; ++i)
        ids.push_back(store.Add(Filler(4000, static_cast<std::uint8_t>(i))));
    ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
    ASSERT_EQ(store.OpenExisting(true), StorageResult::Ok);
    // Sixteen blocks fit and 24 are read, so the last eight loads need room that an earlier block
    // gives up.
    store.cache->SetMemoryLimit(64 * 1024);  // sixteen blocks
    std::set<const std::uint8_t*> used;
    int reused = 0;
    for (std::uint32_t id : ids) {
        DM::Block* block = store.Lock(id, Mode::Read);
        ASSERT_NE(block, nullptr);
        // The filler of block i was made from i, and the ids were handed out one after another, so
        // the distance from the first id gives i back.
        EXPECT_EQ(test::ContentsOf(*block), Filler(4000, static_cast<std::uint8_t>(id - ids[0])));
        // Looked up before the pointer is inserted; the other way round every load would count as
        // a reuse.
        reused += used.count(block->GetData()) != 0 ? 1 : 0;
        used.insert(block->GetData());
        store.cache->ReleaseBlock(&block, Mode::Read, false);
    }
    // Of the 24 loads, 24 - 16 = 8 come after the cache is full. Asking for 6 leaves room for two
    // of them to get other memory.
    EXPECT_GE(reused, 6) << "every load after the cache is full";
    // A release evicts nothing, so the last block released may stand above the limit until another
    // access. Hence the allowance of one 4096-byte allocation.
    EXPECT_LE(store.Statistics().cachedBytes, 64u * 1024 + 4096);
}

// One pass over more blocks than the share of blocks read once takes no more
// memory than that share, however large the limit; a second pass finds each
// block loaded again soon after it left, or wanted again: in use, kept. A
// reader that says it passes through keeps to the share also over blocks read
// before; one that says it keeps what it reads keeps every block at once.
TEST(BlockCache, BlocksReadOnceKeepToTheirShareWhateverTheLimit) {
    using Intent = DM::BlockReadIntent;
    constexpr std::uint32_t kSize = 1 << 20;
    constexpr int kBlocks = 40;  // MiB, beyond the share
    constexpr std::uint64_t kAll = std::uint64_t{kBlocks} * kSize;
    constexpr std::uint64_t kShare = DM::BlockManager::kReadOnceShare;
    struct Case {
        const char* what;
        Intent first, second;
        // Upper bounds; the checks accept up to one block less, since blocks are evicted whole.
        std::uint64_t afterFirst, afterSecond;  // cached bytes
    };
    // The third case differs from the first only in the intent of the second pass: the same blocks
    // read a second time grow the cache to kAll when judged by use, but stay at kShare when the
    // reader passes through.
    const Case cases[] = {
        {"judged by use", Intent::Automatic, Intent::Automatic, kShare, kAll},
        {"passing through twice", Intent::PassThrough, Intent::PassThrough, kShare, kShare},
        {"a pass over blocks read before", Intent::Automatic, Intent::PassThrough, kShare, kShare},
        {"kept", Intent::Keep, Intent::Automatic, kAll, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < kBlocks; ++i)
            ids.push_back(store.Add(Filler(kSize, static_cast<std::uint8_t>(i))));
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        ASSERT_EQ(store.OpenExisting(true), StorageResult::Ok);
        // One GiB against 40 MiB of blocks: the limit is never reached, so whatever leaves the
        // cache leaves because of the share.
        store.cache->SetMemoryLimit(std::uint64_t{1} << 30);
        auto readAll = [&](Intent intent) {
            // The intent covers the accesses made while this object lives, so the scope has to
            // enclose the whole loop.
            DM::BlockReadIntentScope scope(intent);
            for (std::uint32_t id : ids) {
                DM::Block* block = store.Lock(id, Mode::Read);
                store.cache->ReleaseBlock(&block, Mode::Read, false);
            }
            // Since a release evicts nothing, the last block read may stand above the share. This
            // call settles that before the bytes are compared.
            ASSERT_EQ(store.cache->ManageUnlockedMemory(std::uint64_t{1} << 30), StorageResult::Ok);
        };
        readAll(c.first);
        EXPECT_LE(store.Statistics().cachedBytes, c.afterFirst);
        EXPECT_GE(store.Statistics().cachedBytes, c.afterFirst - kSize);
        {
            DM::BlockReadIntentScope look(Intent::PassThrough);  // a look is no use
            EXPECT_TRUE(store.IsCached(ids.back()));
        }
        readAll(c.second);
        // For blocks judged by use this is where the second read counts: cached bytes rise from
        // the share to all 40 MiB.
        EXPECT_LE(store.Statistics().cachedBytes, c.afterSecond);
        EXPECT_GE(store.Statistics().cachedBytes, c.afterSecond - kSize);
    }
}

// Setting the limit evicts nothing by itself, and neither did the releases. The next access does
// the work: it writes the modified blocks, drops them and then loads the block it was asked for.
TEST(BlockCache, WithNoMemoryTheNextAccessEvictsEveryUnlockedBlock) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    std::map<std::uint32_t, Bytes> expected;
    for (std::uint8_t i = 0; i < 4; ++i) {
        // Sizes of 700, 1400, 2100 and 2800 bytes with different filler, so that a mix-up of
        // blocks on disk would show.
        Bytes contents = Filler(700 * (i + 1), i);
        expected[store.Add(contents)] = contents;
    }
    store.cache->SetMemoryLimit(0);
    EXPECT_GT(store.Statistics().cachedBytes, 0u) << "a release alone evicts nothing";
    // No block has been written yet, so the access below has to save all four before it may drop
    // them.
    EXPECT_TRUE(store.OnDisk().empty());

    // The accessed block is itself unlocked and modified when the call begins, so it is written
    // and evicted with the others and then read back.
    std::uint32_t first = expected.begin()->first;
    std::uint64_t callsBefore = store.file->GetCallCount();
    DM::Block* block = store.Lock(first, Mode::Read);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(store.file->GetCallCount(), callsBefore);
    DM::BlockManagerStatistics statistics = store.Statistics();
    // The loaded block is in memory but locked, and locked blocks are not counted.
    EXPECT_EQ(statistics.cachedBytes, 0u);
    EXPECT_EQ(statistics.modifiedBytes, 0u);
    EXPECT_EQ(store.OnDisk(), expected) << "modified blocks are written before they go";
    EXPECT_EQ(test::ContentsOf(*block), expected[first]) << "and the accessed one is loaded back";
    store.cache->ReleaseBlock(&block, Mode::Read, false);
    EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok);
}

// A pass either writes every unlocked modified block or leaves out those of the keep priority.
// What it leaves out stays counted as modified and reaches the file at the close.
TEST(BlockCache, SavePassesWriteModifiedBlocksAndMayStopBeforeKeptOnes) {
    for (bool stopAtPriority2 : {true, false}) {
        SCOPED_TRACE(stopAtPriority2 ? "stopping at priority 2" : "every block");
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::map<std::uint32_t, Bytes> all;
        std::map<std::uint32_t, std::int32_t> priorities;
        std::uint64_t keptBytes = 0;
        // The priorities are mixed so that the result cannot come from creation order. The sizes
        // run from 100 to 140 in steps of 10, and the kept blocks are the first and the fourth:
        // 100 + 130 = 230 bytes.
        for (std::int32_t priority : {2, 1, 0, 2, 1}) {
            Bytes contents = Filler(100 + 10 * all.size(), static_cast<std::uint8_t>(all.size()));
            std::uint32_t id = store.Add(contents, priority);
            all[id] = contents;
            priorities[id] = priority;
            if (priority == DM::kBlockPriorityKeep)
                keptBytes += contents.size();
        }

        ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(stopAtPriority2), StorageResult::Ok);
        std::map<std::uint32_t, Bytes> onDisk = store.OnDisk();
        for (const auto& [id, contents] : all) {
            bool expectWritten = !(stopAtPriority2 && priorities[id] == DM::kBlockPriorityKeep);
            EXPECT_EQ(onDisk.count(id) == 1, expectWritten) << "block " << id;
        }
        // Modified bytes count contents, not allocations, so the sum of the contents' sizes has to
        // match exactly.
        EXPECT_EQ(store.Statistics().modifiedBytes, stopAtPriority2 ? keptBytes : 0u);

        // Only after a full pass is there nothing left to write. After the stopped one, this
        // second pass would still write the two kept blocks.
        if (!stopAtPriority2) {
            std::uint64_t callsBefore = store.file->GetCallCount();
            ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
            EXPECT_EQ(store.file->GetCallCount(), callsBefore) << "saved blocks are not written again";
        }
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        test::ClosedFile closed = test::ReadClosedFile(store.disk);
        ASSERT_EQ(closed.opened, StorageResult::Ok);
        EXPECT_EQ(closed.blocks, all) << "closing writes the rest";
    }
}

// A pass that reaches its maximum still answers Ok. Whether blocks remain shows in modifiedBytes,
// and a further pass takes the rest.
TEST(BlockCache, ASavePassWritesAtMostAThousandBlocks) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    // Each block holds a single byte, so modifiedBytes is also the number of blocks still to be
    // saved: five after the first pass.
    const std::size_t count = DM::BlockManager::kMaxBlocksPerSavePass + 5;
    for (std::size_t i = 0; i < count; ++i)
        store.Add(Bytes{static_cast<std::uint8_t>(i)});
    ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    EXPECT_EQ(store.OnDisk().size(), DM::BlockManager::kMaxBlocksPerSavePass);
    EXPECT_EQ(store.Statistics().modifiedBytes, 5u);
    ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    EXPECT_EQ(store.OnDisk().size(), count);
    EXPECT_EQ(store.Statistics().modifiedBytes, 0u);
}

// Passes every call to a memory file, except that one chosen write waits
// until the test lets it go: the test then acts while a save pass is inside
// its write, with no timing involved.
class GatedFile : public test::MemoryFile {
public:
    using MemoryFile::MemoryFile;

    // Arms the gate for one write only. It has to be called before the write can start, or that
    // write goes through unheld.
    void HoldNextWrite() {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    // Also right when the write got there first, since the wait checks the flag before it sleeps.
    // If no write follows HoldNextWrite, this waits forever.
    void WaitUntilHeld() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_holding; });
    }
    // Call it only after WaitUntilHeld. Called earlier, it clears a flag that the write has yet to
    // set, and the write would then wait with nobody to wake it.
    void LetGo() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    // The held write stops before a byte reaches the memory file, so the disk keeps its former
    // contents until LetGo.
    void Write(const void* buffer, std::uint32_t count) override {
        {
            // The inner scope ends before the real write, so m_mutex is not held during it. While
            // waiting, the condition variable gives the mutex up, which lets LetGo take it.
            std::unique_lock lock(m_mutex);
            if (m_armed) {
                // Disarmed by the write that takes the gate, so the writes after it pass straight
                // through.
                m_armed = false;
                m_holding = true;
                // Wakes WaitUntilHeld. Both directions use the same condition variable, and each
                // side checks m_holding for its own turn.
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return !m_holding; });
            }
        }
        MemoryFile::Write(buffer, count);
    }

private:
    // Guards both flags, which the test thread and the saving thread share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Set by the test, cleared by the first write that sees it.
    bool m_armed = false;
    // True from the moment a write has stopped at the gate until LetGo.
    bool m_holding = false;
};

// The order is the whole test: a save pass is stopped inside its write, the same block is changed,
// and then the write goes on. The end of the pass must not clear the modified state that the
// change has set in the meantime.
TEST(BlockCache, ABlockChangedWhileASavePassWritesItStaysModified) {
    auto disk = test::MakeDisk();
    auto gated = std::make_unique<GatedFile>(disk);
    // Taken before the file is moved into the cache, which owns it from then on; the pointer is
    // good while the cache lives.
    GatedFile* gate = gated.get();
    DM::BlockManager cache(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(gated));
    ASSERT_EQ(cache.Open(L"t", true, false), StorageResult::Ok);
    // An ASSERT inside the lambda leaves only the lambda, not the test.
    auto put = [&](std::uint32_t id, const Bytes& contents) {
        DM::Block* block = nullptr;
        ASSERT_EQ(cache.AccessBlock(id, &block, Mode::Write), StorageResult::Ok);
        test::Fill(*block, contents);
        cache.ReleaseBlock(&block, Mode::Write, true);
    };
    auto statistics = [&] {
        DM::BlockManagerStatistics s;
        cache.GetStatistics(s);
        return s;
    };
    DM::Block* created = nullptr;
    ASSERT_EQ(cache.CreateBlock(&created, Mode::Write, DM::kBlockTypeSampleData, DM::kCompressionNone), StorageResult::Ok);
    std::uint32_t id = created->GetId();
    cache.ReleaseBlock(&created, Mode::Write, true);
    // A second block that stays unmodified after the save below. The eviction during the held
    // write can drop it without needing the file.
    ASSERT_EQ(cache.CreateBlock(&created, Mode::Write, DM::kBlockTypeSampleData, DM::kCompressionNone), StorageResult::Ok);
    cache.ReleaseBlock(&created, Mode::Write, true);
    // After this pass both blocks are unmodified. The put that follows makes one of them modified,
    // so the next pass has just that block to write, and its write is the one held.
    ASSERT_EQ(cache.SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    put(id, Filler(400, 1));

    // Armed before the thread starts, so the pass cannot get past the gate first.
    gate->HoldNextWrite();
    // Starts as a value the test does not accept, so the check after the join proves that the pass
    // returned Ok. The join also orders the thread's write before that read.
    StorageResult passed = StorageResult::InvalidCall;
    std::thread pass([&] { passed = cache.SaveUnlockedModifiedBlocks(false); });
    gate->WaitUntilHeld();  // the pass is writing the snapshot of the one modified block

    // Nothing here may need the file until the write goes on (the pass holds
    // the file lock): the block being saved must stay cached, or the access
    // below would wait for the file forever.
    EXPECT_EQ(cache.ManageUnlockedMemory(0), StorageResult::Ok);
    // Replaces the 400 bytes being written with 600 others, while the pass still works from its
    // snapshot of the 400.
    put(id, Filler(600, 2));

    gate->LetGo();
    pass.join();
    EXPECT_EQ(passed, StorageResult::Ok);
    DM::BlockManagerStatistics afterPass = statistics();
    EXPECT_EQ(afterPass.cachedBytes, DM::BlockBuffer::kGranularity) << "the other block was evicted meanwhile";
    EXPECT_EQ(afterPass.modifiedBytes, 600u) << "the change made meanwhile is still to be saved";
    std::map<std::uint32_t, Bytes> onDisk;
    for (test::ScannedBlock& block : test::ScanLiveBlocks(disk->bytes))
        onDisk[block.id] = block.contents;
    // The disk has the contents as they were when the pass took them, not a mix with the later
    // ones.
    EXPECT_EQ(onDisk[id], Filler(400, 1));

    // The second pass picks the block up again because it stayed modified, and the 600 bytes
    // replace the 400 on disk.
    ASSERT_EQ(cache.SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    EXPECT_EQ(statistics().modifiedBytes, 0u);
    for (test::ScannedBlock& block : test::ScanLiveBlocks(disk->bytes))
        onDisk[block.id] = block.contents;
    EXPECT_EQ(onDisk[id], Filler(600, 2));
}

TEST(BlockCache, GrowingABlockUnderAReaderKeepsTheReadersBufferAlive) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    std::uint32_t id = store.Add(Filler(1000, 3));
    DM::Block* writer = store.Lock(id, Mode::Write);
    DM::Block* reader = store.Lock(id, Mode::Read);
    // Pointer and size are noted before the block grows. Both locks share one cached block, so
    // asking the reader's pointer later would give the grown contents.
    const std::uint8_t* seen = reader->GetData();
    std::uint32_t seenSize = reader->GetSize();

    // Append returns the start of the added bytes; the 1000 bytes before them must come along into
    // the new allocation.
    std::uint8_t* added = writer->Append(5000);
    std::fill(added, added + 5000, 0xEE);
    EXPECT_NE(writer->GetData(), seen) << "the grown contents moved";
    EXPECT_EQ(Bytes(seen, seen + seenSize), Filler(1000, 3)) << "the reader's allocation is alive and unchanged";
    // The old allocation lives only as long as this read lock, so seen must not be used from here
    // on.
    store.cache->ReleaseBlock(&reader, Mode::Read, false);

    writer->Append(10'000);  // alone now: grows without retiring
    store.cache->ReleaseBlock(&writer, Mode::Write, true);
    // The contents are 1000 bytes of filler, 5000 of 0xEE and 10,000 that the test did not fill.
    // That makes 16,000 in size, but only the first 6000 have known values to compare.
    Bytes expected = Filler(1000, 3);
    expected.resize(6000, 0xEE);
    Bytes read = store.Read(id);
    ASSERT_EQ(read.size(), 16'000u);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 6000), expected);
}

// Each change is made under a write lock that is then released with the modified flag false, so
// the block can only count as modified because of the change itself.
TEST(BlockCache, ChangesMarkABlockModifiedButAPriorityDoesNot) {
    struct Case {
        const char* what;
        std::function<void(DM::Block&)> change;
        bool modifies;
    };
    const Case cases[] = {
        {"Resize", [](DM::Block& b) { b.Resize(10); }, true},
        {"Append", [](DM::Block& b) { b.Append(10); }, true},
        {"SetType", [](DM::Block& b) { b.SetType(4); }, true},
        {"SetCompression", [](DM::Block& b) { b.SetCompression(DM::kCompressionZstd); }, true},
        {"SetModified", [](DM::Block& b) { b.SetModified(); }, true},
        {"SetPriority", [](DM::Block& b) { b.SetPriority(DM::kBlockPriorityKeep); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t id = store.Add(Filler(100, 4));
        // An added block is modified until it is saved. Without this pass the check before the
        // change would fail.
        ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
        DM::Block* block = store.Lock(id, Mode::Write);
        EXPECT_FALSE(block->IsModified());
        c.change(*block);
        EXPECT_EQ(block->IsModified(), c.modifies);
        // Read after the change, since some changes alter it: the 100 bytes become 10 with Resize
        // and 110 with Append, and modifiedBytes follows the new size.
        std::uint32_t size = block->GetSize();
        store.cache->ReleaseBlock(&block, Mode::Write, false);
        EXPECT_EQ(store.Statistics().modifiedBytes, c.modifies ? size : 0u);
    }
}

TEST(BlockCache, StatisticsFollowTheCacheAndTheFile) {
    test::CacheOnMemoryDisk store;
    // Statistics can be asked of a store that has not been opened yet; the default limit, 32 *
    // 1024 * 1024 bytes, is already in place.
    DM::BlockManagerStatistics statistics = store.Statistics();
    EXPECT_FALSE(statistics.open);
    EXPECT_EQ(statistics.memoryLimit, 33'554'432u);
    EXPECT_EQ(statistics.fileLength, 0u);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);

    ASSERT_EQ(store.Create(), StorageResult::Ok);
    statistics = store.Statistics();
    EXPECT_TRUE(statistics.open);
    EXPECT_FALSE(statistics.readOnly);
    EXPECT_EQ(statistics.fileLength, DM::FileHeader::kSize);

    std::uint32_t first = store.Add(Filler(1500, 1));
    std::uint32_t second = store.Add(Filler(100, 2));
    statistics = store.Statistics();
    // 1500 bytes take two granules and 100 bytes take one, while modifiedBytes adds up the
    // contents: 1500 + 100.
    EXPECT_EQ(statistics.cachedBytes, 3 * DM::BlockBuffer::kGranularity);
    EXPECT_EQ(statistics.modifiedBytes, 1600u);

    // Locking the second block takes its granule and its 100 bytes out of both counters; the
    // release puts them back, even though nothing was changed.
    DM::Block* held = store.Lock(second, Mode::Read);
    statistics = store.Statistics();
    EXPECT_EQ(statistics.cachedBytes, 2 * DM::BlockBuffer::kGranularity) << "locked blocks are not counted";
    EXPECT_EQ(statistics.modifiedBytes, 1500u);
    store.cache->ReleaseBlock(&held, Mode::Read, false);

    ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    statistics = store.Statistics();
    EXPECT_EQ(statistics.modifiedBytes, 0u);
    // Saving makes blocks unmodified but does not evict them, so the cached bytes are back at
    // three granules.
    EXPECT_EQ(statistics.cachedBytes, 3 * DM::BlockBuffer::kGranularity);
    EXPECT_EQ(statistics.fileLength, DM::FileHeader::kSize + 2 * DM::BlockHeader::kSize + 1600);

    ASSERT_EQ(store.cache->DeleteBlock(first), StorageResult::Ok);
    statistics = store.Statistics();
    // The deleted block leaves its header and its 1500 bytes as free space in the file.
    EXPECT_EQ(statistics.freeBytes, DM::BlockHeader::kSize + 1500);
    EXPECT_EQ(statistics.cachedBytes, DM::BlockBuffer::kGranularity);

    // Less than one granule, so even the single 100-byte block is too much and has to go.
    store.cache->SetMemoryLimit(1000);
    EXPECT_EQ(store.cache->GetMemoryLimit(), 1000u);
    ASSERT_EQ(store.cache->ManageUnlockedMemory(store.cache->GetMemoryLimit()), StorageResult::Ok);
    EXPECT_EQ(store.Statistics().cachedBytes, 0u);
    EXPECT_EQ(store.Statistics().memoryLimit, 1000u);
}

// Reopen does nothing when the mode already fits. Otherwise it goes through a close, so that
// changes are written, and an opening with an empty cache. On a closed store it is refused and
// opens nothing.
TEST(BlockCache, ReopeningSwitchesTheModeThroughAFullClose) {
    struct Case {
        const char* what;
        bool open;
        bool readOnly;
        // The read-only flag passed to Reopen; readOnly above is the mode the store is in before.
        bool asked;
        StorageResult expected;
    };
    const Case cases[] = {
        {"closed", false, false, true, StorageResult::InvalidCall},
        {"writable, asked writable", true, false, false, StorageResult::Ok},
        {"read-only, asked read-only", true, true, true, StorageResult::Ok},
        {"writable to read-only", true, false, true, StorageResult::Ok},
        {"read-only to writable", true, true, false, StorageResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t saved = store.Add(Filler(300, 1));
        ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
        std::uint32_t changed = 0;
        if (c.open) {
            ASSERT_EQ(store.OpenExisting(c.readOnly), StorageResult::Ok);
            if (!c.readOnly) {
                // One new and one changed block are left unsaved on purpose: the switch to
                // read-only has to write both, or the reads below would not find them.
                changed = store.Add(Filler(200, 2));
                store.Put(saved, Filler(310, 3));
            }
        }
        std::uint64_t callsBefore = store.file->GetCallCount();

        EXPECT_EQ(store.cache->Reopen(c.asked), c.expected);
        std::uint64_t callsOfReopen = store.file->GetCallCount() - callsBefore;
        // Also holds for the refused call on the closed store: InvalidCall is the answer to the
        // caller and is not kept as the store's last result.
        EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok);
        EXPECT_EQ(store.cache->IsOpen(), c.open);
        if (!c.open)
            continue;
        EXPECT_EQ(store.cache->IsReadOnly(), c.asked);
        if (c.readOnly == c.asked) {
            EXPECT_EQ(callsOfReopen, 0u) << "nothing to do";
            continue;
        }
        // Has to be checked before the reads below, which fill the cache again.
        EXPECT_EQ(store.Statistics().cachedBytes, 0u) << "the cache went with the close";
        // The cache is empty, so this comes from the file: the 310 bytes if the store was writable
        // before the switch, the 300 saved at first if it was not.
        EXPECT_EQ(store.Read(saved), c.readOnly ? Filler(300, 1) : Filler(310, 3));
        if (changed) {
            EXPECT_EQ(store.Read(changed), Filler(200, 2));
        }
        if (!c.asked)
            store.Add(Filler(50, 5));  // writable again
        EXPECT_EQ(store.cache->Close(false), StorageResult::Ok);
        EXPECT_EQ(test::ReadClosedFile(store.disk).opened, StorageResult::Ok);
    }
}

// A holder keeps its block across no switch of the mode: a reader's copy
// would stop being the store's and a writer's changes would be lost.
TEST(BlockCache, NoReopenWhileABlockIsHeld) {
    for (Mode held : {Mode::Read, Mode::Write}) {
        SCOPED_TRACE(held == Mode::Read ? "reader" : "writer");
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t id = store.Add(Filler(300, 1));
        // The block is still cached from Add, so taking the lock below needs no file call either
        // and the count may be taken before it.
        std::uint64_t callsBefore = store.file->GetCallCount();
        DM::Block* block = store.Lock(id, held);
        ASSERT_NE(block, nullptr);

        EXPECT_EQ(store.cache->Reopen(true), StorageResult::BlockLocked);
        EXPECT_EQ(store.file->GetCallCount(), callsBefore) << "the file stays open as it was";
        EXPECT_FALSE(store.cache->IsReadOnly());
        EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok) << "a refusal is no failure of the store";
        // Changed after the refusal: the writer goes on as if Reopen had not been called, and the
        // later switch has to save these 310 bytes.
        if (held == Mode::Write)
            test::Fill(*block, Filler(310, 2));
        store.cache->ReleaseBlock(&block, held, held == Mode::Write);

        // With the last lock gone the same call succeeds, and its close writes the block, which
        // was not saved until now.
        ASSERT_EQ(store.cache->Reopen(true), StorageResult::Ok);
        EXPECT_TRUE(store.cache->IsReadOnly());
        EXPECT_EQ(store.Read(id), held == Mode::Write ? Filler(310, 2) : Filler(300, 1));
    }
}

TEST(BlockCache, CallsThatDoNotFitAreRefusedWithoutStopping) {
    test::CacheOnMemoryDisk store;
    ASSERT_EQ(store.Create(), StorageResult::Ok);
    std::uint32_t id = store.Add(Filler(10, 1));
    DM::Block* taken = store.Lock(id, Mode::Read);
    // A second copy of the pointer, used as a slot that is already filled. Access and create need
    // a null slot; overwriting a filled one would lose the only way to release the block in it.
    DM::Block* slot = taken;
    EXPECT_EQ(store.cache->AccessBlock(id, &slot, Mode::Read), StorageResult::InvalidCall);
    EXPECT_EQ(store.cache->CreateBlock(&slot, Mode::Write, DM::kBlockTypeXml, DM::kCompressionNone),
              StorageResult::InvalidCall);
    EXPECT_EQ(slot, taken);
    // The refused calls took no lock, so one release through taken is enough; slot is a mere copy
    // and is not used after this.
    store.cache->ReleaseBlock(&taken, Mode::Read, false);
    DM::Block* none = nullptr;
    // A null slot and a null pointer to a slot are both ignored, even with the modified flag set.
    store.cache->ReleaseBlock(&none, Mode::Read, true);
    store.cache->ReleaseBlock(nullptr, Mode::Read, true);
    EXPECT_EQ(store.Statistics().lastResult, StorageResult::Ok);
    EXPECT_EQ(store.Read(id), Filler(10, 1));
}

// A block still held when the store closes stays valid for its holder; its
// release frees it and changes nothing of the store, which by then may be
// closed, or open on the same or another file.
TEST(BlockCache, ABlockHeldAtCloseIsReleasedWithoutTouchingTheStore) {
    enum class Then { StayClosed, OpenSameFile, CreateNewFile };
    struct Case {
        const char* what;
        Mode mode;
        bool deleteWhileHeld;
        Then then;
    };
    const Case cases[] = {
        {"reader, store stays closed", Mode::Read, false, Then::StayClosed},
        {"writer changing it after the close, same file opened", Mode::Write, false, Then::OpenSameFile},
        {"reader with a pending deletion, same file opened", Mode::Read, true, Then::OpenSameFile},
        {"writer with a pending deletion, new file created", Mode::Write, true, Then::CreateNewFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CacheOnMemoryDisk store;
        ASSERT_EQ(store.Create(), StorageResult::Ok);
        std::uint32_t kept = store.Add(Filler(100, 1));
        std::uint32_t id = store.Add(Filler(200, 2));
        // Both blocks are in the file before the close, so the held one can be compared there
        // whatever becomes of its copy in memory.
        ASSERT_EQ(store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
        DM::Block* held = store.Lock(id, c.mode);
        if (c.deleteWhileHeld) {
            ASSERT_EQ(store.cache->DeleteBlock(id), StorageResult::BlockLocked);
        }

        // BlockLocked reports that a holder was left. The close is done nevertheless, unlike
        // Reopen, which changes nothing in that case.
        EXPECT_EQ(store.cache->Close(false), StorageResult::BlockLocked);
        EXPECT_FALSE(store.cache->IsOpen()) << "the file is closed all the same";
        test::ClosedFile closed = test::ReadClosedFile(store.disk);
        ASSERT_EQ(closed.opened, StorageResult::Ok);
        // The block is in the file also in the cases with a pending deletion: that was waiting for
        // the last release, which now comes too late to carry it out.
        EXPECT_EQ(closed.blocks, (std::map<std::uint32_t, Bytes>{{kept, Filler(100, 1)}, {id, Filler(200, 2)}}));

        EXPECT_EQ(test::ContentsOf(*held), Filler(200, 2));
        if (c.mode == Mode::Write) {
            // The held block can still grow with the store closed. The added bytes belong to the
            // holder's copy only and must not appear in any file.
            std::uint8_t* added = held->Append(5000);
            std::fill(added, added + 5000, 0xAB);
        }

        if (c.then == Then::OpenSameFile) {
            ASSERT_EQ(store.OpenExisting(), StorageResult::Ok);
            store.Read(kept);
        } else if (c.then == Then::CreateNewFile) {
            ASSERT_EQ(store.Create(), StorageResult::Ok);
            store.Add(Filler(300, 3));
            // The new file numbers its blocks from the start again, so its second block gets the
            // id of the held one. A release that went by id alone would now hit this block.
            ASSERT_EQ(store.Add(Filler(300, 4)), id);
        }
        // Holds the block that has the same id in the store as it is open now. Where the old
        // holder is a writer, two write locks on one id exist side by side, since they belong to
        // different openings.
        DM::Block* sameIdHere = nullptr;
        if (c.then != Then::StayClosed) {  // the old holder's write lock is no lock of this store
            ASSERT_EQ(store.cache->AccessBlock(id, &sameIdHere, Mode::Write), StorageResult::Ok);
        }
        // Taken after the opening and the lock above, so that only the release can make a
        // difference to what is compared.
        DM::BlockManagerStatistics before = store.Statistics();
        test::Bytes bytesBefore = store.disk->bytes;
        std::uint64_t callsBefore = store.file->GetCallCount();

        // The modified flag is true for readers as well: even then nothing may be marked for
        // saving, and a pending deletion must not reach a block of the same id.
        store.cache->ReleaseBlock(&held, c.mode, true);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(store.file->GetCallCount(), callsBefore) << "no file work";
        EXPECT_EQ(store.disk->bytes, bytesBefore) << "no deletion, no write";
        DM::BlockManagerStatistics after = store.Statistics();
        EXPECT_EQ(after.cachedBytes, before.cachedBytes);
        EXPECT_EQ(after.modifiedBytes, before.modifiedBytes);
        EXPECT_EQ(after.lastResult, before.lastResult);

        if (sameIdHere)
            store.cache->ReleaseBlock(&sameIdHere, Mode::Write, false);
        // The file still has the original 200 bytes. In the writer's case the held copy had grown
        // to 5200, and in the reader's case a deletion was pending; neither came through.
        if (c.then == Then::OpenSameFile) {
            ASSERT_EQ(store.cache->Close(false), StorageResult::Ok);
            EXPECT_EQ(test::ReadClosedFile(store.disk).blocks[id], Filler(200, 2));
        }
    }
}

}  // namespace

}  // namespace block_manager_test
