// The time merge: signals whose time blocks hold equal stamps come to share
// one time block, recorded in a reference list, without any reader seeing a
// different sample.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/SampleTraceSupport.h"

namespace time_merge_test {

namespace {

using DM::StorageResult;
using test::BlockContents;
using test::Expected;
using test::Int32Block;
using test::ReadByIndex;
using test::ReadStored;
using test::SampleBlock;

using Blocks = std::vector<SampleBlock>;
using Ids = std::vector<std::uint32_t>;

// count pairs of 10 samples, every 10 ns from 0; the values follow the seed.
Blocks EqualTimes(int count, int seed) {
    Blocks blocks;
    for (int b = 0; b < count; ++b)
        blocks.push_back(Int32Block(10 * b, 100 * b, 10, 10, seed));
    return blocks;
}

class TimeMerge : public test::TraceFolder {
protected:
    void TearDown() override {
        m_hold.reset();
        m_trace.Close();
        TraceFolder::TearDown();
    }
    std::wstring Path() const { return PathOf("merge.ovtrace"); }

    // Signals in slots 0, 1, ... of source 0.
    void Write(const std::vector<Blocks>& signals) {
        test::SampleTraceFile file(Path());
        for (const Blocks& blocks : signals) {
            std::size_t signal = file.AddSignal();
            for (const SampleBlock& block : blocks)
                file.Append(signal, block);
            m_pairs.push_back(file.writer.GetBlockPairs(signal));
        }
        file.Close();
        m_written = signals;
    }
    // Opens the trace writable with the flush thread's merge steps held off
    // until Close, so that only the test's own steps run.
    void OpenForSteps() { test::OpenWithMergesHeld(m_trace, Path(), m_hold); }
    void Open(bool readOnly) { ASSERT_EQ(m_trace.Open(Path().c_str(), false, readOnly), StorageResult::Ok); }
    StorageResult Close() {
        m_hold.reset();
        return m_trace.Close();
    }
    DM::Signal& SignalAt(int index) { return *m_trace.GetSource(0)->GetSignal(static_cast<std::uint32_t>(index)); }
    std::uint32_t TimeBlockOfEntry(int signal, std::uint32_t k) {
        return test::DirectoryOf(m_trace, SignalAt(signal))[k].timeBlockId;
    }
    bool Exists(std::uint32_t id) const { return test::ReadClosedBlock(Path(), id).has_value(); }
    void ExpectEveryoneReadsWhatWasWritten() {
        for (std::size_t s = 0; s < m_written.size(); ++s) {
            EXPECT_EQ(ReadByIndex(SignalAt(static_cast<int>(s))), Expected(m_written[s])) << "signal " << s;
            EXPECT_EQ(test::ReadByTime(SignalAt(static_cast<int>(s))), Expected(m_written[s])) << "signal " << s;
        }
    }

