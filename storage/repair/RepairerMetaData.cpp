// Phase 6 of the repair: the "Source" documents rewritten so that their
// signals match the rebuilt directories, a "Source" record rebuilt for the
// signals whose record is lost, and a "Trace" record in block 1 that lists
// only sources that load.
#include <algorithm>
#include <cstring>

#include "foundation/XmlString.h"
#include "platform/win32/utf8.h"
#include "storage/repair/Repairer.h"
#include "storage/trace/DecodeVaryingSampleSizes.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace {

// An XML block's text: up to its terminating zero, or all of it without one.
std::string TextOf(const DM::BlockData& block) {
    const char* text = reinterpret_cast<const char*>(block.GetData());
    std::size_t size = block.GetSize();
    const void* zero = size != 0 ? std::memchr(text, 0, size) : nullptr;
    return std::string(text, zero != nullptr ? static_cast<const char*>(zero) - text : size);
}

// The rewritten document is declared UTF-8, so a document declared in
// another encoding (a recorder may write windows-1252) is taken as UTF-8
// text without its old declaration; text that is UTF-8 already stays as it is.
std::string AsUtf8Document(const std::string& text) {
    DM::XmlString probe = DM::XmlString::XmlStringFromText(text.c_str(), true);
    std::wstring wide;
    if (!probe.ToWide(text, wide))
        return text;
    std::string utf8 = platform::WideToUtf8(wide);
    if (utf8 == text)
        return text;
    if (utf8.rfind("<?xml", 0) == 0) {
        if (std::size_t end = utf8.find("?>"); end != std::string::npos)
            utf8.erase(0, end + 2);
    }
    return utf8;
}

// A reader standing on the document's root element; false when it has none
// of that name.
bool EnterRoot(DM::XmlString& document, const char* name, DM::XmlString& root) {
    std::string found;
    return document.NextElement(found, false) && found == name && document.EnterElement(root, false);
}

// The signal's values that follow from its rebuilt directory.
struct SignalExtent {
    std::int64_t minTime = DM::kMaxTime;
    std::int64_t maxTime = 0;
    std::int64_t samples = 0;
    std::int64_t dataBlockId = 0;
    std::int64_t timeBlockId = 0;
    std::int64_t timeMergeProgress = 0;  // leading pairs with a shared time block
};

template <class Records>
SignalExtent ExtentOf(const Records& records) {
    SignalExtent extent;
    if (records.empty())
        return extent;
    const DM::RepairBlockRecord& first = records.begin()->second;
    const DM::RepairBlockRecord& last = records.rbegin()->second;
    extent.minTime = first.firstTime;
    extent.maxTime = last.lastTime + 1;
    extent.samples = last.firstIndex + last.count;
    extent.dataBlockId = last.dataBlockId;
    extent.timeBlockId = last.timeBlockId;
    for (const auto& [index, record] : records) {
        if (!record.IsShared())
            break;
        ++extent.timeMergeProgress;
    }
    return extent;
}

}  // namespace

std::uint32_t CRepairer::RewriteMetaData(int& percent) {
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    if (!NextWalkedBlock(percent, 95, 5, id, type)) {
        percent = 100;
        std::uint32_t rebuilt = RebuildLostSources();
        if (rebuilt == 0)
            rebuilt = RebuildTraceRecord();
        return rebuilt != 0 ? rebuilt : kRepairComplete;
    }
    if (type != DM::kBlockTypeXml)
        return 0;
    return RewriteXmlBlock(id);
}

