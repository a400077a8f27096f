// The repairer's course through its phases, and phases 0, 1 and 4: finding
// the blocks of the damaged file and copying the sound ones.
#include "storage/repair/Repairer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

#include "platform/win32/handles.h"
#include "platform/win32/systemtime.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/File.h"
#include "storage/container/FileHeader.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Trace.h"

namespace {

// The moment on the steady clock since which a file of that identity has
// rested, as seen now: its last change, where the system's clock puts it in
// the past (no further back than the quiet period, all a repair waits for),
// else now.
std::chrono::steady_clock::time_point RestingSince(const std::optional<io::FileIdentity>& identity) {
    const auto now = std::chrono::steady_clock::now();
    FILETIME wallClock;
    GetSystemTimeAsFileTime(&wallClock);
    const std::uint64_t ticks = platform::FileTimeTicks(wallClock);
    if (!identity || identity->lastChange > ticks)
        return now;
    const std::chrono::microseconds age((ticks - identity->lastChange) / 10);  // ticks of 100 ns
    return now - std::min<std::chrono::steady_clock::duration>(age, IRepairJob::kSourceQuietPeriod);
}

// Blocks come back stored with Zstandard: the time compression keeps its
// delta coding over Zstandard, everything else becomes plain Zstandard.
std::uint32_t TargetCompression(std::uint32_t compression) {
    switch (compression) {
    case DM::kCompressionNone:
    case DM::kCompressionZstd:
    case DM::kCompressionTimeZstd:
        return compression;
    case DM::kCompressionTimeZlib:
    case DM::kCompressionTimeSnappy:
        return DM::kCompressionTimeZstd;
    default:  // zlib, Snappy, and the unknown id of an empty block
        return DM::kCompressionZstd;
    }
}

}  // namespace

bool CRepairer::IsTimeBlockType(std::uint32_t type) {
    return type == DM::kBlockTypeOwnTime || type == DM::kBlockTypeSharedTime || type == DM::kBlockTypeTimeBlockList;
}

CRepairer::CRepairer(std::uint32_t placeholderSampleSize)
    : CRepairer(placeholderSampleSize, std::make_unique<io::File>(), std::make_unique<io::File>()) {}

CRepairer::CRepairer(std::uint32_t placeholderSampleSize, std::unique_ptr<io::IFile> source,
                     std::unique_ptr<io::IFile> target)
    : m_placeholderSampleSize(placeholderSampleSize),
      m_source(std::move(source)),
      m_target(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(target)) {
    m_target.RegisterCompression(DM::kCompressionZstd, &m_encodeZstd);
    m_target.RegisterCompression(DM::kCompressionTimeZstd, &m_encodeTimeZstd);
    m_rebuiltTexts.sourceName = L"Source";
    m_rebuiltTexts.signalName = [](std::uint32_t number) { return L"Signal " + std::to_wstring(number); };
    m_rebuiltTexts.dataType = [](std::uint32_t, bool) { return 0u; };
    ResetState();
}

CRepairer::~CRepairer() = default;

void CRepairer::ResetState() {
    m_sourceLength = 0;
    m_sourcePath.clear();
    m_sourceIdentity.reset();
    m_sourceWritersKnown = true;
    m_committedCopies.clear();
    m_hasCommit = false;
    m_headerCommit.reset();
    m_highestSourceId = 0;
    m_liveCopies.clear();
    m_writtenFrom.clear();
    m_liveDirectories.clear();
    m_liveRecordCopies.clear();
    m_recordLists.clear();
    m_listedCopies.clear();
    m_recordsCutShort.clear();
    m_cutShort.reset();
    m_placedBefore.clear();
    m_unclaimed.clear();
    m_sharedTimeBlocks.clear();
    m_signalSamples.clear();
    m_sourceOf.clear();
    m_timeSharing.Clear();
    m_placing = false;
    m_placedShared.clear();
    m_unplaced = {};
    m_leftOut.clear();
    m_chunk.clear();
    m_chunkStart = 0;
    m_scanPosition = DM::FileHeader::kSize;  // no block starts inside the file header
    m_payload.clear();
    m_decoded.reset();
    m_phase = 0;
    m_stepCount = 0;
    m_phaseTotal = 0;
    m_queuedCopies.clear();
    m_nextCopy = m_queuedCopies.end();
    m_writtenBlocks.clear();
    m_walk = m_writtenBlocks.end();
    m_restoredTimeBlocks.clear();
    m_records.clear();
    m_directories.clear();
    m_directoriesToWrite.clear();
    m_fileTimeSpan = 0;
    m_layouts.clear();
    m_rebuiltDirectories.clear();
    m_loadableSources.clear();
    m_namedDirectories.clear();
    m_rebuiltSources.clear();
}

