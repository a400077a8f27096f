// Loads of missing blocks beside each other: a block is decoded once however
// many threads want it, a thread waits only for the block it wants, a failed
// load leaves its waiters to try on their own, and a close does not wait for
// decoding. The last test, eight readers and a writer on a real file, is the
// one to run under ThreadSanitizer (see the README).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "storage/container/ZstdCompression.h"
#include "tests/storage/CacheOnMemoryDisk.h"
#include "tests/storage/TraceFileSupport.h"

namespace parallel_load_test {

namespace {

using DM::StorageResult;
using Mode = DM::BlockAccessMode;
using test::Bytes;
using test::Filler;

// HeldStore registers its codec under this id and creates its blocks with it, so loading one of
// them runs through HeldCodec::Decompress.
constexpr std::uint8_t kHeldCodecId = 9;

// What the clones of a HeldCodec share: how often each raw size was decoded,
// and a raw size whose decoding waits until it is let go (and may fail once).
struct HeldDecodes {
    // Guards the fields below once threads are running. The tests set heldSize and failOnce
    // without it, but before they start the thread that loads, and starting a thread makes earlier
    // writes visible to it.
    std::mutex lock;
    // Serves both directions: a decoding announces that it is holding, and the test announces that
    // it may go on. Hence notify_all, and a predicate on each wait.
    std::condition_variable changed;
    std::map<std::uint32_t, int> decodes;  // by raw size
    // 0 holds none of the tests' blocks, which are 3000 and 5000 bytes long.
    std::uint32_t heldSize = 0;
    bool holding = false;  // a decoding of the held size waits
    // Used up by the held decoding when it is let go, so the next decoding of the same size goes
    // through.
    bool failOnce = false;

    // Returns once a loading thread is stopped inside Decompress, which puts the test in the
    // middle of a load without guessing at timing. Call it before LetGo, since holding turns false
    // again after the release.
    void WaitUntilHolding() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return holding; });
    }
    // Clearing the size, rather than raising a flag, also lets later decodings of that size pass
    // without stopping. The second load in the failed-load test depends on this.
    void LetGo() {
        std::lock_guard<std::mutex> guard(lock);
        heldSize = 0;
        changed.notify_all();
    }
    // A size that was never decoded is inserted by the lookup with a count of 0, so asking for it
    // is fine.
    int DecodesOf(std::uint32_t size) {
        std::lock_guard<std::mutex> guard(lock);
        return decodes[size];
    }
};

// Zstandard whose decoding of one raw size waits until the test lets it go.
class HeldCodec final : public DM::ICompression {
public:
    explicit HeldCodec(std::shared_ptr<HeldDecodes> shared) : m_shared(std::move(shared)) {}

    // Counts the call first, so a decoding that is held or made to fail is counted too. With
    // heldSize 5000, a call for 5000 bytes counts, reports holding and waits until LetGo sets the
    // size to 0; a call for 3000 bytes goes straight to Zstandard.
    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override {
        bool fail = false;
        {
            std::unique_lock<std::mutex> guard(m_shared->lock);
            ++m_shared->decodes[rawSize];
            if (rawSize == m_shared->heldSize) {
                m_shared->holding = true;
                m_shared->changed.notify_all();
                // Waiting gives up the lock, so decodings of other sizes can still count
                // themselves and pass while this one is held.
                m_shared->changed.wait(guard, [&] { return m_shared->heldSize != rawSize; });
                m_shared->holding = false;
                fail = std::exchange(m_shared->failOnce, false);
            }
        }
        // Runs outside the lock, so real decodings can overlap. A forced failure returns false
        // without calling Zstandard.
        return !fail && m_zstd.Decompress(dst, rawSize, src, srcSize);
    }
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override {
        return m_zstd.Compress(dst, capacity, src, srcSize);
    }
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override {
        return m_zstd.GetMaxCompressedSize(srcSize);
    }
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override {
        return m_zstd.GetMaxDecompressedSize(src, srcSize);
    }
    // A clone gets its own Zstandard object but the same HeldDecodes, so counting and holding work
    // whichever clone does the decoding.
    std::unique_ptr<DM::ICompression> Clone() const override { return std::make_unique<HeldCodec>(m_shared); }

private:
    std::shared_ptr<HeldDecodes> m_shared;
    DM::ZstdCompression m_zstd;
};

