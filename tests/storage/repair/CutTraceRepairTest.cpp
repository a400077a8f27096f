// Traces cut short at their end, the most common damage: as a recorder left
// them (its records and directories written last, so a cut takes them), as
// the viewer left them after saving several times, and after the viewer
// merged their time blocks (their pairs then found only through reference
// lists and directories that the merge rewrote). Cut at a table of points,
// each repairs into a trace that opens with every sample of the block pairs
// whose data and time blocks survived the cut, the newest surviving copy of
// each record, and a rebuilt record for signals whose record the cut took.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/container/ZstdCompression.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "tests/storage/RepairSupport.h"
#include "tests/storage/TraceFileSupport.h"

namespace cut_trace_repair_test {
namespace {

using DM::StorageResult;
using test::Bytes;
using test::ReadSample;

constexpr int kSignals = 3;
constexpr int kPairs = 12;
constexpr int kPairSamples = 200;

// A sample as the cut must keep it: index, stamp and bytes (what follows it
// may be lost).
struct Kept {
    std::int64_t index;
    std::int64_t stamp;
    std::string bytes;
    bool operator<(const Kept& other) const { return index < other.index; }
    bool operator==(const Kept&) const = default;
};

struct Pair {
    std::uint32_t dataBlockId;
    std::uint32_t timeBlockId;
    std::uint32_t listId;  // of a shared time block, else 0
    std::vector<Kept> samples;
};

struct Written {
    std::map<std::uint32_t, std::vector<Pair>> pairs;  // by directory block id
};

// Three 32-bit signals of one source, written pair by pair; unless they are
// to share stamps, their stamps differ, so that no time block is shared.
void WriteTrace(const std::wstring& path, bool equalStamps) {
    test::SampleTraceFile file(path);
    std::vector<std::size_t> signals;
    for (int s = 0; s < kSignals; ++s)
        signals.push_back(file.AddSignal());
    for (int b = 0; b < kPairs; ++b)
        for (int s = 0; s < kSignals; ++s)
            file.Append(signals[s], test::Int32Block(kPairSamples * b, 1'000'000 * b + (equalStamps ? 0 : s), 1000,
                                                     kPairSamples, s + 1));
    file.Close();
}

// The pairs of each signal with their block ids, read back from the sound file.
Written PairsOf(const std::wstring& path) {
    Written written;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path.c_str(), false, true), StorageResult::Ok);
    DM::Source& source = *trace.GetSource(0);
    for (std::uint32_t k = 0; k < source.GetSignalCount(); ++k) {
        DM::Signal* signal = source.GetSignal(k);
        if (signal == nullptr)
            continue;
        std::vector<DM::SignalDirectoryEntry> directory = test::DirectoryOf(trace, *signal);
        std::vector<ReadSample> samples = test::ReadByIndex(*signal);
        std::vector<Pair>& pairs = written.pairs[test::DirBlockIdOf(*signal)];
        for (std::size_t e = 0; e < directory.size(); ++e) {
            test::StoredBlock time = test::ReadStored(trace, directory[e].timeBlockId);
            std::uint32_t listId = time.type == DM::kBlockTypeSharedTime ? test::ReferenceWord(time) : 0;
            Pair pair{directory[e].dataBlockId, directory[e].timeBlockId, listId, {}};
            std::int64_t end = e + 1 < directory.size() ? directory[e + 1].firstIndex
                                                        : static_cast<std::int64_t>(samples.size());
            for (std::int64_t i = directory[e].firstIndex; i < end; ++i)
                pair.samples.push_back({i, samples[static_cast<std::size_t>(i)].stamp,
                                        samples[static_cast<std::size_t>(i)].bytes});
            pairs.push_back(pair);
        }
    }
    return written;
}

