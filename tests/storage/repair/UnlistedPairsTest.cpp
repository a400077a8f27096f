// Pairs whose shared time block survived but whose reference list did not:
// the repair places their data blocks where the file proves their place and
// their time block, and what it cannot place it leaves out, counts and
// writes to the log.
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
    std::wstring WriteDamaged(const std::function<void(std::vector<SampleBlock>&)>& change = nullptr,
                              const test::UnlistedLoss& lost = {}) {
        std::wstring damaged = PathOf("damaged.ovtrace");
        m_signals = test::WriteUnlistedPairs(PathOf("sound.ovtrace"), damaged, change, lost);
        return damaged;
    }

    // Repairs with the log captured.
    test::RepairRun RepairLogged(const std::wstring& damaged, const std::wstring& target, std::string& log) {
        test::EnabledLogCategory general(nullptr, m_folder.string());
        CapturedStandardError debugger;
        test::RepairRun run = test::Repair(damaged, target);
        log = debugger.Text();
        return run;
    }

    std::vector<std::vector<SampleBlock>> m_signals;
};

// Where the signals' directories survived, they tell each data block's place
// and time block. Where the second signal's directory is lost too, its data
// block at entry 2 lies between its pairs at entries 1 and 3, which its ten
// samples fill exactly; the time block there is the one the first signal's
// directory names, and the list that survived at entry 1 ties the two
// signals together.
TEST_F(UnlistedPairs, ArePlacedWhereTheFileTellsTheirPlaceAndTime) {
    struct Case {
        const char* what;
        test::UnlistedLoss lost;
    };
    const Case cases[] = {
        {"by their directories", {}},
        {"by the order of their data blocks", {.firstList = false, .secondDirectory = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring target = PathOf("repaired.ovtrace");
        test::RepairRun run = test::Repair(WriteDamaged(nullptr, c.lost), target);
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
}

// Without the lists and the directories, nothing ties the time blocks at
// entries 1 and 2 to either signal: a time block of that index and size may
// as well be a signal's of another source, or of this source sampled at
// other instants. The four data blocks are left out (their samples come
// back as lost stretches), counted and logged for each signal.
TEST_F(UnlistedPairs, ThoseNothingTiesToATimeBlockAreLeftOutAndTold) {
    std::wstring damaged =
        WriteDamaged(nullptr, {.firstList = true, .secondList = true, .firstDirectory = true, .secondDirectory = true});
    std::wstring target = PathOf("repaired.ovtrace");
    std::string log;
    test::RepairRun run = RepairLogged(damaged, target, log);
    ASSERT_EQ(run.result, CRepairer::kRepairComplete);
    EXPECT_EQ(run.unplaced, (IRepairJob::Unplaced{4, 4 * kSamples}));
    std::size_t told = 0;
    for (std::size_t at = log.find("2 data blocks (20 samples) of the signal with directory block");
         at != std::string::npos; at = log.find("2 data blocks (20 samples) of the signal", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << log;

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    for (int s = 0; s < 2; ++s) {
        const std::vector<test::ReadSample> expected = test::Expected(m_signals[s]);
        ASSERT_EQ(opened.samples[s].size(), expected.size()) << "signal " << s;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i >= kSamples && i < 3 * kSamples)
                EXPECT_TRUE(DM::IsGapStamp(opened.samples[s][i].stamp)) << "signal " << s << ", " << i;
            else
                EXPECT_EQ(opened.samples[s][i].bytes, expected[i].bytes) << "signal " << s << ", " << i;
        }
    }
}

// The second signal's data block at entry 2 lost its last sample: it no
// longer fits the time block its directory names, nor fills the stretch
// between its pairs. It is left out (its samples come back as a lost
// stretch), counted and logged in one whole line; the one at entry 1 still
// takes its place.
TEST_F(UnlistedPairs, ThoseThatFitNoTimeBlockAreLeftOutAndTold) {
    std::wstring damaged = WriteDamaged([](std::vector<SampleBlock>& second) { second[2].samples.resize(4 * 9); });
    std::wstring target = PathOf("repaired.ovtrace");
    std::string log;
    test::RepairRun run = RepairLogged(damaged, target, log);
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
