/*
 * Lays out a trace file block by block while its signals are still growing. Data blocks go to the
 * file as they are appended, but a signal's newest time block stays in memory, because its end
 * slot needs a time known only when the next block or Close comes. Directories and XML documents
 * are built from the in-memory records in Close, under ids partly issued much earlier. Create must
 * therefore come first, then sources and signals, then blocks, then Close. The free functions at
 * the end encode samples and reopen a closed file to read or replace a single block.
 */
#include "tools/TraceFileWriter.h"

#include <algorithm>
#include <cstring>

#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "storage/container/BlockFile.h"
#include "storage/container/LittleEndian.h"
#include "storage/trace/Signal.h"
#include "storage/trace/TimeCompression.h"

namespace tools {

// The slot ties signals to their source: WriteSource picks the signals whose sourceSlot equals it.
// A signal with a slot that no source has still gets its blocks and directory, but appears in no
// "Source" document.
struct TraceFileWriter::SourceRecord {
    std::uint32_t slot = 0;
    std::wstring name;
    std::wstring typeName;
    std::int32_t typeIndex = 0;
};

// Collects what Close needs to write the signal's directory and its element in the "Source"
// document. The times here are plain times as StampTime gives them, not raw stamps.
struct TraceFileWriter::SignalRecord {
    std::uint32_t sourceSlot = 0;
    std::uint16_t index = 0;
    std::wstring name;
    std::wstring symbol;
    std::wstring unit;
    std::wstring comment;
    std::uint32_t type = 0;
    std::int64_t sampleSize = 0;
    std::wstring linkFile;  // empty: the signal holds its own samples
    std::string linkId;
    std::uint32_t dirBlockId = 0;
    std::vector<DM::SignalDirectoryEntry> entries;
    // Grows in step with entries, one element per appended pair. The entries become the directory
    // block, while the pairs answer GetBlockPairs and supply the last block ids for the "Source"
    // document.
    std::vector<BlockPairIds> pairs;
    std::int64_t samples = 0;
    // Starts at the top of the range so that the first block's time wins the std::min. A signal
    // without blocks keeps both start values, and they are written to its document as they are.
    std::int64_t minTime = DM::kMaxTime;
    std::int64_t maxTime = 0;
    // The newest time block waits for the time that follows it, and so does
    // its reference list while other signals share it.
    std::unique_ptr<DM::BlockData> pendingTime;
    std::unique_ptr<DM::BlockData> pendingList;
};

TraceFileWriter::TraceFileWriter() = default;

// Closing in the body matters: the time codecs are still alive here, and the last time blocks may
// need them. Errors are dropped, so a caller who wants the result calls Close itself. The null
// test covers a writer on which Create was never called.
TraceFileWriter::~TraceFileWriter() {
    if (m_file != nullptr && m_file->IsOpen())
        Close();
}

// The records of an earlier file are cleared here and not in Close, so block ids and pairs can
// still be asked for after closing.
DM::StorageResult TraceFileWriter::Create(const std::wstring& path) {
    m_file = std::make_unique<DM::BlockFile>(DM::kTraceFileMagics, DM::kTraceFileVersion);
    m_timeCodecs = RegisterTimeCodecs(*m_file);
    m_sources.clear();
    m_signals.clear();
    m_sourceBlocks.clear();
    if (DM::StorageResult opened = m_file->Open(path.c_str(), true, false); opened != DM::StorageResult::Ok)
        return opened;
    // This block only serves to draw the first id and is never written. WriteTraceDocument fills
    // that id at the end, when the ids of the "Source" blocks are known.
    DM::BlockData trace(DM::kBlockTypeXml, DM::kCompressionZstd);
    DM::StorageResult issued = m_file->NewBlockId(trace);
    m_traceBlockId = trace.GetId();
    return issued;
}

void TraceFileWriter::AddSource(std::uint32_t slot, const std::wstring& name, const std::wstring& typeName,
                                std::int32_t typeIndex) {
    m_sources.push_back({slot, name, typeName, typeIndex});
}

// Needs the open file, which issues the directory's id. The number returned is the position in
// m_signals; records are only appended, so it stays valid until the next Create.
std::size_t TraceFileWriter::AddSignal(std::uint32_t sourceSlot, std::uint16_t signalIndex, const std::wstring& name,
                                       std::uint32_t type, std::int64_t sampleSize) {
    SignalRecord signal;
    signal.sourceSlot = sourceSlot;
    signal.index = signalIndex;
    signal.name = name;
    signal.type = type;
    signal.sampleSize = sampleSize;
    // The directory's id goes into every data block, so it is issued first.
    DM::BlockData directory(DM::kBlockTypeSignalDirectory, DM::kCompressionZstd);
    m_file->NewBlockId(directory);
    signal.dirBlockId = directory.GetId();
    m_signals.push_back(std::move(signal));
    return m_signals.size() - 1;
}

void TraceFileWriter::SetSignalTexts(std::size_t index, const std::wstring& symbol, const std::wstring& unit,
                                     const std::wstring& comment) {
    SignalRecord& signal = m_signals.at(index);
    signal.symbol = symbol;
    signal.unit = unit;
    signal.comment = comment;
}

void TraceFileWriter::SetSignalLink(std::size_t signal, const std::wstring& linkFile, const std::string& linkId) {
    m_signals[signal].linkFile = linkFile;
    m_signals[signal].linkId = linkId;
}

// Completes the signal's previous time block, writes the new data block and keeps the new time
// block pending. Data must come before time, because the time block's head holds the data block's
// id.
DM::StorageResult TraceFileWriter::AppendBlock(std::size_t index, const std::vector<std::int64_t>& stamps,
                                               const std::vector<std::uint8_t>& samples, const BlockForm& form) {
    if (stamps.empty())
        return DM::StorageResult::InvalidCall;
    SignalRecord& signal = m_signals.at(index);
    std::int64_t firstTime = DM::StampTime(stamps.front());
    // The first time of this block is the end time of the one before. With blocks starting at 100
    // and 300, the first block's end slot becomes 300.
    if (DM::StorageResult flushed = FlushTimeBlock(signal, firstTime); flushed != DM::StorageResult::Ok)
        return flushed;

    DM::BlockData data(DM::kBlockTypeSampleData, form.dataCompression);
    if (DM::StorageResult written = WriteDataBlock(signal, samples, data); written != DM::StorageResult::Ok)
        return written;

    // Head, one stamp per sample and the end slot, filled in once known.
    auto time = std::make_unique<DM::BlockData>(DM::kBlockTypeOwnTime, form.timeCompression);
    std::uint32_t headSize = form.longTimeHead ? DM::kLongTimeHeadSize : DM::kShortTimeHeadSize;
    // One slot more than there are stamps, for the end time. With a 12-byte head, 8-byte stamps
    // and three samples this is 12 + 4 * 8 = 44 bytes.
    auto size = static_cast<std::uint32_t>(headSize + (stamps.size() + 1) * DM::kStampSize);
    std::uint8_t* head = time->Resize(size);
    std::memset(head, 0, size);
    // The sample count so far is the index of this block's first sample, so it must be read before
    // the count is raised below.
    DM::TimeBlockHead{headSize, data.GetId(), signal.samples}.Store(head);
    for (std::size_t i = 0; i < stamps.size(); ++i)
        DM::StoreLe64(head + headSize + i * DM::kStampSize, static_cast<std::uint64_t>(stamps[i]));
    if (DM::StorageResult issued = m_file->NewBlockId(*time); issued != DM::StorageResult::Ok)
        return issued;

    // The records change only after both ids are issued. A failure above adds no entry, though the
    // data block may already be in the file and the previous time block has been flushed.
    signal.entries.push_back({firstTime, signal.samples, time->GetId(), data.GetId()});
    signal.pairs.push_back({data.GetId(), time->GetId()});
    signal.samples += static_cast<std::int64_t>(stamps.size());
    signal.minTime = std::min(signal.minTime, firstTime);
    // The range ends one past the last time: a last stamp at 200 gives 201, which Close also puts
    // into the end slot if no further block follows.
    signal.maxTime = DM::StampTime(stamps.back()) + 1;
    signal.pendingTime = std::move(time);
    return DM::StorageResult::Ok;
}

// Can be called only while the owner's time block is still in memory, that is, before the owner's
// next AppendBlock flushes it. After that its reference word and list can no longer be changed
// here.
DM::StorageResult TraceFileWriter::AppendBlockSharingTime(std::size_t index, std::size_t owner,
                                                          const std::vector<std::uint8_t>& samples,
                                                          std::uint8_t dataCompression) {
    SignalRecord& signal = m_signals.at(index);
    SignalRecord& timeOwner = m_signals.at(owner);
    if (index == owner || timeOwner.pendingTime == nullptr)
        return DM::StorageResult::InvalidCall;
    // A pending time block always belongs to the last entry: AppendBlock sets both together, and a
    // signal that shares another's time block has its own flushed first.
    const DM::SignalDirectoryEntry ownerEntry = timeOwner.entries.back();
    if (DM::StorageResult flushed = FlushTimeBlock(signal, ownerEntry.firstTime); flushed != DM::StorageResult::Ok)
        return flushed;

    DM::BlockData data(DM::kBlockTypeSampleData, dataCompression);
    if (DM::StorageResult written = WriteDataBlock(signal, samples, data); written != DM::StorageResult::Ok)
        return written;

    DM::BlockData& time = *timeOwner.pendingTime;
    std::optional<DM::TimeBlockHead> head = DM::TimeBlockHead::Read(time.GetData(), time.GetSize());
    if (timeOwner.pendingList == nullptr) {
        // The list starts with the owner's data block and takes the place of
        // that id in the time block's reference word.
        auto list = std::make_unique<DM::BlockData>(DM::kBlockTypeTimeBlockList, DM::kCompressionZstd);
        if (DM::StorageResult issued = m_file->NewBlockId(*list); issued != DM::StorageResult::Ok)
            return issued;
        std::uint8_t* reference = time.GetData() + head->ReferenceWordOffset();
        // The owner's data block id has to move into the list before the next line overwrites it.
        // If the owner has data block 4, the new data block is 6 and the list is 7, the word
        // changes from 4 to 7 and the list ends up as 4, 6.
        DM::StoreLe32(list->Resize(4), DM::LoadLe32(reference));
        DM::StoreLe32(reference, list->GetId());
        // The bytes are copied into a block of the shared type under the same id, so the owner's
        // directory entry and pair stay right. The copy comes after the reference word is changed
        // and so carries the list's id.
        auto shared = std::make_unique<DM::BlockData>(DM::kBlockTypeSharedTime, time.GetCompression());
        shared->SetId(time.GetId());
        std::copy(time.GetData(), time.GetData() + time.GetSize(), shared->Resize(time.GetSize()));
        // This destroys the block that time refers to, so the code below goes through pendingTime
        // instead.
        timeOwner.pendingTime = std::move(shared);
        timeOwner.pendingList = std::move(list);
    }
    // Runs for each sharing signal, the first included, so the list grows by one four-byte id per
    // user.
    DM::StoreLe32(timeOwner.pendingList->Append(4, 0), data.GetId());

    std::uint32_t timeBlockId = timeOwner.pendingTime->GetId();
    // The index stored here is this signal's own count, while the head of the shared time block
    // holds the owner's. The two agree only if both signals had equally many samples before this
    // pair.
    signal.entries.push_back({ownerEntry.firstTime, signal.samples, timeBlockId, data.GetId()});
    signal.pairs.push_back({data.GetId(), timeBlockId});
    // The count comes from the time block, since the byte length of the samples does not give it
    // when their size varies.
    signal.samples += head->SampleCount(timeOwner.pendingTime->GetSize());
    signal.minTime = std::min(signal.minTime, ownerEntry.firstTime);
    signal.maxTime = timeOwner.maxTime;
    return DM::StorageResult::Ok;
}

// Fills the end slot, the last stamp-sized piece of the block, and writes the block with its
// reference list, if it has one. With nothing pending it does nothing and gives Ok, as for a
// signal whose newest pair uses another's time block.
DM::StorageResult TraceFileWriter::FlushTimeBlock(SignalRecord& signal, std::int64_t endTime) {
    if (signal.pendingTime == nullptr)
        return DM::StorageResult::Ok;
    DM::BlockData& time = *signal.pendingTime;
    DM::StoreLe64(time.GetData() + time.GetSize() - DM::kStampSize, static_cast<std::uint64_t>(endTime));
    DM::StorageResult written = m_file->WriteBlock(time);
    if (written == DM::StorageResult::Ok && signal.pendingList != nullptr)
        written = m_file->WriteBlock(*signal.pendingList);
    // Dropped even when writing failed, so a later append or Close does not try the same block
    // again.
    signal.pendingTime.reset();
    signal.pendingList.reset();
    return written;
}

// The data block's head names the signal's directory; the samples follow.
DM::StorageResult TraceFileWriter::WriteDataBlock(const SignalRecord& signal, const std::vector<std::uint8_t>& samples,
                                                  DM::BlockData& data) {
    std::uint8_t* bytes = data.Resize(static_cast<std::uint32_t>(DM::kDataBlockHeadSize + samples.size()));
    DM::StoreLe32(bytes, signal.dirBlockId);
    std::copy(samples.begin(), samples.end(), bytes + DM::kDataBlockHeadSize);
    return WriteNew(data);
}

// For blocks whose id is not known beforehand. The id stays in the caller's block, which is how
// the append methods learn it for their entries and lists.
DM::StorageResult TraceFileWriter::WriteNew(DM::BlockData& block) {
    if (DM::StorageResult issued = m_file->NewBlockId(block); issued != DM::StorageResult::Ok)
        return issued;
    return m_file->WriteBlock(block);
}

// Goes on after an error, so that as much as possible reaches the file and it is closed in any
// case; the first error is the one returned. The sources must precede the "Trace" document, which
// lists the block ids WriteSource collects.
DM::StorageResult TraceFileWriter::Close() {
    DM::StorageResult first = DM::StorageResult::Ok;
    auto keep = [&first](DM::StorageResult result) {
        if (first == DM::StorageResult::Ok)
            first = result;
    };
    for (SignalRecord& signal : m_signals) {
        keep(FlushTimeBlock(signal, signal.maxTime));
        keep(WriteDirectory(signal));
    }
    for (const SourceRecord& source : m_sources)
        keep(WriteSource(source));
    keep(WriteTraceDocument());
    keep(m_file->Close(false));
    return first;
}

// Fills the id that AddSignal drew and the data blocks already name. Entries stand back to back in
// the order of appending; a signal without blocks gets an empty directory.
DM::StorageResult TraceFileWriter::WriteDirectory(const SignalRecord& signal) {
    DM::BlockData directory(DM::kBlockTypeSignalDirectory, DM::kCompressionZstd);
    directory.SetId(signal.dirBlockId);
    std::uint8_t* bytes = directory.Resize(static_cast<std::uint32_t>(signal.entries.size() * DM::kSignalDirectoryEntrySize));
    for (std::size_t k = 0; k < signal.entries.size(); ++k)
        signal.entries[k].StoreAt(bytes, static_cast<std::uint32_t>(k));
    return m_file->WriteBlock(directory);
}

// The signals' records as the source's "Source" document holds them.
DM::StorageResult TraceFileWriter::WriteSource(const SourceRecord& source) {
    DM::XmlString writer(true);
    writer.OpenElement("Source", true);
    writer.WriteWTextElement("Name", source.name.c_str());
    writer.WriteWTextElement("TypeName", source.typeName.c_str());
    writer.WriteInt64Element("TypeIndex", source.typeIndex);
    for (const SignalRecord& signal : m_signals) {
        if (signal.sourceSlot != source.slot)
            continue;
        // The marker for varying size never reaches the file as a number: such a signal is written
        // with SampleSize 0 and IsVaryingSize 1.
        bool varying = signal.sampleSize == DM::Signal::kVaryingSize;
        writer.OpenElement("Signal", true);
        writer.WriteInt64Attribute("index", signal.index);
        writer.WriteWTextElement("Name", signal.name.c_str());
        writer.WriteInt64Element("Type", signal.type);
        writer.WriteInt64Element("SampleSize", varying ? 0 : signal.sampleSize);
        writer.WriteInt64Element("IsVaryingSize", varying ? 1 : 0);
        writer.WriteInt64Element("MinTime", signal.minTime);
        writer.WriteInt64Element("MaxTime", signal.maxTime);
        writer.WriteInt64Element("Samples", signal.samples);
        writer.WriteInt64Element("DirBlockId", signal.dirBlockId);
        // The ids of the newest pair, or 0 when nothing was appended.
        writer.WriteInt64Element("DataBlockId", signal.pairs.empty() ? 0 : signal.pairs.back().dataBlockId);
        writer.WriteInt64Element("TimeBlockId", signal.pairs.empty() ? 0 : signal.pairs.back().timeBlockId);
        const std::pair<const char*, const std::wstring*> texts[] = {
            {"Symbol", &signal.symbol}, {"Comment", &signal.comment}, {"Unit", &signal.unit}};
        for (const auto& [element, text] : texts)
            if (!text->empty())
                writer.WriteWTextElement(element, text->c_str());
        if (!signal.linkFile.empty())
            writer.WriteWTextElement("LinkFile", signal.linkFile.c_str());
        if (!signal.linkId.empty())
            writer.WriteTextElement("LinkId", signal.linkId.c_str());
        writer.CloseElement(true);
    }
    writer.CloseElement(true);
    // Used only for its id; WriteXml builds the block that is written under it.
    DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
    if (DM::StorageResult issued = m_file->NewBlockId(block); issued != DM::StorageResult::Ok)
        return issued;
    if (DM::StorageResult written = WriteXml(block.GetId(), writer.GetText()); written != DM::StorageResult::Ok)
        return written;
    m_sourceBlocks.emplace_back(source.slot, block.GetId());  // for the "Trace" document
    return DM::StorageResult::Ok;
}

// A source whose own document failed to be written is not in m_sourceBlocks and so is not listed
// here.
DM::StorageResult TraceFileWriter::WriteTraceDocument() {
    DM::XmlString writer(true);
    writer.OpenElement("Trace", true);
    for (const auto& [slot, id] : m_sourceBlocks) {
        writer.OpenElement("SourceConfigBlockId", true);
        writer.WriteInt64Attribute("index", slot);
        writer.WriteInt64Value(id, false);
        writer.CloseElement(false);
    }
    writer.CloseElement(true);
    return WriteXml(m_traceBlockId, writer.GetText());
}

DM::StorageResult TraceFileWriter::WriteXml(std::uint32_t id, const std::string& text) {
    DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
    block.SetId(id);
    auto size = static_cast<std::uint32_t>(text.size() + 1);  // with the terminating zero
    std::memcpy(block.Resize(size), text.c_str(), size);
    return m_file->WriteBlock(block);
}

std::uint32_t TraceFileWriter::GetDirBlockId(std::size_t signal) const { return m_signals.at(signal).dirBlockId; }

// The reference points into the signal's record, so a later AddSignal, which may move the records,
// or a Create can leave it dangling.
const std::vector<BlockPairIds>& TraceFileWriter::GetBlockPairs(std::size_t signal) const {
    return m_signals.at(signal).pairs;
}

// Seven bits go into each length byte, lowest first, and the high bit says that more follow. A
// length of 300 becomes AC 02: 300 & 0x7F is 2C, marked as AC, and 300 >> 7 is 2. The loop tests
// at its end so that an empty sample still gets its one length byte, 0.
std::vector<std::uint8_t> EncodeVaryingSamples(const std::vector<std::string>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& sample : samples) {
        std::uint32_t length = static_cast<std::uint32_t>(sample.size());
        do {
            std::uint8_t group = length & 0x7F;
            length >>= 7;
            bytes.push_back(length != 0 ? static_cast<std::uint8_t>(group | 0x80) : group);
        } while (length != 0);
        bytes.insert(bytes.end(), sample.begin(), sample.end());
    }
    return bytes;
}