    DM::Trace m_trace;
    std::optional<DM::TraceLock> m_hold;
    std::vector<Blocks> m_written;
    std::vector<std::vector<test::BlockPairIds>> m_pairs;
};

TEST_F(TimeMerge, EqualOwnTimeBlocksBecomeOneSharedBlockWithAList) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2)});
    OpenForSteps();
    std::uint32_t given = m_pairs[0][0].timeBlockId;
    std::uint32_t kept = m_pairs[1][0].timeBlockId;
    {
        EXPECT_TRUE(SignalAt(0).MergeTimeBlocks(SignalAt(1))) << "a merge says so";
        EXPECT_EQ(SignalAt(0).GetTimeMergeProgress(), 1);
        EXPECT_EQ(SignalAt(0).GetTimeSource(), &SignalAt(1));
        EXPECT_EQ(SignalAt(1).GetTimeMergeProgress(), 0);
        // The other side finds the entry shared already: compared with the
        // only other signal, it moves on.
        EXPECT_TRUE(SignalAt(1).MergeTimeBlocks(SignalAt(0)));
        EXPECT_EQ(SignalAt(1).GetTimeMergeProgress(), 1);
        EXPECT_EQ(SignalAt(1).GetTimeSource(), nullptr);
        EXPECT_EQ(TimeBlockOfEntry(0, 0), kept);
        EXPECT_EQ(TimeBlockOfEntry(1, 0), kept);
        test::StoredBlock shared = ReadStored(m_trace, kept);
        EXPECT_EQ(shared.type, DM::kBlockTypeSharedTime);
        test::StoredBlock list = ReadStored(m_trace, test::ReferenceWord(shared));
        EXPECT_EQ(list.type, DM::kBlockTypeTimeBlockList);
        EXPECT_EQ(test::ListIds(list), (Ids{m_pairs[1][0].dataBlockId, m_pairs[0][0].dataBlockId}));
        ExpectEveryoneReadsWhatWasWritten();
    }
    ASSERT_EQ(Close(), StorageResult::Ok);
    EXPECT_FALSE(Exists(given));
    Open(true);
    EXPECT_EQ(SignalAt(0).GetTimeMergeProgress(), 1);  // kept in the signal's record
    EXPECT_EQ(TimeBlockOfEntry(0, 0), kept);
    ExpectEveryoneReadsWhatWasWritten();
}

// A recorder may have used the highest block id. A merge that needs a new
// block (a reference list) then leaves its blocks as they are, and the file
// stays sound: reads and saves go on, and it closes and opens with every sample.
TEST_F(TimeMerge, AMergeWithNoBlockIdLeftLeavesTheFileSound) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2)});
    {
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        auto codecs = test::RegisterTimeCodecs(file);
        ASSERT_EQ(file.Open(Path().c_str(), false, false), StorageResult::Ok);
        DM::BlockData last(DM::kBlockTypeXml, DM::kCompressionNone);
        last.SetId(DM::BlockFile::kMaxBlockId);
        last.Resize(1)[0] = 'x';
        ASSERT_EQ(file.WriteBlock(last), StorageResult::Ok);
        ASSERT_EQ(file.Close(false), StorageResult::Ok);
    }
    OpenForSteps();
    SignalAt(0).MergeTimeBlocks(SignalAt(1));
    EXPECT_EQ(TimeBlockOfEntry(0, 0), m_pairs[0][0].timeBlockId);
    EXPECT_EQ(TimeBlockOfEntry(1, 0), m_pairs[1][0].timeBlockId);
    EXPECT_EQ(ReadStored(m_trace, m_pairs[1][0].timeBlockId).type, DM::kBlockTypeOwnTime);
    DM::BlockManagerStatistics statistics;
    m_trace.GetStatistics(statistics);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
    ExpectEveryoneReadsWhatWasWritten();
    EXPECT_EQ(m_trace.GetStore().SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
    ASSERT_EQ(Close(), StorageResult::Ok);

    Open(true);
    ExpectEveryoneReadsWhatWasWritten();
    EXPECT_TRUE(Exists(DM::BlockFile::kMaxBlockId));
}

TEST_F(TimeMerge, NoStepMergesTheLastEntryOrOnAReadOnlyTrace) {
    for (bool readOnly : {false, true}) {
        Write({EqualTimes(readOnly ? 2 : 1, 1), EqualTimes(readOnly ? 2 : 1, 2)});
        if (readOnly)
            Open(true);
        else
            OpenForSteps();
        SignalAt(0).MergeTimeBlocks(SignalAt(1));
        EXPECT_EQ(SignalAt(0).GetTimeMergeProgress(), 0) << readOnly;
        EXPECT_EQ(TimeBlockOfEntry(0, 0), m_pairs[0][0].timeBlockId) << readOnly;
        Close();
        m_pairs.clear();
    }
}

struct StampCase {
    const char* what;
    std::function<void(Blocks&)> change;  // to the second signal's blocks
    std::function<void(BlockContents&)> rewrite;  // of its second time block, where readers see no change
    int mergedEntries;  // after two steps
};

