// Helpers of the repair tests: a repair run to its end, damaged files put
// together from the blocks of a sound one, and what a repaired file holds
// when a trace opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/container/BlockHeader.h"
#include "storage/repair/Repairer.h"
#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/SampleTraceSupport.h"
#include "tests/storage/TraceFileImage.h"

namespace test {

// The largest sample of the data types (a video frame's 10 bytes).
constexpr std::uint32_t kPlaceholderSampleSize = 10;

struct RepairRun {
    std::uint32_t result = 0;
    std::vector<int> percents;  // after each step
    IRepairJob::Unplaced unplaced;
};

// Start, steps until a result other than 0, Close.
inline RepairRun Repair(const std::wstring& source, const std::wstring& target) {
    CRepairer repairer(kPlaceholderSampleSize);
    RepairRun run;
    run.result = repairer.Start(source.c_str(), target.c_str());
    for (int steps = 0; run.result == 0 && steps < 10'000'000; ++steps) {
        int percent = -1;
        run.result = repairer.Step(percent);
        run.percents.push_back(percent);
    }
    run.unplaced = repairer.GetUnplaced();
    std::uint32_t closed = repairer.Close();
    if (run.result == CRepairer::kRepairComplete)
        EXPECT_EQ(closed, 0u);
    return run;
}

inline Bytes ReadBytes(const std::wstring& path) {
    std::vector<char> bytes = FileBytes(path);
    return Bytes(bytes.begin(), bytes.end());
}

inline void WriteBytes(const std::wstring& path, const Bytes& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A block as the file holds it: header and stored payload.
struct RawBlock {
    std::uint32_t id;
    std::uint8_t type;
    Bytes bytes;
};

// The live blocks of a sound file, the container's directory left out.
inline std::map<std::uint32_t, RawBlock> RawBlocksOf(const Bytes& file) {
    std::map<std::uint32_t, RawBlock> blocks;
    for (const ScannedBlock& scanned : ScanLiveBlocks(file)) {
        auto header = DM::BlockHeader::Decode(file.data() + scanned.offset);
        if (header->type == DM::kBlockTypeDirectory)
            continue;
        auto begin = file.begin() + static_cast<std::ptrdiff_t>(scanned.offset);
        blocks[scanned.id] = {scanned.id, header->type,
                              Bytes(begin, begin + static_cast<std::ptrdiff_t>(header->GetExtent()))};
    }
    return blocks;
}

// The copy of a raw block marked deleted.
inline Bytes Deleted(Bytes block) {
    DM::StoreLe16(block.data(), DM::BlockHeader::kDeletedMark);
    return block;
}

// Bytes of a file that was never closed: its header without a directory,
// then the given blocks; offsets gets where each block starts.
inline Bytes Unclosed(const std::vector<Bytes>& blocks, std::vector<std::uint64_t>* offsets = nullptr) {
    TraceFileImage image;
    for (const Bytes& block : blocks) {
        std::uint64_t at = image.Append(block);
        if (offsets != nullptr)
            offsets->push_back(at);
    }
    return image.Finish();
}

// A trace opened on a repaired file, as the document would open it.
struct OpenedRepair {
    DM::StorageResult opened;
    std::map<std::uint32_t, std::vector<ReadSample>> samples;  // by signal index of source 0
    bool hasSource = false;
};

// Opens the file, reads every sample of every signal of source 0 and closes
// again: nothing may fail on the way, and the file must open once more.
inline OpenedRepair OpenRepaired(const std::wstring& path) {
    OpenedRepair opened;
    {
        DM::Trace trace;
        opened.opened = trace.Open(path.c_str(), false, true);
        if (opened.opened != DM::StorageResult::Ok)
            return opened;
        DM::Source* source = trace.GetSource(0);
        opened.hasSource = source != nullptr;
        for (std::uint32_t index = 0; source != nullptr && index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            if (signal == nullptr)
                continue;
            DM::StorageResult failure = DM::StorageResult::Ok;
            opened.samples[index] = ReadByIndex(*signal, &failure);
            EXPECT_EQ(failure, DM::StorageResult::Ok) << "signal " << index;
            if (!opened.samples[index].empty())
                EXPECT_EQ(signal->GetMaxTime(), DM::StampTime(opened.samples[index].back().stamp) + 1);
        }
        DM::BlockManagerStatistics statistics;
        trace.GetStatistics(statistics);
        EXPECT_EQ(statistics.lastResult, DM::StorageResult::Ok);
        EXPECT_EQ(trace.Close(), DM::StorageResult::Ok);
    }
    DM::Trace again;
    EXPECT_EQ(again.Open(path.c_str(), false, false), DM::StorageResult::Ok);
    EXPECT_EQ(again.Close(), DM::StorageResult::Ok);
    return opened;
}

// The flush thread's work on a trace whose signals share their instants:
// the time merge of every source to its end, the store saved and committed
// every few steps, as the flush cycles and the saves of a session would; old
// copies of directories, time blocks and records stay in the file. The
// merge's random choices start from the same seed each time.
inline void MergeEverySource(const std::wstring& path) {
    DM::Trace trace;
    std::optional<DM::TraceLock> hold;
    OpenWithMergesHeld(trace, path, hold);
    std::srand(3);
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (int step = 1; source != nullptr && source->MergeTimeStep(); ++step) {
            if (step % 7 == 0)
                ASSERT_EQ(trace.GetStore().SaveUnlockedModifiedBlocks(false), DM::StorageResult::Ok);
            if (step % 20 == 0)
                ASSERT_EQ(trace.Save(), DM::StorageResult::Ok);
        }
    }
    hold.reset();
    ASSERT_EQ(trace.Close(), DM::StorageResult::Ok);
}

// What a file of test::WriteUnlistedPairs lacks of the sound one.
struct UnlistedLoss {
    bool firstList = true;        // of the time block the signals share at entry 1
    bool secondList = true;       // at entry 2
    bool firstDirectory = false;  // of the first signal
    bool secondDirectory = false;
};

// Two signals of one source with equal stamps, four pairs of ten samples
// each: the second shares the first's time blocks at entries 1 and 2 (each
// with its reference list), and has own ones at entries 0 and 3. Written
// whole at soundPath, then at damagedPath as a file never closed, without
// the blocks lost names (by default both lists: no time block names the
// pairs at entries 1 and 2 any more, of either signal). change may alter the
// second signal's blocks before. The signals' blocks as written.
constexpr int kUnlistedPairEntries = 4;
constexpr int kUnlistedPairSamples = 10;
inline std::vector<std::vector<SampleBlock>> WriteUnlistedPairs(
    const std::wstring& soundPath, const std::wstring& damagedPath,
    const std::function<void(std::vector<SampleBlock>&)>& change = nullptr, const UnlistedLoss& lost = {}) {
    constexpr int kEntries = kUnlistedPairEntries;
    constexpr int kSamples = kUnlistedPairSamples;
    std::vector<std::vector<SampleBlock>> signals(2);
    for (int e = 0; e < kEntries; ++e)
        for (int s = 0; s < 2; ++s)
            signals[s].push_back(Int32Block(kSamples * e, 1000 * e, 10, kSamples, s + 1));
    std::vector<SampleBlock> second = signals[1];
    if (change)
        change(second);
    SampleTraceFile file(soundPath);
    std::size_t first = file.AddSignal();
    std::size_t other = file.AddSignal();
    for (int e = 0; e < kEntries; ++e) {
        file.Append(first, signals[0][e]);
        if (e == 1 || e == 2)
            EXPECT_EQ(file.writer.AppendBlockSharingTime(other, first, second[e].samples), DM::StorageResult::Ok);
        else
            file.Append(other, second[e]);
    }
    std::set<std::uint32_t> lostIds;
    if (lost.firstDirectory)
        lostIds.insert(file.writer.GetDirBlockId(first));
    if (lost.secondDirectory)
        lostIds.insert(file.writer.GetDirBlockId(other));
    const std::uint32_t sharedTimeBlocks[] = {file.writer.GetBlockPairs(first)[1].timeBlockId,
                                              file.writer.GetBlockPairs(first)[2].timeBlockId};
    file.Close();
    for (std::size_t k = 0; k < 2; ++k) {
        std::optional<DM::BlockData> time = ReadClosedBlock(soundPath, sharedTimeBlocks[k]);
        std::optional<DM::TimeBlockHead> head =
            time ? DM::TimeBlockHead::Read(time->GetData(), time->GetSize()) : std::nullopt;
        EXPECT_TRUE(head);
        if (head && (k == 0 ? lost.firstList : lost.secondList))
            lostIds.insert(head->referenceWord);
    }
    std::vector<Bytes> kept;
    for (const auto& [id, block] : RawBlocksOf(ReadBytes(soundPath)))
        if (!lostIds.contains(id))
            kept.push_back(block.bytes);
    WriteBytes(damagedPath, Unclosed(kept));
    return signals;
}

}  // namespace test
