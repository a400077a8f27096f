// Helpers of the tests of sample access, deletion and the time merge: signals
// whose samples and stamps follow from their number and sample index, files
// written with them, and what a reader or the store sees of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/cache/BlockHold.h"
#include "storage/trace/ForEachSignal.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/TraceFileWriter.h"

namespace test {

// One sample as a reader sees it.
struct ReadSample {
    std::int64_t index;
    std::int64_t stamp;  // as stored, gap flag included
    std::int64_t end;    // the next sample's time, or the end slot after the last of a block
    std::string bytes;
    bool operator==(const ReadSample&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ReadSample& s) {
    return out << "{" << s.index << ", " << s.stamp << ", " << s.end << ", " << s.bytes.size() << " bytes}";
}

// A block's samples for the writer: stamps and the data block's sample bytes.
struct SampleBlock {
    std::vector<std::int64_t> stamps;
    std::vector<std::uint8_t> samples;
};

// count 32-bit samples from firstIndex on, every step ns from firstTime, each
// holding seed * 1000000 + its index.
inline SampleBlock Int32Block(std::int64_t firstIndex, std::int64_t firstTime, std::int64_t step, int count,
                              std::int32_t seed = 0) {
    SampleBlock block;
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i) {
        block.stamps.push_back(firstTime + step * i);
        values.push_back(seed * 1000000 + static_cast<std::int32_t>(firstIndex + i));
    }
    block.samples = EncodeFixedSamples(values);
    return block;
}

// A trace file with one source in slot 0, whose signals take the signal
// slots 0, 1, ... in the order they are added.
class SampleTraceFile {
public:
    explicit SampleTraceFile(const std::wstring& path) {
        EXPECT_EQ(writer.Create(path), DM::StorageResult::Ok);
        writer.AddSource(0, L"CAN 1");
    }
    std::size_t AddSignal(std::int64_t sampleSize = 4) {
        auto index = static_cast<std::uint16_t>(m_signals++);
        return writer.AddSignal(0, index, L"Signal " + std::to_wstring(index), 5, sampleSize);
    }
    void Append(std::size_t signal, const SampleBlock& block, const BlockForm& form = {}) {
        EXPECT_EQ(writer.AppendBlock(signal, block.stamps, block.samples, form), DM::StorageResult::Ok);
    }
    void Close() { EXPECT_EQ(writer.Close(), DM::StorageResult::Ok); }

