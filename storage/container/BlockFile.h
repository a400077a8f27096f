// BlockFile reads and writes the trace container: a 40-byte file header,
// numbered blocks (a 20-byte checksummed header and a compressed payload
// each), a directory block listing them, and free space left by deleted or
// rewritten blocks, reused best-fit.
//
// The header names the directory of the last commit, and that state stays
// whole on the disk until the next commit: a block written since goes to
// space it does not use (the best-fitting free area, else the end), and a
// block it lists that is rewritten or deleted keeps its bytes and its live
// mark until a commit no longer lists it. A commit puts the blocks on the
// disk, then a directory behind them (as near to them as the old commit's
// bytes allow), then the header that names it, then marks the copies it
// gave up, and cuts off what lies behind the new directory; a kill, a full
// disk or an I/O error at any point leaves the file with the state of one
// commit, the last or the one before. So the space a commit frees is used
// again, and the file keeps to its live blocks.
//
// A scan of a file whose directory is lost (a repair) tells the copies of
// the last commit's records from others by their marks, and by a live list
// of records (RecordList.h) that names the header the file holds, as the
// header that commits it or as the one it follows. So the file never leaves
// a live record copy where such a scan could take it for the commit's
// (BlockFileStaleCopies.cpp): a record is written without a mark, and its
// commit writes its list before it marks the copies live; until that commit
// has marked the copies it gave up, its list lies live ahead of its
// directory; a mark that cannot be written is written again later, and the
// lists name the records it leaves with two live copies meanwhile; and
// while copies may lie live and unlisted in its free space (blocks written
// since the last commit, or given up and not yet marked), the file is kept
// longer than its directory, which tells an open after a kill to look for
// them and mark them.
//
// Only this object writes the file while it holds it open for writing, but
// a program that takes no part in the sharing may write it all the same (a
// copy coming in, a file written over or cut in place). Before each write
// the file is checked against how this object last left it (BlockFilePlace.cpp):
// once another program has written, cut or lengthened it, nothing more is
// written into it and nothing cut off it (WrittenElsewhere).
//
// Everything above sees only block ids and contents. Every failure is a
// StorageResult; no exception leaves it (file exceptions are caught, their
// text kept as the last error text).
#pragma once

#include <absl/container/btree_map.h>
#include <absl/container/btree_set.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "storage/common/CriticalSection.h"
#include "storage/common/StorageResult.h"
#include "storage/container/BlockData.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/BlockReadContext.h"
#include "storage/container/FileHeader.h"
#include "storage/container/FreeAreaList.h"
#include "storage/container/ICompression.h"
#include "storage/container/IFile.h"
#include "storage/container/NoCompression.h"
#include "storage/container/SnappyCompression.h"
#include "storage/container/ZlibCompression.h"
#include "storage/container/ZstdCompression.h"

namespace DM {

// The magics a trace file may carry, the first being the one written; an
// 8-character magic covers magic and version together.
inline const std::vector<std::string> kTraceFileMagics = {"ovtrc_", "ov3trc", "ov3trace"};
inline const std::string kTraceFileVersion = "05";

// Holds a block file's read gate for as long as it lives or until Leave:
// shared, or exclusively.
class ReadGateHold {
public:
    ReadGateHold() = default;
    ReadGateHold(std::shared_mutex& gate, bool shared) { Enter(gate, shared); }

    void Enter(std::shared_mutex& gate, bool shared) {
        if (shared)
            m_shared = std::shared_lock(gate);
        else
            m_exclusive = std::unique_lock(gate);
    }
    void Leave() {
        if (m_shared.owns_lock())
            m_shared.unlock();
        if (m_exclusive.owns_lock())
            m_exclusive.unlock();
    }

private:
    std::shared_lock<std::shared_mutex> m_shared;
    std::unique_lock<std::shared_mutex> m_exclusive;
};

// One block read in two steps (BlockFile::BeginRead and FinishRead): where
// the block lies, and what its read learned of the file.
class BlockRead {
public:
    BlockRead() = default;
    BlockRead(const BlockRead&) = delete;
    BlockRead& operator=(const BlockRead&) = delete;

private:
    friend class BlockFile;

