// Access to a signal's samples by index and by time: which block pair a
// reader gets, what it holds, what stays pinned, and damaged blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/storage/SampleTraceSupport.h"
#include "tests/storage/TraceFileImage.h"

namespace sample_access_test {

namespace {

using DM::StorageResult;
using test::BlockContents;
using test::BlockForm;
using test::Expected;
using test::Int32Block;
using test::ReadSample;
using test::SampleBlock;

// Samples of varying size: strings of 0 to 120 bytes, their text following
// from the index.
SampleBlock StringBlock(std::int64_t firstIndex, std::int64_t firstTime, int count) {
    SampleBlock block;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::int64_t index = firstIndex + i;
        block.stamps.push_back(firstTime + 10 * i);
        texts.push_back(std::string(static_cast<std::size_t>(index * 7 % 121), static_cast<char>('a' + index % 26)));
    }
    block.samples = test::EncodeVaryingSamples(texts);
    return block;
}

SampleBlock Flagged(SampleBlock block, const std::vector<std::size_t>& gaps) {
    for (std::size_t i : gaps)
        block.stamps[i] |= DM::kGapFlag;
    return block;
}

// Signals in slots 0 to 4 of source 0:
enum SignalNumber {
    kThreeBlocks,  // 100, 50 and 30 samples every 10 ns from 1000; the middle one with a 16-byte head
    kOneBlock,     // 100 samples every 10 ns from 0
    kGaps,         // 10 samples, 10 gap samples, 5 samples of which the third is a gap
    kStrings,      // samples of varying size in blocks of 40, 1 and 25
    kCodecs,       // one block per stored form of the time and data blocks
};

class SampleAccess : public test::TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        test::SampleTraceFile file(Path());
        auto add = [&](std::int64_t sampleSize, std::vector<SampleBlock> blocks, std::vector<BlockForm> forms = {}) {
            std::size_t signal = file.AddSignal(sampleSize);
            for (std::size_t b = 0; b < blocks.size(); ++b)
                file.Append(signal, blocks[b], b < forms.size() ? forms[b] : BlockForm{});
            m_written.push_back(std::move(blocks));
            m_sampleSizes.push_back(sampleSize);
        };
        add(4, {Int32Block(0, 1000, 10, 100), Int32Block(100, 2000, 10, 50), Int32Block(150, 2500, 10, 30)},
            {{}, {.longTimeHead = true}});
        add(4, {Int32Block(0, 0, 10, 100)});
        add(4, {Int32Block(0, 0, 10, 10), Flagged(Int32Block(10, 100, 10, 10), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                Flagged(Int32Block(20, 200, 10, 5), {2})});
        add(DM::Signal::kVaryingSize, {StringBlock(0, 0, 40), StringBlock(40, 400, 1), StringBlock(41, 410, 25)});
        add(4,
            {Int32Block(0, 0, 1, 8), Int32Block(8, 8, 1, 8), Int32Block(16, 16, 0x40000000, 8), Int32Block(24, 10'000'000'000, 3, 8),
             Int32Block(32, 20'000'000'000, 5, 8)},
            {{.timeCompression = DM::kCompressionTimeZlib, .dataCompression = DM::kCompressionNone},
             {.timeCompression = DM::kCompressionTimeSnappy, .dataCompression = DM::kCompressionSnappy},
             {.longTimeHead = true, .timeCompression = DM::kCompressionTimeZstd, .dataCompression = DM::kCompressionZlib},
             {.timeCompression = DM::kCompressionZstd},
             {.timeCompression = DM::kCompressionNone}});
        file.Close();
    }
    void TearDown() override {
        m_trace.Close();
        TraceFolder::TearDown();
    }

    std::wstring Path() const { return PathOf("samples.ovtrace"); }
    DM::Signal& Open(SignalNumber number, bool readOnly = true) {
        EXPECT_EQ(m_trace.Open(Path().c_str(), false, readOnly), StorageResult::Ok);
        return *m_trace.GetSource(0)->GetSignal(number);
    }
    std::vector<ReadSample> ExpectedOf(SignalNumber number) const {
        return Expected(m_written[number], m_sampleSizes[number]);
    }
    std::vector<ReadSample> Slice(SignalNumber number, std::int64_t first, std::uint32_t count) const {
        std::vector<ReadSample> all = ExpectedOf(number);
        return std::vector<ReadSample>(all.begin() + first, all.begin() + first + count);
    }

    DM::Trace m_trace;
    std::vector<std::vector<SampleBlock>> m_written;
    std::vector<std::int64_t> m_sampleSizes;
};

TEST_F(SampleAccess, EverySignalReadsBackAsWrittenByIndexAndByTime) {
    ASSERT_EQ(m_trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    for (SignalNumber number : {kThreeBlocks, kOneBlock, kGaps, kStrings, kCodecs}) {
        DM::Signal& signal = *m_trace.GetSource(0)->GetSignal(number);
        EXPECT_EQ(test::ReadByIndex(signal), ExpectedOf(number)) << "signal " << number;
        EXPECT_EQ(test::ReadByTime(signal), ExpectedOf(number)) << "signal " << number;
    }
}

struct IndexCase {
    const char* what;
    SignalNumber signal;
    std::int64_t index;
    StorageResult result;
    std::int64_t first;  // of the pair handed out
    std::uint32_t count;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.what; }

class AccessByIndex : public SampleAccess, public testing::WithParamInterface<IndexCase> {};

// The end slot of a pair is the next pair's first time, or MaxTime after the
// last; a reader's samples each end where the next begins.
TEST_P(AccessByIndex, GivesThePairThatHoldsTheIndex) {
    const IndexCase& c = GetParam();
    DM::Signal& signal = Open(c.signal);
    std::int64_t index = c.index;
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(this);
    DM::StampArray stamps;
    std::uint32_t count = 99;
    EXPECT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), c.result);
    EXPECT_EQ(count, c.count);
    if (c.count == 0) {
        EXPECT_EQ(data, nullptr);
        EXPECT_FALSE(stamps);
        EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);  // nothing pinned
        return;
    }
    EXPECT_EQ(index, c.first);
    EXPECT_EQ(test::PairSamples(signal, index, data, stamps, count), Slice(c.signal, c.first, c.count));
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessByIndex,
    testing::Values(IndexCase{"the first sample", kThreeBlocks, 0, StorageResult::Ok, 0, 100},
                    IndexCase{"the last sample of a pair", kThreeBlocks, 99, StorageResult::Ok, 0, 100},
                    IndexCase{"the first sample of the next pair", kThreeBlocks, 100, StorageResult::Ok, 100, 50},
                    IndexCase{"inside a pair with a 16-byte time head", kThreeBlocks, 120, StorageResult::Ok, 100, 50},
                    IndexCase{"the last sample", kThreeBlocks, 179, StorageResult::Ok, 150, 30},
                    IndexCase{"past the last sample", kThreeBlocks, 180, StorageResult::Ok, 0, 0},
                    IndexCase{"a negative index", kThreeBlocks, -1, StorageResult::InvalidCall, 0, 0},
                    IndexCase{"the only pair", kOneBlock, 0, StorageResult::Ok, 0, 100},
                    IndexCase{"past the only pair", kOneBlock, 100, StorageResult::Ok, 0, 0},
                    IndexCase{"a pair of one sample", kStrings, 40, StorageResult::Ok, 40, 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TimeCase {
    const char* what;
    SignalNumber signal;
    std::int64_t time;
    std::int64_t timeAfter;  // the pair's first time, or time as it was
    std::int64_t first;      // -1 for nothing
    std::uint32_t count;
};

void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.what; }

class AccessByTime : public SampleAccess, public testing::WithParamInterface<TimeCase> {};

TEST_P(AccessByTime, GivesThePairWhoseTimesHoldTheTime) {
    const TimeCase& c = GetParam();
    DM::Signal& signal = Open(c.signal);
    std::int64_t time = c.time;
    std::int64_t first = 99;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 99;
    EXPECT_EQ(signal.AccessSamplesByTime(time, data, stamps, first, count), StorageResult::Ok);
    EXPECT_EQ(time, c.timeAfter);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(count, c.count);
    if (c.count == 0) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);
        return;
    }
    EXPECT_EQ(test::PairSamples(signal, first, data, stamps, count), Slice(c.signal, c.first, c.count));
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessByTime,
    testing::Values(TimeCase{"before the first sample", kThreeBlocks, -5, 1000, 0, 100},
                    TimeCase{"at the first sample", kThreeBlocks, 1000, 1000, 0, 100},
                    TimeCase{"1 ns before a pair starts", kThreeBlocks, 1999, 1000, 0, 100},
                    TimeCase{"where a pair starts", kThreeBlocks, 2000, 2000, 100, 50},
                    TimeCase{"between two samples", kThreeBlocks, 2255, 2000, 100, 50},
                    TimeCase{"at the last sample", kThreeBlocks, 2790, 2500, 150, 30},
                    TimeCase{"at MaxTime", kThreeBlocks, 2791, 2791, -1, 0},
                    TimeCase{"after MaxTime", kThreeBlocks, 1 << 20, 1 << 20, -1, 0},
                    TimeCase{"at a pair of gap samples", kGaps, 100, 100, 10, 10},
                    TimeCase{"inside a pair of gap samples", kGaps, 155, 100, 10, 10},
                    TimeCase{"at a single gap sample", kGaps, 220, 200, 20, 5},
                    TimeCase{"at the last time of varying samples", kStrings, 650, 410, 41, 25}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SampleAccess, ADetachedSignalRefusesAccess) {
    DM::Signal& signal = Open(kThreeBlocks, false);
    ASSERT_EQ(m_trace.RemoveSource(0), StorageResult::Ok);
    std::int64_t index = 0;
    std::int64_t time = 1000;
    std::int64_t first = 0;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    EXPECT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::InvalidCall);
    EXPECT_EQ(signal.AccessSamplesByTime(time, data, stamps, first, count), StorageResult::InvalidCall);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);
}

