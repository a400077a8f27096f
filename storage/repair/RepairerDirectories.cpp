// Phase 5 of the repair: every signal directory rebuilt from the block pairs
// found, with lost stretches of samples filled by flagged placeholders.
#include <absl/numeric/int128.h>

#include <algorithm>
#include <cstring>

#include "storage/common/LittleEndian.h"
#include "storage/repair/Repairer.h"
#include "storage/trace/DecodeVaryingSampleSizes.h"
#include "storage/trace/SignalBlockFormat.h"

namespace {

// Every sample takes at least one 32-bit word of a time block's coded stream,
// and Zstandard stores at best 128 KiB in 4 bytes (a run-length block): no
// file holds more than 8192 samples per byte.
constexpr std::int64_t kDensestSamplesPerByte = 8192;

// The most placeholder bytes of one gap block.
constexpr std::uint64_t kMostGapBlockBytes = 16 << 20;

std::int64_t Clamp(absl::int128 value, std::int64_t low, std::int64_t high) {
    return static_cast<std::int64_t>(std::clamp<absl::int128>(value, low, high));
}

}  // namespace

std::uint32_t CRepairer::RebuildDirectories(int& percent) {
    if (m_stepCount >= m_directoriesToWrite.size()) {
        LogLeftOut();  // nothing leaves the file after this phase
        return kRepairComplete;
    }
    std::uint32_t id = m_directoriesToWrite[m_stepCount++];
    percent = Percent(90, 5);
    return RebuildDirectory(id);
}

// Walks the pairs by first sample index. A pair that starts beyond the
// samples walked so far leaves a lost stretch, filled with gap blocks of at
// most 65536 samples each; one that overlaps what was walked, goes back in
// time (or below time 0), starts beyond the samples the file could hold, or
// leaves a stretch longer than the file's time span holds at the signal's
// rate is damage and is left out with its blocks.
//
// A pair counts only the samples its data block holds whole in the layout of
// the signal that names the directory: a damaged data block loses the rest of
// its pair to a lost stretch, so that every pair reads back whole.
std::uint32_t CRepairer::RebuildDirectory(std::uint32_t dirBlockId) {
    RecordsByIndex& found = m_directories[dirBlockId];
    auto named = m_layouts.find(dirBlockId);
    const SampleLayout* layout = named != m_layouts.end() ? &named->second : nullptr;
    // Placeholders as large as the signal's samples, so that a gap block
    // holds every sample it stamps.
    std::uint32_t gapSampleSize = m_placeholderSampleSize;
    if (layout != nullptr)
        gapSampleSize = layout->varying ? std::max(gapSampleSize, 1u) : std::max(gapSampleSize, layout->size);
    std::uint32_t gapBlockSamples = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kMaxGapBlockSamples, kMostGapBlockBytes / std::max(gapSampleSize, 1u)));
    // Samples too large for any gap block: no lost stretch can be filled.
    std::int64_t mostLost = gapBlockSamples == 0 ? 0 : MostSamplesWithin(m_fileTimeSpan, DensestRate(found));
    RecordsByIndex rebuilt;
    std::int64_t expected = 0;     // the next sample index
    std::int64_t nextTime = 0;     // the time after the last sample walked
    std::int64_t lastTime = 0;     // of the last sample walked
    bool first = true;
    for (const auto& [index, foundRecord] : found) {
        DM::RepairBlockRecord record = foundRecord;
        if (index < expected || index > GetMostPlausibleSamples() || record.firstTime < 0 ||
            (!first && record.firstTime < lastTime) || index - expected > mostLost) {
            LeftOutReason why = index < expected ? LeftOutReason::Overlapping : LeftOutReason::OutOfPlace;
            if (std::uint32_t discarded = DiscardRecord(dirBlockId, record, why); discarded != 0)
                return discarded;
            continue;
        }
        std::uint32_t held = record.count;
        if (layout != nullptr) {
            if (std::uint32_t counted = HeldSamples(record, *layout, held); counted != 0)
                return counted;
        }
        if (held == 0) {
            if (std::uint32_t discarded = DiscardRecord(dirBlockId, record, LeftOutReason::NoWholeSample);
                discarded != 0)
                return discarded;
            continue;
        }
        if (held < record.count) {
            if (std::uint32_t shortened = ShortenPair(record, held); shortened != 0)
                return shortened;
        }
        while (expected < index) {
            std::int64_t missing = index - expected;
            auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(missing, gapBlockSamples));
            // Before the first pair one ns per lost sample; never after the pair.
            std::int64_t start = first ? Clamp(absl::int128(record.firstTime) - missing, 0, record.firstTime)
                                       : std::min(nextTime, record.firstTime);
            std::int64_t span = Clamp((absl::int128(record.firstTime) - start) * count / missing, 0,
                                      record.firstTime - start);
            DM::RepairBlockRecord gap;
            std::uint32_t created = CreateGapBlocks(dirBlockId, start, span, expected, count, gapSampleSize, gap);
            if (created != 0)
                return created;
            rebuilt[gap.firstIndex] = gap;
            expected += gap.count;
            nextTime = gap.lastTime + 1;
            lastTime = gap.lastTime;
            first = false;
        }
        rebuilt[index] = record;
        expected = index + record.count;
        nextTime = record.lastTime + 1;
        lastTime = record.lastTime;
        first = false;
    }
    found = std::move(rebuilt);
    m_rebuiltDirectories.insert(dirBlockId);
    return WriteDirectory(dirBlockId, found);
}

