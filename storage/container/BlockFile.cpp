#include "storage/container/BlockFile.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/win32/handles.h"
#include "storage/common/LittleEndian.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/File.h"

namespace DM {

namespace {

// Lowers a counter read from the file without wrapping below zero.
std::uint64_t LowerBy(std::uint64_t counter, std::uint64_t amount) {
    return counter > amount ? counter - amount : 0;
}

}  // namespace

BlockFile::BlockFile(std::vector<std::string> magics, std::string version)
    : BlockFile(std::move(magics), std::move(version), std::make_unique<io::File>()) {}

BlockFile::BlockFile(std::vector<std::string> magics, std::string version, std::unique_ptr<io::IFile> file)
    : m_magics(std::move(magics)), m_version(std::move(version)), m_file(std::move(file)) {
    RegisterCompression(kCompressionNone, &m_noCompression);
    RegisterCompression(kCompressionZlib, &m_zlib);
    RegisterCompression(kCompressionZstd, &m_zstd);
    RegisterCompression(kCompressionSnappy, &m_snappy);
}

BlockFile::~BlockFile() {
    if (IsOpen())
        Close(false);
}

// ---- Opening and closing ---------------------------------------------------

StorageResult BlockFile::Open(const wchar_t* path, bool create, bool readOnly) {
    return OpenOrCreate(path, create, readOnly, INVALID_HANDLE_VALUE);
}

StorageResult BlockFile::Create(const wchar_t* path, HANDLE made) { return OpenOrCreate(path, true, false, made); }

StorageResult BlockFile::OpenOrCreate(const wchar_t* path, bool create, bool readOnly, HANDLE made) {
    std::unique_lock gate(m_readGate);
    m_path.clear();
    if (!path || IsOpen() || (create && readOnly) || m_magics.empty()) {
        if (made != INVALID_HANDLE_VALUE)
            CloseHandle(made);
        return StorageResult::InvalidCall;
    }
    StorageResult result = made != INVALID_HANDLE_VALUE ? AdoptFile(made) : OpenFile(path, create, readOnly);
    if (result != StorageResult::Ok)
        return result;
    ClearIndex();
    ForgetLength();
    m_blocksEnd.reset();
    try {
        if (create)
            InitializeNewFile();
        else
            result = LoadExistingFile();
    } catch (io::FileException* exception) {
        result = KeepError(exception);
    }
    if (result != StorageResult::Ok) {
        m_file->Abort();
        ClearIndex();
        return result;
    }
    m_path = path;
    NoteLeftAs();
    return StorageResult::Ok;
}

StorageResult BlockFile::OpenFile(const wchar_t* path, bool create, bool readOnly) {
    m_readOnly = readOnly;
    m_readOnlyForSharing = false;
    io::FileException failure;
    bool opened = m_file->Open(path, create, readOnly, &failure);
    // A file that may not be written is still worth reading. Not so a new
    // one: creating truncates, which a reader has no business doing.
    if (!opened && !readOnly && !create &&
        (failure.code == io::FileResult::AccessDenied || failure.code == io::FileResult::SharingViolation)) {
        m_readOnly = true;
        m_readOnlyForSharing = failure.code == io::FileResult::SharingViolation;
        opened = m_file->Open(path, create, true, &failure);
    }
    if (opened)
        return StorageResult::Ok;
    m_lastErrorText = failure.message;
    // Another program holds the file open for writing: nothing is wrong with
    // the file, and only that program can give it free.
    return failure.code == io::FileResult::SharingViolation ? StorageResult::InUse : StorageResult::IoException;
}

StorageResult BlockFile::AdoptFile(HANDLE made) {
    m_readOnly = false;
    m_readOnlyForSharing = false;
    if (m_file->Adopt(made))
        return StorageResult::Ok;
    CloseHandle(made);
    return StorageResult::InvalidCall;
}

void BlockFile::InitializeNewFile() {
    {
        CriticalSectionLock lock(m_idLock);
        m_header.Clear();
        m_header.SetMagicAndVersion(m_magics.front(), m_version);
        m_header.UpdateChecksum();
        m_committedHeader = m_header;
    }
    m_file->Write(m_header.GetBytes(), FileHeader::kSize);
}

StorageResult BlockFile::LoadExistingFile() {
    {
        CriticalSectionLock lock(m_idLock);
        m_header.Clear();
        if (m_file->Read(m_header.GetBytes(), FileHeader::kSize) < FileHeader::kSize)
            return StorageResult::NotTraceFile;
    }
    if (!m_header.HasValidChecksum()) {
        // A header of ours that an interrupted write left damaged: the blocks
        // behind it are as sound as before, and a repair finds them.
        return AcceptMagic() == StorageResult::Ok ? StorageResult::Corrupt : StorageResult::NotTraceFile;
    }
    if (StorageResult accepted = AcceptMagic(); accepted != StorageResult::Ok)
        return accepted;
    m_committedHeader = m_header;
    // 0 means never committed: created and not closed, or left open by a
    // writer that clears the offset while it writes. Any other offset inside
    // the header is no directory either.
    std::uint64_t directoryOffset = m_header.GetDirectoryOffset();
    if (directoryOffset < FileHeader::kSize)
        return StorageResult::Corrupt;

    if (StorageResult bounded = CheckDirectorySize(directoryOffset); bounded != StorageResult::Ok)
        return bounded;
    BlockData directory(kBlockTypeDirectory, kCompressionZstd);
    std::uint64_t directoryExtent = 0;
    if (StorageResult read = ReadBlockAt(directoryOffset, kDirectoryId, directory, &directoryExtent);
        read != StorageResult::Ok)
        return read;
    if (StorageResult parsed = ReadDirectory(directory, directoryOffset, directoryOffset + directoryExtent);
        parsed != StorageResult::Ok)
        return parsed;
    // The directory stays where it is, as the last commit: opening changes
    // nothing the last commit uses (at most the marks of copies in its free
    // space), so a failed or interrupted open cannot harm it.
    m_committedDirectory = FreeArea{directoryOffset, directoryExtent};
    if (m_readOnly) {
        m_blocksEnd = directoryOffset;  // the directory stays in place behind the blocks
        return StorageResult::Ok;
    }
    m_liveOffsets.insert(directoryOffset);
    TakeSpaceBehindDirectory(directoryOffset + directoryExtent);
    // Longer than its directory: a writer may have left copies that no
    // commit lists live in the free space (BlockFileStaleCopies.cpp).
    m_mayHoldUnlistedCopies = KnownLength() > directoryOffset + directoryExtent;
    if (m_mayHoldUnlistedCopies)
        MarkUnlistedCopies();
    return StorageResult::Ok;
}

// Bytes behind the directory that nothing listed reaches into (what a writer
// that did not commit them, or a recorder that preallocates, left there)
// are free space: reused for blocks and cut off at the next commit, never
// before, so that an open leaves the file as it found it.
void BlockFile::TakeSpaceBehindDirectory(std::uint64_t directoryEnd) {
    std::uint64_t length = LearnLength();
    if (directoryEnd >= length)
        return;
    bool listedBehind = !m_liveOffsets.empty() && *m_liveOffsets.rbegin() >= directoryEnd;
    if (std::optional<FreeArea> last = m_freeAreas.GetLast(); last && last->offset >= directoryEnd)
        listedBehind = true;
    if (listedBehind)
        return;
    m_freeAreas.Add({directoryEnd, length - directoryEnd});
    m_header.SetFreeBytes(m_header.GetFreeBytes() + (length - directoryEnd));
}

// A directory that claims to list more than the file can hold is corrupt
// before anything is decoded or allocated for it.
StorageResult BlockFile::CheckDirectorySize(std::uint64_t directoryOffset) {
    std::optional<BlockHeader> header = ReadListedHeader(directoryOffset, kDirectoryId);
    if (!header)
        return StorageResult::Corrupt;
    return header->rawSize <= BlockDirectory::MostRawSizeFor(KnownLength()) ? StorageResult::Ok
                                                                            : StorageResult::Corrupt;
}

StorageResult BlockFile::AcceptMagic() const {
    for (const std::string& magic : m_magics) {
        if (magic.size() == 6 && m_header.StartsWith(magic))
            return m_header.HasVersionAbove(m_version) ? StorageResult::NewerVersion : StorageResult::Ok;
        if (magic.size() == 8 && m_header.StartsWith(magic))
            return StorageResult::Ok;  // the old 8-character magic carries its version
    }
    return StorageResult::NotTraceFile;
}

StorageResult BlockFile::ReadDirectory(const BlockData& directory, std::uint64_t directoryOffset,
                                      std::uint64_t directoryEnd) {
    ClearIndex();
    if (directory.GetId() != 0 || directory.GetType() != kBlockTypeDirectory)
        return StorageResult::Corrupt;
    std::optional<BlockDirectory> contents = BlockDirectory::Decode(directory.GetData(), directory.GetSize());
    if (!contents)
        return StorageResult::Corrupt;
    std::uint32_t highestId = m_header.GetHighestBlockId();
    for (const DirectoryEntry& entry : contents->blocks) {
        if (entry.id == 0 || entry.id > highestId)
            return StorageResult::Corrupt;
        m_blocks[entry.id] = entry.offset;  // a repeated id takes the later offset
    }
    for (const auto& [id, offset] : m_blocks)
        m_liveOffsets.insert(offset);
    for (const FreeArea& area : contents->freeAreas) {
        if (!m_freeAreas.Add(area))
            return StorageResult::Corrupt;
    }
    return CheckLayout(directoryOffset, directoryEnd);
}

StorageResult BlockFile::CheckLayout(std::uint64_t directoryOffset, std::uint64_t directoryEnd) {
    // Blocks and free areas must lie inside the file behind its header without
    // sharing a byte, with each other or with the directory; a block takes at
    // least its header.
    struct Span {
        std::uint64_t offset;
        std::uint64_t end;
    };
    std::vector<Span> spans;
    spans.reserve(m_blocks.size() + m_freeAreas.GetCount() + 1);
    for (const auto& [id, offset] : m_blocks)
        spans.push_back({offset, offset + BlockHeader::kSize});
    for (const FreeArea& area : m_freeAreas.InOffsetOrder())
        spans.push_back({area.offset, area.End()});
    spans.push_back({directoryOffset, directoryEnd});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
    std::uint64_t usedUpTo = FileHeader::kSize;
    for (const Span& span : spans) {
        if (span.offset < usedUpTo)
            return StorageResult::Corrupt;
        usedUpTo = span.end;
    }
    return usedUpTo <= std::max(KnownLength(), directoryEnd) ? StorageResult::Ok : StorageResult::Corrupt;
}

StorageResult BlockFile::Close(bool abandon) {
    std::unique_lock gate(m_readGate);
    if (!IsOpen())
        return StorageResult::InvalidCall;
    // Abandoned, the file keeps the state of its last commit.
    StorageResult result = m_readOnly || abandon ? StorageResult::Ok : CommitGated();
    try {
        m_file->Close();
    } catch (io::FileException* exception) {
        StorageResult failure = KeepError(exception);
        m_file->Abort();
        if (result == StorageResult::Ok)
            result = failure;
    }
    ClearIndex();
    ForgetLength();
    return result;
}

// ---- Committing --------------------------------------------------------------

StorageResult BlockFile::Commit() {
    std::unique_lock gate(m_readGate);
    return CommitGated();
}

StorageResult BlockFile::CommitGated() {
    if (!IsOpen() || m_readOnly)
        return StorageResult::InvalidCall;
    if (m_committedDirectory && !m_changedSinceCommit)
        return StorageResult::Ok;
    // After a failed flush the system may have dropped written bytes that it
    // no longer reports: no later commit may name them.
    if (m_flushFailed)
        return StorageResult::IoException;
    return WriteAsLeft(true, [&] {
        try {
            return CommitChanges();
        } catch (io::FileException* exception) {
            return KeepError(exception);
        }
    });
}

void BlockFile::FlushFile() {
    try {
        m_file->Flush();
    } catch (io::FileException*) {
        m_flushFailed = true;
        throw;
    }
}

// Every block is on the disk before the directory that lists it, and the
// directory before the header that names it: the header, rewritten in place,
// is the one point at which the file passes from one state to the next.
StorageResult BlockFile::CommitChanges() {
    // Free space at the end of the file is no part of the last commit, nor
    // are the copies whose marks are owed.
    CutFreeTail();
    WriteOwedMarks(std::numeric_limits<std::uint64_t>::max());
    DirectoryPlan plan;
    if (StorageResult planned = PlanDirectory(plan); planned != StorageResult::Ok)
        return planned;
    const FreeArea written = plan.written;
    FileHeader& header = plan.header;
    header.SetMagicAndVersion(m_magics.front(), m_version);
    header.SetDirectoryOffset(written.offset);
    header.UpdateChecksum();

    const std::uint64_t lengthBefore = KnownLength();
    bool padded = false;
    std::optional<FreeArea> recordList;
    try {
        // The list first, then the marks that make its copies live.
        recordList = WriteRecordList(header, written.offset);
        ShowHiddenCopies();
        m_file->Seek(written.offset);
        m_file->Write(m_staging.GetData(), m_staging.GetSize());
        ForgetOwedMarks(written.offset, written.End());
        m_knownLength = std::max(lengthBefore, written.End());
        // Until the marks after the header are written, the file is longer
        // than the new directory.
        if (*m_knownLength <= written.End() && MarksAfterHeader(plan.released, written, recordList))
            padded = LengthenBy1(written.End());
        FlushFile();
    } catch (io::FileException*) {
        if (recordList)  // of a commit that never was
            m_owedMarks[recordList->offset] = kDirectoryCopy;
        // Nothing names these bytes: what the write added to the file goes
        // again where the file can, the rest stays free.
        try {
            if (written.End() > lengthBefore)
                m_file->SetLength(std::max(written.offset, lengthBefore));
        } catch (io::FileException* ignored) {
            delete ignored;
        }
        throw;
    }

    try {
        WriteHeader(header, written);
    } catch (io::FileException*) {
        if (padded) {
            m_freeAreas.AddJoined({written.End(), 1});
            m_header.SetFreeBytes(m_header.GetFreeBytes() + 1);
        }
        if (recordList)  // of a state that no header names
            m_owedMarks[recordList->offset] = kDirectoryCopy;
        throw;
    }

    // Committed: what only the old state used is free now.
    {
        CriticalSectionLock lock(m_idLock);
        std::uint32_t highestId = m_header.GetHighestBlockId();  // ids issued meanwhile stay issued
        m_header = header;
        m_header.SetHighestBlockId(std::max(highestId, header.GetHighestBlockId()));
    }
    m_committedHeader = header;
    m_freeAreas = std::move(plan.listed);
    m_committedDirectory = written;
    m_liveOffsets.insert(written.offset);
    m_retiredCopies.clear();
    m_recordsWritten.clear();
    m_uncommittedCopies.clear();
    m_changedSinceCommit = false;
    for (const FreeArea& area : plan.released)
        m_liveOffsets.erase(area.offset);
    // The copies given up are marked before anything is cut off, and those
    // whose mark could not be written before are marked again: until every
    // one is marked, the file stays longer than its directory.
    for (const FreeArea& area : plan.released)
        if (area.offset < written.offset)
            OweMark(area.offset);
    if (recordList)
        m_owedMarks[recordList->offset] = kDirectoryCopy;
    WriteOwedMarks(written.offset);
    const bool allMarked = m_owedMarks.empty() || m_owedMarks.begin()->first >= written.offset;
    bool cut = CutBehindDirectory(written, allMarked ? 0 : 1);
    for (const FreeArea& area : plan.released) {
        if (area.offset < written.offset || m_writtenElsewhere)
            continue;
        if (cut)
            m_givenUpCopies.erase(area.offset);  // cut off with the end of the file
        else
            WriteDeletedMark(area.offset);
    }
    m_mayHoldUnlistedCopies = !cut || !m_owedMarks.empty();
    return StorageResult::Ok;
}

// The directory of the state the file holds now, placed (PlaceDirectory)
// with the copies the last commit lists and no longer needs as obstacles.
StorageResult BlockFile::PlanDirectory(DirectoryPlan& plan) {
    plan.released = m_retiredCopies;
    if (m_committedDirectory)
        plan.released.push_back(*m_committedDirectory);
    FreeAreaList freeAfter = m_freeAreas;
    for (const FreeArea& area : plan.released)
        freeAfter.AddJoined(area);
    {
        CriticalSectionLock lock(m_idLock);
        IssueCommitId();
        plan.header = m_header;
    }
    return PlaceDirectory(plan.released, freeAfter, plan.header, plan.listed, plan.written);
}

// Chooses where the new directory goes and encodes it into the staging
// buffer: the nearest place behind every block of the new state, clear of
// the old directory and the copies the old state lists (the old commit must
// stay whole until the header names the new one), so that what lies behind
// the new directory can be cut off once it is committed. Nothing listed lies
// behind it: a writer that cuts the file at its directory when it opens it
// cuts off nothing listed. listed gets the free areas the directory lists;
// header the free and abandoned bytes that go with them.
StorageResult BlockFile::PlaceDirectory(const std::vector<FreeArea>& released, const FreeAreaList& freeAfter,
                                        FileHeader& header, FreeAreaList& listed, FreeArea& written) {
    std::vector<FreeArea> obstacles = released;
    std::sort(obstacles.begin(), obstacles.end(),
              [](const FreeArea& a, const FreeArea& b) { return a.offset < b.offset; });
    const std::uint64_t blocksEnd = ListedBlocksEnd(released);
    std::vector<std::uint64_t> candidates{blocksEnd};
    for (const FreeArea& obstacle : obstacles)
        if (obstacle.End() > blocksEnd)
            candidates.push_back(obstacle.End());
    std::sort(candidates.begin(), candidates.end());

    const std::uint64_t abandonedBefore = header.GetAbandonedBytes();
    std::uint64_t needed = 0;  // the last encoded size: no smaller room is tried
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::uint64_t at = candidates[k];
        std::optional<std::uint64_t> room = RoomAt(at, obstacles);
        bool last = k + 1 == candidates.size();
        if (!room || (!last && *room < needed))
            continue;
        listed = freeAfter.Below(at);
        std::uint64_t abandoned = abandonedBefore;
        while (listed.GetCount() > kMaxFreeAreas)
            abandoned += listed.RemoveSmallest().size;
        if (StorageResult encoded = EncodeDirectory(listed); encoded != StorageResult::Ok)
            return encoded;
        needed = m_staging.GetSize();
        if (needed > *room && !last)
            continue;
        std::uint64_t free = abandoned;
        for (const FreeArea& area : listed.InOffsetOrder())
            free += area.size;
        header.SetAbandonedBytes(abandoned);
        header.SetFreeBytes(free);
        written = {at, needed};
        return StorageResult::Ok;
    }
    return StorageResult::InvalidCall;  // the last candidate lies behind every obstacle and always has room
}