// A pinned block cannot be deleted at once (12), an unpinned one can: so the
// deletions show what is pinned.
TEST_F(SampleAccess, TwoAccessesInARowLeaveOnlyTheSecondPairPinned) {
    std::optional<DM::TraceLock> noMerging;
    test::OpenWithMergesHeld(m_trace, Path(), noMerging);
    DM::Signal& signal = *m_trace.GetSource(0)->GetSignal(kThreeBlocks);
    std::vector<DM::SignalDirectoryEntry> entries = test::DirectoryOf(m_trace, signal);
    ASSERT_EQ(entries.size(), 3u);
    std::int64_t index = 0;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
    index = 100;
    ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);

    StorageResult elsewhere = StorageResult::Ok;
    std::thread([&] { elsewhere = signal.ReleaseSamples(); }).join();
    EXPECT_EQ(elsewhere, StorageResult::InvalidCall);

    DM::BlockManager& store = m_trace.GetStore();
    EXPECT_EQ(store.DeleteBlock(entries[0].dataBlockId), StorageResult::Ok);
    EXPECT_EQ(store.DeleteBlock(entries[0].timeBlockId), StorageResult::Ok);
    EXPECT_EQ(store.DeleteBlock(entries[1].dataBlockId), StorageResult::BlockLocked);
    EXPECT_EQ(store.DeleteBlock(entries[1].timeBlockId), StorageResult::BlockLocked);
    // An access past the last sample pins nothing, and lets go of the pair
    // held before: its deferred deletions are carried out.
    index = 180;
    ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);
    for (std::uint32_t deleted : {entries[1].dataBlockId, entries[1].timeBlockId}) {
        DM::BlockHold gone(store, DM::BlockAccessMode::Read);
        EXPECT_EQ(gone.Access(deleted), StorageResult::BlockNotFound);
    }
    noMerging.reset();
}