    std::uint32_t m_id = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_fileLength = 0;  // as known when the read began
    std::uint32_t m_firstRead = 0;   // bytes that the first read takes
    bool m_hidden = false;           // a record copy not yet marked live (BlockFile::m_hiddenCopies)
    // The block file's read gate, held from BeginRead until the file reads
    // are done.
    ReadGateHold m_gate;
    bool m_fileShorter = false;   // the file ended before the block did
    std::wstring m_failureText;  // of a failed file read
};

// Not synchronised except for the highest block id and the second step of a
// block read: callers serialise every other call (the staging buffer and the
// codecs serve all of them).
class BlockFile {
public:
    static constexpr std::uint32_t kMaxBlockCount = 10'000'000;  // blocks in the id map for a new block
    static constexpr std::uint32_t kMaxBlockId = 0xFFFFFFFF;
    static constexpr std::size_t kMaxFreeAreas = 1024;  // smaller areas beyond it are abandoned
    static constexpr std::uint32_t kDirectoryId = 0;
    // A block read takes header and payload in one read of up to this many
    // bytes (less when the next block begins sooner); a larger block takes two.
    static constexpr std::uint32_t kReadAhead = 256 * 1024;

    // Reads and writes through an io::File. Registers the codecs 0, 1, 5 and 3.
    BlockFile(std::vector<std::string> magics, std::string version);
    // Reads and writes through file instead.
    BlockFile(std::vector<std::string> magics, std::string version, std::unique_ptr<io::IFile> file);
    // Commits a file still open for writing.
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Opens an existing container or creates a new one. A writable open that
    // is refused (access denied, sharing violation) falls back to read-only;
    // a file that another program holds open for writing gives 13.
    StorageResult Open(const wchar_t* path, bool create, bool readOnly);
    // Creates a new container in a new, empty file made by other means at
    // path: its handle (read and write), which the block file takes over in
    // every case.
    StorageResult Create(const wchar_t* path, HANDLE made);
    // Commits unless abandon is set or the file is read-only, then closes. An
    // abandoned file keeps the state of its last commit.
    StorageResult Close(bool abandon);
    // Makes what the file holds now the state its header names, durably.
    // Nothing to do when nothing changed since the last commit; on failure
    // the file keeps the last commit and a later commit may succeed, unless
    // a flush failed: then none does until the file is opened again.
    StorageResult Commit();
    // Issues the next id into a block that has none. Thread-safe.
    StorageResult NewBlockId(BlockData& block);
    // Issues no id up to id from now on (ids another file names, say).
    void ReserveIdsUpTo(std::uint32_t id) { RaiseHighestId(id); }
    // Writes a block; a block without an id gets one. The new copy goes to
    // the free area that fits it best, else to the end of the file; the old
    // copy is given up only once the new one is written, and its bytes stay
    // as they are until a commit no longer lists it.
    StorageResult WriteBlock(BlockData& block);
    // Reads id, type, compression id and contents of a block. A block whose
    // header carries another id than the one listed for it is corrupt.
    StorageResult ReadBlock(std::uint32_t id, BlockData& out);
    // ReadBlock in two steps, so that block reads run beside each other and
    // beside the caller's other work: BeginRead finds the block, serialised
    // with every other call; FinishRead reads, checks and decodes it through
    // the context without that serialisation, on any thread, while other
    // calls go on (opening and closing, and writing where the file cannot
    // read on several threads at once, wait until its file reads are done).
    // Between the two the caller neither rewrites nor deletes the block. A
    // read that fails goes to NoteFailedRead, serialised again.
    StorageResult BeginRead(std::uint32_t id, BlockRead& read);
    StorageResult FinishRead(BlockRead& read, BlockData& out, BlockReadContext& context);
    void NoteFailedRead(BlockRead& read);
    // Marks a block deleted and frees its area.
    StorageResult DeleteBlock(std::uint32_t id);
    // Puts a codec (not owned) at that index of the codec table.
    void RegisterCompression(std::uint8_t id, ICompression* codec);