// Only "Source" documents change; every other XML block stays as it is.
std::uint32_t CRepairer::RewriteXmlBlock(std::uint32_t id) {
    DM::BlockData block(0, 0);
    if (DM::StorageResult read = m_target.ReadBlock(id, block); read != DM::StorageResult::Ok)
        return Code(read);
    std::string text = AsUtf8Document(TextOf(block));
    DM::XmlString document = DM::XmlString::XmlStringFromText(text.c_str(), true);
    DM::XmlString source(true);
    if (!EnterRoot(document, "Source", source))
        return 0;
    DM::XmlString writer(true);
    writer.OpenElement("Source", true);
    document.CopyAttributesTo(writer);
    bool changed = false;
    if (std::uint32_t rewritten = RewriteSource(source, writer, changed); rewritten != 0)
        return rewritten;
    writer.CloseElement(true);
    if (changed) {
        text = writer.GetText();
        if (std::uint32_t written = WriteXmlText(id, text); written != 0)
            return written;
    }
    if (std::unique_ptr<DM::Source> loaded = LoadSource(text, id)) {
        m_loadableSources.insert(id);
        for (std::uint32_t k = 0; k < loaded->GetSignalCount(); ++k) {
            if (DM::Signal* signal = loaded->GetSignal(k)) {
                std::uint32_t dirBlockId = signal->GetKey()->DirBlockId;  // a copy: the key is packed
                m_namedDirectories.insert(dirBlockId);
            }
        }
    }
    return 0;
}

// Copies the source's children in order; every signal is rewritten, and
// meta-data entries whose blocks were lost are left out.
std::uint32_t CRepairer::RewriteSource(DM::XmlString& source, DM::XmlString& writer, bool& changed) {
    std::string name;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        if (name == "Signal") {
            writer.OpenElement("Signal", true);
            source.CopyAttributesTo(writer);
            DM::XmlString signal = source.GetElement(false);
            if (std::uint32_t rewritten = RewriteSignal(signal, writer); rewritten != 0)
                return rewritten;
            writer.CloseElement(true);
            changed = true;
        } else if (NamesLostMetaData(source, name)) {
            changed = true;
        } else {
            CopyElement(source, name, writer);
        }
    }
    return 0;
}

// Writes the signal's children with the values of its rebuilt directory; a
// signal whose directory was neither found nor rebuilt is emptied.
std::uint32_t CRepairer::RewriteSignal(DM::XmlString& signal, DM::XmlString& writer) {
    DM::XmlString probe = signal;
    std::int64_t readId = 0;
    if (probe.FindElement("DirBlockId", false, false))
        probe.ReadInt64(readId);
    auto dirBlockId = static_cast<std::uint32_t>(readId);  // the low 32 bits, as a signal loads it
    SignalExtent extent;
    if (m_rebuiltDirectories.contains(dirBlockId)) {
        extent = ExtentOf(m_directories[dirBlockId]);
    } else if (std::uint32_t emptied = EmptyDirectoryFor(dirBlockId); emptied != 0) {
        return emptied;
    }
    const std::pair<const char*, std::int64_t> values[] = {
        {"MinTime", extent.minTime},
        {"MaxTime", extent.maxTime},
        {"Samples", extent.samples},
        {"DirBlockId", dirBlockId},
        {"DataBlockId", extent.dataBlockId},
        {"TimeBlockId", extent.timeBlockId},
        {"TimeMergeProgress", extent.timeMergeProgress},
    };
    bool written[std::size(values)] = {};
    std::string name;
    for (bool more = signal.NextElement(name, false); more; more = signal.NextElement(name, true)) {
        if (name == "LastValueSample" || NamesLostMetaData(signal, name))
            continue;  // without it, the last value is the last sample
        auto value = std::find_if(std::begin(values), std::end(values),
                                  [&](const auto& entry) { return name == entry.first; });
        if (value == std::end(values)) {
            CopyElement(signal, name, writer);
            continue;
        }
        writer.OpenElement(name.c_str(), true);
        signal.CopyAttributesTo(writer);
        writer.WriteInt64Value(value->second, false);
        writer.CloseElement(false);
        written[value - std::begin(values)] = true;
    }
    // A signal that lacked one of them would not load.
    for (std::size_t k = 0; k < std::size(values); ++k)
        if (!written[k])
            writer.WriteInt64Element(values[k].first, values[k].second);
    return 0;
}

// A signal without a directory keeps its directory id with an empty directory
// block under it, so that nothing looks in vain for that block; where another
// kind of block holds the id, the signal gives it up.
std::uint32_t CRepairer::EmptyDirectoryFor(std::uint32_t& dirBlockId) {
    if (dirBlockId == 0)
        return 0;
    auto written = m_writtenBlocks.find(dirBlockId);
    if (written != m_writtenBlocks.end()) {
        if (written->second != DM::kBlockTypeSignalDirectory)
            dirBlockId = 0;
        return 0;
    }
    m_rebuiltDirectories.insert(dirBlockId);
    return WriteDirectory(dirBlockId, m_directories[dirBlockId]);
}