void PrintTo(const StampCase& c, std::ostream* out) { *out << c.what; }

class StampsThatMerge : public TimeMerge, public testing::WithParamInterface<StampCase> {};

// Two steps of the first signal with the second as time source: the first
// step compares entry 0, the second entry 1 (entry 2 is the last). A step
// that finds them unequal forgets the time source; either way the entry has
// been compared with the only other signal, and the progress moves on.
TEST_P(StampsThatMerge, MergeOnlyWhatIsEqualBeforeTheEndSlot) {
    const StampCase& c = GetParam();
    Blocks second = EqualTimes(3, 2);
    c.change(second);
    Write({EqualTimes(3, 1), second});
    if (c.rewrite) {
        ASSERT_EQ(test::RewriteBlock(Path(), m_pairs[1][1].timeBlockId, c.rewrite), StorageResult::Ok);
    }
    OpenForSteps();
    SignalAt(0).MergeTimeBlocks(SignalAt(1));
    SignalAt(0).MergeTimeBlocks(SignalAt(1));
    EXPECT_EQ(SignalAt(0).GetTimeMergeProgress(), 2);
    EXPECT_EQ(SignalAt(0).GetTimeSource(), c.mergedEntries == 2 ? &SignalAt(1) : nullptr);
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(TimeBlockOfEntry(0, k) == TimeBlockOfEntry(1, k), k < static_cast<std::uint32_t>(c.mergedEntries))
            << k;
    ExpectEveryoneReadsWhatWasWritten();
}