    // Whether the path still names the open file: not once the file was
    // removed or renamed, its file system unmounted, or another file put at
    // that name. A file that is none of the file system's, or a name that
    // cannot be looked at now (no access, an I/O error), is taken as there.
    bool IsAtItsPath();
    // Whether the open file still holds what this object last left in it:
    // not once another program wrote, cut or lengthened it (its size moved,
    // or its header or its last commit's directory no longer reads as
    // written), wherever its name now is. Times moved or set back with the
    // bytes as they were (touch, a sync tool writing the same bytes back)
    // are no write. Once false, false until the file is opened again. A file
    // that is none of the file system's is taken as left alone.
    bool IsAsLeft();
    // Copies the file's bytes as they are (the last commit's state, as a
    // kill would leave it) into made, a new, empty file open for reading and
    // writing, which it takes over in every case, and puts them on the disk.
    // With goOn the block file works in made from now on, and the old file
    // is closed: made must then lie at the path. A failure leaves the block
    // file as it was; a file not as left (IsAsLeft) is not copied: 14.
    StorageResult CopyInto(HANDLE made, bool goOn);

    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(m_blocks.size()); }
    std::wstring GetLastErrorText() const { return m_lastErrorText; }
    // The path of the last successful open or create; empty when none.
    std::wstring GetPath() const { return m_path; }
    // 0 when closed.
    std::uint64_t GetFileLength();
    void GetSpaceCounters(std::uint64_t& freeBytes, std::uint64_t& abandonedBytes) const;
    bool IsOpen() const { return m_file->IsOpen(); }
    bool IsReadOnly() const { return IsOpen() && m_readOnly; }
    // Read-only because a writable open was refused for sharing: another
    // program holds the file open.
    bool IsReadOnlyForSharing() const { return IsReadOnly() && m_readOnlyForSharing; }

    // Implementation details follow.
private:
    StorageResult OpenOrCreate(const wchar_t* path, bool create, bool readOnly, HANDLE made);
    StorageResult OpenFile(const wchar_t* path, bool create, bool readOnly);
    StorageResult AdoptFile(HANDLE made);
    void InitializeNewFile();
    StorageResult LoadExistingFile();
    StorageResult AcceptMagic() const;
    StorageResult ReadDirectory(const BlockData& directory, std::uint64_t directoryOffset, std::uint64_t directoryEnd);
    StorageResult CheckLayout(std::uint64_t directoryOffset, std::uint64_t directoryEnd);
    StorageResult CheckDirectorySize(std::uint64_t directoryOffset);
    void TakeSpaceBehindDirectory(std::uint64_t directoryEnd);
    StorageResult CommitChanges();
    // The bytes only the last commit still uses, the new directory encoded
    // into the staging buffer and where it goes, with the header and free
    // areas that go with it.
    struct DirectoryPlan {
        std::vector<FreeArea> released;
        FileHeader header;
        FreeAreaList listed;
        FreeArea written;
    };
    StorageResult PlanDirectory(DirectoryPlan& plan);
    StorageResult PlaceDirectory(const std::vector<FreeArea>& released, const FreeAreaList& freeAfter,
                                 FileHeader& header, FreeAreaList& listed, FreeArea& written);
    static std::optional<std::uint64_t> RoomAt(std::uint64_t offset, const std::vector<FreeArea>& obstacles);
    std::uint64_t ListedBlocksEnd(const std::vector<FreeArea>& released);
    StorageResult EncodeDirectory(const FreeAreaList& freeAreas);
    bool CutBehindDirectory(const FreeArea& directory, std::uint64_t keep);
    void WriteHeader(const FileHeader& header, const FreeArea& directory);
    void FlushFile();

    StorageResult CommitGated();
    StorageResult WriteBlockGated(BlockData& block);
    StorageResult DeleteBlockGated(std::uint32_t id);

