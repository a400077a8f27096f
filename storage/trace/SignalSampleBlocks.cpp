// The sample-block side of a signal: access to its samples by index and by
// time, the pinned blocks, its directory block and the deletion of a
// detached signal's blocks.
#include <algorithm>

#include "storage/cache/BlockHold.h"
#include "storage/trace/DecodeVaryingSampleSizes.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Trace.h"

namespace DM {

BlockManager& Signal::GetStore() const { return GetTraceRef().GetStore(); }

// ---- Access ------------------------------------------------------------------

StorageResult Signal::AccessSamplesByIndex(std::int64_t& index, const std::uint8_t*& data, StampArray& stamps,
                                           std::uint32_t& count) {
    EnterReadPin();
    CriticalSectionLock dataLock(m_dataLock);
    data = nullptr;
    stamps = StampArray();
    count = 0;
    if (index < 0 || m_source == nullptr)
        return LeaveReadPin(StorageResult::InvalidCall);
    if (index >= m_samples)
        return LeaveReadPin(StorageResult::Ok);
    PinnedPair pair;
    StorageResult result = PinPair([&](const SignalDirectoryView& entries) { return FindEntryByIndex(entries, index); }, pair);
    if (result != StorageResult::Ok || pair.count == 0)
        return LeaveReadPin(result);
    if (index >= pair.firstIndex + pair.count) {
        // The entry names the sample, but its blocks end before it: handing
        // out the pair again would send the reader round in a circle.
        UnpinReadBlocks();
        return LeaveReadPin(StorageResult::Corrupt);
    }
    index = pair.firstIndex;
    data = pair.data;
    stamps = pair.stamps;
    count = pair.count;
    return StorageResult::Ok;
}

StorageResult Signal::AccessSamplesByTime(std::int64_t& time, const std::uint8_t*& data, StampArray& stamps,
                                          std::int64_t& firstIndex, std::uint32_t& count) {
    EnterReadPin();
    CriticalSectionLock dataLock(m_dataLock);
    data = nullptr;
    stamps = StampArray();
    firstIndex = -1;
    count = 0;
    if (m_source == nullptr)
        return LeaveReadPin(StorageResult::InvalidCall);
    if (time >= m_maxTime || m_samples == 0)
        return LeaveReadPin(StorageResult::Ok);
    if (time < m_minTime)
        time = m_minTime;
    PinnedPair pair;
    StorageResult result = PinPair([&](const SignalDirectoryView& entries) { return FindEntryByTime(entries, time); }, pair);
    if (result != StorageResult::Ok || pair.count == 0)
        return LeaveReadPin(result);
    time = pair.firstTime;
    firstIndex = pair.firstIndex;
    data = pair.data;
    stamps = pair.stamps;
    count = pair.count;
    return StorageResult::Ok;
}

StorageResult Signal::ReleaseSamples() {
    if (!m_readPinLock.IsOwnedByCurrentThread())
        return StorageResult::InvalidCall;
    {
        CriticalSectionLock dataLock(m_dataLock);
        UnpinReadBlocks();
    }
    m_readPinLock.Leave();
    return StorageResult::Ok;
}

// A reader moving on from the pair it holds keeps the read pin and its
// directory block: the next pair is locked and the previous one released
// together (PinEntry), with one hold of the cache's lock instead of three.
void Signal::EnterReadPin() {
    if (m_readPinLock.IsOwnedByCurrentThread())
        return;
    m_readPinLock.Enter();
}

// Ends a call that pins nothing: whatever this thread still held goes too.
StorageResult Signal::LeaveReadPin(StorageResult result) {
    // Blocks that are damaged or missing fail this read alone; the store
    // counts them so that the user can learn of them.
    if (result == StorageResult::Corrupt || result == StorageResult::BlockNotFound)
        GetStore().NoteDamagedRead();
    if (m_readDataBlock != nullptr || m_readTimeBlock != nullptr || m_readDirectoryBlock != nullptr)
        UnpinReadBlocks();
    m_readPinLock.Leave();
    return result;
}

void Signal::UnpinReadBlocks() {
    GetStore().ReleaseBlocks({&m_readDataBlock, &m_readTimeBlock, &m_readDirectoryBlock}, BlockAccessMode::Read);
}

// Pins the pair of the entry that find names; on failure, and for an empty
// pair, nothing stays pinned.
StorageResult Signal::PinPair(const EntryFinder& find, PinnedPair& pair) {
    // Samples without a directory: the signal's record and blocks disagree.
    if (m_key.DirBlockId == 0)
        return StorageResult::Corrupt;
    // The directory a reader moving on still holds serves again.
    if (m_readDirectoryBlock == nullptr) {
        if (StorageResult accessed =
                GetStore().AccessBlock(m_key.DirBlockId, &m_readDirectoryBlock, BlockAccessMode::Read);
            accessed != StorageResult::Ok) {
            UnpinReadBlocks();  // the pair a reader moving on held
            return accessed;
        }
    }
    const Block& directory = *m_readDirectoryBlock;
    StorageResult result = StorageResult::Corrupt;
    if (directory.GetType() == kBlockTypeSignalDirectory) {
        SignalDirectoryView entries(directory.GetData(), directory.GetSize());
        std::optional<std::uint32_t> k = entries.GetEntryCount() > 0 ? find(entries) : std::nullopt;
        if (k)
            result = PinEntry(entries, *k, pair);
    }
    if (result != StorageResult::Ok || pair.count == 0)
        UnpinReadBlocks();
    return result;
}

StorageResult Signal::PinEntry(const SignalDirectoryView& entries, std::uint32_t k, PinnedPair& pair) {
    SignalDirectoryEntry entry = entries[k];
    bool last = k + 1 == entries.GetEntryCount();
    std::int64_t endIndex = last ? m_samples : entries[k + 1].firstIndex;
    std::int64_t endTime = last ? m_maxTime : entries[k + 1].firstTime;
    // Id 0 names no block (the container's own directory has it).
    if (entry.dataBlockId == 0 || entry.timeBlockId == 0)
        return StorageResult::Corrupt;
    // The pair a reader moving on held goes once the new one is locked.
    Block* data = nullptr;
    Block* time = nullptr;
    StorageResult accessed =
        GetStore().AccessBlocksReleasing({{entry.dataBlockId, &data}, {entry.timeBlockId, &time}},
                                         {&m_readDataBlock, &m_readTimeBlock}, BlockAccessMode::Read);
    m_readDataBlock = data;
    m_readTimeBlock = time;
    if (accessed != StorageResult::Ok)
        return accessed;
    return CheckPinnedPair(entry, endIndex, endTime, pair);
}

// The entry covers the samples up to endIndex. The count is what the blocks
// hold of them: the time block's stamps, as far as the data block holds whole
// samples and no further than the entry reaches. Nothing of the blocks is
// changed: the end slot, the time that follows the block, travels with the
// stamps.
StorageResult Signal::CheckPinnedPair(const SignalDirectoryEntry& entry, std::int64_t endIndex, std::int64_t endTime,
                                      PinnedPair& pair) {
    Block& data = *m_readDataBlock;
    Block& time = *m_readTimeBlock;
    if (data.GetType() != kBlockTypeSampleData ||
        (time.GetType() != kBlockTypeOwnTime && time.GetType() != kBlockTypeSharedTime))
        return StorageResult::Corrupt;
    std::optional<TimeBlockHead> head = TimeBlockHead::Read(time.GetData(), time.GetSize());
    std::int64_t covered = endIndex - entry.firstIndex;
    if (!head || covered < 0)
        return StorageResult::Corrupt;
    std::uint32_t stamped = head->SampleCount(time.GetSize());
    auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(stamped, covered));
    std::uint32_t held = SamplesHeld(data, count);
    if (held == 0 && count > 0)
        return StorageResult::Corrupt;  // not one sample to hand out
    pair = {entry.firstIndex, entry.firstTime, data.GetData() + kDataBlockHeadSize,
            StampArray(time.GetData() + head->size, held, endTime), held};
    return StorageResult::Ok;
}

