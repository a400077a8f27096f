// Deleting the blocks of a detached signal, one directory entry per step.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/storage/SampleTraceSupport.h"

namespace signal_block_deletion_test {

namespace {

using DM::StorageResult;
using test::Int32Block;

// Deletes the blocks of detached signals step by step and then looks into the closed file to see
// which blocks are left. Write creates a trace file and records the directory, data and time block
// ids of each signal, so it must run before BlocksOf or m_pairs are used. Each test then reopens
// the file with merging held off, removes the source to detach its signals, runs the deletion
// steps, and releases the lock before closing the trace. The ids recorded at writing time are what
// the final checks compare against.
class SignalBlockDeletion : public test::TraceFolder {
protected:
    std::wstring Path() const { return PathOf("deletion.ovtrace"); }

    // Signals of three pairs of 10 samples each, at equal times.
    void Write(int signals) {
        test::SampleTraceFile file(Path());
        for (int s = 0; s < signals; ++s) {
            std::size_t signal = file.AddSignal();
            // Only s differs between the signals' calls. Their times are therefore equal, which
            // lets one time block serve two signals in the sharing test.
            for (int b = 0; b < 3; ++b)
                file.Append(signal, Int32Block(10 * b, 100 * b, 10, 10, s));
            m_pairs.push_back(file.writer.GetBlockPairs(signal));
            m_directories.push_back(file.writer.GetDirBlockId(signal));
        }
        file.Close();
    }
    // Gives the ids as they were written: the directory and then three data and time pairs, 7 in
    // all. Metadata blocks are not among them, and neither is any change a later merge makes.
    std::vector<std::uint32_t> BlocksOf(int signal) const {
        std::vector<std::uint32_t> ids = {m_directories[signal]};
        for (const test::BlockPairIds& pair : m_pairs[signal])
            ids.insert(ids.end(), {pair.dataBlockId, pair.timeBlockId});
        return ids;
    }
    // Reads the file by its path rather than through a trace, so the tests call it only after the
    // trace is closed.
    bool Exists(std::uint32_t id) const { return test::ReadClosedBlock(Path(), id).has_value(); }