// The trace's release of idle signals gives their directory blocks the
// lowest cache priority, so they leave the cache first.
TEST_F(SampleAccess, AnIdleSignalsDirectoryIsEvictedFirst) {
    DM::Signal& signal = Open(kThreeBlocks);
    DM::TraceLock ownCyclesOnly(m_trace);  // the flush thread's cycles wait
    DM::BlockHold directory(m_trace.GetStore(), DM::BlockAccessMode::Read);
    ASSERT_EQ(directory.Access(signal.GetKey()->DirBlockId), StorageResult::Ok);
    directory->SetPriority(DM::kBlockPriorityDefault);
    directory.Release();
    // Whether the flush thread's own cycle marked the signal already or not,
    // two more idle cycles release it.
    m_trace.RunFlushCycle();
    m_trace.RunFlushCycle();
    ASSERT_EQ(directory.Access(signal.GetKey()->DirBlockId), StorageResult::Ok);
    EXPECT_EQ(directory->GetPriority(), DM::kBlockPriorityEvictFirst);
}

// A directory that a reader holds is in use and keeps its class; one that is
// not cached is not loaded only to be demoted.
TEST_F(SampleAccess, TheIdleReleaseLeavesDirectoriesInUseOrUncached) {
    DM::Signal& signal = Open(kThreeBlocks);
    DM::TraceLock ownCyclesOnly(m_trace);
    DM::BlockManager& store = m_trace.GetStore();
    std::int64_t index = 0;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
    m_trace.RunFlushCycle();
    m_trace.RunFlushCycle();
    ASSERT_EQ(signal.ReleaseSamples(), StorageResult::Ok);
    DM::BlockHold directory(store, DM::BlockAccessMode::Read);
    ASSERT_EQ(directory.Access(signal.GetKey()->DirBlockId), StorageResult::Ok);
    EXPECT_EQ(directory->GetPriority(), DM::kBlockPriorityDefault);
    directory.Release();

    ASSERT_EQ(store.ManageUnlockedMemory(0), StorageResult::Ok);
    m_trace.RunFlushCycle();
    m_trace.RunFlushCycle();
    DM::BlockManagerStatistics statistics;
    store.GetStatistics(statistics);
    EXPECT_EQ(statistics.cachedBytes, 0u);
}

