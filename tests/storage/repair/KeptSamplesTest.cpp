// What a repaired trace shows must be the original's: every sample it keeps
// stands at its own index with its own stamp and bytes, and every data block
// that survived the damage but did not come back is counted in what the
// repair tells. Checked against the sound file, sample by sample, over traces
// of two and three sources laid out as a recorder writes them (shared and own
// time blocks), and after the time merge and the saves of a session, cut at
// every block boundary, with a flipped bit in every block, and with two and
// three blocks lost at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "storage/container/FileHeader.h"
#include "tests/storage/RepairSupport.h"

namespace kept_samples_test {
namespace {

using DM::StorageResult;
using test::Bytes;
using test::ReadSample;

constexpr int kSignalsPerSource = 3;
constexpr std::uint32_t kSampleSizes[kSignalsPerSource] = {4, 2, 8};
constexpr int kSamples = 42;  // per signal: two blocks of 16 and one of 10
constexpr int kBlockSamples = 16;
constexpr std::int64_t kPeriod = 1000;  // ns between two samples of a source
constexpr std::int64_t kFirstTime = 1'000'000;
constexpr int kEventsPeriods = 4;  // the events come every fourth period
constexpr std::uint8_t kFlippedBit = 0x10;

std::vector<std::uint8_t> LittleEndian(std::uint64_t value, std::uint32_t size) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t k = 0; k < size; ++k)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return bytes;
}

// A recorder's trace: each source samples its signals at instants of its own;
// the first signal owns its time blocks, the others share them on even
// blocks and hold equal own copies on odd ones. Source 0 also records events
// of varying size with a clock of their own, in own time blocks of the same
// size. Written block by block, source after source.
void WriteTrace(const std::wstring& path, int sources) {
    test::TraceFileWriter writer;
    ASSERT_EQ(writer.Create(path), StorageResult::Ok);
    std::vector<std::vector<std::size_t>> signals(static_cast<std::size_t>(sources));
    for (int s = 0; s < sources; ++s) {
        writer.AddSource(static_cast<std::uint32_t>(s), L"Source " + std::to_wstring(s));
        for (int k = 0; k < kSignalsPerSource; ++k)
            signals[s].push_back(writer.AddSignal(static_cast<std::uint32_t>(s), static_cast<std::uint16_t>(k),
                                                  L"Signal " + std::to_wstring(k), 5, kSampleSizes[k]));
    }
    const std::size_t events = writer.AddSignal(0, kSignalsPerSource, L"Events", 21, DM::Signal::kVaryingSize);
    for (int first = 0, block = 0; first < kSamples; first += kBlockSamples, ++block) {
        const int count = std::min(kBlockSamples, kSamples - first);
        for (int s = 0; s < sources; ++s) {
            std::vector<std::int64_t> stamps;
            for (int i = first; i < first + count; ++i)
                stamps.push_back(kFirstTime + i * kPeriod + s * kPeriod / sources);
            for (int k = 0; k < kSignalsPerSource; ++k) {
                std::vector<std::uint8_t> samples;
                for (int i = first; i < first + count; ++i) {
                    std::vector<std::uint8_t> value = LittleEndian((s * 16 + k) * 4096 + i, kSampleSizes[k]);
                    samples.insert(samples.end(), value.begin(), value.end());
                }
                StorageResult written = k > 0 && block % 2 == 0
                                            ? writer.AppendBlockSharingTime(signals[s][k], signals[s][0], samples)
                                            : writer.AppendBlock(signals[s][k], stamps, samples);
                ASSERT_EQ(written, StorageResult::Ok);
            }
        }
        std::vector<std::int64_t> stamps;
        std::vector<std::string> texts;
        for (int i = first; i < first + count; ++i) {
            stamps.push_back(kFirstTime + i * kEventsPeriods * kPeriod);
            texts.push_back("event " + std::string(static_cast<std::size_t>(i % 5), '!') + std::to_string(i));
        }
        ASSERT_EQ(writer.AppendBlock(events, stamps, test::EncodeVaryingSamples(texts)), StorageResult::Ok);
    }
    ASSERT_EQ(writer.Close(), StorageResult::Ok);
}