    std::vector<std::vector<test::BlockPairIds>> m_pairs;
    std::vector<std::uint32_t> m_directories;
};

TEST_F(SignalBlockDeletion, OneEntryPerStepAndAtTheEndTheDirectoryAndMetaData) {
    Write(2);
    std::uint32_t metaBlock = 0;
    {
        DM::Trace trace;
        std::optional<DM::TraceLock> noMerging;
        test::OpenWithMergesHeld(trace, Path(), noMerging);
        DM::Signal& signal = *trace.GetSource(0)->GetSignal(0);
        DM::XmlString doc(true);
        doc.OpenElement("GuiSignal", true);
        doc.CloseElement(true);
        ASSERT_EQ(signal.GetMetaData().WriteDocument(0, doc), StorageResult::Ok);
        // The id is noted while the metadata still exists, because the last deletion step takes
        // that block along.
        metaBlock = signal.GetMetaData().GetBlockIds().front();

        std::uint32_t remaining = 99;
        EXPECT_EQ(signal.DeleteBlocks(remaining), StorageResult::InvalidCall);  // still attached
        ASSERT_EQ(trace.RemoveSource(0), StorageResult::Ok);
        // Three entries leave 2, 1 and then 0. The step that reaches 0 also removes the directory
        // and the metadata block.
        for (std::uint32_t expected : {2u, 1u, 0u}) {
            EXPECT_EQ(signal.DeleteBlocks(remaining), StorageResult::Ok);
            EXPECT_EQ(remaining, expected);
            if (expected > 0) {  // reading a deleted directory would stop the store
                EXPECT_EQ(test::DirectoryOf(trace, signal).size(), expected);
            }
        }
        noMerging.reset();
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
    }
    for (std::uint32_t id : BlocksOf(0))
        EXPECT_FALSE(Exists(id)) << id;
    EXPECT_FALSE(Exists(metaBlock));
    // Signal 1 was detached with the same source, but no step was run for it, so neither detaching
    // nor closing may remove its blocks.
    for (std::uint32_t id : BlocksOf(1))
        EXPECT_TRUE(Exists(id)) << id;
}

// Two signals share the time block of their first entry: the first one
// deleted leaves it to the other, the second takes it along with its list.
TEST_F(SignalBlockDeletion, ASharedTimeBlockGoesWithItsLastUser) {
    Write(2);
    std::uint32_t shared = 0;
    std::uint32_t list = 0;
    {
        DM::Trace trace;
        std::optional<DM::TraceLock> noMerging;
        test::OpenWithMergesHeld(trace, Path(), noMerging);
        DM::Signal& first = *trace.GetSource(0)->GetSignal(0);
        DM::Signal& second = *trace.GetSource(0)->GetSignal(1);
        first.MergeTimeBlocks(second);
        ASSERT_EQ(first.GetTimeMergeProgress(), 1);
        // After the merge it is the second signal's time block that both use, so its id comes from
        // m_pairs[1].
        shared = m_pairs[1][0].timeBlockId;
        // The reference word of a shared time block is the id of a separate block that lists the
        // data blocks using it.
        list = test::ReferenceWord(test::ReadStored(trace, shared));
        ASSERT_EQ(trace.RemoveSource(0), StorageResult::Ok);

        std::uint32_t remaining = 0;
        // The count starts at 0, so the loop has to run a step before it tests the count.
        do
            ASSERT_EQ(first.DeleteBlocks(remaining), StorageResult::Ok);
        while (remaining > 0);
        // With one user left the block keeps its shared type, and its list shrinks to the second
        // signal's data block.
        EXPECT_EQ(test::ReadStored(trace, shared).type, DM::kBlockTypeSharedTime);
        EXPECT_EQ(test::ListIds(test::ReadStored(trace, list)), (std::vector<std::uint32_t>{m_pairs[1][0].dataBlockId}));

        std::uint32_t purging = 0;
        // The rest is deleted through the trace instead of the signal, which must reach the second
        // signal and, with it, the shared block and its list.
        do
            ASSERT_EQ(trace.PurgeDetachedSignals(purging), StorageResult::Ok);
        while (purging > 0);
        noMerging.reset();
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
    }
    EXPECT_FALSE(Exists(shared));
    EXPECT_FALSE(Exists(list));
    // This includes the time block the first signal had before the merge, since BlocksOf still
    // names it.
    for (int signal : {0, 1})
        for (std::uint32_t id : BlocksOf(signal))
            EXPECT_FALSE(Exists(id)) << id;
}

// A block that a reader still pins is deleted at its release; the step goes
// on meanwhile and is not repeated.
TEST_F(SignalBlockDeletion, APinnedBlockIsDeletedWhenItsReaderLetsGo) {
    Write(1);
    {
        DM::Trace trace;
        std::optional<DM::TraceLock> noMerging;
        test::OpenWithMergesHeld(trace, Path(), noMerging);
        DM::Signal& signal = *trace.GetSource(0)->GetSignal(0);
        // With 10 samples per pair, index 25 lies in the third pair (20 to 29) at position 5.
        // Steps run from the last entry backwards, so the first step meets exactly this pinned
        // pair.
        std::int64_t index = 25;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        ASSERT_EQ(signal.AccessSamplesByIndex(index, data, stamps, count), StorageResult::Ok);
        ASSERT_EQ(trace.RemoveSource(0), StorageResult::Ok);
        std::uint32_t remaining = 0;
        EXPECT_EQ(signal.DeleteBlocks(remaining), StorageResult::Ok);
        EXPECT_EQ(remaining, 2u);
        EXPECT_EQ(DM::LoadLe32(data + 4 * 5), 25u);  // still readable
        // The postponed deletion happens inside this call, so its outcome is looked up in the
        // statistics afterwards.
        signal.ReleaseSamples();
        DM::BlockManagerStatistics statistics;
        trace.GetStatistics(statistics);
        EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
        noMerging.reset();
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
    }
    EXPECT_FALSE(Exists(m_pairs[0][2].dataBlockId));
    EXPECT_FALSE(Exists(m_pairs[0][2].timeBlockId));
    // One step was run, so the middle pair must still be there. Had the release repeated the step,
    // it would be gone.
    EXPECT_TRUE(Exists(m_pairs[0][1].dataBlockId));
}

}  // namespace

}  // namespace signal_block_deletion_test