void ChangeEndSlot(BlockContents& time, std::int64_t value) {
    DM::StoreLe64(time.bytes.data() + time.bytes.size() - 8, static_cast<std::uint64_t>(value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampsThatMerge,
    testing::Values(
        StampCase{"equal stamps", [](Blocks&) {}, nullptr, 2},
        StampCase{"end slots that differ", [](Blocks&) {}, [](auto& time) { ChangeEndSlot(time, 12345); }, 2},
        StampCase{"a stamp that differs", [](Blocks& b) { b[1].stamps[3] += 1; }, nullptr, 1},
        StampCase{"a gap flag that differs", [](Blocks& b) { b[1].stamps[4] |= DM::kGapFlag; }, nullptr, 1},
        StampCase{"first sample indexes that differ", [](Blocks&) {},
                  [](auto& time) { DM::StoreLe64(time.bytes.data() + 4, 11); }, 1},
        StampCase{"sample counts that differ", [](Blocks& b) { b[1] = Int32Block(10, 100, 9, 11, 2); }, nullptr, 1},
        StampCase{"next pairs that start apart", [](Blocks& b) { b[2] = Int32Block(20, 205, 10, 10, 2); }, nullptr,
                  1},
        StampCase{"first times that differ",
                  [](Blocks& b) {
                      for (int k = 0; k < 3; ++k)
                          b[k] = Int32Block(10 * k, 100 * k + 1, 10, 10, 2);
                  },
                  nullptr, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A trace whose recorder already let its signals share time blocks, every
// other entry, as the generator writes them: the merge moves on past the
// shared entries and merges the own ones between, until every entry but the
// last has one time block for all signals; readers see the same samples.
TEST_F(TimeMerge, RunsOnATraceThatStartsWithSharedTimeBlocks) {
    constexpr int kSignals = 4;
    constexpr int kEntries = 6;
    {
        test::SampleTraceFile file(Path());
        std::vector<std::size_t> signals;
        for (int s = 0; s < kSignals; ++s)
            signals.push_back(file.AddSignal());
        m_written.assign(kSignals, {});
        for (int e = 0; e < kEntries; ++e) {
            for (int s = 0; s < kSignals; ++s) {
                SampleBlock block = Int32Block(10 * e, 100 * e, 10, 10, s + 1);
                m_written[s].push_back(block);
                if (s > 0 && e % 2 == 0)
                    EXPECT_EQ(file.writer.AppendBlockSharingTime(signals[s], signals[0], block.samples),
                              StorageResult::Ok);
                else
                    file.Append(signals[s], block);
            }
        }
        file.Close();
    }
    auto ownTimeBlocks = [&] {
        std::set<std::uint32_t> own;
        for (int s = 0; s < kSignals; ++s)
            for (const DM::SignalDirectoryEntry& entry : test::DirectoryOf(m_trace, SignalAt(s)))
                if (ReadStored(m_trace, entry.timeBlockId).type == DM::kBlockTypeOwnTime)
                    own.insert(entry.timeBlockId);
        return own.size();
    };
    OpenForSteps();
    ASSERT_EQ(ownTimeBlocks(), static_cast<std::size_t>(kSignals * kEntries / 2));
    std::srand(7);
    for (int step = 0; step < 400; ++step)
        m_trace.GetSource(0)->MergeTimeStep();
    for (int s = 0; s < kSignals; ++s)
        EXPECT_EQ(SignalAt(s).GetTimeMergeProgress(), kEntries - 1) << "signal " << s;
    for (std::uint32_t k = 0; k + 1 < kEntries; ++k)
        for (int s = 1; s < kSignals; ++s)
            EXPECT_EQ(TimeBlockOfEntry(s, k), TimeBlockOfEntry(0, k)) << "signal " << s << ", entry " << k;
    EXPECT_EQ(ownTimeBlocks(), static_cast<std::size_t>(kSignals)) << "the last entries' only";
    ExpectEveryoneReadsWhatWasWritten();
    ASSERT_EQ(Close(), StorageResult::Ok);
    Open(true);
    ExpectEveryoneReadsWhatWasWritten();
}

// An own block joins a shared one from either side of the step: as the
// signal's own entry, or as its time source's.
TEST_F(TimeMerge, OwnBlocksJoinASharedBlockFromEitherSide) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2), EqualTimes(2, 3), EqualTimes(2, 4)});
    OpenForSteps();
    SignalAt(0).MergeTimeBlocks(SignalAt(1));  // both own: 1's block becomes shared
    SignalAt(1).MergeTimeBlocks(SignalAt(2));  // shared and own: 2 moves onto it
    SignalAt(3).MergeTimeBlocks(SignalAt(0));  // own and shared: 3 moves onto it
    std::uint32_t shared = m_pairs[1][0].timeBlockId;
    for (int signal = 0; signal < 4; ++signal)
        EXPECT_EQ(TimeBlockOfEntry(signal, 0), shared) << signal;
    for (int signal : {0, 1, 3})
        EXPECT_EQ(SignalAt(signal).GetTimeMergeProgress(), 1) << signal;
    EXPECT_EQ(SignalAt(2).GetTimeMergeProgress(), 0);
    test::StoredBlock list = ReadStored(m_trace, test::ReferenceWord(ReadStored(m_trace, shared)));
    EXPECT_EQ(test::ListIds(list), (Ids{m_pairs[1][0].dataBlockId, m_pairs[0][0].dataBlockId,
                                        m_pairs[2][0].dataBlockId, m_pairs[3][0].dataBlockId}));
    ExpectEveryoneReadsWhatWasWritten();
}

// Two shared blocks with their own lists: the users of the list with the
// larger id move onto the other block one step at a time; the step that
// empties that list deletes it with its block and moves on.
TEST_F(TimeMerge, UsersOfTheLargerListMoveOntoTheSmallerOne) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2), EqualTimes(2, 3), EqualTimes(2, 4)});
    OpenForSteps();
    std::uint32_t smallerBlock = m_pairs[1][0].timeBlockId;
    std::uint32_t largerBlock = m_pairs[3][0].timeBlockId;
    std::uint32_t smaller = 0;
    std::uint32_t larger = 0;
    {
        SignalAt(0).MergeTimeBlocks(SignalAt(1));
        SignalAt(2).MergeTimeBlocks(SignalAt(3));
        smaller = test::ReferenceWord(ReadStored(m_trace, smallerBlock));
        larger = test::ReferenceWord(ReadStored(m_trace, largerBlock));
        ASSERT_LT(smaller, larger);

        SignalAt(3).MergeTimeBlocks(SignalAt(1));  // 3 leaves the larger list
        EXPECT_EQ(TimeBlockOfEntry(3, 0), smallerBlock);
        EXPECT_EQ(test::ListIds(ReadStored(m_trace, larger)), (Ids{m_pairs[2][0].dataBlockId}));
        EXPECT_EQ(SignalAt(3).GetTimeMergeProgress(), 0);

        SignalAt(1).MergeTimeBlocks(SignalAt(2));  // 2, its last user, follows
        EXPECT_EQ(TimeBlockOfEntry(2, 0), smallerBlock);
        EXPECT_EQ(SignalAt(1).GetTimeMergeProgress(), 1);
        EXPECT_EQ(test::ListIds(ReadStored(m_trace, smaller)),
                  (Ids{m_pairs[1][0].dataBlockId, m_pairs[0][0].dataBlockId, m_pairs[3][0].dataBlockId,
                       m_pairs[2][0].dataBlockId}));
        ExpectEveryoneReadsWhatWasWritten();
    }
    ASSERT_EQ(Close(), StorageResult::Ok);
    EXPECT_FALSE(Exists(larger));
    EXPECT_FALSE(Exists(largerBlock));
    EXPECT_TRUE(Exists(smallerBlock));
}