// A block of the sound file: where it lies and what it is.
struct Block {
    std::uint32_t id;
    std::uint8_t type;
    std::uint64_t offset;
    std::uint64_t extent;  // header and stored payload
};

// A signal's block pairs in order: data block, time block, and the list of a
// shared time block (else 0).
struct Pair {
    std::uint32_t data;
    std::uint32_t time;
    std::uint32_t list;
};

// A data block's samples in the sound file, and its pair.
struct DataPlace {
    std::uint32_t dirBlockId;
    std::int64_t firstIndex;
    std::int64_t count;
    Pair pair;
};

// The sound file as the tests compare with it, read by the trace itself.
struct Original {
    Bytes bytes;
    std::vector<Block> blocks;  // in file order, the container's directory included
    std::map<std::uint32_t, std::vector<ReadSample>> samples;  // by directory
    std::map<std::uint32_t, DataPlace> dataBlocks;             // by id
    std::map<std::uint32_t, std::vector<Pair>> pairs;          // by directory
};

Original ReadOriginal(const std::wstring& path) {
    Original original;
    original.bytes = test::ReadBytes(path);
    for (const test::ScannedBlock& scanned : test::ScanLiveBlocks(original.bytes)) {
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(original.bytes.data() + scanned.offset);
        original.blocks.push_back({scanned.id, header->type, scanned.offset, header->GetExtent()});
    }
    DM::FileHeader fileHeader;
    std::copy_n(original.bytes.begin(), DM::FileHeader::kSize, fileHeader.GetBytes());
    const std::uint64_t directory = fileHeader.GetDirectoryOffset();
    std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(original.bytes.data() + directory);
    EXPECT_TRUE(header && header->type == DM::kBlockTypeDirectory);
    if (header)
        original.blocks.push_back({0, header->type, directory, header->GetExtent()});

    DM::Trace trace;
    EXPECT_EQ(trace.Open(path.c_str(), false, true), StorageResult::Ok);
    original.samples = test::SamplesByDirectory(trace);
    DM::ForEachSignal(trace, [&](DM::Signal& signal) {
        const std::uint32_t dirBlockId = test::DirBlockIdOf(signal);
        const std::vector<DM::SignalDirectoryEntry> entries = test::DirectoryOf(trace, signal);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::int64_t end = e + 1 < entries.size() ? entries[e + 1].firstIndex : signal.GetSampleCount();
            test::StoredBlock time = test::ReadStored(trace, entries[e].timeBlockId);
            const std::uint32_t list = time.type == DM::kBlockTypeSharedTime ? test::ReferenceWord(time) : 0;
            const Pair pair{entries[e].dataBlockId, entries[e].timeBlockId, list};
            original.pairs[dirBlockId].push_back(pair);
            original.dataBlocks[pair.data] = {dirBlockId, entries[e].firstIndex, end - entries[e].firstIndex, pair};
        }
    });
    return original;
}

// The damage done to the sound file: cut at a length (or not), and a bit
// flipped in the middle of the payload of some blocks.
struct Damage {
    std::string what;
    std::optional<std::uint64_t> cutAt;
    std::vector<std::uint32_t> flipped;  // ids, 0 for the container's directory
};

const Block& BlockOf(const Original& original, std::uint32_t id) {
    return *std::find_if(original.blocks.begin(), original.blocks.end(),
                         [&](const Block& block) { return block.id == id; });
}

std::uint64_t FlipOffset(const Block& block) {
    return block.offset + DM::BlockHeader::kSize + (block.extent - DM::BlockHeader::kSize) / 2;
}

