#include "storage/trace/Trace.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/cache/BlockManager.h"
#include "storage/container/BlockFile.h"
#include "storage/container/File.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/StoredBlockId.h"
#include "storage/trace/TimeCompression.h"
#include "storage/trace/Win32Thread.h"

namespace DM {

namespace {

constexpr int kFlushThreadPriorityLevel = 2;  // below normal

}  // namespace

// The codecs of the time blocks, registered with the store.
struct Trace::TimeCodecs {
    TimeCompression zlib{kCompressionTimeZlib, -1};
    TimeCompression zstd{kCompressionTimeZstd, 5};
    TimeCompression snappy{kCompressionTimeSnappy, 0};
};

Trace::Trace() : Trace(std::make_unique<io::File>()) {}

Trace::Trace(std::unique_ptr<io::IFile> file)
    : m_metaData(this),
      m_wakeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_timeCodecs(std::make_unique<TimeCodecs>()),
      m_store(std::make_unique<BlockManager>(kTraceFileMagics, kTraceFileVersion, std::move(file))),
      m_sources(kInitialSourceSlots) {
    m_store->RegisterCompression(kCompressionTimeZlib, &m_timeCodecs->zlib);
    m_store->RegisterCompression(kCompressionTimeZstd, &m_timeCodecs->zstd);
    m_store->RegisterCompression(kCompressionTimeSnappy, &m_timeCodecs->snappy);
    // A time block that several signals share outlives their data blocks in
    // the cache, so that reading those signals one after another decodes its
    // stamps once.
    m_store->SetLoadPriority(kBlockTypeSharedTime, kBlockPriorityKeep);
}

Trace::~Trace() {
    Close();
    if (m_wakeEvent != nullptr)
        CloseHandle(m_wakeEvent);
}

StorageResult Trace::Open(const wchar_t* path, bool create, bool readOnly) {
    TraceLock lock(*this);
    if (m_store->IsOpen())
        return StorageResult::InvalidCall;
    StorageResult result = m_store->Open(path, create, readOnly);
    if (result != StorageResult::Ok)
        return result;
    m_skipSaveOnClose = false;
    result = create ? Save() : LoadTraceDocument();
    if (result != StorageResult::Ok) {
        // A file whose records do not load is left as it was found: nothing
        // is saved into it, and its directory goes back in place, so that it
        // neither changes nor reads as not closed.
        m_skipSaveOnClose = !create || result == StorageResult::Corrupt;
        Close();
        return result;
    }
    result = StartFlushThread();
    if (result != StorageResult::Ok)
        Close();
    return result;
}

StorageResult Trace::LoadTraceDocument() {
    m_traceBlockId = kTraceBlockId;
    XmlString reader(true);
    if (StorageResult read = ReadXmlBlock(m_traceBlockId, reader); read != StorageResult::Ok)
        return read;
    if (!reader.FindElement("Trace", false, true) || !reader.EnterElement(reader, true))
        return StorageResult::Corrupt;
    m_metaData.Load(reader);
    for (bool found = reader.FindElement("SourceConfigBlockId", false, false); found;
         found = reader.FindElement("SourceConfigBlockId", true, false))
        if (StorageResult loaded = LoadSourceEntry(reader); loaded != StorageResult::Ok)
            return loaded;
    return StorageResult::Ok;
}

// Slot and block id come from the file: a slot beyond the 8 bits of a signal
// key, or a block id that is no block, is corrupt, never a size to allocate.
StorageResult Trace::LoadSourceEntry(XmlString& reader) {
    std::int64_t slot = 0;
    if (!reader.HasContent() || !reader.GetAttributeInt64("index", slot, true))
        return StorageResult::Corrupt;
    if (slot < 0 || slot >= kMaxSourceSlots)
        return StorageResult::Corrupt;
    std::int64_t stored = 0;
    reader.ReadInt64(stored);
    std::optional<std::uint32_t> blockId = StoredBlockId(stored);
    if (!blockId || *blockId == 0)
        return StorageResult::Corrupt;
    auto index = static_cast<std::uint32_t>(slot);
    if (index >= m_sources.size())
        m_sources.resize(index + 1);
    m_nextSlot = std::max(m_nextSlot, index + 1);
    if (m_sources[index] != nullptr)
        return StorageResult::Corrupt;
    m_sources[index] = Source::Load(*blockId, this, index);
    return m_sources[index] != nullptr ? StorageResult::Ok : StorageResult::Corrupt;
}

StorageResult Trace::StartFlushThread() {
    m_hurry.exchange(false);
    m_stop.exchange(false);
    ResetEvent(m_wakeEvent);
    m_flushThread = Win32Thread::Start(&FlushThreadProc, this, kFlushThreadPriorityLevel);
    return m_flushThread != nullptr ? StorageResult::Ok : StorageResult::ThreadStartFailed;
}

// Called without the trace lock: the thread takes it in its cycle, which is
// left to finish.
void Trace::StopFlushThread() {
    if (m_flushThread == nullptr)
        return;
    m_stop.exchange(true);
    SetEvent(m_wakeEvent);
    m_flushThread->Join();
    m_flushThread.reset();
}

StorageResult Trace::Close() {
    StopFlushThread();
    TraceLock lock(*this);
    bool open = m_store->IsOpen();
    StorageResult saved = StorageResult::Ok;
    if (open && !m_store->IsReadOnly() && !m_skipSaveOnClose)
        saved = Save();
    // What stopped the store, if anything: a save would report only that the
    // store refuses work (8). A save that committed mended it.
    StorageResult cause = open ? StoreFailure() : StorageResult::Ok;
    DestroySourcesAndSignals();
    StorageResult closed = StorageResult::InvalidCall;
    if (open) {
        // Without a save the file keeps its last commit, whose records are
        // those of one whole save: the records in memory may not be. A
        // failed open wrote nothing, and its close writes nothing either.
        bool abandon = !m_skipSaveOnClose && (saved != StorageResult::Ok || cause != StorageResult::Ok);
        closed = m_store->Close(abandon);
    }
    m_traceBlockId = 0;
    m_skipSaveOnClose = false;
    m_recordFailure = StorageResult::Ok;
    m_metaData.Clear();
    if (cause != StorageResult::Ok)
        return cause;
    return saved != StorageResult::Ok ? saved : closed;
}

StorageResult Trace::StoreFailure() {
    BlockManagerStatistics statistics;
    m_store->GetStatistics(statistics);
    return statistics.lastResult;
}

void Trace::DestroySourcesAndSignals() {
    for (auto& source : m_sources)
        source.reset();
    m_detachedSignals.clear();
    m_purgedSignals.clear();
    m_removedSources.clear();
}

StorageResult Trace::Save() {
    TraceLock lock(*this);
    if (!m_store->IsOpen() || m_store->IsReadOnly())
        return StorageResult::InvalidCall;
    XmlString writer(true);
    writer.OpenElement("Trace", true);
    m_metaData.Save(writer);
    StorageResult firstFailure = StorageResult::Ok;
    for (std::size_t slot = 0; slot < m_sources.size(); ++slot) {
        Source* source = m_sources[slot].get();
        if (source == nullptr)
            continue;
        writer.OpenElement("SourceConfigBlockId", true);
        writer.WriteInt64Attribute("index", static_cast<std::int64_t>(slot));
        StorageResult saved = source->Save();
        if (firstFailure == StorageResult::Ok)
            firstFailure = saved;
        writer.WriteInt64Value(source->GetConfigBlockId(), false);
        writer.CloseElement(false);
    }
    writer.CloseElement(true);
    StorageResult stored = WriteXmlBlock(m_traceBlockId, writer);
    if (firstFailure == StorageResult::Ok)
        firstFailure = stored;
    // A save whose records did not all reach the store is no whole save:
    // the file keeps its last commit.
    if (firstFailure == StorageResult::Ok)
        firstFailure = m_recordFailure;
    return firstFailure != StorageResult::Ok ? firstFailure : m_store->Commit();
}

void Trace::BeginSave() {
    TraceLock lock(*this);
    m_recordFailure = StorageResult::Ok;
}

StorageResult Trace::Reopen(bool readOnly) {
    TraceLock lock(*this);
    // What the trace holds in memory (new meta-data keys, changed signal
    // texts) could not be saved any more once the store is read-only.
    if (readOnly && m_store->IsOpen() && !m_store->IsReadOnly())
        if (StorageResult saved = Save(); saved != StorageResult::Ok)
            return saved;
    return m_store->Reopen(readOnly);
}

bool Trace::IsReadOnly() {
    TraceLock lock(*this);
    return m_store->IsReadOnly();
}

bool Trace::IsFileAtItsPath() { return m_store->IsFileAtItsPath(); }

bool Trace::IsFileAsLeft() { return m_store->IsFileAsLeft(); }

StorageResult Trace::CopyFileInto(HANDLE made, bool goOn) {
    TraceLock lock(*this);
    return m_store->CopyFileInto(made, goOn);
}

StorageResult Trace::ReadXmlBlock(std::uint32_t id, XmlString& doc) {
    Block* block = nullptr;
    if (StorageResult accessed = m_store->AccessBlock(id, &block, BlockAccessMode::Read); accessed != StorageResult::Ok)
        return accessed;
    // The stored text ends with a zero byte, but a damaged block may not: the
    // parser only ever sees a terminated copy.
    std::string text(reinterpret_cast<const char*>(block->GetData()), block->GetSize());
    m_store->ReleaseBlock(&block, BlockAccessMode::Read, false);
    doc = XmlString::XmlStringFromText(text.c_str(), true);
    return StorageResult::Ok;
}

StorageResult Trace::WriteXmlBlock(std::uint32_t& id, XmlString& doc) {
    TraceLock lock(*this);
    // A read-only store would take the block in memory and fail only when it
    // saves it, and that failure would stop all further reading.
    if (m_store->IsReadOnly())
        return StorageResult::InvalidCall;
    StorageResult result = StoreXmlText(id, doc.GetText());
    if (result != StorageResult::Ok && m_recordFailure == StorageResult::Ok)
        m_recordFailure = result;
    return result;
}

StorageResult Trace::StoreXmlText(std::uint32_t& id, const std::string& text) {
    Block* block = nullptr;
    StorageResult result;
    if (id != 0) {
        while ((result = m_store->AccessBlock(id, &block, BlockAccessMode::Write)) == StorageResult::BlockLocked)
            YieldThread();
    } else {
        result = m_store->CreateBlock(&block, BlockAccessMode::Write, kBlockTypeXml, kCompressionZstd);
        if (result == StorageResult::Ok)
            id = block->GetId();
    }
    if (result != StorageResult::Ok)
        return result;
    auto size = static_cast<std::uint32_t>(text.size() + 1);  // with the terminating zero
    // The same text again changes nothing: saving and closing a trace that
    // nobody changed leaves its file as it was.
    bool same = block->GetSize() == size && std::memcmp(block->GetData(), text.c_str(), size) == 0;
    if (!same)
        std::memcpy(block->Resize(size, 0), text.c_str(), size);
    block->SetPriority(kBlockPriorityEvictFirst);
    m_store->ReleaseBlock(&block, BlockAccessMode::Write, !same);
    return StorageResult::Ok;
}

StorageResult Trace::AddSource(Source** out, const wchar_t* name, const wchar_t* typeName,
                               std::int32_t typeIndex) {
    TraceLock lock(*this);
    if (out == nullptr || *out != nullptr || !m_store->IsOpen() || m_store->IsReadOnly())
        return StorageResult::InvalidCall;
    auto slotCount = static_cast<std::uint32_t>(m_sources.size());
    for (std::uint32_t step = 0; step < slotCount; ++step) {
        std::uint32_t slot = (m_nextSlot + step) % slotCount;
        if (m_sources[slot] != nullptr)
            continue;
        m_sources[slot] = std::make_unique<Source>(name, typeName, typeIndex, this, slot);
        *out = m_sources[slot].get();
        m_nextSlot = slot + 1;
        return StorageResult::Ok;
    }
    return StorageResult::NoFreeSourceSlot;
}

StorageResult Trace::RemoveSource(std::uint32_t slot) {
    TraceLock lock(*this);
    if (!m_store->IsOpen() || m_store->IsReadOnly() || slot >= m_sources.size() || m_sources[slot] == nullptr)
        return StorageResult::InvalidCall;
    Source& source = *m_sources[slot];
    source.DetachSignals();
    StorageResult deleted = DeleteSourceBlocks(source);
    m_removedSources.push_back(std::move(m_sources[slot]));
    return deleted;
}

StorageResult Trace::DeleteSourceBlocks(Source& source) {
    if (source.GetConfigBlockId() != 0)
        if (StorageResult deleted = m_store->DeleteBlock(source.GetConfigBlockId()); deleted != StorageResult::Ok)
            return deleted;
    for (std::uint32_t id : source.GetMetaData().GetBlockIds())
        if (StorageResult deleted = m_store->DeleteBlock(id); deleted != StorageResult::Ok)
            return deleted;
    return StorageResult::Ok;
}

void Trace::AddDetachedSignal(std::unique_ptr<Signal> signal) {
    TraceLock lock(*this);
    m_detachedSignals.push_back(std::move(signal));
}

Source* Trace::GetSource(std::uint32_t slot) {
    TraceLock lock(*this);
    if (!m_store->IsOpen() || slot >= m_sources.size())
        return nullptr;
    return m_sources[slot].get();
}

std::uint32_t Trace::GetSourceCount() {
    TraceLock lock(*this);
    return static_cast<std::uint32_t>(m_sources.size());
}

Signal* Trace::FindSignal(const SignalKey& key) {
    TraceLock lock(*this);
    Source* source = GetSource(key.SourceIndex);
    if (source == nullptr)
        return nullptr;
    Signal* signal = source->GetSignal(key.SignalIndex);
    if (signal == nullptr || signal->GetKey()->DirBlockId != key.DirBlockId)
        return nullptr;
    return signal;
}

StorageResult Trace::PurgeDetachedSignals(std::uint32_t& remaining) {
    TraceLock lock(*this);
    remaining = static_cast<std::uint32_t>(m_detachedSignals.size());
    if (remaining == 0)
        return StorageResult::Ok;
    std::uint32_t entries = 0;
    StorageResult deleted = m_detachedSignals.front()->DeleteBlocks(entries);
    // Only a signal whose last deletion succeeded is done; otherwise the next
    // step goes on where this one stopped.
    if (deleted == StorageResult::Ok && entries == 0) {
        --remaining;
        m_purgedSignals.push_back(std::move(m_detachedSignals.front()));
        m_detachedSignals.erase(m_detachedSignals.begin());
    }
    return deleted;
}

void Trace::SetErrorTolerant() { m_store->SetErrorTolerant(); }

void Trace::SetMemoryLimit(std::uint64_t bytes) { m_store->SetMemoryLimit(bytes); }

void Trace::GetStatistics(BlockManagerStatistics& statistics) { m_store->GetStatistics(statistics); }

}  // namespace DM
