// Signal is one recorded signal of a source: its attributes (name, data type,
// sample size, symbol, comment, unit, group, link to a signal of another
// trace), its extent (sample count and time range) and the blocks that hold
// its samples, found through its directory block.
//
// Its attributes are stored as the content of a "Signal" element of its
// source's "Source" document. Texts and the source pointer are guarded by the
// trace lock; counters, time range, user data, pinned blocks and the
// time-merge state by the signal's data lock. The key, the data type, the
// sample size and the varying-size flag never change after loading and are
// read without a lock, so that readers of samples, who ask for them at every
// block, never wait on the trace lock.
// The source pointer changes only under both locks, so either lock suffices
// to read it.
//
// Locks are taken in this order: the trace lock, the read-pin lock, the data
// lock (of the merged signal before that of its time source), then the block
// cache's own locks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "storage/common/CriticalSection.h"
#include "storage/common/StorageResult.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/SignalKey.h"
#include "storage/trace/StampArray.h"

namespace DM {

class Block;
class BlockHold;
class BlockManager;
class SignalDirectoryView;
class Source;
class Trace;
struct SignalDirectoryEntry;

class Signal {
public:
    static constexpr std::int64_t kVaryingSize = -1;

    // A signal without samples at (source's slot, signalIndex, block 0).
    // sampleSize kVaryingSize makes samples carry their own lengths.
    Signal(const wchar_t* name, std::uint32_t type, std::int64_t sampleSize, Source* source, Trace* trace,
           std::uint16_t signalIndex);
    // Releases the pinned write blocks; a reader must have released its samples.
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // A signal from a cursor on a "Signal" element (errors linked to the
    // source's reader); null when a required element is missing.
    static std::unique_ptr<Signal> Load(XmlString& cursor, Source* source, Trace* trace, std::uint16_t signalIndex);
    // Writes the signal's elements into writer's open "Signal" element; empty
    // writes the form of a signal without samples, as a template carries it.
    void Save(XmlString& writer, bool empty);

    std::wstring GetName();
    std::wstring GetSymbol();
    std::wstring GetComment();
    std::wstring GetUnit();
    std::wstring GetGroup();
    std::wstring GetLinkFile();
    // The key text of the linked signal in the trace named by the link file.
    std::string GetLinkId();
    void SetSymbol(const wchar_t* text);
    void SetComment(const wchar_t* text);
    void SetUnit(const wchar_t* text);
    void SetGroup(const wchar_t* text);
    std::uint32_t GetType();
    bool IsVaryingSize();
    // The sample size in bytes; 0 for samples of varying size.
    std::uint32_t GetSampleSize();
    // Null once detached.
    Source* GetSource();
    bool IsDetached();
    std::uint16_t GetIndex() const { return m_key.SignalIndex; }
    const SignalKey* GetKey() const { return &m_key; }
    MetaDataMap& GetMetaData() { return m_metaData; }

    std::int64_t GetSampleCount();
    std::int64_t GetMinTime();
    std::int64_t GetMaxTime();
    std::int64_t GetLastValueSample();
    void* GetUserData();
    // data: the document's record of the signal (not owned).
    void SetUserData(void* data);
    bool HasRelativeTime() const { return m_minTime < kFirstAbsoluteTime; }

    // Releases the pinned write blocks and forgets the source.
    void Detach();
    // Samples added since the previous call (remembered as the sample delta).
    std::int64_t TakeSampleCountDelta();