// Every copy of block id whose header and payload are whole in the bytes,
// live or deleted, in file order, decoded.
std::vector<std::string> CopiesOf(const Bytes& file, std::uint32_t id) {
    std::vector<std::string> copies;
    DM::ZstdCompression zstd;
    for (std::size_t at = DM::FileHeader::kSize; at + DM::BlockHeader::kSize <= file.size(); ++at) {
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(file.data() + at);
        if (!header || header->id != id || header->GetExtent() > file.size() - at ||
            header->compression != DM::kCompressionZstd ||
            (header->mark != DM::BlockHeader::kLiveMark && header->mark != DM::BlockHeader::kDeletedMark))
            continue;
        std::string text(header->rawSize, '\0');
        if (zstd.Decompress(text.data(), header->rawSize, file.data() + at + DM::BlockHeader::kSize,
                            header->storedSize))
            copies.push_back(text.c_str());
    }
    return copies;
}

// The viewer's work on a recorder's trace: its own record under key 7 of the
// trace, saved five times, each time with its number.
void SaveRecords(const std::wstring& path) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path.c_str(), false, false), StorageResult::Ok);
    for (int save = 1; save <= 5; ++save) {
        trace.BeginSave();
        DM::XmlString record(true);
        record.OpenElement("Record", true);
        record.WriteInt64Element("Save", save);
        record.CloseElement(true);
        ASSERT_EQ(trace.GetMetaData().WriteDocument(7, record), StorageResult::Ok);
        ASSERT_EQ(trace.Save(), StorageResult::Ok);
    }
    ASSERT_EQ(trace.Close(), StorageResult::Ok);
}

// The block of the viewer's record in the sound file.
std::uint32_t RecordBlockOf(const std::wstring& path) {
    DM::Trace trace;
    if (trace.Open(path.c_str(), false, true) != StorageResult::Ok)
        return 0;
    DM::TraceLock lock(trace);
    std::vector<std::uint32_t> ids = trace.GetMetaData().GetBlockIds();
    return ids.empty() ? 0 : ids.back();
}

// Every signal of every source of the repaired file, by directory block id.
std::map<std::uint32_t, std::vector<ReadSample>> RepairedSamples(const std::wstring& path, std::string& record) {
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path.c_str(), false, true), StorageResult::Ok);
    std::map<std::uint32_t, std::vector<ReadSample>> samples = test::SamplesByDirectory(trace);
    DM::XmlString reader(false);
    record = trace.GetMetaData().ReadDocument(7, reader) == StorageResult::Ok ? reader.GetText() : "";
    return samples;
}

class CutTrace : public test::TraceFolder {};