// Copies the parent's current child: its name, attributes and content.
bool CRepairer::CopyElement(DM::XmlString& parent, const std::string& name, DM::XmlString& writer) {
    writer.OpenElement(name.c_str(), true);
    parent.CopyAttributesTo(writer);
    DM::XmlString child = parent.GetElement(false);
    std::string grandChild;
    bool nested = child.NextElement(grandChild, false);  // child elements go on lines of their own
    writer.AppendXml(child, nested);
    return writer.CloseElement(nested);
}

// Whether the parent's current child is a meta-data entry whose block is no
// longer an XML block of the target: the document would fail to read it.
bool CRepairer::NamesLostMetaData(DM::XmlString& parent, const std::string& name) {
    if (name.rfind("MetaDataBlockId", 0) != 0)
        return false;
    std::int64_t key = 0;
    if (parent.GetAttributeInt64("key", key, false) && key == -1)
        return false;  // ignored when loaded
    std::int64_t id = 0;
    parent.ReadInt64(id);
    return id <= 0 || id > 0xFFFFFFFFll || !IsWrittenAs(static_cast<std::uint32_t>(id), DM::kBlockTypeXml);
}

// The sample layout of every signal that a loadable "Source" document names,
// by its directory: a pair counts only the samples its data block holds
// whole in that layout, as a reader counts them. Where two signals name one
// directory, the first one's layout holds.
void CRepairer::CollectSampleLayouts() {
    m_layouts.clear();
    for (const auto& [id, type] : m_writtenBlocks) {
        if (type != DM::kBlockTypeXml)
            continue;
        DM::BlockData block(0, 0);
        if (m_target.ReadBlock(id, block) != DM::StorageResult::Ok)
            continue;
        std::unique_ptr<DM::Source> source = LoadSource(AsUtf8Document(TextOf(block)), id);
        for (std::uint32_t k = 0; source != nullptr && k < source->GetSignalCount(); ++k) {
            DM::Signal* signal = source->GetSignal(k);
            if (signal == nullptr)
                continue;
            std::uint32_t dirBlockId = signal->GetKey()->DirBlockId;  // a copy: the key is packed
            if (dirBlockId == 0)
                continue;
            m_layouts.try_emplace(dirBlockId, SampleLayout{signal->GetSampleSize(), signal->IsVaryingSize()});
            m_signalSamples.try_emplace(dirBlockId, signal->GetSampleCount());
            m_sourceOf.try_emplace(dirBlockId, id);
        }
    }
    CompleteSampleLayouts();
}

// A signal whose record is lost: its layout from its own blocks, for its
// lost stretches and for the record that the repair rebuilds for it.
void CRepairer::CompleteSampleLayouts() {
    for (const auto& [dirBlockId, records] : m_directories)
        if (!records.empty() && !m_layouts.contains(dirBlockId))
            m_layouts[dirBlockId] = ReadSampleLayout(records);
}

// The size of which every pair's data block holds exactly its count of
// samples; else samples of varying size, when every data block holds exactly
// its count of them; else the size most pairs fit, the others being damaged.
CRepairer::SampleLayout CRepairer::ReadSampleLayout(const RecordsByIndex& records) {
    std::map<std::uint32_t, std::size_t> fits;  // sample size -> pairs whose data block it fits
    bool varying = true;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    for (const auto& [index, record] : records) {
        DM::BlockData data(0, 0);
        if (m_target.ReadBlock(record.dataBlockId, data) != DM::StorageResult::Ok ||
            data.GetSize() < DM::kDataBlockHeadSize || record.count == 0) {
            varying = false;
            continue;
        }
        std::uint64_t bytes = data.GetSize() - DM::kDataBlockHeadSize;
        const std::uint8_t* samples = data.GetData() + DM::kDataBlockHeadSize;
        if (bytes % record.count == 0 && bytes / record.count <= 0xFFFFFFFFull)
            ++fits[static_cast<std::uint32_t>(bytes / record.count)];
        varying = varying &&
                  DecodeVaryingSampleSizes(samples, bytes, record.count, sizes, offsets) == DM::StorageResult::Ok &&
                  offsets.back() + std::uint64_t{sizes.back()} == bytes;
    }
    auto most = std::max_element(fits.begin(), fits.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != fits.end() && most->second == records.size())
        return {most->first, false};
    if (varying)
        return {0, true};
    return {most != fits.end() ? most->first : m_placeholderSampleSize, false};
}

