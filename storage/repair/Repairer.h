// CRepairer rebuilds a damaged trace file into a new one. Every block carries
// a checksummed header, so the blocks of a file without a valid directory can
// be found again by scanning its bytes; the sound ones are copied under their
// ids (stored with Zstandard), every signal's directory is rebuilt from the
// data and time blocks found, lost stretches of samples become flagged
// placeholder samples, and the "Source" documents are rewritten to match.
//
// Where the header names a sound directory (the state of the file's last
// commit), the copies it lists are the blocks; any other copy, written after
// the commit or an older one, counts as a deleted copy, taken only where no
// listed copy is sound. Where a sound header names a directory that is lost
// (a file cut at its directory), a record comes back from the copy that the
// newest live list of records naming that header gives it, else from its
// one live copy; copies that a list of a later, unfinished commit names do
// not come back, nor records whose ids the header had not issued; a record
// whose copy of that save is lost, or whose copies nothing tells apart, is
// left out and logged (RepairerLastCommit.cpp). A header that names no
// directory (torn while a commit wrote it) leaves a live directory whose
// every listed copy is whole to stand for it. Without any (a file never
// committed), of two live copies the later one in the file is taken, but a
// record whose later copy the file's end cuts short is left out and logged.
// Of the deleted copies of an XML record the later one in the file comes
// back, of any other block the largest. Data blocks that no time block names (the
// list of their shared time block lost) are placed only where the file proves
// their place and a time block of their signal's (RepairerPlacement.cpp).
// Every data block found whole that does not come back is counted and logged
// (RepairerLeftOut.cpp). Signals whose "Source" record is lost come back
// in a rebuilt "Source" record, with a sample layout read from their blocks.
//
// The work is cut into steps of about one block (IRepairJob, the storage's
// front for the code above):
//
//   phase 0  scan the file for blocks                     0 to 70 %
//   phase 1  deleted copies of blocks without a live one  70 to 75 %
//   phase 2  block records from the time blocks           75 to 80 %
//   phase 3  data blocks grouped by their directory,      80 to 85 %
//            then those no time block names placed
//   phase 4  restored time blocks that nothing uses       85 to 90 %
//   phase 5  directories, lost stretches filled           90 to 95 %
//   phase 6  "Source" documents and the "Trace" record    95 to 100 %
//
// The repaired file always opens: its "Trace" record lists only sources that
// load, every signal names a directory that exists, and every directory entry
// names blocks that exist and whose data block holds every sample its time
// block stamps. Where that cannot be reached, the repair fails;
// so does a file that holds no trace: neither a "Trace" record nor a source
// nor a sample (2).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/container/BlockData.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/IFile.h"
#include "storage/container/RecordList.h"
#include "storage/container/NoCompression.h"
#include "storage/container/SnappyCompression.h"
#include "storage/container/ZlibCompression.h"
#include "storage/container/ZstdCompression.h"
#include "storage/repair/RepairBlockRecord.h"
#include "storage/repair/RepairJob.h"
#include "storage/repair/RepairTimeSharing.h"
#include "storage/trace/TimeCompression.h"

namespace DM {
class Source;
class Trace;
class XmlString;
}  // namespace DM

class CRepairer : public IRepairJob {
public:
    static constexpr std::uint32_t kChunkSize = 4096;       // bytes of the source read at a time
    static constexpr std::uint32_t kMaxGapBlockSamples = 65536;
    static constexpr int kCompressionLevel = 19;

    // placeholderSampleSize: bytes of one placeholder sample in the data blocks
    // that fill lost stretches; the largest sample size of the data types, so
    // that a placeholder reads as a sample whatever the signal's type.
    explicit CRepairer(std::uint32_t placeholderSampleSize);
    // Reads the source and writes the target through these files instead.
    CRepairer(std::uint32_t placeholderSampleSize, std::unique_ptr<io::IFile> source,
              std::unique_ptr<io::IFile> target);
    // Files left open are closed; the target writes its directory and header.
    ~CRepairer() override;

    void SetRebuiltRecordTexts(RebuiltRecordTexts texts) override { m_rebuiltTexts = std::move(texts); }
    CRepairer(const CRepairer&) = delete;
    CRepairer& operator=(const CRepairer&) = delete;

    using IRepairJob::Start;
    std::uint32_t Start(const wchar_t* sourcePath, const wchar_t* targetPath, HANDLE target) override;
    std::uint32_t Step(int& percent) override;
    std::uint32_t Close() override;
    std::wstring GetTargetErrorText() const override { return m_target.GetLastErrorText(); }
    bool IsSourceUnchanged() const override;
    bool HasSourceRested() const override;
    bool CouldTellSourceWriters() const override { return m_sourceWritersKnown; }
    Unplaced GetUnplaced() const override { return m_unplaced; }