// The bytes free for the directory from offset on up to the next obstacle
// (obstacles in offset order, apart); nothing when offset lies inside one.
std::optional<std::uint64_t> BlockFile::RoomAt(std::uint64_t offset, const std::vector<FreeArea>& obstacles) {
    auto next = std::partition_point(obstacles.begin(), obstacles.end(),
                                     [&](const FreeArea& obstacle) { return obstacle.End() <= offset; });
    if (next == obstacles.end())
        return std::numeric_limits<std::uint64_t>::max();
    if (next->offset <= offset)
        return std::nullopt;
    return next->offset - offset;
}

// The end of the block of the new state that lies last in the file (the
// header's end for a file without blocks). Every live offset is a block of
// the new state or a copy the old state lists.
std::uint64_t BlockFile::ListedBlocksEnd(const std::vector<FreeArea>& released) {
    absl::btree_set<std::uint64_t> old;
    for (const FreeArea& area : released)
        old.insert(area.offset);
    for (auto it = m_liveOffsets.rbegin(); it != m_liveOffsets.rend(); ++it) {
        if (old.contains(*it))
            continue;
        std::uint8_t bytes[BlockHeader::kSize];
        m_file->Seek(*it);
        std::optional<BlockHeader> header;
        if (m_file->Read(bytes, BlockHeader::kSize) == BlockHeader::kSize)
            header = BlockHeader::Decode(bytes);
        // A header that does not read leaves nothing to go by but the file's end.
        return header ? *it + header->GetExtent() : LearnLength();
    }
    return FileHeader::kSize;
}