// Whole samples the data block holds, at most count.
std::uint32_t Signal::SamplesHeld(const Block& data, std::uint32_t count) const {
    if (data.GetSize() < kDataBlockHeadSize)
        return 0;
    std::uint64_t bytes = data.GetSize() - kDataBlockHeadSize;
    if (m_isVaryingSize)
        return CountWholeVaryingSamples(data.GetData() + kDataBlockHeadSize, bytes, count);
    if (m_sampleSize == 0)
        return count;  // samples of no bytes, which any block holds
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, bytes / m_sampleSize));
}

namespace {

// Bisection for the entry whose range holds value: from its key up to the
// next entry's key, the last one up to lastEnd. Entries that break their
// order find nothing.
template <class Key>
std::optional<std::uint32_t> FindEntry(const SignalDirectoryView& entries, std::int64_t value, std::int64_t lastEnd,
                                       Key key) {
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(entries.GetEntryCount()) - 1;
    while (low <= high) {
        std::int64_t mid = low + (high - low) / 2;
        auto k = static_cast<std::uint32_t>(mid);
        std::int64_t end = k + 1 < entries.GetEntryCount() ? key(entries[k + 1]) : lastEnd;
        if (value < key(entries[k]))
            high = mid - 1;
        else if (value >= end)
            low = mid + 1;
        else
            return k;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> Signal::FindEntryByIndex(const SignalDirectoryView& entries, std::int64_t index) const {
    return FindEntry(entries, index, m_samples, [](const SignalDirectoryEntry& e) { return e.firstIndex; });
}

std::optional<std::uint32_t> Signal::FindEntryByTime(const SignalDirectoryView& entries, std::int64_t time) const {
    return FindEntry(entries, time, m_maxTime, [](const SignalDirectoryEntry& e) { return e.firstTime; });
}

StorageResult Signal::GetSampleLayout(const std::uint8_t* data, std::uint32_t count, std::vector<std::uint32_t>& sizes,
                                      std::vector<std::uint32_t>& offsets) {
    sizes.clear();
    offsets.clear();
    if (count > 0 && data == nullptr)
        return StorageResult::InvalidCall;
    if (!m_isVaryingSize && m_sampleSize == 0)
        return StorageResult::InvalidCall;
    if (count == 0)
        return StorageResult::Ok;
    if (m_isVaryingSize) {
        // Within the pinned data block, never beyond its end.
        CriticalSectionLock dataLock(m_dataLock);
        if (m_readDataBlock != nullptr) {
            auto begin = reinterpret_cast<std::uintptr_t>(m_readDataBlock->GetData());
            auto end = begin + m_readDataBlock->GetSize();
            auto at = reinterpret_cast<std::uintptr_t>(data);
            if (at >= begin && at <= end)
                return DecodeVaryingSampleSizes(data, end - at, count, sizes, offsets);
        }
        return DecodeVaryingSampleSizes(data, count, sizes, offsets);
    }
    sizes.assign(count, m_sampleSize);
    offsets.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        offsets[i] = i * m_sampleSize;
    return StorageResult::Ok;
}

// ---- Write blocks and the directory -------------------------------------------

void Signal::UnpinWriteBlocks() {
    BlockManager& store = GetStore();
    // Write blocks are pinned only while samples are added to them.
    store.ReleaseBlock(&m_writeDataBlock, BlockAccessMode::Write, true);
    store.ReleaseBlock(&m_writeTimeBlock, BlockAccessMode::Write, true);
}

void Signal::DemoteDirectoryBlock() {
    // A signal without samples may have no directory block (a template's
    // signals): block 0 names none.
    if (m_key.DirBlockId != 0)
        GetStore().DemoteIfIdle(m_key.DirBlockId, kBlockPriorityEvictFirst);
}

// ---- Deleting a detached signal's blocks ----------------------------------------

StorageResult Signal::DeleteBlocks(std::uint32_t& remaining) {
    // The meta-data map belongs to the trace lock, which comes first.
    TraceLock traceLock(GetTraceRef());
    CriticalSectionLock dataLock(m_dataLock);
    remaining = 0;
    if (m_source != nullptr)
        return StorageResult::InvalidCall;
    if (m_key.DirBlockId != 0 && !m_directoryDeleted) {
        BlockHold directory(GetStore(), BlockAccessMode::Read);
        if (StorageResult accessed = directory.Access(m_key.DirBlockId); accessed != StorageResult::Ok)
            return accessed;
        // Another block under the signal's directory id is no directory to cut.
        if (directory->GetType() != kBlockTypeSignalDirectory)
            return StorageResult::Corrupt;
        remaining = SignalDirectoryView(directory->GetData(), directory->GetSize()).GetEntryCount();
        if (remaining > 0) {
            StorageResult deleted = DeleteLastEntry(*directory, remaining);
            directory->SetPriority(kBlockPriorityKeep);
            directory.MarkModified();
            if (deleted != StorageResult::Ok)
                return deleted;
            if (remaining > 0)
                return StorageResult::Ok;
        }
        directory.Release();
        if (StorageResult deleted = DeleteBlockOrDefer(GetStore(), m_key.DirBlockId); deleted != StorageResult::Ok)
            return deleted;
        m_directoryDeleted = true;
    }
    return DeleteMetaDataBlocks();
}

// Deletes the blocks of the last entry and drops it. What is done is noted in
// the entry (ids set to 0), so that a failed step is repeated from there.
StorageResult Signal::DeleteLastEntry(Block& directory, std::uint32_t& remaining) {
    std::uint32_t k = remaining - 1;
    SignalDirectoryEntry entry = SignalDirectoryView(directory.GetData(), directory.GetSize())[k];
    if (entry.timeBlockId != 0) {
        if (StorageResult disposed = DisposeOfTimeBlock(entry); disposed != StorageResult::Ok)
            return disposed;
        entry.timeBlockId = 0;
        entry.StoreAt(directory.GetData(), k);
    }
    if (entry.dataBlockId != 0) {
        if (StorageResult deleted = DeleteBlockOrDefer(GetStore(), entry.dataBlockId); deleted != StorageResult::Ok)
            return deleted;
        entry.dataBlockId = 0;
        entry.StoreAt(directory.GetData(), k);
    }
    directory.Resize(k * kSignalDirectoryEntrySize);
    --remaining;
    return StorageResult::Ok;
}

// An own time block goes with its entry; a shared one loses this user and
// goes only with its last.
StorageResult Signal::DisposeOfTimeBlock(const SignalDirectoryEntry& entry) {
    BlockManager& store = GetStore();
    BlockHold time(store, BlockAccessMode::Read);
    if (StorageResult accessed = time.Access(entry.timeBlockId); accessed != StorageResult::Ok)
        return accessed;
    if (time->GetType() == kBlockTypeOwnTime) {
        time.Release();
        return DeleteBlockOrDefer(store, entry.timeBlockId);
    }
    std::optional<TimeBlockHead> head = TimeBlockHead::Read(time->GetData(), time->GetSize());
    if (time->GetType() != kBlockTypeSharedTime || !head)
        return StorageResult::Corrupt;
    bool emptied = false;
    StorageResult removed = RemoveFromTimeBlockList(head->referenceWord, entry.dataBlockId, emptied);
    time.Release();
    if (removed != StorageResult::Ok && removed != StorageResult::BlockLocked)
        return removed;
    return emptied ? DeleteBlockOrDefer(store, entry.timeBlockId) : StorageResult::Ok;
}

StorageResult Signal::DeleteMetaDataBlocks() {
    std::vector<std::uint32_t> ids = m_metaData.GetBlockIds();
    for (; m_deletedMetaDataBlocks < ids.size(); ++m_deletedMetaDataBlocks)
        if (StorageResult deleted = DeleteBlockOrDefer(GetStore(), ids[m_deletedMetaDataBlocks]); deleted != StorageResult::Ok)
            return deleted;
    return StorageResult::Ok;
}

}  // namespace DM
