// What keeps a copy that no commit lists from passing for a block when a
// repair scans the file because its directory is lost. Such a scan tells
// the copies of the last commit by their marks, and a record's copy by a
// live list of records (RecordList.h) that names the header the file holds:
// as the commit's, or as one of a commit after it that never reached its
// header. Copies given up are marked only after the
// header that gives them up (before it they still belong to the last
// commit). So:
//
// - a record copy is written without a mark, which a scan passes over, and
//   is marked live by the commit that lists it, once that commit's list is
//   written: whenever the file holds a live record copy that its header
//   does not name, it holds the live list that names it too
//   (WrittenMark, WriteRecordList, ShowHiddenCopies);
// - the list lies ahead of the last commit's directory and of the new one,
//   so that a cut of the file at either, or a byte before it, leaves it
//   whole; it is marked, and the old directory, only after the copies the
//   commit gave up: a scan of the file cut there finds, at every moment,
//   the list of the commit the header names while a record has a live copy
//   of an older save;
// - a mark whose write fails is owed and written again at the next commit
//   (first thing, as the copy is no part of the last commit), until other
//   bytes take its place; the next commit's list names the record's copy
//   meanwhile, so that the list of the commit the header names tells every
//   record with two live copies apart;
// - while the file may hold such copies unmarked, it is longer than its last
//   commit's directory, by a byte of free space if nothing else lies there.
//   A commit that marked everything cuts it back. An open that finds the
//   file longer (a kill, a failed cut, or another writer's bytes) marks
//   every live block header in the free space.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "storage/common/LittleEndian.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/RecordList.h"