StorageResult BlockFile::EncodeDirectory(const FreeAreaList& freeAreas) {
    BlockDirectory contents;
    contents.blocks.reserve(m_blocks.size());
    for (const auto& [id, offset] : m_blocks)
        contents.blocks.push_back({id, offset});
    contents.freeAreas.assign(freeAreas.InOffsetOrder().begin(), freeAreas.InOffsetOrder().end());
    BlockData directory(kBlockTypeDirectory, kCompressionZstd);
    contents.EncodeInto(directory);
    return EncodeBlock(directory);
}

// Gives what lies behind the committed directory back to the file system:
// the old state's copies there, and free space; keep bytes behind it stay,
// as free space. Where the file cannot be cut, those bytes stay free space
// (as an open takes them too); where another program lengthened it, they
// stay as that program wrote them, and nothing more is written. Whether it
// was cut.
bool BlockFile::CutBehindDirectory(const FreeArea& directory, std::uint64_t keep) {
    const std::uint64_t end = directory.End() + keep;
    try {
        // Longer than this object's writes made it: another program wrote
        // behind them while the commit ran, and its bytes stay.
        const std::uint64_t made = KnownLength();
        const std::uint64_t length = LearnLength();
        if (length > made) {
            m_writtenElsewhere = true;
            return false;
        }
        if (length != end)
            SetLengthTo(end);
        if (keep != 0) {
            m_freeAreas.Add({directory.End(), keep});
            m_header.SetFreeBytes(m_header.GetFreeBytes() + keep);
        }
        return true;
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
    }
    try {
        std::uint64_t length = LearnLength();
        if (length > directory.End()) {
            m_freeAreas.Add({directory.End(), length - directory.End()});
            m_header.SetFreeBytes(m_header.GetFreeBytes() + (length - directory.End()));
        }
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
    }
    return false;
}

