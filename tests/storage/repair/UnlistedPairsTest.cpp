// Pairs whose shared time block survived but whose reference list did not:
// the repair places their data blocks by what the blocks themselves hold,
// and what it cannot place it leaves out, counts and writes to the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/storage/RepairSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"

namespace unlisted_pairs_test {
namespace {

using DM::StorageResult;
using test::Bytes;
using test::Int32Block;
using test::SampleBlock;

constexpr int kEntries = test::kUnlistedPairEntries;
constexpr int kSamples = test::kUnlistedPairSamples;

// The file of test::WriteUnlistedPairs.
class UnlistedPairs : public test::TraceFolder {
protected:
    std::wstring WriteDamaged(const std::function<void(std::vector<SampleBlock>&)>& change = nullptr) {
        std::wstring damaged = PathOf("damaged.ovtrace");
        m_signals = test::WriteUnlistedPairs(PathOf("sound.ovtrace"), damaged, change);
        return damaged;
    }

    std::vector<std::vector<SampleBlock>> m_signals;
};

TEST_F(UnlistedPairs, ArePlacedInTheOrderOfTheirDataBlocks) {
    std::wstring target = PathOf("repaired.ovtrace");
    test::RepairRun run = test::Repair(WriteDamaged(), target);
    ASSERT_EQ(run.result, CRepairer::kRepairComplete);
    EXPECT_EQ(run.unplaced, IRepairJob::Unplaced{});
    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(opened.samples[s], test::Expected(m_signals[s])) << "signal " << s;

    // The shared blocks list their users again, so that the merge and the
    // deletion of a signal's blocks find them.
    DM::Trace trace;
    ASSERT_EQ(trace.Open(target.c_str(), false, true), StorageResult::Ok);
    DM::Source& source = *trace.GetSource(0);
    for (std::uint32_t k : {1u, 2u}) {
        std::uint32_t shared = test::DirectoryOf(trace, *source.GetSignal(0))[k].timeBlockId;
        EXPECT_EQ(test::DirectoryOf(trace, *source.GetSignal(1))[k].timeBlockId, shared);
        test::StoredBlock list = test::ReadStored(trace, test::ReferenceWord(test::ReadStored(trace, shared)));
        EXPECT_EQ(list.type, DM::kBlockTypeTimeBlockList);
        EXPECT_EQ(test::ListIds(list).size(), 2u);
    }
}

// The second signal's data block at entry 2 lost its last sample: the
// blocks between its placed pairs no longer fill the stretch, and that one
// fits no time block. It is left out (its samples come back as a lost
// stretch), counted and logged in one whole line; the other one still takes
// its place.
TEST_F(UnlistedPairs, ThoseThatFitNoTimeBlockAreLeftOutAndTold) {
    std::wstring damaged = WriteDamaged([](std::vector<SampleBlock>& second) { second[2].samples.resize(4 * 9); });
    std::wstring target = PathOf("repaired.ovtrace");
    test::RepairRun run;
    std::string log;
    {
        test::EnabledLogCategory general(nullptr, m_folder.string());
        CapturedStandardError debugger;
        run = test::Repair(damaged, target);
        log = debugger.Text();
    }
    ASSERT_EQ(run.result, CRepairer::kRepairComplete);
    EXPECT_EQ(run.unplaced, (IRepairJob::Unplaced{1, 9}));
    const std::size_t told = log.find("1 data blocks (9 samples) of the signal with directory block");
    ASSERT_NE(told, std::string::npos) << log;
    // One whole line: it ends where the text does.
    const std::string line = log.substr(told, log.find('\n', told) - told);
    EXPECT_EQ(line.substr(line.size() - std::string("where they stand").size()), "where they stand") << line;

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    EXPECT_EQ(opened.samples[0], test::Expected(m_signals[0]));
    const std::vector<test::ReadSample> kept = test::Expected({m_signals[1][0], m_signals[1][1]});
    ASSERT_EQ(opened.samples[1].size(), static_cast<std::size_t>(kEntries * kSamples));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(opened.samples[1][i], kept[i]) << i;
    for (std::size_t i = 2 * kSamples; i < 3 * kSamples; ++i)
        EXPECT_TRUE(DM::IsGapStamp(opened.samples[1][i].stamp)) << i;
    EXPECT_EQ(opened.samples[1].back().bytes, test::Expected({m_signals[1][3]}).back().bytes);
}

}  // namespace
}  // namespace unlisted_pairs_test