std::uint32_t CRepairer::Start(const wchar_t* sourcePath, const wchar_t* targetPath, HANDLE target) {
    auto closeTarget = [&] {
        if (target != INVALID_HANDLE_VALUE)
            CloseHandle(target);
    };
    if (m_source->IsOpen())
        m_source->Abort();
    if (m_target.IsOpen())
        m_target.Close(false);
    ResetState();
    io::FileException error;
    if (!m_source->OpenForReadingAlone(sourcePath, &error)) {
        closeTarget();
        return kSourceReadFailed;
    }
    m_sourceIdentity = m_source->GetIdentity();
    // A program that takes no part in the sharing (a copy coming in) is kept
    // out only by asking whether it may be writing the file: here, and again
    // before the repair takes the file's place (IsSourceUnchanged); one that
    // opens the file for each chunk it writes, by waiting for the file to
    // rest (HasSourceRested). Where the system cannot tell (another user's
    // file), the repair's file never takes the source's place
    // (CouldTellSourceWriters).
    std::optional<bool> beingWritten;
    if (m_sourceIdentity && io::IdentifyPath(sourcePath, &beingWritten) && beingWritten.value_or(false)) {
        m_source->Abort();
        closeTarget();
        return kSourceBeingWritten;
    }
    m_sourceWritersKnown = !m_sourceIdentity || beingWritten.has_value();
    m_sourcePath = sourcePath;
    m_sourceQuietSince = RestingSince(m_sourceIdentity);
    try {
        m_sourceLength = m_source->GetLength();
        ReadCommittedDirectory();
    } catch (io::FileException* exception) {
        delete exception;
        m_source->Abort();
        closeTarget();
        return kSourceReadFailed;
    }
    return Code(target != INVALID_HANDLE_VALUE ? m_target.Create(targetPath, target)
                                               : m_target.Open(targetPath, true, false));
}

// The directory that the source's header names, when header and directory
// are sound; anything less leaves the scan to find the blocks by itself.
void CRepairer::ReadCommittedDirectory() {
    DM::FileHeader header;
    m_source->Seek(0);
    if (m_source->Read(header.GetBytes(), DM::FileHeader::kSize) < DM::FileHeader::kSize ||
        !header.HasValidChecksum())
        return;
    if (std::none_of(DM::kTraceFileMagics.begin(), DM::kTraceFileMagics.end(),
                     [&](const std::string& magic) { return header.StartsWith(magic); }))
        return;
    // A file cut short keeps its header: the ids its records may still name.
    m_highestSourceId = header.GetHighestBlockId();
    std::uint64_t offset = header.GetDirectoryOffset();
    if (offset >= DM::FileHeader::kSize)
        m_headerCommit = DM::CommitName::Of(header);
    if (offset < DM::FileHeader::kSize || offset >= m_sourceLength || !CheckBlockHeader(offset) ||
        m_header.mark != DM::BlockHeader::kLiveMark || m_header.id != DM::BlockFile::kDirectoryId ||
        m_header.type != DM::kBlockTypeDirectory)
        return;
    std::optional<DM::BlockDirectory> directory = DM::BlockDirectory::Decode(m_decoded->GetData(), m_decoded->GetSize());
    if (!directory)
        return;
    std::map<std::uint32_t, std::uint64_t> copies;
    for (const DM::DirectoryEntry& entry : directory->blocks) {
        if (entry.id == 0 || entry.id > header.GetHighestBlockId() || entry.offset < DM::FileHeader::kSize ||
            entry.offset >= m_sourceLength)
            return;
        copies[entry.id] = entry.offset;
    }
    m_committedCopies = std::move(copies);
    m_hasCommit = true;
}