// Writes the header that names the directory at written. When that fails,
// the disk may hold the new header, the old one or a mix: the old one goes
// back if it can, and until a later commit neither state loses a block.
void BlockFile::WriteHeader(const FileHeader& header, const FreeArea& written) {
    try {
        m_file->Seek(0);
        m_file->Write(header.GetBytes(), FileHeader::kSize);
        FlushFile();
        m_headerOnDiskKnown = true;
    } catch (io::FileException*) {
        try {
            m_file->Seek(0);
            m_file->Write(m_committedHeader.GetBytes(), FileHeader::kSize);
            FlushFile();
        } catch (io::FileException* ignored) {
            delete ignored;
            m_headerOnDiskKnown = false;
        }
        // Every copy listed now is one the new state may name, and its
        // directory is no free space any more.
        m_uncommittedCopies.clear();
        m_retiredCopies.push_back(written);
        m_liveOffsets.insert(written.offset);
        m_freeAreas.Take(written);
        throw;
    }
}

// ---- Blocks ----------------------------------------------------------------

StorageResult BlockFile::NewBlockId(BlockData& block) {
    if (!IsOpen() || block.GetId() != 0)
        return StorageResult::InvalidCall;
    return IssueId(block);
}

StorageResult BlockFile::WriteBlock(BlockData& block) {
    std::unique_lock gate(m_readGate);
    if (!IsOpen() || m_readOnly)
        return StorageResult::InvalidCall;
    return WriteAsLeft(false, [&] { return WriteBlockGated(block); });
}