    // Implementation details follow.
private:
    // A deleted block copy found by the scan, queued for phase 1.
    struct QueuedCopy {
        std::uint32_t id;
        std::uint64_t offset;  // of its header in the source
        // The copy's claim: its offset for an XML record (the later copy is
        // the newer), its raw size for any other block.
        std::uint64_t preference;
        // By id, then the strongest claim first; one entry per id and claim.
        bool operator<(const QueuedCopy& other) const {
            return id != other.id ? id < other.id : preference > other.preference;
        }
    };
    using RecordsByIndex = std::map<std::int64_t, DM::RepairBlockRecord>;

    // A storage result as a result of Step.
    static std::uint32_t Code(DM::StorageResult result) { return static_cast<std::uint32_t>(result); }
    // Own and shared time blocks and reference lists.
    static bool IsTimeBlockType(std::uint32_t type);

    void ResetState();
    void ReadCommittedDirectory();
    std::uint32_t BeginPhase();
    // base + span x the share of the phase's walk done.
    int Percent(int base, int span) const;
    // The next block of a phase that walks the written blocks, with percent
    // set from the phase's base and span; false when the walk is over.
    bool NextWalkedBlock(int& percent, int base, int span, std::uint32_t& id, std::uint32_t& type);

    // Phase 0 and 1: the source's bytes and its blocks.
    std::uint32_t ScanFile(int& percent);
    std::uint32_t ScanChunk();
    void QueueCopy(std::uint64_t offset);
    void NoteLiveDirectory();
    void NoteRecordCutShort(std::uint64_t offset);
    std::uint32_t CopyQueuedBlocks(int& percent);
    bool CheckBlockHeader(std::uint64_t position, bool anyMark = false);

    // RepairerLastCommit.cpp: the copies that stand for the last commit when
    // the header names no sound directory.
    std::uint32_t TakeWholeLiveDirectory();
    bool ListsWholeCopies(const std::vector<DM::DirectoryEntry>& blocks);
    std::uint32_t TakeRecordsOfHeaderCommit();
    std::uint32_t LeaveOutRecord(std::uint32_t id, const wchar_t* why);
    std::uint32_t LeaveOutRecordsCutShort();
    void ReadSourceBytes(std::uint64_t position, std::uint8_t* out, std::uint32_t count, std::uint32_t& got);
    DM::ICompression* FindDecoder(std::uint32_t compression);
    std::uint32_t WriteFoundBlock(bool restored);

    void NoteDirectoryCopy();

    // Phases 2 to 4: block records and what nothing uses.
    std::uint32_t CollectTimeBlocks(int& percent);
    std::uint32_t CollectTimeBlock(std::uint32_t id);
    void KeepRecord(const DM::RepairBlockRecord& record);
    std::uint32_t GroupDataBlocks(int& percent);
    std::uint32_t GroupDataBlock(std::uint32_t id);

    // Phase 3, once every named data block is grouped: the data blocks that
    // no time block names, placed by what their blocks hold.
    struct UnclaimedData {
        std::uint32_t id;
        std::uint32_t bytes;  // of samples, the head left out
    };
    std::uint32_t PlaceNextSignal();
    std::uint32_t PlaceInSignal(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed);
    std::optional<std::uint32_t> SamplesHeldExactly(const UnclaimedData& data, std::uint32_t dirBlockId);
    std::uint32_t PlaceByDirectoryCopies(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed);
    std::uint32_t PlaceByIdOrder(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed);
    std::uint32_t PlaceRun(std::uint32_t dirBlockId, const std::vector<UnclaimedData>& run, std::int64_t firstIndex,
                           std::optional<std::int64_t> endIndex, std::vector<std::uint32_t>& placed);
    void NoteTimeSharing();
    std::optional<DM::RepairBlockRecord> ChooseSharedTimeBlock(std::uint32_t dirBlockId, std::int64_t firstIndex,
                                                               std::uint32_t count,
                                                               std::optional<std::int64_t> firstTime,
                                                               std::uint32_t preferred);
    bool FitsAmong(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record) const;
    void Place(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record);
    std::uint32_t WriteListsOfPlacedBlocks();
    std::uint32_t LeaveOutUnplaced();

    // RepairerLeftOut.cpp: data blocks found whole that stay out of the
    // repaired file, each counted and told in the log, with why.
    enum class LeftOutReason { Unplaced, NoDirectory, Overlapping, OutOfPlace, NoWholeSample };
    std::uint32_t LeaveOutDataBlock(std::uint32_t dataBlockId, std::uint32_t dirBlockId, std::uint64_t samples,
                                    LeftOutReason why);
    static const wchar_t* Why(LeftOutReason why);
    void LogLeftOut() const;
    std::uint32_t DeleteOrphanedRestoredBlocks(int& percent);
    std::uint32_t DeleteWrittenBlock(std::uint32_t id);

