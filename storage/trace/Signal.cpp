/*
 * Creates a recorded signal, loads and saves its attributes as XML, and gives locked access to its
 * texts and counters. Load reads the elements into local variables, builds the object through the
 * constructor, then fills in block ids, counters, meta-data and optional texts; Save writes the
 * same elements back. Text getters and setters go through CopyText and ReplaceText under the trace
 * lock, while sample counts, time range and user data use the data lock. Detach cuts the signal
 * off from its source.
 */
#include "storage/trace/Signal.h"

#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace DM {

// A sampleSize of kVaryingSize is stored as size 0 with the flag set, so size 0 alone doesn't mean
// varying samples. The key takes the source's slot as 8 bits, or 0 without a source. trace must
// not be null, since GetTraceRef dereferences it.
Signal::Signal(const wchar_t* name, std::uint32_t type, std::int64_t sampleSize, Source* source, Trace* trace,
               std::uint16_t signalIndex)
    : m_metaData(trace),
      m_source(source),
      m_name(name != nullptr ? name : L""),
      m_type(type),
      m_sampleSize(sampleSize == kVaryingSize ? 0 : static_cast<std::uint32_t>(sampleSize)),
      m_isVaryingSize(sampleSize == kVaryingSize),
      m_key(source != nullptr ? static_cast<std::uint8_t>(source->GetIndex()) : 0, signalIndex, 0) {}

Signal::~Signal() {
    CriticalSectionLock lock(m_dataLock);
    // UnpinWriteBlocks expects the data lock to be held, even here.
    UnpinWriteBlocks();
}

std::unique_ptr<Signal> Signal::Load(XmlString& cursor, Source* source, Trace* trace, std::uint16_t signalIndex) {
    std::wstring name;
    std::uint16_t type = 0;
    std::int32_t dirBlockId = 0;
    std::int64_t minTime = 0;
    std::int64_t maxTime = 0;
    std::int64_t samples = 0;
    std::int32_t dataBlockId = 0;
    std::int32_t timeBlockId = 0;
    // These elements are required: a missing one counts as an error on the cursor, and the errors
    // are checked once after the last of them.
    cursor.FindElement("Name", false, true) && cursor.ReadWString(name);
    cursor.FindElement("Type", false, true) && cursor.ReadUInt16(type);
    cursor.FindElement("DirBlockId", false, true) && cursor.ReadInt32(dirBlockId);
    cursor.FindElement("MinTime", false, true) && cursor.ReadInt64(minTime);
    cursor.FindElement("MaxTime", false, true) && cursor.ReadInt64(maxTime);
    cursor.FindElement("Samples", false, true) && cursor.ReadInt64(samples);
    cursor.FindElement("DataBlockId", false, true) && cursor.ReadInt32(dataBlockId);
    cursor.FindElement("TimeBlockId", false, true) && cursor.ReadInt32(timeBlockId);
    if (cursor.GetErrorCount() != 0)
        return nullptr;

    // The elements from here on are optional, so an absent one keeps the default set before its
    // search.
    std::int32_t sampleSize = 0;
    bool isVaryingSize = false;
    if (cursor.FindElement("SampleSize", false, false))
        cursor.ReadInt32(sampleSize);
    if (cursor.FindElement("IsVaryingSize", false, false))
        cursor.ReadBool(isVaryingSize);
    // The unsigned cast keeps a stored size from being taken for kVaryingSize: -1 would arrive as
    // 4294967295, so only IsVaryingSize selects varying samples.
    auto signal = std::make_unique<Signal>(name.c_str(), type,
                                           isVaryingSize ? kVaryingSize : static_cast<std::uint32_t>(sampleSize),
                                           source, trace, signalIndex);
    signal->m_key.DirBlockId = static_cast<std::uint32_t>(dirBlockId);
    signal->m_minTime = minTime;
    signal->m_maxTime = maxTime;
    signal->m_samples = samples;
    // Samples already in the file don't count as added: with 1000 loaded, the first
    // TakeSampleCountDelta gives 1000 - 1000 = 0.
    signal->m_samplesAtLastCount = samples;
    signal->m_dataBlockId = static_cast<std::uint32_t>(dataBlockId);
    signal->m_timeBlockId = static_cast<std::uint32_t>(timeBlockId);
    signal->m_metaData.Load(cursor);
    signal->ReadOptionalTexts(cursor);
    // Without the element, the last sample is assumed: 999 for 1000 samples, and -1 for none, as
    // in a new signal.
    signal->m_lastValueSample = samples - 1;
    if (cursor.FindElement("LastValueSample", false, false))
        cursor.ReadInt64(signal->m_lastValueSample);
    if (cursor.FindElement("TimeMergeProgress", false, false))
        cursor.ReadInt32(signal->m_timeMergeProgress);
    return signal;
}

// Loading and saving share this table, so a text added here is both read and written. The pointers
// lead into this object and must not outlive it.
std::array<Signal::OptionalText, 5> Signal::OptionalTexts() {
    return {{{"Symbol", &m_symbol}, {"Comment", &m_comment}, {"Unit", &m_unit}, {"Group", &m_group},
             {"LinkFile", &m_linkFile}}};
}

