// TraceFileWriter writes trace files as a recording program lays them out,
// for tests, benchmarks and sample files (the viewer itself never appends
// samples): block 1 with the "Trace" document, one "Source" document per
// source with its signals, and per signal a directory block (type 3), data
// blocks (type 4) and time blocks, own (type 5) or shared by several signals
// of a source (type 6, with its reference list, type 7). A time block's end slot holds
// the time that follows it: the next block's first time, or for the last
// block the signal's MaxTime (its last time + 1 ns).
//
// It checks nothing it is given, so tests can also write what a damaged or
// odd file holds (a data block shorter than its stamps, a 16-byte time head).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/common/StorageResult.h"
#include "storage/container/BlockData.h"
#include "storage/container/ICompression.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/TimeCompression.h"

namespace DM {
class BlockFile;
class TimeCompression;
}  // namespace DM

namespace tools {

// How a block pair is stored.
struct BlockForm {
    bool longTimeHead = false;  // the 16-byte head (first u32 0) instead of 12 bytes
    std::uint8_t timeCompression = DM::kCompressionTimeZstd;
    std::uint8_t dataCompression = DM::kCompressionZstd;
};

struct BlockPairIds {
    std::uint32_t dataBlockId = 0;
    std::uint32_t timeBlockId = 0;
};

class TraceFileWriter {
public:
    TraceFileWriter();
    // Closes a file still open.
    ~TraceFileWriter();
    TraceFileWriter(const TraceFileWriter&) = delete;
    TraceFileWriter& operator=(const TraceFileWriter&) = delete;

    // Creates (or overwrites) the file; block 1 is kept for the "Trace" document.
    DM::StorageResult Create(const std::wstring& path);
    void AddSource(std::uint32_t slot, const std::wstring& name, const std::wstring& typeName = L"Bus",
                   std::int32_t typeIndex = 0);
    // A signal in a slot of a source added before. sampleSize: bytes per
    // sample, or DM::Signal::kVaryingSize. Gives the number AppendBlock takes.
    std::size_t AddSignal(std::uint32_t sourceSlot, std::uint16_t signalIndex, const std::wstring& name,
                          std::uint32_t type, std::int64_t sampleSize);
    // The signal's symbol, unit and comment, as a recording program names
    // them; empty texts are left out of the file.
    void SetSignalTexts(std::size_t signal, const std::wstring& symbol, const std::wstring& unit,
                        const std::wstring& comment);
    // Links a signal to a signal of another trace file: its "LinkFile" (a
    // path, relative to the trace's folder or absolute) and "LinkId" (the key
    // text of the signal there).
    void SetSignalLink(std::size_t signal, const std::wstring& linkFile, const std::string& linkId);
    // Appends a block pair: one stamp per sample (bit 62 flags a gap), and
    // the samples as the data block holds them behind its head. 11 for a
    // block without stamps.
    DM::StorageResult AppendBlock(std::size_t signal, const std::vector<std::int64_t>& stamps,
                                  const std::vector<std::uint8_t>& samples, const BlockForm& form = {});
    // Appends a block pair whose time block is the newest one of signal
    // owner, which the new data block then shares: its samples are as many
    // as the owner's stamps there and stand at the same first index. The
    // first sharing makes the time block shared (type 6) and gives it a
    // reference list (type 7) naming its users, the owner first. 11 when the
    // owner has no block pair to share.
    DM::StorageResult AppendBlockSharingTime(std::size_t signal, std::size_t owner,
                                             const std::vector<std::uint8_t>& samples,
                                             std::uint8_t dataCompression = DM::kCompressionZstd);
    // Writes the last time blocks, the directories, the "Source" documents
    // and the "Trace" document, and closes the file.
    DM::StorageResult Close();

    std::uint32_t GetDirBlockId(std::size_t signal) const;
    const std::vector<BlockPairIds>& GetBlockPairs(std::size_t signal) const;

private:
    struct SourceRecord;
    struct SignalRecord;

    DM::StorageResult WriteNew(DM::BlockData& block);
    DM::StorageResult WriteDataBlock(const SignalRecord& signal, const std::vector<std::uint8_t>& samples,
                                     DM::BlockData& data);
    DM::StorageResult FlushTimeBlock(SignalRecord& signal, std::int64_t endTime);
    DM::StorageResult WriteDirectory(const SignalRecord& signal);
    DM::StorageResult WriteSource(const SourceRecord& source);
    DM::StorageResult WriteTraceDocument();
    DM::StorageResult WriteXml(std::uint32_t id, const std::string& text);

    std::unique_ptr<DM::BlockFile> m_file;
    std::vector<std::unique_ptr<DM::TimeCompression>> m_timeCodecs;
    std::vector<SourceRecord> m_sources;
    std::vector<SignalRecord> m_signals;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_sourceBlocks;  // slot, "Source" block id
    std::uint32_t m_traceBlockId = 0;
};

// Samples of varying size as a data block holds them: each one's length as
// an unsigned base-128 number, then its bytes.
std::vector<std::uint8_t> EncodeVaryingSamples(const std::vector<std::string>& samples);

// Fixed-size samples, little-endian, back to back.
template <class T>
std::vector<std::uint8_t> EncodeFixedSamples(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() * sizeof(T));
    for (const T& value : values)
        for (std::size_t byte = 0; byte < sizeof(T); ++byte)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * byte)));
    return bytes;
}

// A VIDEO signal's sample: the frame of a file of its "VideoFileList".
struct VideoFrameSample {
    std::uint16_t file = 1;  // from 1, the file's place in the list
    double frameTime = 0;    // seconds, in the time base of that video file
};

// Video samples as a data block holds them: 10 bytes each, the file number
// (16 bits), then the frame time (a 64-bit float), packed and little-endian.
std::vector<std::uint8_t> EncodeVideoSamples(const std::vector<VideoFrameSample>& samples);

// Writes an XML document into the meta data of a signal of a closed trace
// file under key, as a recording program adds a VIDEO signal's
// "VideoFileList" (key 1) once its videos are known.
DM::StorageResult WriteSignalMetaData(const std::wstring& path, std::uint32_t sourceSlot, std::uint32_t signalIndex,
                                      std::uint32_t key, const std::string& xml);

// Registers the three time codecs of a trace on a block file; the codecs
// must outlive its use of them.
std::vector<std::unique_ptr<DM::TimeCompression>> RegisterTimeCodecs(DM::BlockFile& file);

// A block's type, codec and contents, free to change.
struct BlockContents {
    std::uint32_t type = 0;
    std::uint32_t compression = 0;
    std::vector<std::uint8_t> bytes;
};

// Replaces one block of a closed trace file with changed contents, as damage
// or another writer would leave it.
DM::StorageResult RewriteBlock(const std::wstring& path, std::uint32_t id,
                               const std::function<void(BlockContents&)>& change);

// A closed file's block; nothing when it does not read.
std::optional<DM::BlockData> ReadClosedBlock(const std::wstring& path, std::uint32_t id);

}  // namespace tools