TEST_F(CutTrace, EveryCutRepairsWithTheSamplesOfTheSurvivingPairs) {
    // Pairs whose shared time block survived without its reference list.
    std::size_t placedWithoutList = 0;
    struct Case {
        const char* what;
        bool savedByViewer;
        std::function<std::size_t(const Bytes&)> cutAt;
        bool merged = false;
    };
    auto share = [](double fraction) {
        return [fraction](const Bytes& b) { return b.size() - static_cast<std::size_t>(b.size() * fraction); };
    };
    // A writer killed while it wrote its last block: the file ends inside it.
    auto insideLastBlock = [](const Bytes& b) {
        std::vector<test::ScannedBlock> blocks = test::ScanLiveBlocks(b);
        std::uint64_t last = 0;
        for (const test::ScannedBlock& block : blocks)
            last = std::max(last, block.offset);
        return static_cast<std::size_t>(last + DM::BlockHeader::kSize + 3);
    };
    const std::vector<Case> cases = {
        {"a recorder's trace, 1 % cut", false, share(0.01)},
        {"a recorder's trace, 5 % cut", false, share(0.05)},
        {"a recorder's trace, 20 % cut", false, share(0.20)},
        {"a recorder's trace, cut inside its last block", false, insideLastBlock},
        {"a saved trace, 1 % cut", true, share(0.01)},
        {"a saved trace, 5 % cut", true, share(0.05)},
        {"a saved trace, 20 % cut", true, share(0.20)},
        {"a saved trace, cut inside its last block", true, insideLastBlock},
        {"a merged trace, 1 % cut", false, share(0.01), true},
        {"a merged trace, 5 % cut", false, share(0.05), true},
        {"a merged trace, 10 % cut", false, share(0.10), true},
        {"a merged trace, 20 % cut", false, share(0.20), true},
        {"a merged trace, cut inside its last block", false, insideLastBlock, true},
        {"a merged and saved trace, 5 % cut", true, share(0.05), true},
        {"a merged and saved trace, 20 % cut", true, share(0.20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring sound = PathOf("sound.ovtrace");
        const std::wstring cut = PathOf("cut.ovtrace");
        const std::wstring repaired = PathOf("repaired.ovtrace");
        WriteTrace(sound, c.merged);
        if (c.merged)
            test::MergeEverySource(sound);
        if (c.savedByViewer)
            SaveRecords(sound);
        Written written = PairsOf(sound);
        ASSERT_EQ(written.pairs.size(), static_cast<std::size_t>(kSignals));
        if (c.merged) {
            // Every entry but the last one time block for all signals.
            std::set<std::uint32_t> timeBlocks;
            for (const auto& [dirBlockId, pairs] : written.pairs)
                for (const Pair& pair : pairs)
                    timeBlocks.insert(pair.timeBlockId);
            ASSERT_EQ(timeBlocks.size(), static_cast<std::size_t>(kPairs - 1 + kSignals));
        }
        std::uint32_t recordId = RecordBlockOf(sound);

        Bytes bytes = test::ReadBytes(sound);
        bytes.resize(c.cutAt(bytes));
        test::WriteBytes(cut, bytes);
        {
            DM::Trace damaged;
            ASSERT_NE(damaged.Open(cut.c_str(), false, true), StorageResult::Ok) << "a cut file opens as it is";
        }
        test::RepairRun run = test::Repair(cut, repaired);
        ASSERT_EQ(run.result, CRepairer::kRepairComplete);
        test::OpenedRepair opened = test::OpenRepaired(repaired);
        ASSERT_EQ(opened.opened, StorageResult::Ok);

        std::string record;
        std::map<std::uint32_t, std::vector<ReadSample>> samples = RepairedSamples(repaired, record);
        std::vector<test::ScannedBlock> survivors = test::ScanLiveBlocks(bytes);
        auto survived = [&](std::uint32_t id) {
            return std::any_of(survivors.begin(), survivors.end(),
                               [&](const test::ScannedBlock& block) { return block.id == id; });
        };
        std::size_t keptPairs = 0;
        for (const auto& [dirBlockId, pairs] : written.pairs) {
            const std::vector<ReadSample>& read = samples[dirBlockId];
            for (const Pair& pair : pairs) {
                if (!survived(pair.dataBlockId) || !survived(pair.timeBlockId))
                    continue;
                ++keptPairs;
                if (pair.listId != 0 && !survived(pair.listId))
                    ++placedWithoutList;
                for (const Kept& sample : pair.samples) {
                    ASSERT_LT(static_cast<std::size_t>(sample.index), read.size()) << "signal " << dirBlockId;
                    const ReadSample& got = read[static_cast<std::size_t>(sample.index)];
                    EXPECT_EQ((Kept{got.index, got.stamp, got.bytes}), sample) << "signal " << dirBlockId;
                }
            }
        }
        EXPECT_GT(keptPairs, 0u);

        // The newest copy of the viewer's record that the cut left, found
        // through the newest copy of the "Trace" record that it left.
        if (c.savedByViewer) {
            std::string newest;
            int newestSave = 0;
            for (const std::string& copy : CopiesOf(bytes, recordId)) {
                std::size_t at = copy.find("<Save>");
                int save = at == std::string::npos ? 0 : std::stoi(copy.substr(at + 6));
                if (save > newestSave) {
                    newestSave = save;
                    newest = copy;
                }
            }
            bool traceRecordLeft = !CopiesOf(bytes, DM::Trace::kTraceBlockId).empty();
            EXPECT_EQ(record, traceRecordLeft ? newest : std::string());
        }
    }
    EXPECT_GT(placedWithoutList, 0u) << "no cut left a pair without its list";
}

}  // namespace
}  // namespace cut_trace_repair_test
