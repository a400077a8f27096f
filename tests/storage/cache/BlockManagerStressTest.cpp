// Readers, writers, a deleter and save passes on one block cache at once,
// with a memory limit small enough that blocks are evicted and loaded all the
// time. Meant for the sanitizer builds: every reader checks what it sees, and
// at the end every block of the closed file is checked.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "tests/storage/CacheOnMemoryDisk.h"

namespace block_manager_stress_test {

namespace {

using DM::StorageResult;
using Mode = DM::BlockAccessMode;
using test::Bytes;

constexpr int kSharedBlocks = 24;
constexpr int kWriters = 3;
constexpr int kReaders = 3;
constexpr int kWritesPerWriter = 800;
constexpr int kReadsPerReader = 1500;
constexpr std::size_t kBlocksHeldPerReader = 3;
constexpr int kBlocksCreatedPerWriter = 40;
constexpr int kBlocksDeleted = 150;
constexpr std::uint64_t kMemoryLimit = 48 * 1024;  // bytes: a fraction of what the blocks grow to
constexpr std::uint32_t kRecordSize = 48;          // bytes: u32 block id, u32 record index, filler

// Record i of a block: its id, i, and bytes that follow from both.
void WriteRecord(std::uint8_t* at, std::uint32_t id, std::uint32_t index) {
    DM::StoreLe32(at, id);
    DM::StoreLe32(at + 4, index);
    for (std::uint32_t i = 8; i < kRecordSize; ++i)
        at[i] = static_cast<std::uint8_t>(id * 7 + index * 13 + i);
}

Bytes Records(std::uint32_t id, std::uint32_t count) {
    Bytes bytes(count * kRecordSize);
    for (std::uint32_t i = 0; i < count; ++i)
        WriteRecord(bytes.data() + i * kRecordSize, id, i);
    return bytes;
}

bool HoldsRecords(const std::uint8_t* data, std::uint32_t size, std::uint32_t id) {
    if (size % kRecordSize != 0)
        return false;
    std::uint8_t expected[kRecordSize];
    for (std::uint32_t i = 0; i < size / kRecordSize; ++i) {
        WriteRecord(expected, id, i);
        if (!std::equal(expected, expected + kRecordSize, data + i * kRecordSize))
            return false;
    }
    return true;
}

struct Shared {
    test::CacheOnMemoryDisk store;
    std::vector<std::uint32_t> ids;  // of the shared blocks
    // What a signal's data lock is to its blocks: readers take a block's
    // pointer and size under it, and a writer grows the block under it.
    std::array<std::mutex, kSharedBlocks> dataLocks;
    std::array<std::atomic<std::uint32_t>, kSharedBlocks> records{};
    std::atomic<int> unexpected{0};
    std::atomic<bool> workDone{false};

    void Expect(bool condition) {
        if (!condition)
            ++unexpected;
    }
};

void Write(Shared& s, int writer, std::vector<std::pair<std::uint32_t, std::uint32_t>>& created) {
    std::minstd_rand random(100 + writer);
    for (int i = 0; i < kWritesPerWriter; ++i) {
        if (i % (kWritesPerWriter / kBlocksCreatedPerWriter) == 0) {
            DM::Block* block = nullptr;
            s.Expect(s.store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionZstd) ==
                     StorageResult::Ok);
            if (!block)
                continue;
            std::uint32_t count = 1 + random() % 40;
            Bytes contents = Records(block->GetId(), count);
            test::Fill(*block, contents);
            created.emplace_back(block->GetId(), count);
            s.store.cache->ReleaseBlock(&block, Mode::Write, true);
        }
        int j = static_cast<int>(random() % kSharedBlocks);
        DM::Block* block = nullptr;
        StorageResult result;
        while ((result = s.store.cache->AccessBlock(s.ids[j], &block, Mode::Write)) == StorageResult::BlockLocked)
            std::this_thread::yield();
        s.Expect(result == StorageResult::Ok);
        if (!block)
            continue;
        {
            std::lock_guard lock(s.dataLocks[j]);
            std::uint32_t first = s.records[j];
            std::uint32_t count = 1 + random() % 3;
            std::uint8_t* added = block->Append(count * kRecordSize);
            for (std::uint32_t k = 0; k < count; ++k)
                WriteRecord(added + k * kRecordSize, s.ids[j], first + k);
            s.records[j] = first + count;
        }
        block->SetPriority(static_cast<std::int32_t>(random() % 3));
        s.store.cache->ReleaseBlock(&block, Mode::Write, true);
    }
}

// Keeps the last few blocks it read locked and checks each again just
// before releasing it, so that writers often grow blocks under a reader.
void Read(Shared& s, int reader) {
    struct Held {
        int index;
        DM::Block* block;
        const std::uint8_t* data;
        std::uint32_t size;
    };
    std::deque<Held> held;
    auto releaseOldest = [&] {
        Held& oldest = held.front();
        // Writers may have grown the block meanwhile; the allocation seen
        // stays alive, unchanged, until the read lock goes.
        s.Expect(HoldsRecords(oldest.data, oldest.size, s.ids[oldest.index]));
        s.store.cache->ReleaseBlock(&oldest.block, Mode::Read, false);
        held.pop_front();
    };
    std::minstd_rand random(200 + reader);
    for (int i = 0; i < kReadsPerReader; ++i) {
        Held next{static_cast<int>(random() % kSharedBlocks), nullptr, nullptr, 0};
        s.Expect(s.store.cache->AccessBlock(s.ids[next.index], &next.block, Mode::Read) == StorageResult::Ok);
        if (!next.block)
            continue;
        {
            std::lock_guard lock(s.dataLocks[next.index]);
            next.data = next.block->GetData();
            next.size = next.block->GetSize();
        }
        s.Expect(HoldsRecords(next.data, next.size, s.ids[next.index]));
        held.push_back(next);
        if (held.size() > kBlocksHeldPerReader)
            releaseOldest();
    }
    while (!held.empty())
        releaseOldest();
}

// Creates blocks and deletes them, half of them while holding them, so that
// the deletion follows the release.
void CreateAndDelete(Shared& s, std::vector<std::uint32_t>& deleted) {
    for (int i = 0; i < kBlocksDeleted; ++i) {
        DM::Block* block = nullptr;
        s.Expect(s.store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionNone) ==
                 StorageResult::Ok);
        if (!block)
            continue;
        std::uint32_t id = block->GetId();
        test::Fill(*block, Records(id, 5));
        s.store.cache->ReleaseBlock(&block, Mode::Write, true);
        if (i % 2 == 0) {
            s.Expect(s.store.cache->AccessBlock(id, &block, Mode::Read) == StorageResult::Ok);
            s.Expect(s.store.cache->DeleteBlock(id) == StorageResult::BlockLocked);
            s.store.cache->ReleaseBlock(&block, Mode::Read, false);
        } else {
            s.Expect(s.store.cache->DeleteBlock(id) == StorageResult::Ok);
        }
        deleted.push_back(id);
    }
}

