// Merging the time blocks that signals of one source share: a step compares
// one directory entry of a signal with the same entry of another signal and,
// when their stamps are equal, lets both data blocks use one time block. The
// merge only rearranges blocks; readers see the same stamps before and after.
#include <cstring>

#include "storage/cache/BlockHold.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace DM {

namespace {

bool IsTimeBlock(const Block& block) {
    return block.GetType() == kBlockTypeOwnTime || block.GetType() == kBlockTypeSharedTime;
}

// Equal from the first-sample-index field of the head to the end slot, which
// is left out: readers set it, and it is no sample.
bool HaveEqualStamps(const Block& a, const Block& b) {
    std::optional<TimeBlockHead> headA = TimeBlockHead::Read(a.GetData(), a.GetSize());
    std::optional<TimeBlockHead> headB = TimeBlockHead::Read(b.GetData(), b.GetSize());
    if (!headA || !headB)
        return false;
    std::uint32_t fromA = headA->size - 8;
    std::uint32_t fromB = headB->size - 8;
    std::uint32_t lengthA = a.GetSize() - kStampSize - fromA;
    std::uint32_t lengthB = b.GetSize() - kStampSize - fromB;
    return lengthA == lengthB && std::memcmp(a.GetData() + fromA, b.GetData() + fromB, lengthA) == 0;
}

std::uint32_t ReferenceWordOf(const Block& timeBlock) {
    return TimeBlockHead::Read(timeBlock.GetData(), timeBlock.GetSize())->referenceWord;
}

}  // namespace

// The signal the random choice meets, or the next one in slot order that has
// entries left to merge: the step ends the flush thread's merging (returns
// false) only when no signal of the source has anything left to do.
bool Source::MergeTimeStep() {
    Signal* first = PickOtherSignal(nullptr);
    for (Signal* signal = first; signal != nullptr;) {
        if (!signal->IsDetached() && signal->RunTimeMerge())
            return true;
        signal = NextOtherSignal(signal->GetIndex(), nullptr);
        if (signal == first)
            break;
    }
    return false;
}

Signal* Source::NextOtherSignal(std::uint32_t afterSlot, const Signal* exclude) {
    TraceLock lock(*GetTrace());
    const std::size_t slots = m_signals.size();
    for (std::size_t step = 1; step <= slots; ++step) {
        Signal* signal = m_signals[(afterSlot + step) % slots].get();
        if (signal != nullptr && signal != exclude)
            return signal;
    }
    return nullptr;
}

std::uint32_t Source::CountSignals() {
    TraceLock lock(*GetTrace());
    return m_signalCount;
}

// The remembered time source while it is attached, else the next signal in
// slot order after the one compared last: in turn, every other signal of the
// source is compared with the entry at the progress.
bool Signal::RunTimeMerge() {
    TraceLock traceLock(GetTraceRef());
    if (m_mergeFinished)
        return false;
    Signal* timeSource = GetTimeSource();
    if (timeSource == nullptr || timeSource->IsDetached())
        timeSource = m_source != nullptr ? m_source->NextOtherSignal(m_mergeProbeSlot, this) : nullptr;
    return timeSource != nullptr && !timeSource->IsDetached() && MergeTimeBlocks(*timeSource);
}

std::int32_t Signal::GetTimeMergeProgress() {
    CriticalSectionLock lock(m_dataLock);
    return m_timeMergeProgress;
}

Signal* Signal::GetTimeSource() {
    CriticalSectionLock lock(m_dataLock);
    return m_timeSource;
}