StorageResult BlockFile::WriteBlockGated(BlockData& block) {
    try {
        // The old copy stays live and listed until the new one is written in
        // space that does not overlap it, so a failed write or a crash in
        // between leaves one intact copy behind.
        std::optional<FreeArea> oldCopy;
        std::uint8_t oldType = 0;
        if (block.GetId() != 0) {
            RaiseHighestId(block.GetId());
            if (auto listed = m_blocks.find(block.GetId()); listed != m_blocks.end()) {
                FreeArea area;
                if (StorageResult found = ReadLiveArea(listed->second, listed->first, area, &oldType);
                    found != StorageResult::Ok)
                    return found;
                oldCopy = area;
            }
        } else {
            if (m_blocks.size() >= kMaxBlockCount)
                return StorageResult::LimitReached;
            if (StorageResult issued = IssueId(block); issued != StorageResult::Ok)
                return issued;
        }
        const std::uint16_t mark = WrittenMark(block.GetType());
        if (StorageResult encoded = EncodeBlock(block, mark); encoded != StorageResult::Ok)
            return encoded;
        KeepFileLongerThanCommit();
        std::uint64_t position = PlaceAndWriteStaging();
        m_blocks[block.GetId()] = position;
        m_liveOffsets.insert(position);
        m_uncommittedCopies.insert(position);
        if (mark != BlockHeader::kLiveMark)
            m_hiddenCopies.insert(position);
        m_changedSinceCommit = true;
        if (block.GetType() == kBlockTypeXml)
            m_recordsWritten.insert(block.GetId());
        if (oldCopy)
            RetireCopy(*oldCopy, oldType, block.GetId());
        return StorageResult::Ok;
    } catch (io::FileException* exception) {
        return KeepError(exception);
    }
}

// Best fit: the smallest free area that holds the staged block, else the end
// of the file. No free area holds anything the last commit lists.
std::uint64_t BlockFile::PlaceAndWriteStaging() {
    std::uint64_t needed = m_staging.GetSize();
    std::optional<FreeArea> area = m_freeAreas.FindBestFit(needed);
    std::uint64_t position = area ? area->offset : LearnLength();
    m_file->Seek(position);
    m_file->Write(m_staging.GetData(), m_staging.GetSize());
    ForgetOwedMarks(position, position + needed);
    if (m_knownLength)
        m_knownLength = std::max(*m_knownLength, position + needed);
    if (area) {
        m_freeAreas.Remove(*area);
        if (area->size > needed)
            m_freeAreas.Add({area->offset + needed, area->size - needed});
        m_header.SetFreeBytes(LowerBy(m_header.GetFreeBytes(), needed));
    }
    return position;
}

StorageResult BlockFile::ReadBlock(std::uint32_t id, BlockData& out) {
    BlockRead read;
    StorageResult result = BeginRead(id, read);
    if (result == StorageResult::Ok)
        result = ReadLocated(read, out, m_staging, nullptr, nullptr);
    NoteFailedRead(read);
    return result;
}

StorageResult BlockFile::BeginRead(std::uint32_t id, BlockRead& read) {
    if (!IsOpen())
        return StorageResult::InvalidCall;
    auto listed = m_blocks.find(id);
    if (listed == m_blocks.end())
        return StorageResult::BlockNotFound;
    read.m_hidden = m_hiddenCopies.contains(listed->second);
    // Every call into a file that cannot read on several threads at once
    // holds the gate, the length asked here too.
    read.m_gate.Enter(m_readGate, ReadsShareTheGate());
    StorageResult located = LocateBlock(listed->second, id, read);
    if (located != StorageResult::Ok)
        read.m_gate.Leave();
    return located;
}