    // BlockFilePlace.cpp: the file as this object left it. Each call that
    // writes checks it first (readBack: its header and directory read back
    // too, whatever the system tells) and takes it again once its writes are
    // done. Under the gate, held exclusively.
    StorageResult CheckLeftAs(bool readBack);
    bool IsAsLeftGated(bool readBack);
    bool ReadsBackAsWritten();
    void NoteLeftAs() { m_leftAs = m_file->GetIdentity(); }
    // A call's writes, run once the file is as this object left it.
    template <class Writes>
    StorageResult WriteAsLeft(bool readBack, Writes writes) {
        if (StorageResult left = CheckLeftAs(readBack); left != StorageResult::Ok)
            return left;
        const StorageResult result = writes();
        NoteLeftAs();
        return result;
    }
    StorageResult EncodeBlock(const BlockData& block, std::uint16_t mark = BlockHeader::kLiveMark) {
        return EncodeBlockInto(block, m_staging, mark);
    }
    StorageResult EncodeBlockInto(const BlockData& block, BlockBuffer& out,
                                  std::uint16_t mark = BlockHeader::kLiveMark);
    // Whether a file read holds the read gate shared (the file reads on
    // several threads at once) rather than exclusively.
    bool ReadsShareTheGate() const { return m_file->ReadsAtOnceOnSeveralThreads(); }
    // A read of the block at offset with the gate held and under the
    // serialisation: located, read and decoded with the file's own staging
    // buffer and codecs.
    StorageResult ReadBlockAt(std::uint64_t offset, std::uint32_t id, BlockData& out,
                              std::uint64_t* extent = nullptr);
    StorageResult LocateBlock(std::uint64_t offset, std::uint32_t id, BlockRead& read);
    // Reads, checks and decodes the located block, with the staging buffer
    // and codecs of the context (those of the file when null). Touches
    // nothing of this object but the file and the codec table: what it learns
    // goes into read. Leaves the gate once the file reads are done.
    StorageResult ReadLocated(BlockRead& read, BlockData& out, BlockBuffer& staging, BlockReadContext* context,
                              std::uint64_t* extent);
    std::uint64_t ReadableSpan(std::uint64_t offset, std::uint64_t length) const;
    std::uint32_t ReadFully(BlockRead& read, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t count);
    const std::uint8_t* ReadRestOfPayload(BlockRead& read, BlockBuffer& staging, const BlockHeader& header,
                                          std::uint32_t got);
    StorageResult ReadLiveArea(std::uint64_t offset, std::uint32_t id, FreeArea& area, std::uint8_t* type = nullptr);
    std::optional<BlockHeader> ReadListedHeader(std::uint64_t offset, std::uint32_t id);
    static std::optional<BlockHeader> DecodeListedHeader(const std::uint8_t* bytes, std::uint32_t id, bool hidden);
    std::uint64_t PlaceAndWriteStaging();
    void RetireCopy(const FreeArea& area, std::uint8_t type, std::uint32_t id);
    void WriteDeletedMark(std::uint64_t offset);
    void ReleaseBlockArea(const FreeArea& area);
    void MergeFreeAreas();
    void CutFreeTail();
    void SetLengthTo(std::uint64_t length);

    // BlockFileStaleCopies.cpp: what keeps a copy that no commit lists from
    // passing for a block in a scan of the file.
    // A copy given up, or found live in free space: its block's id and type
    // (an old directory or list of the file's own: id 0, type directory).
    struct GivenUpCopy {
        std::uint32_t id;
        std::uint8_t type;
    };
    static constexpr GivenUpCopy kDirectoryCopy{kDirectoryId, kBlockTypeDirectory};
    std::uint16_t WrittenMark(std::uint32_t type) const;
    void IssueCommitId();
    std::optional<FreeArea> WriteRecordList(const FileHeader& commits, std::uint64_t directoryAt);
    void ShowHiddenCopies();
    bool MarksAfterHeader(const std::vector<FreeArea>& released, const FreeArea& written,
                          const std::optional<FreeArea>& recordList) const;
    static std::uint16_t GivenUpMark(std::uint8_t type);
    GivenUpCopy TakeGivenUpCopy(std::uint64_t offset);
    void OweMark(std::uint64_t offset);
    void WriteMark(std::uint64_t offset, GivenUpCopy copy);
    void WriteOwedMarks(std::uint64_t before);
    void ForgetOwedMarks(std::uint64_t from, std::uint64_t to);
    void KeepFileLongerThanCommit();
    bool LengthenBy1(std::uint64_t length);
    std::uint64_t LengthFloor() const;
    void MarkUnlistedCopies();
    void MarkUnlistedCopiesIn(const FreeArea& area, std::vector<std::uint8_t>& chunk);