// A store on a memory disk with blocks of the given sizes in its file,
// stored by the held codec, opened again with nothing cached.
struct HeldStore {
    // Member order matters: the codec is built from decodes, and the store, which is given the
    // codec's address, is destroyed before the codec.
    std::shared_ptr<HeldDecodes> decodes = std::make_shared<HeldDecodes>();
    HeldCodec codec{decodes};
    test::CacheOnMemoryDisk store;
    std::vector<std::uint32_t> ids;

    // Decodings are counted by raw size, so give each block a different size if its count is to be
    // told apart. The checks are EXPECT because gtest's ASSERT macros return from the function,
    // which a constructor does not allow.
    explicit HeldStore(const std::vector<std::uint32_t>& sizes) {
        store.cache->RegisterCompression(kHeldCodecId, &codec);
        EXPECT_EQ(store.Create(), StorageResult::Ok);
        for (std::uint32_t size : sizes) {
            DM::Block* block = nullptr;
            EXPECT_EQ(store.cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, kHeldCodecId),
                      StorageResult::Ok);
            // The second argument is the size cut to eight bits, 136 for 5000 and 184 for 3000, so
            // a test can rebuild the expected contents from the size alone.
            test::Fill(*block, Filler(size, static_cast<std::uint8_t>(size)));
            ids.push_back(block->GetId());
            store.cache->ReleaseBlock(&block, Mode::Write, true);
        }
        EXPECT_EQ(store.cache->Close(false), StorageResult::Ok);
        EXPECT_EQ(store.OpenExisting(true), StorageResult::Ok);
    }
};

// An access on a thread of its own.
struct AccessOnThread {
    DM::BlockManager& cache;
    DM::Block* block = nullptr;
    StorageResult result = StorageResult::InvalidCall;
    // Atomic because a test looks at it while the thread may still be running. The result and
    // block fields are plain, so read them after Join.
    std::atomic<bool> done{false};
    std::thread thread;

    // The thread is started in the body, when all members are initialised, because its lambda
    // writes to them through this.
    AccessOnThread(DM::BlockManager& store, std::uint32_t id) : cache(store) {
        thread = std::thread([this, id] {
            result = cache.AccessBlock(id, &block, Mode::Read);
            done = true;
        });
    }
    // Covers a test that leaves early on a failed ASSERT: destroying a std::thread that is still
    // joinable would end the program.
    ~AccessOnThread() {
        if (thread.joinable())
            thread.join();
    }
    void Join() { thread.join(); }
};

// The order is what makes this test work: the first reader is known to be inside the decoding
// before the second one starts, and nothing lets it go until the checks in between are done.
TEST(ParallelLoads, ASecondReaderWaitsForTheBlockBeingLoadedAloneAndItIsDecodedOnce) {
    HeldStore held({5000, 3000});
    DM::BlockManager& cache = *held.store.cache;
    held.decodes->heldSize = 5000;
    AccessOnThread first(cache, held.ids[0]);
    held.decodes->WaitUntilHolding();
    AccessOnThread second(cache, held.ids[0]);

    // Another block loads while the first is being decoded.
    DM::Block* other = nullptr;
    // Runs on the test's own thread, the one that later calls LetGo. If a load blocked the whole
    // cache, this call would never return.
    ASSERT_EQ(cache.AccessBlock(held.ids[1], &other, Mode::Read), StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(*other), Filler(3000, static_cast<std::uint8_t>(3000)));
    cache.ReleaseBlock(&other, Mode::Read, false);
    // Gives the second reader time to finish if it wrongly did not wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(first.done);
    EXPECT_FALSE(second.done) << "the second reader waits for the load";

    held.decodes->LetGo();
    first.Join();
    second.Join();
    ASSERT_EQ(first.result, StorageResult::Ok);
    ASSERT_EQ(second.result, StorageResult::Ok);
    EXPECT_EQ(first.block, second.block) << "one cached copy";
    EXPECT_EQ(test::ContentsOf(*first.block), Filler(5000, static_cast<std::uint8_t>(5000)));
    EXPECT_EQ(held.decodes->DecodesOf(5000), 1);
    cache.ReleaseBlock(&first.block, Mode::Read, false);
    cache.ReleaseBlock(&second.block, Mode::Read, false);
    // Both readers have released the block, yet it stays cached and the count stays at 1.
    EXPECT_TRUE(held.store.IsCached(held.ids[0]));
    EXPECT_EQ(held.decodes->DecodesOf(5000), 1);
}