bool CRepairer::IsSourceUnchanged() const {
    if (!m_sourceIdentity)
        return !m_sourcePath.empty();
    std::optional<bool> beingWritten;
    return io::IdentifyPath(m_sourcePath.c_str(), &beingWritten) == m_sourceIdentity &&
           !beingWritten.value_or(false);
}

bool CRepairer::HasSourceRested() const {
    return !m_sourceIdentity || std::chrono::steady_clock::now() - m_sourceQuietSince >= kSourceQuietPeriod;
}

std::uint32_t CRepairer::Close() {
    if (m_source->IsOpen())
        m_source->Abort();  // read only: nothing to report
    return Code(m_target.Close(false));
}

std::uint32_t CRepairer::Step(int& percent) {
    if (!m_source->IsOpen() || !m_target.IsOpen())
        return Code(DM::StorageResult::InvalidCall);
    for (;;) {
        std::uint32_t result = 0;
        switch (m_phase) {
        case 0: result = ScanFile(percent); break;
        case 1: result = CopyQueuedBlocks(percent); break;
        case 2: result = CollectTimeBlocks(percent); break;
        case 3: result = GroupDataBlocks(percent); break;
        case 4: result = DeleteOrphanedRestoredBlocks(percent); break;
        case 5: result = RebuildDirectories(percent); break;
        case 6: result = RewriteMetaData(percent); break;
        default: return Code(DM::StorageResult::InvalidCall);
        }
        if (result != kRepairComplete)
            return result;
        ++m_phase;  // past 6: the repair is over, and further steps are invalid
        if (m_phase > 6)
            return kRepairComplete;
        if (std::uint32_t begun = BeginPhase(); begun != 0)
            return begun;
    }
}

std::uint32_t CRepairer::BeginPhase() {
    m_stepCount = 0;
    m_walk = m_writtenBlocks.begin();
    m_phaseTotal = m_writtenBlocks.size();
    if (m_phase == 1) {
        // The blocks the repair makes get ids that no surviving record names
        // for a block the damage took.
        m_target.ReserveIdsUpTo(m_highestSourceId);
        if (!m_hasCommit) {
            std::uint32_t taken = m_headerCommit ? TakeRecordsOfHeaderCommit() : TakeWholeLiveDirectory();
            if (taken == 0 && !m_hasCommit && !m_headerCommit)
                taken = LeaveOutRecordsCutShort();
            if (taken != 0)
                return taken;
        }
        m_nextCopy = m_queuedCopies.begin();
        m_phaseTotal = m_listedCopies.size() + m_queuedCopies.size();
    } else if (m_phase == 4) {
        m_phaseTotal = m_restoredTimeBlocks.size();
    } else if (m_phase == 5) {
        // Every directory block found, and the directories that only data
        // blocks still name: a signal whose directory block was lost gets a
        // new one, unless its id now names another kind of block.
        m_directoriesToWrite.clear();
        for (const auto& [id, type] : m_writtenBlocks)
            if (type == DM::kBlockTypeSignalDirectory)
                m_directoriesToWrite.push_back(id);
        for (const auto& [id, records] : m_directories)
            if (!m_writtenBlocks.contains(id))
                m_directoriesToWrite.push_back(id);
        m_phaseTotal = m_directoriesToWrite.size();
        // The time the file's pairs cover, which bounds the samples a signal
        // can have lost.
        std::int64_t earliest = DM::kGapFlag;
        std::int64_t latest = 0;
        for (const auto& [id, records] : m_directories)
            for (const auto& [index, record] : records)
                if (record.firstTime >= 0 && record.lastTime >= record.firstTime) {
                    earliest = std::min(earliest, record.firstTime);
                    latest = std::max(latest, record.lastTime);
                }
        m_fileTimeSpan = latest > earliest ? latest - earliest : 0;
        CompleteSampleLayouts();  // for the signals that only placement gave pairs
    }
    return 0;
}