void Signal::ReadOptionalTexts(XmlString& cursor) {
    for (auto [element, field] : OptionalTexts())
        if (cursor.FindElement(element, false, false))
            cursor.ReadWString(*field);
    if (cursor.FindElement("LinkId", false, false))
        cursor.ReadText(m_linkId);
}

void Signal::Save(XmlString& writer, bool empty) {
    // Texts need the trace lock and counters the data lock; taking them in the opposite order
    // could deadlock with a thread that follows the class's lock order.
    TraceLock traceLock(GetTraceRef());
    CriticalSectionLock dataLock(m_dataLock);
    writer.WriteWTextElement("Name", m_name.c_str());
    writer.WriteInt64Element("Type", m_type);
    writer.WriteInt64Element("SampleSize", m_sampleSize);
    writer.WriteInt64Element("IsVaryingSize", m_isVaryingSize ? 1 : 0);
    // The empty form has a new signal's time range, kMaxTime to 0.
    writer.WriteInt64Element("MinTime", empty ? DM::kMaxTime : m_minTime);
    writer.WriteInt64Element("MaxTime", empty ? 0 : m_maxTime);
    writer.WriteInt64Element("Samples", empty ? 0 : m_samples);
    writer.WriteInt64Element("DirBlockId", m_key.DirBlockId);
    writer.WriteInt64Element("DataBlockId", empty ? 0 : m_dataBlockId);
    writer.WriteInt64Element("TimeBlockId", empty ? 0 : m_timeBlockId);
    // Empty texts are left out; Load then finds no element and leaves the field empty, so nothing
    // is lost.
    for (auto [element, field] : OptionalTexts())
        if (!field->empty())
            writer.WriteWTextElement(element, field->c_str());
    if (!m_linkId.empty())
        writer.WriteTextElement("LinkId", m_linkId.c_str());
    m_metaData.Save(writer);
    writer.WriteInt64Element("LastValueSample", empty ? 0 : m_lastValueSample);
    writer.WriteInt64Element("TimeMergeProgress", empty ? 0 : m_timeMergeProgress);
}

std::wstring Signal::CopyText(const std::wstring& text) {
    TraceLock lock(GetTraceRef());
    // The copy is made before the lock is released; a returned reference could be read while
    // ReplaceText changes the string.
    return text;
}

void Signal::ReplaceText(std::wstring& field, const wchar_t* text) {
    TraceLock lock(GetTraceRef());
    // Null clears the text.
    field = text != nullptr ? text : L"";
}

std::wstring Signal::GetName() { return CopyText(m_name); }
std::wstring Signal::GetSymbol() { return CopyText(m_symbol); }
std::wstring Signal::GetComment() { return CopyText(m_comment); }
std::wstring Signal::GetUnit() { return CopyText(m_unit); }
std::wstring Signal::GetGroup() { return CopyText(m_group); }
std::wstring Signal::GetLinkFile() { return CopyText(m_linkFile); }

std::string Signal::GetLinkId() {
    TraceLock lock(GetTraceRef());
    return m_linkId;
}

void Signal::SetSymbol(const wchar_t* text) { ReplaceText(m_symbol, text); }
void Signal::SetComment(const wchar_t* text) { ReplaceText(m_comment, text); }
void Signal::SetUnit(const wchar_t* text) { ReplaceText(m_unit, text); }
void Signal::SetGroup(const wchar_t* text) { ReplaceText(m_group, text); }

std::uint32_t Signal::GetType() { return m_type; }

bool Signal::IsVaryingSize() { return m_isVaryingSize; }

std::uint32_t Signal::GetSampleSize() { return m_sampleSize; }

Source* Signal::GetSource() {
    TraceLock lock(GetTraceRef());
    return m_source;
}

bool Signal::IsDetached() { return GetSource() == nullptr; }

std::int64_t Signal::GetSampleCount() {
    // Each getter locks by itself, so a count and a time range fetched one after the other may
    // belong to different moments.
    CriticalSectionLock lock(m_dataLock);
    return m_samples;
}

std::int64_t Signal::GetMinTime() {
    CriticalSectionLock lock(m_dataLock);
    return m_minTime;
}

std::int64_t Signal::GetMaxTime() {
    CriticalSectionLock lock(m_dataLock);
    return m_maxTime;
}

std::int64_t Signal::GetLastValueSample() {
    CriticalSectionLock lock(m_dataLock);
    return m_lastValueSample;
}

void* Signal::GetUserData() {
    // The lock guards the pointer only, not the record it points to.
    CriticalSectionLock lock(m_dataLock);
    return m_userData;
}

void Signal::SetUserData(void* data) {
    CriticalSectionLock lock(m_dataLock);
    m_userData = data;
}

// The caller must hold the trace lock: this takes only the data lock, while GetSource reads the
// pointer under the trace lock alone.
void Signal::Detach() {
    CriticalSectionLock lock(m_dataLock);
    UnpinWriteBlocks();
    m_source = nullptr;
}

// Each call starts a new count, so two callers would split the additions between them. With 1000
// samples at the last call and 1250 now, it returns 250, and 0 if called again at once.
// Subtracting and remembering under one lock keeps samples from slipping in between uncounted.
std::int64_t Signal::TakeSampleCountDelta() {
    CriticalSectionLock lock(m_dataLock);
    m_sampleDelta = m_samples - m_samplesAtLastCount;
    m_samplesAtLastCount = m_samples;
    return m_sampleDelta;
}

}  // namespace DM