    // Sample access. A successful access pins the block pair that holds the
    // index (or time) and keeps this signal's read-pin lock until
    // ReleaseSamples on the same thread, so one thread at a time reads a
    // signal's samples; a new access releases the previous pair itself. It
    // gives the pair's first sample index (and, by time, its first time),
    // data = its first sample byte, stamps = its count stamps (gap flag
    // included) followed by the end slot, the time that follows the block.
    // Nothing is pinned, with result 0, past the last sample or at a time at
    // or beyond MaxTime; a time before MinTime is raised to it. 11 for a
    // detached signal or a negative index; 3 for a damaged directory, or a
    // block pair too short for the samples its entry covers.
    StorageResult AccessSamplesByIndex(std::int64_t& index, const std::uint8_t*& data, StampArray& stamps,
                                       std::uint32_t& count);
    StorageResult AccessSamplesByTime(std::int64_t& time, const std::uint8_t*& data, StampArray& stamps,
                                      std::int64_t& firstIndex, std::uint32_t& count);
    // Releases the pinned pair and the read-pin lock; 11 when this thread does
    // not hold it.
    StorageResult ReleaseSamples();
    // Size and offset (from data) of each of count samples. Within the pinned
    // pair, varying sizes are decoded no further than its data block reaches.
    // 11 for a null data pointer with a count above 0, or a signal that is
    // neither fixed-size nor varying; 3 for lengths beyond the block.
    StorageResult GetSampleLayout(const std::uint8_t* data, std::uint32_t count, std::vector<std::uint32_t>& sizes,
                                  std::vector<std::uint32_t>& offsets);

    // The sample-block side (the trace's release of idle signals and purge of
    // detached ones call these).
    // Releases the pinned write blocks when present; the caller holds the data
    // lock.
    void UnpinWriteBlocks();
    // Gives the directory block the lowest cache priority (evicted first)
    // where the cache holds it and no reader does: one that a reader holds is
    // in use, and one that is not cached is not loaded for this.
    void DemoteDirectoryBlock();
    // Deletes the blocks of the last directory entry of a detached signal;
    // remaining is the number of entries left. 11 for an attached signal.
    StorageResult DeleteBlocks(std::uint32_t& remaining);
    // The time merge, run by the flush thread under the trace lock. A merge
    // lets this signal's directory entry at its merge progress and the same
    // entry of its time source use one time block when their stamps are
    // equal. The progress moves on with a merge, or once the entry has been
    // compared with every other signal of the source in a row without one
    // (sharing one block already, or holding other stamps). RunTimeMerge
    // keeps the time source of the last merge while it is attached, else
    // compares with the next other signal in slot order. Both say whether
    // they did a step: false when nothing is left to merge or blocks could
    // not be locked.
    bool RunTimeMerge();
    bool MergeTimeBlocks(Signal& timeSource);
    // Points directory entry `entry` at the write-locked time block `use` and
    // gives up the write-locked *giveUp, which it releases. A used block that
    // is still own becomes shared with a new reference list. The given-up
    // block leaves the file only once the used block, its list and the
    // directory are saved: a crash before then must still find the samples'
    // stamps in the file.
    StorageResult ShareTimeBlock(Block** giveUp, Block& use, Block& directory, std::uint32_t entry);
    StorageResult AppendToTimeBlockList(std::uint32_t listId, std::uint32_t dataBlockId);
    // Removes the first occurrence of dataBlockId; a list left empty is
    // deleted (emptied is then set and the deletion's result returned), at
    // once, or once the blocks savedFirst are saved when any are named.
    StorageResult RemoveFromTimeBlockList(std::uint32_t listId, std::uint32_t dataBlockId, bool& emptied,
                                          std::vector<std::uint32_t> savedFirst = {});
    // The first directory entry not yet merged, and the signal compared with.
    std::int32_t GetTimeMergeProgress();
    Signal* GetTimeSource();

    // Whether the trace's release of idle signals marked this signal: marked
    // and still idle the next cycle, it gives up its write blocks.
    bool IsMarkedIdle() const { return !m_keepWriteBlocks; }
    void SetMarkedIdle(bool marked) { m_keepWriteBlocks = !marked; }

    ICriticalSection& GetDataLock() { return m_dataLock; }

    // Implementation details follow.
private:
    struct OptionalText {
        const char* element;
        std::wstring* field;
    };

    Trace& GetTraceRef() const { return *m_metaData.GetTrace(); }
    std::wstring CopyText(const std::wstring& text);
    void ReplaceText(std::wstring& field, const wchar_t* text);
    // Symbol, comment, unit, group and link file with their elements, in the
    // order in which they are written.
    std::array<OptionalText, 5> OptionalTexts();
    void ReadOptionalTexts(XmlString& cursor);

    // A block pair pinned for a reader.
    struct PinnedPair {
        std::int64_t firstIndex = -1;
        std::int64_t firstTime = 0;
        const std::uint8_t* data = nullptr;
        StampArray stamps;
        std::uint32_t count = 0;
    };
    // Finds the directory entry that holds what a reader asked for.
    using EntryFinder = std::function<std::optional<std::uint32_t>(const SignalDirectoryView&)>;