// Loads the source as a trace would, into a trace that is never opened;
// null when it does not load.
std::unique_ptr<DM::Source> CRepairer::LoadSource(const std::string& text, std::uint32_t id) {
    if (m_loadCheck == nullptr)
        m_loadCheck = std::make_unique<DM::Trace>();
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    return DM::Source::LoadFromXml(reader, id, m_loadCheck.get(), 0);
}

// Every rebuilt directory with samples that no "Source" record which loads
// names belongs to a signal whose record is lost: it comes back in a rebuilt
// record, the least that lets its samples be read.
std::uint32_t CRepairer::RebuildLostSources() {
    std::vector<std::uint32_t> lost;
    for (std::uint32_t dirBlockId : m_rebuiltDirectories)
        if (!m_namedDirectories.contains(dirBlockId) && !m_directories[dirBlockId].empty())
            lost.push_back(dirBlockId);
    for (std::size_t first = 0; first < lost.size(); first += DM::Source::kMaxSignalSlots) {
        std::size_t end = std::min<std::size_t>(lost.size(), first + DM::Source::kMaxSignalSlots);
        std::vector<std::uint32_t> part(lost.begin() + static_cast<std::ptrdiff_t>(first),
                                        lost.begin() + static_cast<std::ptrdiff_t>(end));
        if (std::uint32_t written = WriteRebuiltSource(part, static_cast<std::uint32_t>(first) + 1); written != 0)
            return written;
    }
    return 0;
}

// A "Source" record of one signal per directory, numbered from firstNumber,
// with the values of the rebuilt directory and the layout read from it.
std::uint32_t CRepairer::WriteRebuiltSource(const std::vector<std::uint32_t>& directories, std::uint32_t firstNumber) {
    DM::XmlString writer(true);
    writer.OpenElement("Source", true);
    writer.WriteWTextElement("Name", m_rebuiltTexts.sourceName.c_str());
    writer.WriteWTextElement("TypeName", m_rebuiltTexts.sourceName.c_str());
    writer.WriteInt64Element("TypeIndex", 0);
    for (std::size_t k = 0; k < directories.size(); ++k) {
        std::uint32_t dirBlockId = directories[k];
        const SampleLayout& layout = m_layouts[dirBlockId];
        SignalExtent extent = ExtentOf(m_directories[dirBlockId]);
        auto number = firstNumber + static_cast<std::uint32_t>(k);
        writer.OpenElement("Signal", true);
        writer.WriteInt64Attribute("index", static_cast<std::int64_t>(k));
        writer.WriteWTextElement("Name", m_rebuiltTexts.signalName(number).c_str());
        writer.WriteInt64Element("Type", m_rebuiltTexts.dataType(layout.size, layout.varying));
        writer.WriteInt64Element("SampleSize", layout.size);
        writer.WriteInt64Element("IsVaryingSize", layout.varying ? 1 : 0);
        writer.WriteInt64Element("MinTime", extent.minTime);
        writer.WriteInt64Element("MaxTime", extent.maxTime);
        writer.WriteInt64Element("Samples", extent.samples);
        writer.WriteInt64Element("DirBlockId", dirBlockId);
        writer.WriteInt64Element("DataBlockId", extent.dataBlockId);
        writer.WriteInt64Element("TimeBlockId", extent.timeBlockId);
        writer.WriteInt64Element("TimeMergeProgress", extent.timeMergeProgress);
        writer.CloseElement(true);
    }
    writer.CloseElement(true);
    DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
    if (DM::StorageResult issued = m_target.NewBlockId(block); issued != DM::StorageResult::Ok)
        return Code(issued);
    std::string text = writer.GetText();
    if (std::uint32_t written = WriteXmlText(block.GetId(), text); written != 0)
        return written;
    if (LoadSource(text, block.GetId())) {
        m_loadableSources.insert(block.GetId());
        m_rebuiltSources.push_back(block.GetId());
    }
    return 0;
}