// Every failure ends the step quietly; the holds release what was locked,
// time blocks first, then the directories, then the data locks.
bool Signal::MergeTimeBlocks(Signal& timeSource) {
    if (&timeSource == this)
        return false;
    TraceLock traceLock(GetTraceRef());
    BlockManager& store = GetStore();
    // Read-only traces never merge; the trace lock keeps a reopen out.
    if (!store.IsOpen() || store.IsReadOnly())
        return false;
    CriticalSectionLock ownLock(m_dataLock);
    std::int32_t i = m_timeMergeProgress;
    BlockHold ownDirectory(store, BlockAccessMode::Read);
    if (!OpenMergeableDirectory(ownDirectory, i)) {
        // Samples never grow here: a signal merged up to its last entry stays
        // so, and one whose directory does not serve is not tried again.
        m_mergeFinished = true;
        return false;
    }
    m_mergeProbeSlot = timeSource.GetIndex();
    CriticalSectionLock otherLock(timeSource.m_dataLock);
    BlockHold otherDirectory(store, BlockAccessMode::Read);
    if (!timeSource.OpenMergeableDirectory(otherDirectory, i))
        return CountComparison(i);

    auto k = static_cast<std::uint32_t>(i);
    SignalDirectoryView own(ownDirectory->GetData(), ownDirectory->GetSize());
    SignalDirectoryView other(otherDirectory->GetData(), otherDirectory->GetSize());
    SignalDirectoryEntry a = own[k];
    SignalDirectoryEntry b = other[k];
    // Sharing one block already (as a recorder may write them, or merged from
    // the other side) is as done as stamps that differ.
    if (a.timeBlockId == b.timeBlockId || a.firstTime != b.firstTime ||
        own[k + 1].firstIndex - a.firstIndex != other[k + 1].firstIndex - b.firstIndex ||
        own[k + 1].firstTime != other[k + 1].firstTime)
        return CountComparison(i);
    BlockHold ownTime(store, BlockAccessMode::Write);
    BlockHold otherTime(store, BlockAccessMode::Write);
    if (ownTime.Access(a.timeBlockId) != StorageResult::Ok || otherTime.Access(b.timeBlockId) != StorageResult::Ok)
        return false;
    if (!IsTimeBlock(*ownTime) || !IsTimeBlock(*otherTime) || !HaveEqualStamps(*ownTime, *otherTime))
        return CountComparison(i);
    m_timeSource = &timeSource;
    m_mergeComparisons = 0;
    return MergeEqualEntries(ownDirectory, otherDirectory, ownTime, otherTime, timeSource, i);
}

// A comparison of the entry at the progress that found nothing to merge: the
// time source is forgotten, and once the entry has been compared with every
// other signal of the source in a row, the progress moves on. Expects the
// data lock.
bool Signal::CountComparison(std::int32_t entry) {
    m_timeSource = nullptr;
    std::uint32_t signals = m_source != nullptr ? m_source->CountSignals() : 1;
    if (++m_mergeComparisons + 1 >= signals) {
        m_timeMergeProgress = entry + 1;
        m_mergeComparisons = 0;
    }
    return true;
}

// The directory must hold entry and one after it: the last entry is never
// merged, since it may still grow. Expects the signal's data lock.
bool Signal::OpenMergeableDirectory(BlockHold& directory, std::int32_t entry) {
    if (entry < 0 || m_key.DirBlockId == 0 || directory.Access(m_key.DirBlockId) != StorageResult::Ok)
        return false;
    return directory->GetType() == kBlockTypeSignalDirectory &&
           SignalDirectoryView(directory->GetData(), directory->GetSize()).GetEntryCount() >=
               static_cast<std::uint32_t>(entry) + 2;
}

bool Signal::MergeEqualEntries(BlockHold& ownDirectory, BlockHold& otherDirectory, BlockHold& ownTime,
                               BlockHold& otherTime, Signal& timeSource, std::int32_t entry) {
    auto k = static_cast<std::uint32_t>(entry);
    if (ownTime->GetType() != kBlockTypeSharedTime) {
        m_timeMergeProgress = entry + 1;
        ShareTimeBlock(ownTime.Slot(), *otherTime, *ownDirectory, k);
        return true;
    } else if (otherTime->GetType() != kBlockTypeSharedTime) {
        // The time source's entry moves onto this signal's shared block.
        m_timeMergeProgress = entry + 1;
        timeSource.ShareTimeBlock(otherTime.Slot(), *ownTime, *otherDirectory, k);
        return true;
    }
    return MoveBetweenLists(ownDirectory, otherDirectory, ownTime, otherTime, entry);
}

// Both blocks are shared: the list with the smaller id stays, and one user of
// the other list moves onto its block. The rest of that list follows in later
// steps, one user at a time.
bool Signal::MoveBetweenLists(BlockHold& ownDirectory, BlockHold& otherDirectory, BlockHold& ownTime,
                              BlockHold& otherTime, std::int32_t entry) {
    auto k = static_cast<std::uint32_t>(entry);
    std::uint32_t ownList = ReferenceWordOf(*ownTime);
    std::uint32_t otherList = ReferenceWordOf(*otherTime);
    if (ownList == otherList)
        return false;  // two time blocks naming one list: damaged, left as it is
    bool otherMoves = ownList < otherList;
    BlockHold& directory = otherMoves ? otherDirectory : ownDirectory;
    BlockHold& kept = otherMoves ? ownTime : otherTime;
    BlockHold& left = otherMoves ? otherTime : ownTime;
    SignalDirectoryEntry moving = SignalDirectoryView(directory->GetData(), directory->GetSize())[k];

    std::uint32_t keptList = otherMoves ? ownList : otherList;
    if (AppendToTimeBlockList(keptList, moving.dataBlockId) != StorageResult::Ok)
        return false;
    // What the user leaves behind goes from the file only after the list it
    // joined and its repointed entry are there.
    std::vector<std::uint32_t> savedFirst{keptList, directory->GetId()};
    bool emptied = false;
    StorageResult removed =
        RemoveFromTimeBlockList(otherMoves ? otherList : ownList, moving.dataBlockId, emptied, savedFirst);
    if (removed != StorageResult::Ok && removed != StorageResult::BlockLocked)
        return false;  // the id stays in both lists and the entry on its old block
    moving.timeBlockId = kept->GetId();
    moving.StoreAt(directory->GetData(), k);
    directory.MarkModified();
    if (emptied) {
        std::uint32_t leftId = left->GetId();
        left.Release();
        GetStore().DeleteBlockAfterSaving(leftId, std::move(savedFirst));
        m_timeMergeProgress = entry + 1;
    }
    return true;
}