StorageResult BlockFile::FinishRead(BlockRead& read, BlockData& out, BlockReadContext& context) {
    return ReadLocated(read, out, context.GetStaging(), &context, nullptr);
}

// The file takes in what a read learned: that it is shorter than known, and
// the text of a failed file read.
void BlockFile::NoteFailedRead(BlockRead& read) {
    if (read.m_fileShorter || !read.m_failureText.empty())
        ForgetLength();
    if (!read.m_failureText.empty())
        m_lastErrorText = std::move(read.m_failureText);
    read.m_fileShorter = false;
    read.m_failureText.clear();
}

StorageResult BlockFile::DeleteBlock(std::uint32_t id) {
    std::unique_lock gate(m_readGate);
    if (!IsOpen() || m_readOnly)
        return StorageResult::InvalidCall;
    return WriteAsLeft(false, [&] { return DeleteBlockGated(id); });
}

StorageResult BlockFile::DeleteBlockGated(std::uint32_t id) {
    auto listed = m_blocks.find(id);
    if (listed == m_blocks.end())
        return StorageResult::BlockNotFound;
    try {
        FreeArea area;
        std::uint8_t type = 0;
        if (StorageResult found = ReadLiveArea(listed->second, id, area, &type); found != StorageResult::Ok)
            return found;
        KeepFileLongerThanCommit();
        m_blocks.erase(listed);
        m_recordsWritten.erase(id);
        RetireCopy(area, type, id);
        return StorageResult::Ok;
    } catch (io::FileException* exception) {
        return KeepError(exception);
    }
}

void BlockFile::RegisterCompression(std::uint8_t id, ICompression* codec) {
    if (m_codecs.size() <= id)
        m_codecs.resize(id + 1u, nullptr);
    m_codecs[id] = codec;
}

StorageResult BlockFile::EncodeBlockInto(const BlockData& block, BlockBuffer& out, std::uint16_t mark) {
    ICompression* codec = FindCodec(block.GetCompression());
    if (!codec)
        return StorageResult::CompressionUnavailable;
    std::uint32_t rawSize = block.GetSize();
    std::uint32_t capacity =
        rawSize == 0 ? 0 : std::min(codec->GetMaxCompressedSize(rawSize), kMaxBlockId - BlockHeader::kSize);
    std::uint8_t* staging = out.Resize(BlockHeader::kSize + capacity);
    std::uint32_t storedSize = 0;
    if (rawSize != 0) {
        storedSize = codec->Compress(staging + BlockHeader::kSize, capacity, block.GetData(), rawSize);
        if (storedSize == 0)
            return StorageResult::CompressionUnavailable;
    }
    out.Resize(BlockHeader::kSize + storedSize);
    BlockHeader header;
    header.mark = mark;
    header.id = block.GetId();
    header.type = static_cast<std::uint8_t>(block.GetType());
    header.compression = static_cast<std::uint8_t>(block.GetCompression());
    header.storedSize = storedSize;
    header.rawSize = rawSize;
    header.Encode(out.GetData());
    return StorageResult::Ok;
}

StorageResult BlockFile::ReadBlockAt(std::uint64_t offset, std::uint32_t id, BlockData& out, std::uint64_t* extent) {
    BlockRead read;
    StorageResult result = LocateBlock(offset, id, read);
    if (result == StorageResult::Ok)
        result = ReadLocated(read, out, m_staging, nullptr, extent);
    NoteFailedRead(read);
    return result;
}

// Header and payload come in one read, as far as the next block or free area
// (their boundary in a sound file) and no further than the read-ahead; a
// larger block takes a second read for the rest.
StorageResult BlockFile::LocateBlock(std::uint64_t offset, std::uint32_t id, BlockRead& read) {
    try {
        std::uint64_t length = KnownLength();
        if (offset > length || length - offset < BlockHeader::kSize)
            return StorageResult::Corrupt;
        read.m_id = id;
        read.m_offset = offset;
        read.m_fileLength = length;
        read.m_firstRead = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(ReadableSpan(offset, length), BlockHeader::kSize, kReadAhead));
        return StorageResult::Ok;
    } catch (io::FileException* exception) {
        return KeepError(exception);
    }
}