Bytes Damaged(const Original& original, const Damage& damage) {
    Bytes bytes = original.bytes;
    for (std::uint32_t id : damage.flipped)
        bytes[FlipOffset(BlockOf(original, id))] ^= kFlippedBit;
    if (damage.cutAt)
        bytes.resize(*damage.cutAt);
    return bytes;
}

// Whether the block is whole in the damaged file.
bool Survives(const Block& block, const Damage& damage) {
    if (damage.cutAt && block.offset + block.extent > *damage.cutAt)
        return false;
    return std::find(damage.flipped.begin(), damage.flipped.end(), block.id) == damage.flipped.end();
}

// A repaired sample that the repair made to fill a lost stretch.
bool IsPlaceholder(const ReadSample& sample, const ReadSample* original) {
    return DM::IsGapStamp(sample.stamp) && (original == nullptr || sample.stamp != original->stamp);
}

struct Outcome {
    std::size_t keptSamples = 0;
    std::size_t blocksBack = 0;
    std::size_t blocksTold = 0;
    std::size_t backByOrder = 0;  // back though neither a list nor their directory names them
};

// Repairs the damaged file and compares what it shows with the original.
Outcome RepairAndCompare(const Original& original, const Damage& damage, const std::wstring& damagedPath,
                         const std::wstring& repairedPath) {
    SCOPED_TRACE(damage.what);
    Outcome outcome;
    test::WriteBytes(damagedPath, Damaged(original, damage));
    test::RepairRun run = test::Repair(damagedPath, repairedPath);

    auto whole = [&](std::uint32_t id) { return Survives(BlockOf(original, id), damage); };
    bool recordsWhole = true;  // every "Source" record and the "Trace" record
    for (const Block& block : original.blocks)
        recordsWhole = recordsWhole && (block.type != DM::kBlockTypeXml || Survives(block, damage));
    if (run.result == static_cast<std::uint32_t>(StorageResult::NotTraceFile)) {
        // A file that lost every record and every pair holds no trace.
        for (const Block& block : original.blocks)
            EXPECT_NE(block.type == DM::kBlockTypeXml && Survives(block, damage), true) << "record " << block.id;
        for (const auto& [dirBlockId, pairs] : original.pairs)
            for (const Pair& pair : pairs)
                EXPECT_FALSE(whole(pair.data) && whole(pair.time) && (pair.list == 0 || whole(pair.list)))
                    << "data block " << pair.data;
        return outcome;
    }
    EXPECT_EQ(run.result, CRepairer::kRepairComplete);
    if (run.result != CRepairer::kRepairComplete)
        return outcome;

    std::map<std::uint32_t, std::vector<ReadSample>> repaired;
    {
        DM::Trace trace;
        EXPECT_EQ(trace.Open(repairedPath.c_str(), false, true), StorageResult::Ok);
        repaired = test::SamplesByDirectory(trace);
    }
    // Every sample shown is the original's at its index, or a placeholder.
    for (const auto& [dirBlockId, samples] : repaired) {
        auto known = original.samples.find(dirBlockId);
        for (const ReadSample& sample : samples) {
            const ReadSample* before = nullptr;
            if (known != original.samples.end() && sample.index >= 0 &&
                static_cast<std::size_t>(sample.index) < known->second.size())
                before = &known->second[static_cast<std::size_t>(sample.index)];
            if (IsPlaceholder(sample, before))
                continue;
            const bool same = before != nullptr && sample.stamp == before->stamp && sample.bytes == before->bytes;
            EXPECT_TRUE(same) << "signal " << dirBlockId << " shows at " << sample.index << " " << sample
                              << " where the original holds "
                              << (before != nullptr ? ::testing::PrintToString(*before) : "nothing");
            if (!same)
                break;  // one sample a signal is enough
            ++outcome.keptSamples;
        }
    }
    // Every data block that survived whole is back, or told: its samples at
    // least where the repair can count them, by its signal's record or its
    // pairs that came back. One whose time block names it is back, and so is
    // one whose signal's directory names it where its signal's record tells
    // how many samples it holds.
    std::uint64_t samplesTold = 0;
    std::uint64_t samplesCountable = 0;
    for (const Block& block : original.blocks) {
        if (block.type != DM::kBlockTypeSampleData || !Survives(block, damage))
            continue;
        const DataPlace& place = original.dataBlocks.at(block.id);
        const std::vector<ReadSample>& samples = repaired[place.dirBlockId];
        bool back = static_cast<std::int64_t>(samples.size()) >= place.firstIndex + place.count;
        for (std::int64_t i = place.firstIndex; back && i < place.firstIndex + place.count; ++i)
            back = !DM::IsGapStamp(samples[static_cast<std::size_t>(i)].stamp);
        const Pair& pair = place.pair;
        const bool named = whole(pair.time) && (pair.list == 0 || whole(pair.list) ||
                                                (whole(place.dirBlockId) && recordsWhole));
        EXPECT_TRUE(back || !named) << "data block " << block.id << " of signal " << place.dirBlockId;
        if (back) {
            ++outcome.blocksBack;
            if (pair.list != 0 && !whole(pair.list) && !whole(place.dirBlockId))
                ++outcome.backByOrder;
        } else {
            ++outcome.blocksTold;
            samplesTold += static_cast<std::uint64_t>(place.count);
            const bool someBack = std::any_of(samples.begin(), samples.end(),
                                              [](const ReadSample& sample) { return !DM::IsGapStamp(sample.stamp); });
            if (recordsWhole || someBack)
                samplesCountable += static_cast<std::uint64_t>(place.count);
        }
    }
    EXPECT_EQ(run.unplaced.dataBlocks, outcome.blocksTold);
    EXPECT_LE(run.unplaced.samples, samplesTold);
    EXPECT_GE(run.unplaced.samples, samplesCountable);
    return outcome;
}