// Block 1 must hold a "Trace" record whose every source loads. A surviving
// record keeps all else and loses only the entries of sources that do not
// load; a lost one is rebuilt listing every source found, in block order.
std::uint32_t CRepairer::RebuildTraceRecord() {
    constexpr std::uint32_t kTraceBlockId = DM::Trace::kTraceBlockId;
    auto written = m_writtenBlocks.find(kTraceBlockId);
    if (written != m_writtenBlocks.end() && written->second != DM::kBlockTypeXml)
        return Code(DM::StorageResult::Corrupt);  // a record there would destroy the block that holds its id
    std::string text;
    if (written != m_writtenBlocks.end()) {
        DM::BlockData block(0, 0);
        if (DM::StorageResult read = m_target.ReadBlock(kTraceBlockId, block); read != DM::StorageResult::Ok)
            return Code(read);
        text = TextOf(block);
    }
    DM::XmlString document = DM::XmlString::XmlStringFromText(text.c_str(), true);
    DM::XmlString record(true);
    bool survived = !text.empty() && document.GetErrorCount() == 0 && EnterRoot(document, "Trace", record);
    // Neither the record nor a source: the file holds no trace, and an empty
    // one must not take the place of whatever the user's file was.
    if (!survived && m_loadableSources.empty())
        return Code(DM::StorageResult::NotTraceFile);

    DM::XmlString writer(true);
    writer.OpenElement("Trace", true);
    bool changed = !survived;
    std::set<std::int64_t> slots;
    std::string name;
    for (bool more = survived && record.NextElement(name, false); more; more = record.NextElement(name, true)) {
        if (name == "SourceConfigBlockId") {
            std::int64_t slot = -1;
            std::int64_t id = 0;
            bool loads = record.HasContent() && record.GetAttributeInt64("index", slot, false) && record.ReadInt64(id) &&
                         slot >= 0 && slot < DM::Trace::kMaxSourceSlots && slots.insert(slot).second &&
                         id > 0 && id <= 0xFFFFFFFFll && m_loadableSources.contains(static_cast<std::uint32_t>(id));
            if (!loads) {
                changed = true;
                continue;
            }
        } else if (NamesLostMetaData(record, name)) {
            changed = true;
            continue;
        }
        CopyElement(record, name, writer);
    }
    // Rebuilt sources take the first free slots of a record that survived.
    std::int64_t freeSlot = 0;
    for (std::size_t k = 0; survived && k < m_rebuiltSources.size(); ++k) {
        while (slots.contains(freeSlot))
            ++freeSlot;
        if (freeSlot >= DM::Trace::kMaxSourceSlots)
            break;
        slots.insert(freeSlot);
        writer.OpenElement("SourceConfigBlockId", true);
        writer.WriteInt64Attribute("index", freeSlot);
        writer.WriteInt64Value(m_rebuiltSources[k], false);
        writer.CloseElement(false);
        changed = true;
    }
    if (!survived) {
        std::int64_t slot = 0;
        for (std::uint32_t id : m_loadableSources) {
            if (slot >= DM::Trace::kMaxSourceSlots)
                break;
            writer.OpenElement("SourceConfigBlockId", true);
            writer.WriteInt64Attribute("index", slot++);
            writer.WriteInt64Value(id, false);
            writer.CloseElement(false);
        }
    }
    writer.CloseElement(true);
    return changed ? WriteXmlText(kTraceBlockId, writer.GetText()) : 0;
}

std::uint32_t CRepairer::WriteXmlText(std::uint32_t id, const std::string& text) {
    DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
    block.SetId(id);
    auto size = static_cast<std::uint32_t>(text.size() + 1);  // with the terminating zero
    std::memcpy(block.Resize(size), text.c_str(), size);
    m_writtenBlocks[id] = DM::kBlockTypeXml;
    return Code(m_target.WriteBlock(block));
}

bool CRepairer::IsWrittenAs(std::uint32_t id, std::uint32_t type) const {
    auto written = m_writtenBlocks.find(id);
    return written != m_writtenBlocks.end() && written->second == type;
}