// Within the pinned pair a layout goes no further than its data block.
TEST_F(SampleAccess, ALayoutNeverReachesBeyondThePinnedBlock) {
    DM::Signal& signal = Open(kStrings);
    std::int64_t index = 41;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    EXPECT_EQ(signal.GetSampleLayout(data, count + 1, sizes, offsets), StorageResult::Corrupt);
    EXPECT_TRUE(sizes.empty());
    EXPECT_EQ(signal.GetSampleLayout(data, count, sizes, offsets), StorageResult::Ok);
    EXPECT_EQ(sizes.size(), count);
    signal.ReleaseSamples();
}

// ---- Damaged and odd blocks -------------------------------------------------------

enum class Target { DataBlock, TimeBlock, Directory };

// One signal of three pairs of 10 samples, stored so that any damage can be
// stored too (time blocks with the general codec); pair 1 is the one damaged.
class DamagedBlocks : public test::TraceFolder {
protected:
    std::wstring Path() const { return PathOf("damaged.ovtrace"); }

    std::vector<SampleBlock> Write(bool varying) {
        std::vector<SampleBlock> blocks;
        for (int b = 0; b < 3; ++b)
            blocks.push_back(varying ? StringBlock(10 * b, 100 * b, 10) : Int32Block(10 * b, 100 * b, 10, 10));
        test::SampleTraceFile file(Path());
        m_signal = file.AddSignal(varying ? DM::Signal::kVaryingSize : 4);
        for (const SampleBlock& block : blocks)
            file.Append(m_signal, block, {.timeCompression = DM::kCompressionZstd});
        m_pairs = file.writer.GetBlockPairs(m_signal);
        m_directory = file.writer.GetDirBlockId(m_signal);
        file.Close();
        return blocks;
    }
    std::uint32_t IdOf(Target target) const {
        return target == Target::DataBlock ? m_pairs[1].dataBlockId : target == Target::TimeBlock ? m_pairs[1].timeBlockId : m_directory;
    }