int CRepairer::Percent(int base, int span) const {
    if (m_phaseTotal == 0)
        return base + span;
    std::uint64_t done = std::min<std::uint64_t>(m_stepCount, m_phaseTotal);
    return base + static_cast<int>(span * done / m_phaseTotal);
}

bool CRepairer::NextWalkedBlock(int& percent, int base, int span, std::uint32_t& id, std::uint32_t& type) {
    if (m_walk == m_writtenBlocks.end())
        return false;
    std::tie(id, type) = *m_walk++;
    ++m_stepCount;
    percent = Percent(base, span);
    return true;
}

// ---- Phase 0: the scan -----------------------------------------------------------

std::uint32_t CRepairer::ScanFile(int& percent) {
    std::uint32_t result = 0;
    try {
        result = ScanChunk();
    } catch (io::FileException* exception) {
        delete exception;
        return kSourceReadFailed;
    }
    std::uint64_t read = std::min(m_chunkStart + m_chunk.size(), m_sourceLength);
    percent = m_sourceLength == 0 ? 70 : static_cast<int>(70 * read / m_sourceLength);
    return result;
}

// Looks for the next sound block within the chunk, reading the next chunk
// when this one is used up; a block found ends the step.
std::uint32_t CRepairer::ScanChunk() {
    std::uint64_t chunkEnd = m_chunkStart + m_chunk.size();
    if (m_scanPosition >= chunkEnd) {
        m_chunk.resize(kChunkSize);
        m_source->Seek(m_scanPosition);
        std::uint32_t got = m_source->Read(m_chunk.data(), kChunkSize);
        m_chunk.resize(got);
        m_chunkStart = m_scanPosition;
        chunkEnd = m_chunkStart + got;
        if (got == 0)
            return kRepairComplete;
    }
    for (std::uint64_t at = m_scanPosition; at < chunkEnd; ++at) {
        std::uint8_t first = m_chunk[at - m_chunkStart];
        if (first != DM::BlockHeader::kLiveMarkFirstByte && first != DM::BlockHeader::kDeletedMarkFirstByte)
            continue;
        if (!CheckBlockHeader(at)) {
            NoteRecordCutShort(at);
            continue;
        }
        m_scanPosition = at + m_header.GetExtent();
        m_highestSourceId = std::max(m_highestSourceId, m_header.id);
        // The container's own directory never comes back: its id is no block's.
        if (m_header.id == DM::BlockFile::kDirectoryId || m_header.type == DM::kBlockTypeDirectory) {
            NoteLiveDirectory();
            return 0;
        }
        if (m_header.type == DM::kBlockTypeSignalDirectory)
            NoteDirectoryCopy();
        if (m_header.mark == DM::BlockHeader::kDeletedMark) {
            QueueCopy(at);
            return 0;
        }
        if (!m_hasCommit) {
            m_liveCopies.push_back({at, m_header.id});
            m_writtenFrom[m_header.id] = at;
            if (m_header.type == DM::kBlockTypeXml)
                m_liveRecordCopies[m_header.id].push_back(at);
        }
        // With a commit, a copy it does not list is older or newer than the
        // commit: a save cut short, or one replaced since.
        if (m_hasCommit) {
            auto listed = m_committedCopies.find(m_header.id);
            if (listed == m_committedCopies.end() || listed->second != at) {
                QueueCopy(at);
                return 0;
            }
        }
        return WriteFoundBlock(false);
    }
    m_scanPosition = chunkEnd;
    return 0;
}