namespace DM {

namespace {

// Bytes of free space read at a time when an open looks for unmarked copies.
constexpr std::uint32_t kSweepChunk = 1 << 20;

}  // namespace

// The mark of a given-up copy of a block of that type (why: WriteDeletedMark).
std::uint16_t BlockFile::GivenUpMark(std::uint8_t type) {
    return type == kBlockTypeXml ? BlockHeader::kNoMark : BlockHeader::kDeletedMark;
}

// The mark a new copy of a block of that type is written with: none for an
// XML record of a file with a commit, whose next commit marks it live after
// its list (ShowHiddenCopies). Until then a scan passes over it, and the
// record's copy of the last commit is its only live one. A file never
// committed holds no save for a record to be mixed with: there a scan
// finds the records as written.
std::uint16_t BlockFile::WrittenMark(std::uint32_t type) const {
    return type == kBlockTypeXml && m_committedDirectory ? BlockHeader::kNoMark : BlockHeader::kLiveMark;
}

// Each commit issues an id that no block gets, so that its header names it
// alone among the file's headers (RecordList.h). Under the id lock.
void BlockFile::IssueCommitId() {
    const std::uint32_t highest = m_header.GetHighestBlockId();
    if (highest < kMaxBlockId)
        m_header.SetHighestBlockId(highest + 1);
}

// The new copies of the records written since the last commit, and the
// copies of the records whose older copy lies live in free space (its mark
// owed), listed with the header the file holds and the header that commits
// them, so that the list alone tells each of those records' copy (RecordList.h); in free
// space that ends a byte or more ahead of the new directory and of the last
// commit's, so that a cut of the file at either, or a byte before it, leaves
// the list whole; ahead of every copy it lists where free space allows, so
// that no cut at all leaves one of them without it. A scan finds it live
// until the commit has marked the copies it gave up, and it is marked after
// them. Nothing when no record was written or no free area ahead holds it.
std::optional<FreeArea> BlockFile::WriteRecordList(const FileHeader& commits, std::uint64_t directoryAt) {
    RecordList list;
    std::uint64_t firstCopy = directoryAt;
    for (std::uint32_t id : m_recordsWritten)
        if (auto listed = m_blocks.find(id); listed != m_blocks.end()) {
            list.written.push_back({id, listed->second});
            firstCopy = std::min(firstCopy, listed->second);
        }
    absl::btree_set<std::uint32_t> carried;
    for (const auto& [offset, copy] : m_owedMarks)
        if (copy.type == kBlockTypeXml && !m_recordsWritten.contains(copy.id))
            carried.insert(copy.id);
    for (std::uint32_t id : carried)
        if (auto listed = m_blocks.find(id); listed != m_blocks.end())
            list.carried.push_back({id, listed->second});
    if ((list.written.empty() && list.carried.empty()) || directoryAt == 0)
        return std::nullopt;
    list.follows = CommitName::Of(m_committedHeader);
    list.commits = CommitName::Of(commits);
    BlockData contents(kBlockTypeDirectory, kCompressionZstd);
    list.EncodeInto(contents);
    if (EncodeBlockInto(contents, m_recordListBytes) != StorageResult::Ok)
        return std::nullopt;
    const std::uint64_t size = m_recordListBytes.GetSize();
    std::uint64_t endBy = directoryAt - 1;
    if (m_committedDirectory)
        endBy = std::min(endBy, m_committedDirectory->offset - 1);
    std::optional<FreeArea> area = m_freeAreas.FindBestFit(size, std::min(endBy, firstCopy));
    if (!area)
        area = m_freeAreas.FindBestFit(size, endBy);
    if (!area)
        return std::nullopt;
    m_file->Seek(area->offset);
    m_file->Write(m_recordListBytes.GetData(), m_recordListBytes.GetSize());
    ForgetOwedMarks(area->offset, area->offset + size);
    return FreeArea{area->offset, size};
}

// Marks live the record copies written without a mark since the last
// commit; a failed write leaves the rest hidden for the next commit.
void BlockFile::ShowHiddenCopies() {
    std::uint8_t bytes[2];
    StoreLe16(bytes, BlockHeader::kLiveMark);
    while (!m_hiddenCopies.empty()) {
        const std::uint64_t offset = *m_hiddenCopies.begin();
        m_file->Seek(offset);
        m_file->Write(bytes, sizeof bytes);
        m_hiddenCopies.erase(m_hiddenCopies.begin());
    }
}

// Whether the commit placing its directory at written has marks to write
// once its header is written: of the copies it gives up that lie ahead of
// that directory (those behind it go with the cut), of its record list, or
// owed.
bool BlockFile::MarksAfterHeader(const std::vector<FreeArea>& released, const FreeArea& written,
                                 const std::optional<FreeArea>& recordList) const {
    auto ahead = [&](const FreeArea& area) { return area.offset < written.offset; };
    return recordList || std::any_of(released.begin(), released.end(), ahead) ||
           (!m_owedMarks.empty() && m_owedMarks.begin()->first < written.offset);
}

// A copy given up, now that it is marked or owed a mark; an old directory
// of the file's own is none of the given-up blocks.
BlockFile::GivenUpCopy BlockFile::TakeGivenUpCopy(std::uint64_t offset) {
    auto found = m_givenUpCopies.find(offset);
    if (found == m_givenUpCopies.end())
        return kDirectoryCopy;
    const GivenUpCopy copy = found->second;
    m_givenUpCopies.erase(found);
    return copy;
}

void BlockFile::OweMark(std::uint64_t offset) {
    m_owedMarks[offset] = TakeGivenUpCopy(offset);
}

// A mark that cannot be written is owed.
void BlockFile::WriteMark(std::uint64_t offset, GivenUpCopy copy) {
    std::uint8_t bytes[2];
    StoreLe16(bytes, GivenUpMark(copy.type));
    try {
        m_file->Seek(offset);
        m_file->Write(bytes, sizeof bytes);
        m_owedMarks.erase(offset);
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
        m_owedMarks[offset] = copy;
    }
}

// The owed marks of copies that lie before the offset. Old directories and
// record lists come last, and only once every other mark there is written:
// while a copy they list lies live, a scan that finds it finds the state it
// belongs to too.
void BlockFile::WriteOwedMarks(std::uint64_t before) {
    auto owed = [&](bool directories) {
        std::vector<std::pair<std::uint64_t, GivenUpCopy>> marks;
        for (auto it = m_owedMarks.begin(); it != m_owedMarks.end() && it->first < before; ++it)
            if ((it->second.type == kBlockTypeDirectory) == directories)
                marks.push_back(*it);
        return marks;
    };
    for (const auto& [offset, copy] : owed(false))
        WriteMark(offset, copy);
    if (owed(false).empty())
        for (const auto& [offset, copy] : owed(true))
            WriteMark(offset, copy);
}

// Owed marks whose copies other bytes took (or a cut took) are owed no more.
void BlockFile::ForgetOwedMarks(std::uint64_t from, std::uint64_t to) {
    m_owedMarks.erase(m_owedMarks.lower_bound(from), m_owedMarks.lower_bound(to));
}

// Before the first change since a commit that left nothing unmarked: from
// now on the file may hold copies that no commit lists, which an open after
// a kill can tell by its length.
void BlockFile::KeepFileLongerThanCommit() {
    if (m_mayHoldUnlistedCopies || !m_committedDirectory)
        return;
    m_mayHoldUnlistedCopies = true;
    const std::uint64_t end = m_committedDirectory->End();
    if (LearnLength() <= end && LengthenBy1(end)) {
        m_freeAreas.Add({end, 1});
        m_header.SetFreeBytes(m_header.GetFreeBytes() + 1);
    }
}

// Makes the file a byte longer than length, as a sign to an open after a
// kill; where the file cannot be lengthened, that sign is all that is lost.
bool BlockFile::LengthenBy1(std::uint64_t length) {
    try {
        SetLengthTo(length + 1);
        return true;
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
        return false;
    }
}

// The length below which the file is not cut: a byte beyond its last
// commit's directory while it may hold unlisted copies.
std::uint64_t BlockFile::LengthFloor() const {
    return m_mayHoldUnlistedCopies && m_committedDirectory ? m_committedDirectory->End() + 1 : 0;
}

// The free space of a file that may hold unlisted copies, every byte of it,
// with each live block header there marked given up, directories and record
// lists last (WriteOwedMarks). A read that fails ends the search: the file
// stays longer than its directory, and the next open searches again.
void BlockFile::MarkUnlistedCopies() {
    const std::vector<FreeArea> areas(m_freeAreas.InOffsetOrder().begin(), m_freeAreas.InOffsetOrder().end());
    std::vector<std::uint8_t> chunk;
    try {
        for (const FreeArea& area : areas)
            MarkUnlistedCopiesIn(area, chunk);
    } catch (io::FileException* exception) {
        delete exception;
        ForgetLength();
        return;
    }
    WriteOwedMarks(std::numeric_limits<std::uint64_t>::max());
}

void BlockFile::MarkUnlistedCopiesIn(const FreeArea& area, std::vector<std::uint8_t>& chunk) {
    for (std::uint64_t at = area.offset; area.End() - at >= BlockHeader::kSize;) {
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSweepChunk, area.End() - at));
        chunk.resize(count);
        const std::uint32_t got = m_file->ReadAt(at, chunk.data(), count);
        if (got < BlockHeader::kSize)
            return;
        const std::uint32_t starts = got - BlockHeader::kSize + 1;  // where a whole header can begin
        const std::uint8_t* begin = chunk.data();
        for (const void* found = std::memchr(begin, BlockHeader::kLiveMarkFirstByte, starts); found != nullptr;) {
            const auto* header = static_cast<const std::uint8_t*>(found);
            const auto index = static_cast<std::uint32_t>(header - begin);
            std::optional<BlockHeader> decoded;
            if (LoadLe16(header) == BlockHeader::kLiveMark)
                decoded = BlockHeader::Decode(header);
            if (decoded && decoded->type == kBlockTypeDirectory)
                m_owedMarks[at + index] = kDirectoryCopy;
            else if (decoded)
                WriteMark(at + index, {decoded->id, decoded->type});
            const std::uint32_t rest = starts - index - 1;
            found = rest > 0 ? std::memchr(header + 1, BlockHeader::kLiveMarkFirstByte, rest) : nullptr;
        }
        at += starts;
    }
}

}  // namespace DM