void SaveAndTrim(Shared& s) {
    for (int pass = 0; !s.workDone; ++pass) {
        s.Expect(s.store.cache->SaveUnlockedModifiedBlocks(pass % 2 == 0) == StorageResult::Ok);
        s.Expect(s.store.cache->ManageUnlockedMemory(kMemoryLimit * 8 / 10) == StorageResult::Ok);
        DM::BlockManagerStatistics statistics;
        s.store.cache->GetStatistics(statistics);
        s.Expect(statistics.lastResult == StorageResult::Ok);
    }
}

TEST(BlockCacheStress, ReadersWritersAndSavePassesAtOnceLoseNothing) {
    Shared s;
    ASSERT_EQ(s.store.Create(), StorageResult::Ok);
    s.store.cache->SetMemoryLimit(kMemoryLimit);
    for (int j = 0; j < kSharedBlocks; ++j) {
        DM::Block* block = nullptr;
        ASSERT_EQ(s.store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionZlib),
                  StorageResult::Ok);
        s.ids.push_back(block->GetId());
        s.store.cache->ReleaseBlock(&block, Mode::Write, true);
    }

    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> created(kWriters);
    std::vector<std::uint32_t> deleted;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWriters; ++w)
        workers.emplace_back(Write, std::ref(s), w, std::ref(created[w]));
    for (int r = 0; r < kReaders; ++r)
        workers.emplace_back(Read, std::ref(s), r);
    workers.emplace_back(CreateAndDelete, std::ref(s), std::ref(deleted));
    std::thread saver(SaveAndTrim, std::ref(s));
    for (std::thread& worker : workers)
        worker.join();
    s.workDone = true;
    saver.join();
    EXPECT_EQ(s.unexpected, 0);

    // The counters add up: with everything saved and evicted they are zero.
    ASSERT_EQ(s.store.cache->SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    ASSERT_EQ(s.store.cache->ManageUnlockedMemory(0), StorageResult::Ok);
    DM::BlockManagerStatistics statistics = s.store.Statistics();
    EXPECT_EQ(statistics.cachedBytes, 0u);
    EXPECT_EQ(statistics.modifiedBytes, 0u);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
    ASSERT_EQ(s.store.cache->Close(false), StorageResult::Ok);

    std::map<std::uint32_t, Bytes> expected;
    for (int j = 0; j < kSharedBlocks; ++j)
        expected[s.ids[j]] = Records(s.ids[j], s.records[j]);
    for (const auto& list : created)
        for (const auto& [id, count] : list)
            expected[id] = Records(id, count);
    test::ClosedFile closed = test::ReadClosedFile(s.store.disk);
    ASSERT_EQ(closed.opened, StorageResult::Ok);
    EXPECT_EQ(closed.blocks.size(), expected.size()) << "the deleted blocks are gone";
    for (const auto& [id, contents] : expected)
        EXPECT_TRUE(closed.blocks[id] == contents) << "block " << id;
    for (std::uint32_t id : deleted)
        EXPECT_EQ(closed.blocks.count(id), 0u) << "block " << id;
}

}  // namespace

}  // namespace block_manager_stress_test
