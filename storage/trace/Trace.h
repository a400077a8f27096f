// Trace is one open trace file: its block cache, its meta-data documents, up to
// 16 data-source slots (more when the file names more, at most 256), the
// signals and sources taken out of use, and a flush thread that keeps the file
// in step with memory while the trace is open.
//
// The trace's own record is the "Trace" XML document in block 1: the trace's
// meta-data entries and, per occupied source slot, a "SourceConfigBlockId"
// element (attribute "index" = the slot) whose value is the block of that
// source's "Source" document. Users reach a trace through a TraceHandle,
// which creates and destroys trace objects.
//
// The trace lock guards the slots, the lists, the meta-data maps of the trace
// and of its sources and signals. It is recursive and comes before every other
// lock of the storage.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/XmlString.h"
#include "platform/win32/windows.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/common/CriticalSection.h"
#include "storage/common/StorageResult.h"
#include "storage/trace/IThread.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/SignalKey.h"

namespace io {
class IFile;
}  // namespace io

namespace DM {

class BlockManager;
class Signal;
class Source;

class Trace {
public:
    static constexpr std::uint32_t kInitialSourceSlots = 16;
    // Source indexes are 8 bits wide in every signal key.
    static constexpr std::uint32_t kMaxSourceSlots = 256;
    // The block of the "Trace" document: the first block of a new file.
    static constexpr std::uint32_t kTraceBlockId = 1;
    // The flush thread's cycle: up to 20 ms of time merging, then a pause of
    // 500 ms; the cache is trimmed to 80 % of its memory limit.
    static constexpr std::uint64_t kMergeBudgetMs = 20;
    static constexpr std::uint32_t kFlushPauseMs = 500;
    static constexpr double kTrimFraction = 0.8;
    // At most this many of the least active signals are marked per cycle; a
    // marked signal that stays idle gives up its write blocks the next cycle.
    static constexpr std::size_t kIdleCandidates = 512;

    // A closed trace with 16 empty slots and its time codecs registered.
    Trace();
    // Works on file instead of an io::File (tests put a file layer between).
    explicit Trace(std::unique_ptr<io::IFile> file);
    // Closes the trace and frees everything.
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens the file (create: a new file whose block 1 is an empty "Trace"
    // document), loads its sources and starts the flush thread. A "Trace"
    // document or source that does not load gives its failure (3 when
    // corrupt) and leaves the file as it was found; no thread gives 10.
    StorageResult Open(const wchar_t* path, bool create, bool readOnly);
    // Stops the flush thread, saves unless read-only, frees the sources and
    // signals and closes the store. When the save fails, or the store is in an
    // error state (whose first cause is then the result), the file keeps its
    // last commit. 11 when not open.
    StorageResult Close();
    // Starts a save: the records written from now on (through WriteXmlBlock
    // and the meta-data maps) and those Save writes make one save, which Save
    // commits only when every one of them reached the store.
    void BeginSave();
    // Saves every source, then the "Trace" document, and commits the store,
    // so that the file holds this save whole; 11 when read-only. When a
    // record written since BeginSave failed, nothing is committed and that
    // failure is the result: the file keeps the last whole save.
    StorageResult Save();
    // Switches the open store between writable and read-only. Before it becomes
    // read-only the trace saves what it holds in memory, and a failed save
    // keeps it writable. While any block is locked (a reader holds samples) the
    // switch is refused with 12 and the store stays as it is.
    StorageResult Reopen(bool readOnly);
    bool IsReadOnly();
    // Whether the trace's path still names its open file: a file removed,
    // renamed or unmounted under the trace takes every later save with it.
    // True while closed.
    bool IsFileAtItsPath();
    // Whether its open file still holds what the trace last wrote there: not
    // once another program wrote over it, cut it short or added to it, after
    // which nothing more is written into the file (saves give 14) and it is
    // not copied. True while closed.
    bool IsFileAsLeft();
    // Copies the open file, as its last commit left it, into made (a new,
    // empty file open for reading and writing, which it takes over) and puts
    // it on the disk. With goOn the trace goes on in made, which must lie at
    // its path; else made is closed. A failure changes nothing of the trace.
    StorageResult CopyFileInto(HANDLE made, bool goOn);

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }

    // Makes doc a reader of the XML text in block id.
    StorageResult ReadXmlBlock(std::uint32_t id, XmlString& doc);
    // Stores doc's text with its terminating zero in block id, or in a new XML
    // block (compression 5) whose id it sets when id is 0. 11 when read-only.
    // A failure makes the save in progress fail (BeginSave).
    StorageResult WriteXmlBlock(std::uint32_t& id, XmlString& doc);