// A time block given up by a merge stays in the file until the blocks that
// take its place are saved and committed, so that a crash in between still
// leaves every stamp in the file: a shared block with its list, and the list
// a user moved to, each before the block left behind goes.
TEST_F(TimeMerge, GivenUpBlocksLeaveTheFileOnlyAfterTheirReplacements) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2), EqualTimes(2, 3), EqualTimes(2, 4)});
    OpenForSteps();
    auto live = [&] {
        std::set<std::uint32_t> ids;
        std::vector<char> chars = test::FileBytes(Path());
        for (const test::ScannedBlock& block : test::ScanLiveBlocks(test::Bytes(chars.begin(), chars.end())))
            ids.insert(block.id);
        return ids;
    };
    auto save = [&] {
        ASSERT_EQ(m_trace.GetStore().SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
        EXPECT_FALSE(live().empty());
        ASSERT_EQ(m_trace.GetStore().Commit(), StorageResult::Ok);
    };
    std::uint32_t givenUp = m_pairs[0][0].timeBlockId;
    SignalAt(0).MergeTimeBlocks(SignalAt(1));
    SignalAt(2).MergeTimeBlocks(SignalAt(3));
    std::uint32_t list = test::ReferenceWord(ReadStored(m_trace, m_pairs[1][0].timeBlockId));
    std::uint32_t largerList = test::ReferenceWord(ReadStored(m_trace, m_pairs[3][0].timeBlockId));
    EXPECT_TRUE(live().contains(givenUp));
    EXPECT_FALSE(live().contains(list));
    save();
    EXPECT_FALSE(live().contains(givenUp));
    EXPECT_TRUE(live().contains(list));

    // 3 and then 2 leave the larger list; the second move empties it.
    SignalAt(3).MergeTimeBlocks(SignalAt(1));
    SignalAt(1).MergeTimeBlocks(SignalAt(2));
    std::uint32_t leftBehind = m_pairs[3][0].timeBlockId;
    EXPECT_TRUE(live().contains(leftBehind));
    EXPECT_TRUE(live().contains(largerList));
    save();
    EXPECT_FALSE(live().contains(leftBehind));
    EXPECT_FALSE(live().contains(largerList));
    ExpectEveryoneReadsWhatWasWritten();
}