// A live directory block of a file whose header names no sound one: the
// directory of a commit whose header did not reach the disk whole, or of the
// commit before it, or a commit's list of records (RecordList.h).
void CRepairer::NoteLiveDirectory() {
    if (m_hasCommit || m_header.mark != DM::BlockHeader::kLiveMark || m_header.id != DM::BlockFile::kDirectoryId ||
        m_header.type != DM::kBlockTypeDirectory)
        return;
    std::optional<DM::BlockDirectory> directory = DM::BlockDirectory::Decode(m_decoded->GetData(), m_decoded->GetSize());
    if (!directory)
        return;
    if (std::optional<DM::RecordList> list = DM::RecordList::From(*directory))
        m_recordLists.push_back(std::move(*list));
    m_liveDirectories.push_back({std::move(directory->blocks)});
}

// Every copy of a signal directory, live or deleted, tells where its data
// blocks stand among the signal's samples, and which time blocks it uses.
void CRepairer::NoteDirectoryCopy() {
    DM::SignalDirectoryView entries(m_decoded->GetData(), m_decoded->GetSize());
    for (std::uint32_t k = 0; k < entries.GetEntryCount(); ++k) {
        DM::SignalDirectoryEntry entry = entries[k];
        m_timeSharing.NoteUse(m_header.id, entry.timeBlockId);
        if (entry.dataBlockId == 0 || entry.firstIndex < 0)
            continue;
        auto [known, added] = m_placedBefore.try_emplace(
            entry.dataBlockId, PlacedBefore{entry.firstIndex, entry.firstTime, entry.timeBlockId, false});
        if (!added && (known->second.firstIndex != entry.firstIndex || known->second.firstTime != entry.firstTime))
            known->second.contradicted = true;
    }
}

// Queues the block just tested as a copy to take where no better one is found.
void CRepairer::QueueCopy(std::uint64_t offset) {
    std::uint64_t preference = m_header.type == DM::kBlockTypeXml ? offset : m_header.rawSize;
    m_queuedCopies.insert({m_header.id, offset, preference});
}

// Tests the block header at position of the source and decodes its payload
// into m_decoded; damaged headers and payloads fail the test, and so does a
// block with neither mark unless anyMark is set (a copy whose mark its file
// took away when it gave it up). A sound header whose block the end of the
// file cuts short is kept in m_cutShort.
bool CRepairer::CheckBlockHeader(std::uint64_t position, bool anyMark) {
    m_cutShort.reset();
    std::uint8_t bytes[DM::BlockHeader::kSize];
    std::uint32_t got = 0;
    ReadSourceBytes(position, bytes, DM::BlockHeader::kSize, got);
    if (got < DM::BlockHeader::kSize)
        return false;
    std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(bytes);
    const bool marked = header && (header->mark == DM::BlockHeader::kLiveMark ||
                                   header->mark == DM::BlockHeader::kDeletedMark);
    if (!header || (!marked && !anyMark))
        return false;
    // A payload beyond the end of the file is never read (nor allocated), nor
    // a container directory larger than the file could need.
    if (position > m_sourceLength || header->GetExtent() > m_sourceLength - position) {
        m_cutShort = header;
        return false;
    }
    if (header->type == DM::kBlockTypeDirectory && header->rawSize > DM::BlockDirectory::MostRawSizeFor(m_sourceLength))
        return false;
    m_payload.resize(header->storedSize);
    ReadSourceBytes(position + DM::BlockHeader::kSize, m_payload.data(), header->storedSize, got);
    if (got < header->storedSize)
        return false;
    auto decoded = std::make_unique<DM::BlockData>(header->type, TargetCompression(header->compression));
    decoded->SetId(header->id);
    if (header->rawSize != 0) {
        DM::ICompression* codec = FindDecoder(header->compression);
        if (codec == nullptr ||
            codec->GetMaxDecompressedSize(m_payload.data(), header->storedSize) < header->rawSize)
            return false;
        if (!codec->Decompress(decoded->Resize(header->rawSize), header->rawSize, m_payload.data(),
                               header->storedSize))
            return false;
    }
    m_header = *header;
    m_decoded = std::move(decoded);
    return true;
}