// The highest rate among a signal's pairs: samples after the first per ns
// they span. Without a pair that spans time, one sample per ns, the most that
// distinct stamps allow.
CRepairer::SampleRate CRepairer::DensestRate(const RecordsByIndex& records) {
    SampleRate densest{1, 1};
    bool found = false;
    for (const auto& [index, record] : records) {
        if (record.count < 2 || record.lastTime <= record.firstTime)
            continue;
        SampleRate rate{record.count - 1, record.lastTime - record.firstTime};
        if (!found || absl::int128(rate.samples) * densest.ns > absl::int128(densest.samples) * rate.ns)
            densest = rate;
        found = true;
    }
    return densest;
}

// The most samples a signal can have lost in one stretch: what the file's
// time span holds at twice the signal's highest rate (a rate that varies a
// little still fits). A jump in sample index beyond them is damage, never a
// stretch to fill.
std::int64_t CRepairer::MostSamplesWithin(std::int64_t span, const SampleRate& rate) {
    return Clamp(2 * absl::int128(span) * rate.samples / rate.ns + 1, 0, DM::kGapFlag);
}

// The most samples a signal of this file could have: beyond them a sample
// index is damage, never a stretch to fill.
std::int64_t CRepairer::GetMostPlausibleSamples() const {
    if (m_sourceLength > static_cast<std::uint64_t>(DM::kGapFlag / kDensestSamplesPerByte))
        return DM::kGapFlag;
    return static_cast<std::int64_t>(m_sourceLength) * kDensestSamplesPerByte;
}

// A data block of count placeholder samples (sampleSize zero bytes each) and a time block
// whose stamps spread from startTime over span ns, each flagged as a gap.
std::uint32_t CRepairer::CreateGapBlocks(std::uint32_t dirBlockId, std::int64_t startTime, std::int64_t span,
                                         std::int64_t firstIndex, std::uint32_t count, std::uint32_t sampleSize,
                                         DM::RepairBlockRecord& record) {
    DM::BlockData data(DM::kBlockTypeSampleData, DM::kCompressionZstd);
    if (DM::StorageResult issued = m_target.NewBlockId(data); issued != DM::StorageResult::Ok)
        return Code(issued);
    std::uint64_t dataSize = DM::kDataBlockHeadSize + std::uint64_t{count} * sampleSize;
    std::uint8_t* bytes = data.Resize(static_cast<std::uint32_t>(dataSize));
    std::memset(bytes, 0, dataSize);
    DM::StoreLe32(bytes, dirBlockId);
    if (DM::StorageResult written = m_target.WriteBlock(data); written != DM::StorageResult::Ok)
        return Code(written);
    m_writtenBlocks[data.GetId()] = DM::kBlockTypeSampleData;

    // Stored with the time compression: evenly spread stamps shrink to almost
    // nothing, so that long gaps cost little room.
    DM::BlockData time(DM::kBlockTypeOwnTime, DM::kCompressionTimeZstd);
    if (DM::StorageResult issued = m_target.NewBlockId(time); issued != DM::StorageResult::Ok)
        return Code(issued);
    std::uint8_t* head = time.Resize(DM::kShortTimeHeadSize + (count + 1) * DM::kStampSize);
    DM::TimeBlockHead{DM::kShortTimeHeadSize, data.GetId(), firstIndex}.Store(head);
    std::uint8_t* stamps = head + DM::kShortTimeHeadSize;
    for (std::uint32_t k = 0; k <= count; ++k) {
        auto offset = static_cast<std::int64_t>(absl::int128(span) * k / count);
        DM::StoreLe64(stamps + k * DM::kStampSize, static_cast<std::uint64_t>((startTime + offset) | DM::kGapFlag));
    }
    if (DM::StorageResult written = m_target.WriteBlock(time); written != DM::StorageResult::Ok)
        return Code(written);
    m_writtenBlocks[time.GetId()] = DM::kBlockTypeOwnTime;

    record = {startTime, firstIndex, time.GetId(), data.GetId(), 0, count, startTime + span};
    return 0;
}