// A reader keeps the pair it pinned as it was while merges give up its time
// block and let more and more signals share the block it moved to.
TEST_F(TimeMerge, APinnedPairStaysAsItWasWhileMergesRearrangeItsBlocks) {
    Write({EqualTimes(2, 1), EqualTimes(2, 2), EqualTimes(2, 3), EqualTimes(2, 4), EqualTimes(2, 5)});
    OpenForSteps();
    DM::Signal& reader = SignalAt(0);
    std::int64_t index = 0;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    ASSERT_EQ(reader.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
    std::vector<test::ReadSample> before = test::PairSamples(reader, index, data, stamps, count);

    SignalAt(0).MergeTimeBlocks(SignalAt(1));  // the pinned time block is given up
    for (int joining = 2; joining < 5; ++joining)
        SignalAt(joining).MergeTimeBlocks(SignalAt(0));
    test::StoredBlock shared = ReadStored(m_trace, TimeBlockOfEntry(0, 0));
    EXPECT_EQ(test::ListIds(ReadStored(m_trace, test::ReferenceWord(shared))).size(), 5u);
    std::vector<test::ReadSample> firstPair = Expected(m_written[0]);
    firstPair.resize(10);
    EXPECT_EQ(before, firstPair);
    EXPECT_EQ(test::PairSamples(reader, index, data, stamps, count), firstPair);
    reader.ReleaseSamples();
    ExpectEveryoneReadsWhatWasWritten();
}

// Merge steps as the flush thread takes them (and its own cycles besides),
// while three threads read every signal by index and by time, in a cache
// small enough that blocks leave it and come back all the time.
TEST_F(TimeMerge, ReadersSeeTheSameSamplesWhileSignalsMerge) {
    constexpr int kSignals = 6;
    constexpr int kPairs = 12;
    std::vector<Blocks> signals;
    for (int s = 0; s < kSignals; ++s)
        signals.push_back(EqualTimes(kPairs, s));
    signals[5][4] = Int32Block(40, 401, 10, 10, 5);  // one pair that cannot merge
    Write(signals);
    Open(false);
    m_trace.SetMemoryLimit(16 * 1024);
    std::vector<std::vector<test::ReadSample>> expected;
    for (const Blocks& blocks : signals)
        expected.push_back(Expected(blocks));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            for (int round = r; !done.load() || round < r + kSignals; ++round) {
                DM::Signal& signal = SignalAt(round % kSignals);
                auto read = round % 2 == 0 ? ReadByIndex(signal) : test::ReadByTime(signal);
                if (read != expected[round % kSignals])
                    ++mismatches;
                ++reads;
            }
        });
    std::srand(7);
    for (int step = 0; step < 3000; ++step) {
        DM::TraceLock lock(m_trace);
        m_trace.GetSource(0)->MergeTimeStep();
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GE(reads.load(), 3 * kSignals);

    std::set<std::uint32_t> timeBlocks;
    std::vector<std::int32_t> progress;
    for (int s = 0; s < kSignals; ++s) {
        for (const DM::SignalDirectoryEntry& entry : test::DirectoryOf(m_trace, SignalAt(s)))
            timeBlocks.insert(entry.timeBlockId);
        progress.push_back(SignalAt(s).GetTimeMergeProgress());
    }
    // Every entry but the last comes to one time block for all signals, but
    // the pair that cannot merge and the one before it (whose end it moved)
    // keep their own: 11 + 2 blocks, and the last entries' own.
    EXPECT_EQ(timeBlocks.size(), static_cast<std::size_t>(kPairs - 1 + 2 + kSignals));
    DM::BlockManagerStatistics statistics;
    m_trace.GetStatistics(statistics);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);

    ASSERT_EQ(Close(), StorageResult::Ok);
    Open(true);
    for (int s = 0; s < kSignals; ++s) {
        EXPECT_EQ(ReadByIndex(SignalAt(s)), expected[s]) << s;
        EXPECT_EQ(SignalAt(s).GetTimeMergeProgress(), progress[s]) << s;
    }
}

}  // namespace

}  // namespace time_merge_test