    std::size_t m_signal = 0;
    std::vector<test::BlockPairIds> m_pairs;
    std::uint32_t m_directory = 0;
};

struct DamageCase {
    const char* what;
    bool varying;
    Target target;
    std::function<void(BlockContents&)> damage;
    StorageResult expected;
    bool otherPairsRead;  // pairs 0 and 2 still read
    std::vector<std::int64_t> others = {0, 25};  // indexes in pairs 0 and 2
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

class DamagedBlock : public DamagedBlocks, public testing::WithParamInterface<DamageCase> {};

// Whatever a block holds, an access reads only within it: a pair without a
// sample to hand out is corrupt, and nothing stays pinned.
TEST_P(DamagedBlock, GivesAnErrorAndPinsNothing) {
    const DamageCase& c = GetParam();
    Write(c.varying);
    ASSERT_EQ(test::RewriteBlock(Path(), IdOf(c.target), c.damage), StorageResult::Ok);
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::Signal& signal = *trace.GetSource(0)->GetSignal(0);

    std::int64_t index = 15;
    std::int64_t time = 150;
    std::int64_t first = 0;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    EXPECT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), c.expected);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);
    EXPECT_EQ(signal.AccessSamplesByTime(time, data, stamps, first, count), c.expected);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(signal.ReleaseSamples(), StorageResult::InvalidCall);
    for (std::int64_t other : c.others) {
        index = other;
        EXPECT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count) == StorageResult::Ok, c.otherPairsRead)
            << other;
    }
    signal.ReleaseSamples();
    trace.Close();
}

void Resize(BlockContents& block, std::ptrdiff_t change) { block.bytes.resize(block.bytes.size() + change); }