// Bytes of the source from position on: from the chunk as far as it holds
// them, the rest from the file.
void CRepairer::ReadSourceBytes(std::uint64_t position, std::uint8_t* out, std::uint32_t count,
                                std::uint32_t& got) {
    got = 0;
    if (count == 0)
        return;  // out may be null then
    std::uint64_t chunkEnd = m_chunkStart + m_chunk.size();
    if (position >= m_chunkStart && position < chunkEnd) {
        got = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, chunkEnd - position));
        std::memcpy(out, m_chunk.data() + (position - m_chunkStart), got);
    }
    if (got < count) {
        m_source->Seek(position + got);
        got += m_source->Read(out + got, count - got);
    }
}

DM::ICompression* CRepairer::FindDecoder(std::uint32_t compression) {
    DM::ICompression* decoders[] = {&m_decodeNone,   &m_decodeZlib, &m_decodeTimeZlib, &m_decodeSnappy,
                                    &m_decodeTimeSnappy, &m_decodeZstd, &m_decodeTimeZstd};
    return compression < std::size(decoders) ? decoders[compression] : nullptr;
}

// Writes the block just decoded into the target under its own id.
std::uint32_t CRepairer::WriteFoundBlock(bool restored) {
    m_writtenBlocks[m_decoded->GetId()] = m_decoded->GetType();
    if (restored && IsTimeBlockType(m_decoded->GetType()))
        m_restoredTimeBlocks.insert(m_decoded->GetId());
    return Code(m_target.WriteBlock(*m_decoded));
}

// ---- Phase 1: deleted copies -------------------------------------------------------

std::uint32_t CRepairer::CopyQueuedBlocks(int& percent) {
    std::optional<std::uint64_t> offset;
    bool restored = false;
    if (m_stepCount < m_listedCopies.size()) {
        offset = m_listedCopies[m_stepCount];
    } else if (m_nextCopy != m_queuedCopies.end()) {
        QueuedCopy copy = *m_nextCopy++;
        if (!m_writtenBlocks.contains(copy.id))  // else a live copy, or a larger deleted one, came back already
            offset = copy.offset;
        restored = true;
    } else {
        return kRepairComplete;
    }
    ++m_stepCount;
    percent = Percent(70, 5);
    if (!offset)
        return 0;
    m_chunk.clear();  // read from the file alone
    m_chunkStart = 0;
    try {
        // A copy the last commit lists counts whatever its mark (ListsWholeCopies).
        if (!CheckBlockHeader(*offset, !restored))
            return kSourceReadFailed;  // it passed the scan: the file changed under us
    } catch (io::FileException* exception) {
        delete exception;
        return kSourceReadFailed;
    }
    return WriteFoundBlock(restored);
}

// ---- Phase 4: restored time blocks that nothing uses --------------------------------

std::uint32_t CRepairer::DeleteOrphanedRestoredBlocks(int& percent) {
    if (m_restoredTimeBlocks.empty())
        return kRepairComplete;
    std::uint32_t id = *m_restoredTimeBlocks.begin();
    m_restoredTimeBlocks.erase(m_restoredTimeBlocks.begin());
    ++m_stepCount;
    percent = Percent(85, 5);
    return DeleteWrittenBlock(id);
}

std::uint32_t CRepairer::DeleteWrittenBlock(std::uint32_t id) {
    auto written = m_writtenBlocks.find(id);
    if (written == m_writtenBlocks.end())
        return 0;
    if (written == m_walk)
        ++m_walk;
    m_writtenBlocks.erase(written);
    return Code(m_target.DeleteBlock(id));
}

std::unique_ptr<IRepairJob> MakeRepairJob(std::uint32_t placeholderSampleSize) {
    return std::make_unique<CRepairer>(placeholderSampleSize);
}