// The blocks of the sound file of one type, by id.
std::vector<std::uint32_t> IdsOfType(const Original& original, std::uint8_t type) {
    std::vector<std::uint32_t> ids;
    for (const Block& block : original.blocks)
        if (block.type == type)
            ids.push_back(block.id);
    return ids;
}

struct Trace {
    int sources;
    bool merged;  // by the time merge, with saves between its steps
};

class KeptSamples : public test::TraceFolder, public ::testing::WithParamInterface<Trace> {
protected:
    void SetUp() override {
        test::TraceFolder::SetUp();
        const std::wstring sound = PathOf("sound.ovtrace");
        WriteTrace(sound, GetParam().sources);
        if (GetParam().merged)
            test::MergeEverySource(sound);
        m_original = ReadOriginal(sound);
        ASSERT_EQ(m_original.samples.size(), static_cast<std::size_t>(GetParam().sources * kSignalsPerSource + 1));
    }

    // Runs the cases, which together must both bring back and tell blocks.
    Outcome RunAll(const std::vector<Damage>& cases) {
        Outcome total;
        for (const Damage& damage : cases) {
            Outcome outcome =
                RepairAndCompare(m_original, damage, PathOf("damaged.ovtrace"), PathOf("repaired.ovtrace"));
            total.keptSamples += outcome.keptSamples;
            total.blocksBack += outcome.blocksBack;
            total.blocksTold += outcome.blocksTold;
            total.backByOrder += outcome.backByOrder;
        }
        EXPECT_GT(total.blocksBack, 0u);
        EXPECT_GT(total.blocksTold, 0u);
        return total;
    }

    Original m_original;
};

// A cut at the start of every block: the end of a file whose writer was
// killed, its records, directories and the time blocks written last lost.
TEST_P(KeptSamples, AfterACutAtEveryBlock) {
    std::vector<Damage> cases;
    for (const Block& block : m_original.blocks)
        cases.push_back({"cut at the block at " + std::to_string(block.offset), block.offset, {}});
    RunAll(cases);
}