void SetEntryDataId(BlockContents& directory, std::uint32_t id) { DM::StoreLe32(directory.bytes.data() + 24 + 20, id); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBlock,
    testing::Values(
        DamageCase{"a data block without its head", false, Target::DataBlock, [](auto& b) { b.bytes.resize(2); },
                   StorageResult::Corrupt, true},
        DamageCase{"a length beyond 32 bits", true, Target::DataBlock,
                   [](auto& b) {
                       const std::uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
                       b.bytes.insert(b.bytes.begin() + 4, std::begin(huge), std::end(huge));
                   },
                   StorageResult::Corrupt, true},
        DamageCase{"a time block in place of the data block", false, Target::DataBlock,
                   [](auto& b) { b.type = DM::kBlockTypeOwnTime; }, StorageResult::Corrupt, true},
        DamageCase{"stamps that are not whole", false, Target::TimeBlock, [](auto& b) { Resize(b, -3); },
                   StorageResult::Corrupt, true},
        DamageCase{"a time block shorter than its head and end slot", false, Target::TimeBlock,
                   [](auto& b) { b.bytes.resize(16); }, StorageResult::Corrupt, true},
        DamageCase{"a reference list in place of the time block", false, Target::TimeBlock,
                   [](auto& b) { b.type = DM::kBlockTypeTimeBlockList; }, StorageResult::Corrupt, true},
        DamageCase{"an entry that names no data block", false, Target::Directory,
                   [](auto& b) { SetEntryDataId(b, 0); }, StorageResult::Corrupt, true},
        DamageCase{"a directory without entries", false, Target::Directory, [](auto& b) { b.bytes.clear(); },
                   StorageResult::Corrupt, false},
        // Entry 0 then reaches up to index 50: its pair hands out the samples
        // it holds, and no more.
        DamageCase{"entries out of order", false, Target::Directory,
                   [](auto& b) { DM::StoreLe64(b.bytes.data() + 24 + 8, 50); }, StorageResult::Corrupt, false, {25}},
        DamageCase{"an XML block in place of the directory", false, Target::Directory,
                   [](auto& b) { b.type = DM::kBlockTypeXml; }, StorageResult::Corrupt, false},
        DamageCase{"an entry that names a missing block", false, Target::Directory,
                   [](auto& b) { SetEntryDataId(b, 99999); }, StorageResult::BlockNotFound, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct ShortCase {
    const char* what;
    bool varying;
    Target target;
    std::function<void(BlockContents&)> shorten;
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.what; }

class ShortPair : public DamagedBlocks, public testing::WithParamInterface<ShortCase> {};

// A pair whose blocks end one sample before their entry does hands out the
// samples they hold, the last ending where the next pair begins. Read by
// time, the walk goes on with the next pair; read by index, the sample that
// is missing is corrupt.
TEST_P(ShortPair, HandsOutTheSamplesItsBlocksHold) {
    const ShortCase& c = GetParam();
    std::vector<SampleBlock> blocks = Write(c.varying);
    ASSERT_EQ(test::RewriteBlock(Path(), IdOf(c.target), c.shorten), StorageResult::Ok);
    std::vector<ReadSample> expected = Expected(blocks, c.varying ? DM::Signal::kVaryingSize : 4);
    expected.erase(expected.begin() + 19);
    expected[18].end = 200;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::Signal& signal = *trace.GetSource(0)->GetSignal(0);
    EXPECT_EQ(test::ReadByTime(signal), expected);
    StorageResult stopped = StorageResult::Ok;
    EXPECT_EQ(test::ReadByIndex(signal, &stopped), std::vector<ReadSample>(expected.begin(), expected.begin() + 19));
    EXPECT_EQ(stopped, StorageResult::Corrupt);
    trace.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortPair,
    testing::Values(ShortCase{"a data block one sample short", false, Target::DataBlock, [](auto& b) { Resize(b, -4); }},
                    ShortCase{"a varying-size sample cut off", true, Target::DataBlock, [](auto& b) { Resize(b, -1); }},
                    ShortCase{"a time block one stamp short", false, Target::TimeBlock, [](auto& b) { Resize(b, -8); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct OddCase {
    const char* what;
    std::function<void(BlockContents&)> change;
};

void PrintTo(const OddCase& c, std::ostream* out) { *out << c.what; }

class OddTimeBlock : public DamagedBlocks, public testing::WithParamInterface<OddCase> {};

// Sound blocks in an unusual form read as their entries say: the end slot is
// the time that follows the block whatever the block stores there, and stamps
// beyond the samples an entry covers are left out. The cached block stays as
// the file holds it: readers never write into it.
TEST_P(OddTimeBlock, ReadsAsItsEntrySays) {
    std::vector<SampleBlock> blocks = Write(false);
    std::uint32_t id = IdOf(Target::TimeBlock);
    ASSERT_EQ(test::RewriteBlock(Path(), id, GetParam().change), StorageResult::Ok);
    std::optional<DM::BlockData> stored = test::ReadClosedBlock(Path(), id);
    ASSERT_TRUE(stored);
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::Signal& signal = *trace.GetSource(0)->GetSignal(0);
    EXPECT_EQ(test::ReadByIndex(signal), Expected(blocks));
    EXPECT_EQ(test::ReadByTime(signal), Expected(blocks));
    EXPECT_EQ(test::ReadStored(trace, id).bytes, test::ContentsOf(*stored));
    trace.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddTimeBlock,
    testing::Values(OddCase{"an end slot of 0", [](auto& b) { DM::StoreLe64(&*(b.bytes.end() - 8), 0); }},
                    OddCase{"three stamps more than the entry covers",
                            [](auto& b) {
                                for (int extra = 0; extra < 3; ++extra)
                                    b.bytes.insert(b.bytes.end() - 8, 8, std::uint8_t{0x11});
                            }},
                    OddCase{"a 16-byte head", [](auto& b) { b.bytes.insert(b.bytes.begin(), 4, std::uint8_t{0}); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace

}  // namespace sample_access_test