// The first reader takes the forced failure and the second decodes the block again, which makes
// two decodings. LetGo has cleared the held size by then, so the second one does not stop.
TEST(ParallelLoads, AFailedLoadLeavesTheCacheAndItsWaiterLoadsOnItsOwn) {
    HeldStore held({5000});
    DM::BlockManager& cache = *held.store.cache;
    held.decodes->heldSize = 5000;
    held.decodes->failOnce = true;
    AccessOnThread first(cache, held.ids[0]);
    held.decodes->WaitUntilHolding();
    AccessOnThread second(cache, held.ids[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held.decodes->LetGo();
    first.Join();
    second.Join();

    EXPECT_EQ(first.result, StorageResult::Corrupt);
    EXPECT_EQ(first.block, nullptr);
    ASSERT_EQ(second.result, StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(*second.block), Filler(5000, static_cast<std::uint8_t>(5000)));
    EXPECT_EQ(held.decodes->DecodesOf(5000), 2);
    cache.ReleaseBlock(&second.block, Mode::Read, false);
    EXPECT_EQ(held.store.Statistics().lastResult, StorageResult::Ok)
        << "a damaged block fails its reader alone";
}

TEST(ParallelLoads, ACloseDoesNotWaitForDecodingAndTheReaderKeepsItsBlock) {
    HeldStore held({5000});
    DM::BlockManager& cache = *held.store.cache;
    held.decodes->heldSize = 5000;
    AccessOnThread reader(cache, held.ids[0]);
    held.decodes->WaitUntilHolding();
    // Called while the decoding is still held, and LetGo comes after it, so a Close that waited
    // for the decoding would hang here.
    EXPECT_EQ(cache.Close(false), StorageResult::BlockLocked) << "the block being loaded is held";
    held.decodes->LetGo();
    reader.Join();
    ASSERT_EQ(reader.result, StorageResult::Ok);
    EXPECT_EQ(test::ContentsOf(*reader.block), Filler(5000, static_cast<std::uint8_t>(5000)));
    cache.ReleaseBlock(&reader.block, Mode::Read, false);
    EXPECT_EQ(held.store.OpenExisting(true), StorageResult::Ok);
    EXPECT_EQ(held.store.Read(held.ids[0]), Filler(5000, static_cast<std::uint8_t>(5000)));
}

class ParallelLoadsOnDisk : public test::TraceFolder {};

// Eight readers check blocks that never change while a writer creates,
// rewrites and deletes its own blocks, runs save passes and commits; a small
// memory limit keeps blocks leaving the cache and loading again.
TEST_F(ParallelLoadsOnDisk, EightReadersAndAWriterSeeEveryBlockWhole) {
    constexpr int kShared = 48;
    constexpr int kReaders = 8;
    constexpr int kReadsPerReader = 600;
    constexpr int kWrites = 300;
    // The version changes both the length and the filler argument, so a stale copy differs from
    // the expected one. For id 10 and version 3 the length is 2000 + (530 + 291) % 6000 = 2821 and
    // the argument is 73. Lengths run from 2000 to 7999.
    auto contents = [](std::uint32_t id, int version) {
        return Filler(2000 + (id * 53 + static_cast<std::uint32_t>(version) * 97) % 6000,
                      static_cast<std::uint8_t>(id * 7 + static_cast<std::uint32_t>(version)));
    };
    const std::wstring path = PathOf("parallel.ovtrace");
    DM::BlockManager cache(DM::kTraceFileMagics, DM::kTraceFileVersion);
    ASSERT_EQ(cache.Open(path.c_str(), true, false), StorageResult::Ok);
    std::vector<std::uint32_t> shared;
    for (int i = 0; i < kShared; ++i) {
        DM::Block* block = nullptr;
        ASSERT_EQ(cache.CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionZstd),
                  StorageResult::Ok);
        test::Fill(*block, contents(block->GetId(), 0));
        shared.push_back(block->GetId());
        cache.ReleaseBlock(&block, Mode::Write, true);
    }
    ASSERT_EQ(cache.Commit(), StorageResult::Ok);
    // The 48 shared blocks hold at least 96,000 bytes unpacked, about three times this limit of
    // 32,768.
    cache.SetMemoryLimit(32 * 1024);

    // Readers count bad rounds here, and the test's thread checks the total after joining them.
    std::atomic<int> wrong{0};
    auto read = [&](int reader) {
        // Seeding with the reader's number gives each thread its own sequence, the same on every
        // run.
        std::mt19937 random(static_cast<unsigned>(reader));
        std::uniform_int_distribution<int> pick(0, kShared - 1);
        for (int i = 0; i < kReadsPerReader; ++i) {
            // Both picks may name the same block, so a round can also take and release one block
            // twice.
            const std::uint32_t a = shared[static_cast<std::size_t>(pick(random))];
            const std::uint32_t b = shared[static_cast<std::size_t>(pick(random))];
            DM::Block* first = nullptr;
            DM::Block* second = nullptr;
            // A failed round skips the release, so it counts on the call leaving neither block
            // held.
            if (cache.AccessBlocks({{a, &first}, {b, &second}}, Mode::Read) != StorageResult::Ok) {
                ++wrong;
                continue;
            }
            if (test::ContentsOf(*first) != contents(a, 0) || test::ContentsOf(*second) != contents(b, 0))
                ++wrong;
            cache.ReleaseBlocks({&first, &second}, Mode::Read);
        }
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back(read, r);

    // Touched by the test's thread alone, because write() runs there, so it needs no lock.
    std::map<std::uint32_t, int> own;  // the writer's blocks and their versions
    // A failed ASSERT in here returns from the lambda, not from the test, so the readers are still
    // joined below.
    auto write = [&] {
        for (int i = 0; i < kWrites; ++i) {
            DM::Block* block = nullptr;
            // Every third round creates a block, 100 in all, and 17 rounds delete one, so 83 are
            // left for the final check.
            if (i % 3 == 0 || own.empty()) {
                ASSERT_EQ(cache.CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionZstd),
                          StorageResult::Ok);
                own[block->GetId()] = i;
            } else {
                // Walks the map in id order. In round 7 it holds the blocks of rounds 0, 3 and 6,
                // and 7 % 3 = 1 picks the second lowest id.
                auto it = own.begin();
                std::advance(it, i % own.size());
                ASSERT_EQ(cache.AccessBlock(it->first, &block, Mode::Write), StorageResult::Ok);
                it->second = i;
            }
            test::Fill(*block, contents(block->GetId(), own[block->GetId()]));
            cache.ReleaseBlock(&block, Mode::Write, true);
            // Comes after the release, since the block picked may be the one just written. Round
            // 16 deletes the lowest id, round 33 the second lowest.
            if (i % 17 == 16) {
                auto gone = own.begin();
                std::advance(gone, (i / 17) % own.size());
                ASSERT_EQ(cache.DeleteBlock(gone->first), StorageResult::Ok);
                own.erase(gone);
            }
            if (i % 20 == 19)
                ASSERT_EQ(cache.SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
            // Round 299, the last, both saves and commits, so no write is left uncommitted when
            // the loop ends.
            if (i % 50 == 49)
                ASSERT_EQ(cache.Commit(), StorageResult::Ok);
        }
    };
    write();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(cache.Close(false), StorageResult::Ok);

    // Opening the file again checks what was stored rather than what the cache held while the
    // threads ran.
    ASSERT_EQ(cache.Open(path.c_str(), false, true), StorageResult::Ok);
    for (std::uint32_t id : shared) {
        DM::Block* block = nullptr;
        ASSERT_EQ(cache.AccessBlock(id, &block, Mode::Read), StorageResult::Ok);
        EXPECT_EQ(test::ContentsOf(*block), contents(id, 0));
        cache.ReleaseBlock(&block, Mode::Read, false);
    }
    // Deleted blocks were erased from the map, so each id here should hold the contents of its
    // last rewrite.
    for (const auto& [id, version] : own) {
        DM::Block* block = nullptr;
        ASSERT_EQ(cache.AccessBlock(id, &block, Mode::Read), StorageResult::Ok);
        EXPECT_EQ(test::ContentsOf(*block), contents(id, version));
        cache.ReleaseBlock(&block, Mode::Read, false);
    }
    cache.Close(false);
}

}  // namespace

}  // namespace parallel_load_test