// The samples of the pair that its data block holds whole in the layout, at
// most its count.
std::uint32_t CRepairer::HeldSamples(const DM::RepairBlockRecord& record, const SampleLayout& layout,
                                     std::uint32_t& held) {
    DM::BlockData data(0, 0);
    if (DM::StorageResult read = m_target.ReadBlock(record.dataBlockId, data); read != DM::StorageResult::Ok)
        return Code(read);
    held = 0;
    if (data.GetSize() < DM::kDataBlockHeadSize)
        return 0;
    std::uint64_t bytes = data.GetSize() - DM::kDataBlockHeadSize;
    if (layout.varying)
        held = CountWholeVaryingSamples(data.GetData() + DM::kDataBlockHeadSize, bytes, record.count);
    else if (layout.size == 0)
        held = record.count;
    else
        held = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.count, bytes / layout.size));
    return 0;
}

// Cuts the pair to its first held samples: an own time block of their stamps,
// with the stamp of the first sample left out as its end slot, takes the
// place of the pair's own one (a shared one stays for its other users).
std::uint32_t CRepairer::ShortenPair(DM::RepairBlockRecord& record, std::uint32_t held) {
    DM::BlockData original(0, 0);
    if (DM::StorageResult read = m_target.ReadBlock(record.timeBlockId, original); read != DM::StorageResult::Ok)
        return Code(read);
    std::optional<DM::TimeBlockHead> head = DM::TimeBlockHead::Read(original.GetData(), original.GetSize());
    if (!head || head->SampleCount(original.GetSize()) <= held)
        return Code(DM::StorageResult::Corrupt);  // its record was read from this very block
    const std::uint8_t* stamps = original.GetData() + head->size;

    DM::BlockData time(DM::kBlockTypeOwnTime, DM::kCompressionTimeZstd);
    if (record.IsShared()) {
        if (DM::StorageResult issued = m_target.NewBlockId(time); issued != DM::StorageResult::Ok)
            return Code(issued);
    } else {
        time.SetId(record.timeBlockId);
    }
    std::uint8_t* bytes = time.Resize(DM::kShortTimeHeadSize + (held + 1) * DM::kStampSize);
    DM::TimeBlockHead{DM::kShortTimeHeadSize, record.dataBlockId, record.firstIndex}.Store(bytes);
    std::memcpy(bytes + DM::kShortTimeHeadSize, stamps, (held + 1) * DM::kStampSize);
    if (DM::StorageResult written = m_target.WriteBlock(time); written != DM::StorageResult::Ok)
        return Code(written);
    m_writtenBlocks[time.GetId()] = DM::kBlockTypeOwnTime;

    record.timeBlockId = time.GetId();
    record.listId = 0;
    record.count = held;
    record.lastTime = DM::StampTime(static_cast<std::int64_t>(DM::LoadLe64(stamps + (held - 1) * DM::kStampSize)));
    return 0;
}

// A pair left out of its directory takes its data block along, counted and
// told (the samples it holds whole, where the signal's layout is known), and
// its time block when no other pair uses it.
std::uint32_t CRepairer::DiscardRecord(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record,
                                       LeftOutReason why) {
    std::uint32_t samples = record.count;
    if (auto layout = m_layouts.find(dirBlockId);
        layout != m_layouts.end() && m_writtenBlocks.contains(record.dataBlockId) &&
        HeldSamples(record, layout->second, samples) != 0)
        samples = 0;  // unreadable: none counted
    if (std::uint32_t deleted = LeaveOutDataBlock(record.dataBlockId, dirBlockId, samples, why); deleted != 0)
        return deleted;
    return record.IsShared() ? 0 : DeleteWrittenBlock(record.timeBlockId);
}

std::uint32_t CRepairer::WriteDirectory(std::uint32_t dirBlockId, const RecordsByIndex& records) {
    DM::BlockData directory(DM::kBlockTypeSignalDirectory, DM::kCompressionZstd);
    directory.SetId(dirBlockId);
    std::uint8_t* bytes = directory.Resize(static_cast<std::uint32_t>(records.size() * DM::kSignalDirectoryEntrySize));
    std::uint32_t k = 0;
    for (const auto& [index, record] : records)
        DM::SignalDirectoryEntry{record.firstTime, record.firstIndex, record.timeBlockId, record.dataBlockId}
            .StoreAt(bytes, k++);
    m_writtenBlocks[dirBlockId] = DM::kBlockTypeSignalDirectory;
    return Code(m_target.WriteBlock(directory));
}