// The file is given plain pointers while the returned vector owns the codecs. Moving the vector
// leaves the codec objects where they are, so the pointers stay good.
std::vector<std::unique_ptr<DM::TimeCompression>> RegisterTimeCodecs(DM::BlockFile& file) {
    std::vector<std::unique_ptr<DM::TimeCompression>> codecs;
    codecs.push_back(std::make_unique<DM::TimeCompression>(DM::kCompressionTimeZlib, -1));
    codecs.push_back(std::make_unique<DM::TimeCompression>(DM::kCompressionTimeSnappy, 0));
    codecs.push_back(std::make_unique<DM::TimeCompression>(DM::kCompressionTimeZstd, 5));
    file.RegisterCompression(DM::kCompressionTimeZlib, codecs[0].get());
    file.RegisterCompression(DM::kCompressionTimeSnappy, codecs[1].get());
    file.RegisterCompression(DM::kCompressionTimeZstd, codecs[2].get());
    return codecs;
}

// The callback edits a copy of the contents and may change type, codec and length as well as
// bytes; the result is stored under the same id. If the block cannot be read, the callback is not
// run and nothing is written.
DM::StorageResult RewriteBlock(const std::wstring& path, std::uint32_t id,
                               const std::function<void(BlockContents&)>& change) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    auto codecs = RegisterTimeCodecs(file);
    if (DM::StorageResult opened = file.Open(path.c_str(), false, false); opened != DM::StorageResult::Ok)
        return opened;
    DM::BlockData stored(0, 0);
    DM::StorageResult result = file.ReadBlock(id, stored);
    if (result == DM::StorageResult::Ok) {
        BlockContents contents{stored.GetType(), stored.GetCompression(),
                               std::vector<std::uint8_t>(stored.GetData(), stored.GetData() + stored.GetSize())};
        change(contents);
        DM::BlockData changed(contents.type, contents.compression);
        changed.SetId(id);
        std::copy(contents.bytes.begin(), contents.bytes.end(),
                  changed.Resize(static_cast<std::uint32_t>(contents.bytes.size())));
        result = file.WriteBlock(changed);
    }
    DM::StorageResult closed = file.Close(false);
    // An error from reading or writing takes precedence over one from closing.
    return result != DM::StorageResult::Ok ? result : closed;
}

std::optional<DM::BlockData> ReadClosedBlock(const std::wstring& path, std::uint32_t id) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    auto codecs = RegisterTimeCodecs(file);
    // Built beforehand because ReadBlock fills an existing block. A failed open or read empties it
    // again, and the read is not tried when the open fails.
    std::optional<DM::BlockData> block(std::in_place, 0, 0);
    if (file.Open(path.c_str(), false, true) != DM::StorageResult::Ok || file.ReadBlock(id, *block) != DM::StorageResult::Ok)
        block.reset();
    file.Close(false);
    return block;
}

}  // namespace tools