    // Phase 5: directories.
    // How a signal's data blocks hold its samples, from its "Source" document.
    struct SampleLayout {
        std::uint32_t size = 0;  // bytes of one sample; 0 for samples of varying size or of no bytes
        bool varying = false;
    };
    struct SampleRate {
        std::int64_t samples;
        std::int64_t ns;  // above 0
    };
    static SampleRate DensestRate(const RecordsByIndex& records);
    static std::int64_t MostSamplesWithin(std::int64_t span, const SampleRate& rate);
    std::uint32_t RebuildDirectories(int& percent);
    std::uint32_t RebuildDirectory(std::uint32_t dirBlockId);
    void CollectSampleLayouts();
    void CompleteSampleLayouts();
    SampleLayout ReadSampleLayout(const RecordsByIndex& records);
    std::uint32_t HeldSamples(const DM::RepairBlockRecord& record, const SampleLayout& layout, std::uint32_t& held);
    std::uint32_t ShortenPair(DM::RepairBlockRecord& record, std::uint32_t held);
    std::uint32_t CreateGapBlocks(std::uint32_t dirBlockId, std::int64_t startTime, std::int64_t span,
                                  std::int64_t firstIndex, std::uint32_t count, std::uint32_t sampleSize,
                                  DM::RepairBlockRecord& record);
    std::uint32_t DiscardRecord(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record, LeftOutReason why);
    std::uint32_t WriteDirectory(std::uint32_t dirBlockId, const RecordsByIndex& records);
    std::int64_t GetMostPlausibleSamples() const;

    // Phase 6: meta data and the "Trace" record.
    std::uint32_t RewriteMetaData(int& percent);
    std::uint32_t RewriteXmlBlock(std::uint32_t id);
    std::uint32_t RewriteSource(DM::XmlString& source, DM::XmlString& writer, bool& changed);
    std::uint32_t RewriteSignal(DM::XmlString& signal, DM::XmlString& writer);
    std::uint32_t EmptyDirectoryFor(std::uint32_t& dirBlockId);
    bool CopyElement(DM::XmlString& parent, const std::string& name, DM::XmlString& writer);
    bool NamesLostMetaData(DM::XmlString& parent, const std::string& name);
    std::unique_ptr<DM::Source> LoadSource(const std::string& text, std::uint32_t id);
    std::uint32_t RebuildLostSources();
    std::uint32_t WriteRebuiltSource(const std::vector<std::uint32_t>& directories, std::uint32_t firstNumber);
    std::uint32_t RebuildTraceRecord();
    std::uint32_t WriteXmlText(std::uint32_t id, const std::string& text);
    bool IsWrittenAs(std::uint32_t id, std::uint32_t type) const;

    std::uint32_t m_placeholderSampleSize;
    std::unique_ptr<io::IFile> m_source;
    std::uint64_t m_sourceLength = 0;
    // The source's path and identity as the start found them, and since when
    // (on the steady clock) it has rested.
    std::wstring m_sourcePath;
    std::optional<io::FileIdentity> m_sourceIdentity;
    std::chrono::steady_clock::time_point m_sourceQuietSince;
    bool m_sourceWritersKnown = true;  // CouldTellSourceWriters
    // The copies that the source's last commit lists (id -> offset), when
    // its header names a sound directory.
    std::map<std::uint32_t, std::uint64_t> m_committedCopies;
    bool m_hasCommit = false;
    // The commit that the source's sound header names, its directory sound
    // or not; nothing when the header is torn or names none.
    std::optional<DM::CommitName> m_headerCommit;
    // The highest block id of the source: its header's, or of any block found.
    std::uint32_t m_highestSourceId = 0;
    // Without a sound directory named by the header: every live copy the
    // scan found (offset, id; in file order), the offset of the copy written
    // for each id, and the live directories found.
    struct LiveDirectory {
        std::vector<DM::DirectoryEntry> blocks;
    };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_liveCopies;
    std::map<std::uint32_t, std::uint64_t> m_writtenFrom;
    std::vector<LiveDirectory> m_liveDirectories;
    // Of those, the XML records' copies (id -> offsets in file order) and
    // the directory blocks that read as lists of records.
    std::map<std::uint32_t, std::vector<std::uint64_t>> m_liveRecordCopies;
    std::vector<DM::RecordList> m_recordLists;
    // The copies that a live directory standing for the last commit lists
    // where the scan took another one: copied in phase 1.
    std::vector<std::uint64_t> m_listedCopies;
    // XML records whose copy the end of the file cuts short (id -> offset of
    // the last such copy): an earlier copy is no newer than it.
    std::map<std::uint32_t, std::uint64_t> m_recordsCutShort;
    // Where any copy of a signal directory, live or deleted, put a data
    // block: a data block keeps its samples' place for good (the merge only
    // lets it use another time block of equal stamps). By DataBlockId.
    struct PlacedBefore {
        std::int64_t firstIndex;
        std::int64_t firstTime;
        std::uint32_t timeBlockId;
        bool contradicted;  // two copies disagree: damage, not used
    };
    std::map<std::uint32_t, PlacedBefore> m_placedBefore;
    std::map<std::uint32_t, std::vector<UnclaimedData>> m_unclaimed;  // by DirBlockId
    std::map<std::uint32_t, std::vector<UnclaimedData>>::iterator m_nextUnclaimed;
    bool m_placing = false;  // phase 3 places the unclaimed data blocks
    // Every shared time block as a record without its user, by first index.
    std::multimap<std::int64_t, DM::RepairBlockRecord> m_sharedTimeBlocks;
    std::map<std::uint32_t, std::int64_t> m_signalSamples;  // by DirBlockId, as the "Source" records give them
    std::map<std::uint32_t, std::uint32_t> m_sourceOf;      // by DirBlockId: the "Source" record naming the signal
    // Which signals the file shows to use which time blocks.
    DM::RepairTimeSharing m_timeSharing;
    std::set<std::uint32_t> m_placedShared;  // shared time blocks given users by placement
    Unplaced m_unplaced;
    std::map<std::pair<LeftOutReason, std::uint32_t>, Unplaced> m_leftOut;  // by why, and the directory named
    RebuiltRecordTexts m_rebuiltTexts;
    DM::BlockFile m_target;