StorageResult BlockFile::ReadLocated(BlockRead& read, BlockData& out, BlockBuffer& staging,
                                     BlockReadContext* context, std::uint64_t* extent) {
    const std::uint64_t offset = read.m_offset;
    const std::uint64_t length = read.m_fileLength;
    StorageResult result = StorageResult::Corrupt;
    try {
        std::uint8_t* bytes = staging.Resize(read.m_firstRead);
        std::uint32_t got = ReadFully(read, offset, bytes, read.m_firstRead);
        std::optional<BlockHeader> header;
        if (got >= BlockHeader::kSize)
            header = DecodeListedHeader(bytes, read.m_id, read.m_hidden);
        // Sizes come from the file: nothing is allocated for bytes the file
        // cannot hold or a payload cannot decode to.
        if (!header || (header->rawSize != 0 && header->GetExtent() > length - offset)) {
            read.m_gate.Leave();
            return StorageResult::Corrupt;
        }
        out.m_id = header->id;
        out.m_type = header->type;
        out.m_compression = header->compression;
        if (extent)
            *extent = header->GetExtent();
        if (header->rawSize == 0) {
            read.m_gate.Leave();
            out.Resize(0);
            return StorageResult::Ok;
        }
        const std::uint8_t* stored = ReadRestOfPayload(read, staging, *header, got);
        read.m_gate.Leave();
        if (!stored)
            return StorageResult::Corrupt;
        ICompression* codec = FindCodec(header->compression);
        if (context)
            codec = context->GetCodec(header->compression, codec);
        if (!codec)
            return StorageResult::CompressionUnavailable;
        if (header->rawSize > codec->GetMaxDecompressedSize(stored, header->storedSize))
            return StorageResult::Corrupt;
        std::uint8_t* contents = context ? context->ResizeForContents(out, header->rawSize) : out.Resize(header->rawSize);
        result = codec->Decompress(contents, header->rawSize, stored, header->storedSize) ? StorageResult::Ok
                                                                                          : StorageResult::Corrupt;
    } catch (io::FileException* exception) {
        std::unique_ptr<io::FileException> owned(exception);
        read.m_gate.Leave();
        read.m_failureText = owned->message;
        return StorageResult::IoException;
    }
    return result;
}

// The bytes from offset up to whatever the index knows to come next: the
// next live block, the next free area, the directory of a read-only file, or
// the end of the file.
std::uint64_t BlockFile::ReadableSpan(std::uint64_t offset, std::uint64_t length) const {
    std::uint64_t end = length;
    if (auto next = m_liveOffsets.upper_bound(offset); next != m_liveOffsets.end())
        end = std::min(end, *next);
    const FreeAreaList::OffsetOrder& areas = m_freeAreas.InOffsetOrder();
    if (auto next = areas.upper_bound(FreeArea{offset, 0}); next != areas.end())
        end = std::min(end, next->offset);
    if (m_blocksEnd && offset < *m_blocksEnd)
        end = std::min(end, *m_blocksEnd);
    return end > offset ? end - offset : 0;
}

// Reads count bytes at offset into buffer; fewer only when the file ended
// early, which means it is shorter than known.
std::uint32_t BlockFile::ReadFully(BlockRead& read, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t count) {
    std::uint32_t got = m_file->ReadAt(offset, buffer, count);
    if (got < count)
        read.m_fileShorter = true;
    return got;
}

// The stored payload of the block whose first got bytes (header included)
// staging holds: read on where needed. Null when the file ends before the
// payload does.
const std::uint8_t* BlockFile::ReadRestOfPayload(BlockRead& read, BlockBuffer& staging, const BlockHeader& header,
                                                 std::uint32_t got) {
    const std::uint64_t offset = read.m_offset;
    std::uint64_t extent = header.GetExtent();
    if (extent <= got)
        return staging.GetData() + BlockHeader::kSize;
    if (extent <= std::numeric_limits<std::uint32_t>::max()) {
        std::uint8_t* bytes = staging.Resize(static_cast<std::uint32_t>(extent));
        std::uint32_t rest = static_cast<std::uint32_t>(extent) - got;
        return ReadFully(read, offset + got, bytes + got, rest) == rest ? bytes + BlockHeader::kSize : nullptr;
    }
    // Header and payload together would not fit one buffer: the payload alone.
    std::uint8_t* stored = staging.Resize(header.storedSize);
    return ReadFully(read, offset + BlockHeader::kSize, stored, header.storedSize) == header.storedSize ? stored
                                                                                                        : nullptr;
}

// Reads the header of the listed block at offset: the area it takes, if the
// header is sound and the area lies inside the file clear of every other
// live block and every free area. Only then may the area be freed.
StorageResult BlockFile::ReadLiveArea(std::uint64_t offset, std::uint32_t id, FreeArea& area, std::uint8_t* type) {
    std::optional<BlockHeader> header = ReadListedHeader(offset, id);
    if (!header)
        return StorageResult::Corrupt;
    area = {offset, header->GetExtent()};
    if (type != nullptr)
        *type = header->type;
    auto nextLive = m_liveOffsets.upper_bound(offset);
    if (area.End() > LearnLength() || (nextLive != m_liveOffsets.end() && *nextLive < area.End()) ||
        m_freeAreas.Overlaps(area))
        return StorageResult::Corrupt;
    return StorageResult::Ok;
}

// The header at offset if it is the live header of block id (or the
// unmarked one of a hidden record copy) with a correct checksum and keeps
// the rules of the format; nothing otherwise. A header of another id than
// the one listed would let that other block be read, rewritten or freed in
// its place.
std::optional<BlockHeader> BlockFile::ReadListedHeader(std::uint64_t offset, std::uint32_t id) {
    m_file->Seek(offset);
    std::uint8_t bytes[BlockHeader::kSize];
    if (m_file->Read(bytes, BlockHeader::kSize) < BlockHeader::kSize)
        return std::nullopt;
    return DecodeListedHeader(bytes, id, m_hiddenCopies.contains(offset));
}

std::optional<BlockHeader> BlockFile::DecodeListedHeader(const std::uint8_t* bytes, std::uint32_t id, bool hidden) {
    std::optional<BlockHeader> header = BlockHeader::Decode(bytes);
    const std::uint16_t mark = hidden ? BlockHeader::kNoMark : BlockHeader::kLiveMark;
    if (!header || header->mark != mark || header->id != id)
        return std::nullopt;
    if (header->rawSize == 0 && header->storedSize != 0)  // an empty block has no payload
        return std::nullopt;
    return header;
}