StorageResult Signal::ShareTimeBlock(Block** giveUp, Block& use, Block& directory, std::uint32_t entry) {
    BlockManager& store = GetStore();
    SignalDirectoryEntry e = SignalDirectoryView(directory.GetData(), directory.GetSize())[entry];
    std::optional<TimeBlockHead> head = TimeBlockHead::Read(use.GetData(), use.GetSize());
    if (!head)
        return StorageResult::Corrupt;
    std::uint32_t listId = head->referenceWord;
    if (use.GetType() == kBlockTypeSharedTime) {
        if (StorageResult appended = AppendToTimeBlockList(head->referenceWord, e.dataBlockId);
            appended != StorageResult::Ok)
            return appended;
    } else {
        // A new list rather than the given-up block rewritten in place: a
        // reader may still pin that block, and list ids appended later would
        // overwrite the stamps it reads.
        BlockHold list(store, BlockAccessMode::Write);
        if (StorageResult created = list.Create(kBlockTypeTimeBlockList, kCompressionZstd);
            created != StorageResult::Ok)
            return created;
        std::uint8_t* ids = list->Resize(8);
        StoreLe32(ids, head->referenceWord);  // the first owner first
        StoreLe32(ids + 4, e.dataBlockId);
        // The list is released first, so that saving (in the order of
        // release) puts it into the file before the block that names it.
        listId = list->GetId();
        list.Release();
        use.SetType(kBlockTypeSharedTime);
        StoreLe32(use.GetData() + head->ReferenceWordOffset(), listId);
        use.SetModified();
    }
    e.timeBlockId = use.GetId();
    e.StoreAt(directory.GetData(), entry);
    directory.SetModified();
    std::uint32_t giveUpId = (*giveUp)->GetId();
    store.ReleaseBlock(giveUp, BlockAccessMode::Write, false);
    return store.DeleteBlockAfterSaving(giveUpId, {use.GetId(), listId, directory.GetId()});
}

StorageResult Signal::AppendToTimeBlockList(std::uint32_t listId, std::uint32_t dataBlockId) {
    BlockHold list(GetStore(), BlockAccessMode::Write);
    if (StorageResult accessed = list.Access(listId); accessed != StorageResult::Ok)
        return accessed;
    if (list->GetType() != kBlockTypeTimeBlockList || list->GetSize() % 4 != 0)
        return StorageResult::Corrupt;
    StoreLe32(list->Append(4), dataBlockId);
    return StorageResult::Ok;
}

StorageResult Signal::RemoveFromTimeBlockList(std::uint32_t listId, std::uint32_t dataBlockId, bool& emptied,
                                              std::vector<std::uint32_t> savedFirst) {
    emptied = false;
    BlockManager& store = GetStore();
    BlockHold list(store, BlockAccessMode::Write);
    if (StorageResult accessed = list.Access(listId); accessed != StorageResult::Ok)
        return accessed;
    if (list->GetType() != kBlockTypeTimeBlockList || list->GetSize() % 4 != 0)
        return StorageResult::Corrupt;
    std::uint8_t* ids = list->GetData();
    std::uint32_t size = list->GetSize();
    for (std::uint32_t at = 0; at < size; at += 4) {
        if (LoadLe32(ids + at) != dataBlockId)
            continue;
        std::memmove(ids + at, ids + at + 4, size - at - 4);
        list->Resize(size - 4);
        if (size - 4 > 0)
            return StorageResult::Ok;
        emptied = true;
        list.Release();
        return savedFirst.empty() ? store.DeleteBlock(listId) : store.DeleteBlockAfterSaving(listId, std::move(savedFirst));
    }
    return StorageResult::Ok;
}

}  // namespace DM