    TraceFileWriter writer;

private:
    int m_signals = 0;
};

// The samples of a pair that an access handed out.
inline std::vector<ReadSample> PairSamples(DM::Signal& signal, std::int64_t first, const std::uint8_t* data,
                                           DM::StampArray stamps, std::uint32_t count) {
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    EXPECT_EQ(signal.GetSampleLayout(data, count, sizes, offsets), DM::StorageResult::Ok);
    std::vector<ReadSample> samples;
    for (std::uint32_t i = 0; i < count && i < sizes.size(); ++i)
        samples.push_back({first + i, stamps[i], DM::StampTime(stamps[i + 1]),
                           std::string(reinterpret_cast<const char*>(data) + offsets[i], sizes[i])});
    return samples;
}

// Every sample of a signal, read pair by pair by index; failure, when given,
// gets the result that ended the walk.
inline std::vector<ReadSample> ReadByIndex(DM::Signal& signal, DM::StorageResult* failure = nullptr) {
    std::vector<ReadSample> read;
    for (std::int64_t next = 0;;) {
        std::int64_t index = next;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        DM::StorageResult result = signal.AccessSamplesByIndex(index, data, stamps, count);
        if (result != DM::StorageResult::Ok || count == 0) {
            if (failure != nullptr)
                *failure = result;
            break;
        }
        std::vector<ReadSample> pair = PairSamples(signal, index, data, stamps, count);
        read.insert(read.end(), pair.begin(), pair.end());
        next = index + count;
    }
    signal.ReleaseSamples();
    return read;
}

// The same, moving on by time: each pair's end slot is where the next starts.
inline std::vector<ReadSample> ReadByTime(DM::Signal& signal) {
    std::vector<ReadSample> read;
    for (std::int64_t next = 0;;) {
        std::int64_t time = next;
        std::int64_t first = -1;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        if (signal.AccessSamplesByTime(time, data, stamps, first, count) != DM::StorageResult::Ok || count == 0)
            break;
        std::vector<ReadSample> pair = PairSamples(signal, first, data, stamps, count);
        read.insert(read.end(), pair.begin(), pair.end());
        next = DM::StampTime(stamps[count]);
    }
    signal.ReleaseSamples();
    return read;
}

// A signal's directory block id (a copy: the key is packed).
inline std::uint32_t DirBlockIdOf(DM::Signal& signal) {
    std::uint32_t id = signal.GetKey()->DirBlockId;
    return id;
}

using DM::ForEachSignal;

// Every sample of every signal of every source, by directory block id.
inline std::map<std::uint32_t, std::vector<ReadSample>> SamplesByDirectory(DM::Trace& trace) {
    std::map<std::uint32_t, std::vector<ReadSample>> samples;
    ForEachSignal(trace, [&](DM::Signal& signal) { samples[DirBlockIdOf(signal)] = ReadByIndex(signal); });
    return samples;
}

// What a writer's blocks hold, as a reader should see it.
inline std::vector<ReadSample> Expected(const std::vector<SampleBlock>& blocks, std::int64_t sampleSize = 4) {
    std::vector<ReadSample> expected;
    for (const SampleBlock& block : blocks) {
        std::size_t at = 0;
        for (std::int64_t stamp : block.stamps) {
            std::size_t size = static_cast<std::size_t>(sampleSize);
            if (sampleSize == DM::Signal::kVaryingSize) {  // one-byte lengths in these tests
                size = block.samples[at];
                ++at;
            }
            expected.push_back({static_cast<std::int64_t>(expected.size()), stamp, 0,
                                std::string(block.samples.begin() + at, block.samples.begin() + at + size)});
            at += size;
        }
    }
    // Each sample ends where the next begins; the last at the last time + 1.
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i].end = i + 1 < expected.size() ? DM::StampTime(expected[i + 1].stamp)
                                                  : DM::StampTime(expected[i].stamp) + 1;
    return expected;
}

// Opens a trace writable with the flush thread's merge steps held off for as
// long as hold is set: it opens read-only (no merging), and the trace lock,
// which every merge step takes, is held before it turns writable. Reset hold
// before closing, which waits for the thread.
inline void OpenWithMergesHeld(DM::Trace& trace, const std::wstring& path, std::optional<DM::TraceLock>& hold) {
    ASSERT_EQ(trace.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    hold.emplace(trace);
    ASSERT_EQ(trace.Reopen(false), DM::StorageResult::Ok);
}

// A block as the open store holds it.
struct StoredBlock {
    DM::StorageResult result;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
};

inline StoredBlock ReadStored(DM::Trace& trace, std::uint32_t id) {
    DM::BlockHold block(trace.GetStore(), DM::BlockAccessMode::Read);
    StoredBlock stored;
    stored.result = block.Access(id);
    if (stored.result == DM::StorageResult::Ok) {
        stored.type = block->GetType();
        stored.bytes.assign(block->GetData(), block->GetData() + block->GetSize());
    }
    return stored;
}

inline std::vector<DM::SignalDirectoryEntry> DirectoryOf(DM::Trace& trace, DM::Signal& signal) {
    StoredBlock directory = ReadStored(trace, signal.GetKey()->DirBlockId);
    std::vector<DM::SignalDirectoryEntry> entries;
    DM::SignalDirectoryView view(directory.bytes.data(), static_cast<std::uint32_t>(directory.bytes.size()));
    for (std::uint32_t k = 0; k < view.GetEntryCount(); ++k)
        entries.push_back(view[k]);
    return entries;
}

// The u32 ids of a reference list.
inline std::vector<std::uint32_t> ListIds(const StoredBlock& list) {
    std::vector<std::uint32_t> ids;
    for (std::size_t at = 0; at + 4 <= list.bytes.size(); at += 4)
        ids.push_back(DM::LoadLe32(list.bytes.data() + at));
    return ids;
}

// A time block's reference word; 0 when it does not read as a time block.
inline std::uint32_t ReferenceWord(const StoredBlock& time) {
    auto head = DM::TimeBlockHead::Read(time.bytes.data(), static_cast<std::uint32_t>(time.bytes.size()));
    return head ? head->referenceWord : 0;
}

}  // namespace test