    // Decoding codecs of the source, by compression id 0 to 6.
    DM::NoCompression m_decodeNone;
    DM::ZlibCompression m_decodeZlib{9};
    DM::TimeCompression m_decodeTimeZlib{DM::kCompressionTimeZlib, 9};
    DM::SnappyCompression m_decodeSnappy;
    DM::TimeCompression m_decodeTimeSnappy{DM::kCompressionTimeSnappy, 0};
    DM::ZstdCompression m_decodeZstd{kCompressionLevel};
    DM::TimeCompression m_decodeTimeZstd{DM::kCompressionTimeZstd, kCompressionLevel};
    // The target's codecs for ids 5 and 6.
    DM::ZstdCompression m_encodeZstd{kCompressionLevel};
    DM::TimeCompression m_encodeTimeZstd{DM::kCompressionTimeZstd, kCompressionLevel};

    // The chunk of the source being scanned: bytes from m_chunkStart on.
    std::vector<std::uint8_t> m_chunk;
    std::uint64_t m_chunkStart = 0;
    std::uint64_t m_scanPosition = 0;  // the next byte to look at
    // The block under test: its header, stored payload and decoded contents;
    // the header of one that the file's end cut short.
    DM::BlockHeader m_header;
    std::optional<DM::BlockHeader> m_cutShort;
    std::uint64_t m_headerOffset = 0;
    std::vector<std::uint8_t> m_payload;
    std::unique_ptr<DM::BlockData> m_decoded;

    int m_phase = 0;
    std::uint64_t m_stepCount = 0;  // steps within the phase
    std::size_t m_phaseTotal = 0;   // what the phase walks, counted at its start

    std::set<QueuedCopy> m_queuedCopies;
    std::set<QueuedCopy>::iterator m_nextCopy;
    std::map<std::uint32_t, std::uint32_t> m_writtenBlocks;  // block id -> type
    std::map<std::uint32_t, std::uint32_t>::iterator m_walk;
    std::set<std::uint32_t> m_restoredTimeBlocks;
    std::map<std::uint32_t, DM::RepairBlockRecord> m_records;  // by DataBlockId
    std::map<std::uint32_t, RecordsByIndex> m_directories;     // by DirBlockId
    std::vector<std::uint32_t> m_directoriesToWrite;
    std::int64_t m_fileTimeSpan = 0;  // ns from the first to the last sample of any pair found
    std::map<std::uint32_t, SampleLayout> m_layouts;  // by DirBlockId, of the signals the sources name
    std::set<std::uint32_t> m_namedDirectories;       // by a "Source" record that loads
    std::vector<std::uint32_t> m_rebuiltSources;      // ids of the "Source" records rebuilt
    std::set<std::uint32_t> m_rebuiltDirectories;
    std::set<std::uint32_t> m_loadableSources;  // ids of the "Source" blocks that load

    // A closed trace that loads sources only to see whether they load.
    std::unique_ptr<DM::Trace> m_loadCheck;
};