// A copy that the last commit lists stays as it is until the next commit no
// longer lists it; one written since is freed at once.
void BlockFile::RetireCopy(const FreeArea& area, std::uint8_t type, std::uint32_t id) {
    m_changedSinceCommit = true;
    m_givenUpCopies[area.offset] = {id, type};
    if (m_uncommittedCopies.erase(area.offset) != 0)
        ReleaseBlockArea(area);
    else
        m_retiredCopies.push_back(area);
}

// The deleted mark tells a repair that scans the file that a copy is old,
// to be taken only where no live one is sound. An old copy of an XML record
// gets no mark at all and is no block to a scan any more: its place among
// the copies of a record cannot be told from the file once freed space is
// used again, and an older one taken with the newer records of the others
// would mix two saves. The index never relies on either mark, so a mark that
// cannot be written is no failure: it is owed (WriteMark).
void BlockFile::WriteDeletedMark(std::uint64_t offset) {
    const GivenUpCopy copy = TakeGivenUpCopy(offset);
    if (m_hiddenCopies.erase(offset) == 0)  // a hidden copy has no mark to take away
        WriteMark(offset, copy);
}

void BlockFile::ReleaseBlockArea(const FreeArea& area) {
    WriteDeletedMark(area.offset);
    m_liveOffsets.erase(area.offset);
    m_freeAreas.Add(area);
    m_header.SetFreeBytes(m_header.GetFreeBytes() + area.size);
    MergeFreeAreas();
}

void BlockFile::MergeFreeAreas() {
    m_freeAreas.MergeFirstTouching();
    CutFreeTail();
    while (m_freeAreas.GetCount() > kMaxFreeAreas) {
        FreeArea smallest = m_freeAreas.RemoveSmallest();
        m_header.SetAbandonedBytes(m_header.GetAbandonedBytes() + smallest.size);
    }
}

// Free space at the end of the file is given back to the file system, down
// to the length the file keeps while it may hold unlisted copies; where the
// file cannot be cut, the space stays free.
void BlockFile::CutFreeTail() {
    const std::uint64_t floor = LengthFloor();
    try {
        while (std::optional<FreeArea> last = m_freeAreas.GetLast()) {
            if (last->End() < LearnLength())
                break;
            const std::uint64_t cutAt = std::max(last->offset, floor);
            if (cutAt >= last->End())
                break;
            SetLengthTo(cutAt);
            m_freeAreas.Remove(*last);
            m_header.SetFreeBytes(LowerBy(m_header.GetFreeBytes(), last->End() - cutAt));
            if (cutAt > last->offset) {
                m_freeAreas.Add({last->offset, cutAt - last->offset});
                break;
            }
        }
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
    }
}

void BlockFile::SetLengthTo(std::uint64_t length) {
    m_file->SetLength(length);
    m_knownLength = length;
    ForgetOwedMarks(length, std::numeric_limits<std::uint64_t>::max());
}

// ---- Ids, codecs and state -------------------------------------------------

StorageResult BlockFile::IssueId(BlockData& block) {
    CriticalSectionLock lock(m_idLock);
    std::uint32_t highest = m_header.GetHighestBlockId();
    if (highest == kMaxBlockId)
        return StorageResult::LimitReached;
    m_header.SetHighestBlockId(highest + 1);
    block.m_id = highest + 1;
    return StorageResult::Ok;
}

void BlockFile::RaiseHighestId(std::uint32_t id) {
    CriticalSectionLock lock(m_idLock);
    if (id > m_header.GetHighestBlockId())
        m_header.SetHighestBlockId(id);
}

ICompression* BlockFile::FindCodec(std::uint32_t compression) const {
    return compression < m_codecs.size() ? m_codecs[compression] : nullptr;
}

std::uint64_t BlockFile::GetFileLength() {
    ReadGateHold gate(m_readGate, ReadsShareTheGate());
    if (!IsOpen())
        return 0;
    try {
        return LearnLength();
    } catch (io::FileException* exception) {
        KeepError(exception);
        return 0;
    }
}

std::uint64_t BlockFile::KnownLength() {
    if (!m_knownLength)
        m_knownLength = m_file->GetLength();
    return *m_knownLength;
}

std::uint64_t BlockFile::LearnLength() {
    m_knownLength = m_file->GetLength();
    return *m_knownLength;
}

void BlockFile::GetSpaceCounters(std::uint64_t& freeBytes, std::uint64_t& abandonedBytes) const {
    freeBytes = m_header.GetFreeBytes();
    abandonedBytes = m_header.GetAbandonedBytes();
}

void BlockFile::ClearIndex() {
    m_blocks.clear();
    m_liveOffsets.clear();
    m_freeAreas.Clear();
    m_committedDirectory.reset();
    m_retiredCopies.clear();
    m_uncommittedCopies.clear();
    m_givenUpCopies.clear();
    m_recordsWritten.clear();
    m_hiddenCopies.clear();
    m_owedMarks.clear();
    m_mayHoldUnlistedCopies = false;
    m_changedSinceCommit = false;
    m_flushFailed = false;
    m_leftAs.reset();
    m_writtenElsewhere = false;
    m_headerOnDiskKnown = true;
}

StorageResult BlockFile::KeepError(io::FileException* exception) {
    std::unique_ptr<io::FileException> owned(exception);
    ForgetLength();  // a failed write may have lengthened the file in part
    m_lastErrorText = owned->message;
    return StorageResult::IoException;
}

}  // namespace DM