// A flipped bit in each block: data, own and shared time blocks, reference
// lists, signal directories, records and the container's directory.
TEST_P(KeptSamples, AfterAFlippedBitInEveryBlock) {
    std::vector<Damage> cases;
    for (const Block& block : m_original.blocks)
        cases.push_back({"a bit flipped in block " + std::to_string(block.id) + " of type " +
                             std::to_string(block.type),
                         std::nullopt,
                         {block.id}});
    RunAll(cases);
}

// Two blocks of one signal lost together: a time block and the data block of
// the next or the last pair (one pair's data block then fits the other's time
// block), a pair's list and a neighbour's data block; then random sets of
// two and three lost blocks, some with a cut.
TEST_P(KeptSamples, AfterSeveralBlocksAreLost) {
    std::vector<Damage> cases;
    for (const auto& [dirBlockId, pairs] : m_original.pairs) {
        for (std::size_t e = 0; e + 1 < pairs.size(); ++e) {
            const std::string at = "signal " + std::to_string(dirBlockId) + ", pairs " + std::to_string(e) + " and " +
                                   std::to_string(e + 1) + ": ";
            cases.push_back({at + "time block, then data block", std::nullopt, {pairs[e].time, pairs[e + 1].data}});
            cases.push_back({at + "data block, then time block", std::nullopt, {pairs[e].data, pairs[e + 1].time}});
            if (pairs[e].list != 0)
                cases.push_back({at + "list, then data block", std::nullopt, {pairs[e].list, pairs[e + 1].data}});
            if (pairs[e + 1].list != 0)
                cases.push_back({at + "data block, then list", std::nullopt, {pairs[e].data, pairs[e + 1].list}});
        }
        // A list and the directory of a signal that uses its time block: the
        // data block still has its place, between the signal's pairs.
        for (const Pair& pair : pairs)
            if (pair.list != 0)
                cases.push_back({"signal " + std::to_string(dirBlockId) + ": its directory and the list of block " +
                                     std::to_string(pair.time),
                                 std::nullopt,
                                 {dirBlockId, pair.list}});
    }
    std::vector<std::uint32_t> samplesBlocks;
    for (std::uint8_t type : {DM::kBlockTypeSampleData, DM::kBlockTypeOwnTime, DM::kBlockTypeSharedTime,
                              DM::kBlockTypeTimeBlockList, DM::kBlockTypeSignalDirectory}) {
        std::vector<std::uint32_t> ids = IdsOfType(m_original, type);
        samplesBlocks.insert(samplesBlocks.end(), ids.begin(), ids.end());
    }
    std::mt19937 random(static_cast<std::mt19937::result_type>(GetParam().sources));
    for (int k = 0; k < 30; ++k) {
        Damage damage{"random loss " + std::to_string(k), std::nullopt, {}};
        std::set<std::uint32_t> lost;
        const std::size_t count = 2 + k % 2;
        while (lost.size() < count)
            lost.insert(samplesBlocks[random() % samplesBlocks.size()]);
        damage.flipped.assign(lost.begin(), lost.end());
        if (k % 3 == 0) {
            // and the file's end, from a block in its last third on
            const std::size_t third = m_original.blocks.size() / 3;
            damage.cutAt = m_original.blocks[m_original.blocks.size() - 1 - random() % third].offset;
        }
        for (std::uint32_t id : damage.flipped)
            damage.what += " " + std::to_string(id);
        cases.push_back(damage);
    }
    EXPECT_GT(RunAll(cases).backByOrder, 0u);
}

INSTANTIATE_TEST_SUITE_P(Traces, KeptSamples,
                         ::testing::Values(Trace{2, false}, Trace{3, false}, Trace{3, true}),
                         [](const ::testing::TestParamInfo<Trace>& info) {
                             return std::to_string(info.param.sources) + "Sources" +
                                    (info.param.merged ? "Merged" : "");
                         });

}  // namespace
}  // namespace kept_samples_test