    BlockManager& GetStore() const;
    void EnterReadPin();
    // Each of the following expects the data lock.
    StorageResult LeaveReadPin(StorageResult result);
    StorageResult PinPair(const EntryFinder& find, PinnedPair& pair);
    StorageResult PinEntry(const SignalDirectoryView& entries, std::uint32_t k, PinnedPair& pair);
    StorageResult CheckPinnedPair(const SignalDirectoryEntry& entry, std::int64_t endIndex, std::int64_t endTime,
                                  PinnedPair& pair);
    std::uint32_t SamplesHeld(const Block& data, std::uint32_t count) const;
    void UnpinReadBlocks();
    std::optional<std::uint32_t> FindEntryByIndex(const SignalDirectoryView& entries, std::int64_t index) const;
    std::optional<std::uint32_t> FindEntryByTime(const SignalDirectoryView& entries, std::int64_t time) const;
    StorageResult DeleteLastEntry(Block& directory, std::uint32_t& remaining);
    StorageResult DisposeOfTimeBlock(const SignalDirectoryEntry& entry);
    StorageResult DeleteMetaDataBlocks();
    bool OpenMergeableDirectory(BlockHold& directory, std::int32_t entry);
    bool CountComparison(std::int32_t entry);
    // Both say whether an entry moved onto another time block.
    bool MergeEqualEntries(BlockHold& ownDirectory, BlockHold& otherDirectory, BlockHold& ownTime,
                           BlockHold& otherTime, Signal& timeSource, std::int32_t entry);
    bool MoveBetweenLists(BlockHold& ownDirectory, BlockHold& otherDirectory, BlockHold& ownTime,
                          BlockHold& otherTime, std::int32_t entry);

    MetaDataMap m_metaData;
    Source* m_source;  // not owned
    std::wstring m_name;
    std::wstring m_symbol;
    std::wstring m_comment;
    std::wstring m_unit;
    std::wstring m_group;
    std::wstring m_linkFile;
    std::string m_linkId;
    // Set at construction and never changed: read without a lock.
    const std::uint32_t m_type;
    const std::uint32_t m_sampleSize;
    const bool m_isVaryingSize;
    void* m_userData = nullptr;  // not owned
    CriticalSection m_dataLock;
    // Held by a reader from a successful sample access until it releases them.
    CriticalSection m_readPinLock;
    SignalKey m_key;
    std::int64_t m_samples = 0;
    std::int64_t m_lastValueSample = -1;
    std::int64_t m_minTime = DM::kMaxTime;
    std::int64_t m_maxTime = 0;  // the last sample's time + 1 ns
    std::uint32_t m_timeBlockId = 0;  // the newest time and data blocks
    std::uint32_t m_dataBlockId = 0;
    // Locked for writing while samples are added (nothing here adds any).
    Block* m_writeDataBlock = nullptr;
    Block* m_writeTimeBlock = nullptr;
    // Locked for reading by the last successful sample access.
    Block* m_readDataBlock = nullptr;
    Block* m_readTimeBlock = nullptr;
    // The directory the pinned pair was found in, pinned with it: returned
    // with the pair in one go rather than at once on its own.
    Block* m_readDirectoryBlock = nullptr;
    bool m_keepWriteBlocks = true;
    std::int64_t m_samplesAtLastCount = 0;
    std::int64_t m_sampleDelta = 0;
    Signal* m_timeSource = nullptr;  // not owned
    std::int32_t m_timeMergeProgress = 0;  // first directory entry not yet merged
    // The time merge's comparisons in turn (not saved): the slot of the
    // signal compared last, the comparisons at the progress in a row that
    // found nothing to merge, and whether no entry is left to merge.
    std::uint32_t m_mergeProbeSlot = 0;
    std::uint32_t m_mergeComparisons = 0;
    bool m_mergeFinished = false;
    // How far the deletion of a detached signal's blocks got beyond its
    // directory entries, so that a step that failed goes on where it stopped.
    bool m_directoryDeleted = false;
    std::size_t m_deletedMetaDataBlocks = 0;
};

}  // namespace DM