    StorageResult IssueId(BlockData& block);
    void RaiseHighestId(std::uint32_t id);
    ICompression* FindCodec(std::uint32_t compression) const;
    void ClearIndex();
    // The file's length as this object last saw or made it, asked from the
    // system only when unknown: reads need no system call for it. Forgotten
    // after any failure and whenever a read finds the file shorter.
    std::uint64_t KnownLength();
    // Asks the system and keeps the answer.
    std::uint64_t LearnLength();
    void ForgetLength() { m_knownLength.reset(); }
    StorageResult KeepError(io::FileException* exception);

    // File reads beside each other hold it shared (exclusively where the file
    // cannot); opening, closing and every call that moves the file's position
    // or writes hold it exclusively. Taken after the caller's serialisation.
    std::shared_mutex m_readGate;
    std::vector<std::string> m_magics;  // the first is the one written
    std::string m_version;
    FileHeader m_header;
    CriticalSection m_idLock;  // guards the highest id in m_header
    std::unique_ptr<io::IFile> m_file;
    std::wstring m_path;
    bool m_readOnly = false;
    bool m_readOnlyForSharing = false;
    std::optional<std::uint64_t> m_knownLength;
    std::optional<std::uint64_t> m_blocksEnd;  // a read-only file's directory offset
    std::wstring m_lastErrorText;
    BlockBuffer m_staging;  // header and payload of the block being written or read
    BlockBuffer m_recordListBytes;  // encoded while the staging buffer holds the directory
    absl::btree_map<std::uint32_t, std::uint64_t> m_blocks;  // block id -> offset of its header
    // The offsets of every live block header, listed or not yet marked
    // deleted, the directory of a writable file's last commit among them: a
    // freed area must not reach into one.
    absl::btree_set<std::uint64_t> m_liveOffsets;
    FreeAreaList m_freeAreas;
    // The last commit: its header as written, its directory's area, the
    // copies it lists that were rewritten or deleted since (freed by the next
    // commit) and the offsets of the copies written since (freed at once).
    FileHeader m_committedHeader;
    std::optional<FreeArea> m_committedDirectory;
    std::vector<FreeArea> m_retiredCopies;
    absl::btree_set<std::uint64_t> m_uncommittedCopies;
    // Copies given up and not yet marked, by offset.
    absl::btree_map<std::uint64_t, GivenUpCopy> m_givenUpCopies;
    // The XML records written since the last commit.
    absl::btree_set<std::uint32_t> m_recordsWritten;
    // The offsets of their copies that still carry no mark (WrittenMark):
    // listed, read and rewritten as live ones are, marked live by the commit.
    absl::btree_set<std::uint64_t> m_hiddenCopies;
    // Marks of given-up copies whose write failed, by offset, written again
    // at the next commit; forgotten once other bytes take their place.
    absl::btree_map<std::uint64_t, GivenUpCopy> m_owedMarks;
    // The file may hold live copies that no commit lists: copies written
    // since the last commit, or given up and not yet marked. It is then kept
    // longer than the last commit's directory, by a byte of free space if
    // nothing else lies there.
    bool m_mayHoldUnlistedCopies = false;
    bool m_changedSinceCommit = false;
    // The file as this object last left it, when the system tells; whether
    // another program changed it since (then nothing more is written); and
    // whether the header on the disk is the last commit's (not after a header
    // write and its undoing both failed).
    std::optional<io::FileIdentity> m_leftAs;
    bool m_writtenElsewhere = false;
    bool m_headerOnDiskKnown = true;
    bool m_flushFailed = false;  // no commit until the file is opened again
    std::vector<ICompression*> m_codecs;  // indexed by compression id

    NoCompression m_noCompression;
    ZlibCompression m_zlib;
    ZstdCompression m_zstd;
    SnappyCompression m_snappy;
};

}  // namespace DM