    // Puts a new source into the first empty slot from the slot hint onwards
    // (wrapping). out must be null; 11 when it is not, or the trace is closed or
    // read-only; 9 when every slot is taken.
    StorageResult AddSource(Source** out, const wchar_t* name, const wchar_t* typeName, std::int32_t typeIndex);
    // Detaches the source's signals, deletes its "Source" block and meta-data
    // blocks and moves it to the removed sources, which stay valid until Close.
    StorageResult RemoveSource(std::uint32_t slot);
    // Null when closed, out of range or empty.
    Source* GetSource(std::uint32_t slot);
    // The number of slots, occupied or not.
    std::uint32_t GetSourceCount();
    // The signal at the key's slots whose directory block id matches; null
    // otherwise or when closed.
    Signal* FindSignal(const SignalKey& key);
    // One step of deleting the blocks of detached signals: remaining is the
    // number of detached signals whose blocks are not yet all deleted. Callers
    // repeat until it fails or remaining is 0.
    StorageResult PurgeDetachedSignals(std::uint32_t& remaining);

    void SetErrorTolerant();
    void SetMemoryLimit(std::uint64_t bytes);
    void GetStatistics(BlockManagerStatistics& statistics);

    MetaDataMap& GetMetaData() { return m_metaData; }
    // The block cache, for the sample access of the signals.
    BlockManager& GetStore() { return *m_store; }

    // One cycle of the flush thread without its pause: time merging and a save
    // pass while writable, trimming the cache, releasing idle write blocks.
    void RunFlushCycle();
    // Whether a flush thread runs, and its id (0 when none).
    std::uint32_t GetFlushThreadId();

    // Implementation details follow.
private:
    friend class Source;       // appends detached signals
    friend class TraceHandle;  // keeps the handle counts

    static DWORD WINAPI FlushThreadProc(LPVOID parameter);

    StorageResult LoadTraceDocument();
    StorageResult StoreXmlText(std::uint32_t& id, const std::string& text);
    StorageResult StoreFailure();  // the store's sticky result
    StorageResult LoadSourceEntry(XmlString& reader);
    StorageResult StartFlushThread();
    void StopFlushThread();
    void MergeTimeForUpTo(std::uint64_t budgetMs);
    enum class MergeStep { NoSource, Merged, NothingMerged };
    // sources: how many the trace has.
    MergeStep MergeTimeStepOnNextSource(std::uint32_t& sources);
    void ReleaseIdleSignalBlocks();
    void DestroySourcesAndSignals();
    StorageResult DeleteSourceBlocks(Source& source);
    void AddDetachedSignal(std::unique_ptr<Signal> signal);
    void WaitForStop(std::uint32_t ms);

    MetaDataMap m_metaData;
    CriticalSection m_lock;
    std::unique_ptr<IThread> m_flushThread;
    std::atomic<bool> m_stop{false};
    // Skips the pause and the merging and saves blocks of every priority;
    // cleared when the thread starts and set by nothing yet.
    std::atomic<bool> m_hurry{false};
    HANDLE m_wakeEvent;  // set with the stop flag, so that the pause ends at once
    std::uint32_t m_nextMergeSlot = 0;
    // One release of idle signals at a time (taken after the trace lock);
    // guards the signals' idle marks.
    std::mutex m_idleReleaseLock;
    // The time codecs outlive the store, which uses them until it is closed.
    struct TimeCodecs;
    std::unique_ptr<TimeCodecs> m_timeCodecs;
    std::unique_ptr<BlockManager> m_store;
    std::vector<std::unique_ptr<Source>> m_sources;  // one per slot, null when empty
    std::uint32_t m_nextSlot = 0;
    std::uint32_t m_traceBlockId = 0;  // 1 while open
    bool m_skipSaveOnClose = false;
    StorageResult m_recordFailure = StorageResult::Ok;  // of the save in progress
    std::vector<std::unique_ptr<Signal>> m_detachedSignals;
    std::vector<std::unique_ptr<Signal>> m_purgedSignals;
    std::vector<std::unique_ptr<Source>> m_removedSources;
    std::uint32_t m_readOnlyHandles = 0;
    std::uint32_t m_references = 0;
};

// Holds a trace's lock for its lifetime.
class TraceLock {
public:
    explicit TraceLock(Trace& trace) : m_trace(trace) { m_trace.Lock(); }
    ~TraceLock() { m_trace.Unlock(); }
    TraceLock(const TraceLock&) = delete;
    TraceLock& operator=(const TraceLock&) = delete;

private:
    Trace& m_trace;
};

}  // namespace DM
