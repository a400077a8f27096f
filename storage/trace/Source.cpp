/*
 * Keeps the signals of one trace source in a slot table and carries the source to and from XML in
 * its configuration block. Loading gives up with null on a bad signal, and saving writes the
 * elements in the order in which loading looks for them. A slot's position is its signal's index,
 * so empty slots stay in the table. Saving and detaching take the trace's lock again while holding
 * it, so it must be re-entrant.
 */
#include "storage/trace/Source.h"

#include <cstdlib>

#include "storage/trace/Signal.h"
#include "storage/trace/Trace.h"

namespace DM {

Source::Source(const wchar_t* name, const wchar_t* typeName, std::int32_t typeIndex, Trace* trace,
               std::uint32_t slotIndex)
    : m_metaData(trace),
      m_name(name != nullptr ? name : L""),
      m_typeName(typeName != nullptr ? typeName : L""),
      m_typeIndex(typeIndex),
      m_signals(kInitialSignalSlots),
      m_slotIndex(slotIndex) {}

Source::~Source() {
    TraceLock lock(*GetTrace());
    // Destroys the signals while the lock is held; left to the vector's own destructor, they would
    // go after the lock is released.
    for (auto& signal : m_signals)
        signal.reset();
}

std::unique_ptr<Source> Source::Load(std::uint32_t configBlockId, Trace* trace, std::uint32_t slotIndex) {
    XmlString reader(true);
    if (trace->ReadXmlBlock(configBlockId, reader) != StorageResult::Ok)
        return nullptr;
    return LoadFromXml(reader, configBlockId, trace, slotIndex);
}

std::unique_ptr<Source> Source::LoadFromXml(XmlString& reader, std::uint32_t configBlockId, Trace* trace,
                                            std::uint32_t slotIndex) {
    if (!reader.FindElement("Source", false, true) || !reader.EnterElement(reader, true))
        return nullptr;
    std::wstring name;
    std::wstring typeName;
    std::int32_t typeIndex = 0;
    // A failed find skips its read. The three results are not tested here, as the reader's error
    // count decides after them.
    reader.FindElement("Name", false, true) && reader.ReadWString(name);
    reader.FindElement("TypeName", false, true) && reader.ReadWString(typeName);
    reader.FindElement("TypeIndex", false, true) && reader.ReadInt32(typeIndex);
    if (reader.GetErrorCount() != 0)
        return nullptr;

    auto source = std::make_unique<Source>(name.c_str(), typeName.c_str(), typeIndex, trace, slotIndex);
    source->m_configBlockId = configBlockId;
    if (reader.FindElement("Description", false, false))
        reader.ReadWString(source->m_description);
    source->m_metaData.Load(reader);
    // One bad signal drops the whole source, including the signals already loaded into it.
    if (!source->LoadSignals(reader))
        return nullptr;
    return source;
}

bool Source::LoadSignals(XmlString& reader) {
    for (bool found = reader.FindElement("Signal", false, false); found;
         found = reader.FindElement("Signal", true, false))
        if (!LoadSignal(reader))
            return false;
    return true;
}

// The index comes from the file: beyond the 16 bits of a signal key it is
// corrupt, never a slot to allocate.
bool Source::LoadSignal(XmlString& reader) {
    std::int64_t index = 0;
    if (!reader.HasContent() || !reader.GetAttributeInt64("index", index, true))
        return false;
    if (index < 0 || index >= kMaxSignalSlots)
        return false;
    auto slot = static_cast<std::uint32_t>(index);
    // Grows the table just far enough: index 5 in a table of 3 makes 6 slots, with 3 and 4 empty.
    if (slot >= m_signals.size())
        m_signals.resize(slot + 1);
    // A second signal with the same index fails the load instead of replacing the first.
    if (m_signals[slot] != nullptr)
        return false;
    // The signal is read through its own cursor, while LoadSignals goes on searching with reader.
    XmlString cursor(true);
    if (!reader.EnterElement(cursor, true))
        return false;
    std::unique_ptr<Signal> signal = Signal::Load(cursor, this, GetTrace(), static_cast<std::uint16_t>(slot));
    if (signal == nullptr)
        return false;
    m_signals[slot] = std::move(signal);
    ++m_signalCount;
    return true;
}

StorageResult Source::Save() {
    // Held over both building and writing, so that no change made under the lock falls between the
    // two.
    TraceLock lock(*GetTrace());
    XmlString writer = WriteXml();
    return GetTrace()->WriteXmlBlock(m_configBlockId, writer);
}

XmlString Source::WriteXml() {
    TraceLock lock(*GetTrace());
    XmlString writer(true);
    writer.OpenElement("Source", true);
    writer.WriteWTextElement("Name", m_name.c_str());
    writer.WriteWTextElement("TypeName", m_typeName.c_str());
    writer.WriteInt64Element("TypeIndex", m_typeIndex);
    if (!m_description.empty())
        writer.WriteWTextElement("Description", m_description.c_str());
    m_metaData.Save(writer);
    for (std::size_t index = 0; index < m_signals.size(); ++index) {
        if (m_signals[index] == nullptr)
            continue;
        writer.OpenElement("Signal", true);
        // Empty slots are skipped but the index is stored, so signals in slots 0 and 4 return to 0
        // and 4 on loading.
        writer.WriteInt64Attribute("index", static_cast<std::int64_t>(index));
        m_signals[index]->Save(writer, false);
        writer.CloseElement(true);
    }
    writer.CloseElement(true);
    return writer;
}

Signal* Source::GetSignal(std::uint32_t index) {
    TraceLock lock(*GetTrace());
    return index < m_signals.size() ? m_signals[index].get() : nullptr;
}

// Counts slots, empty ones included: it is the upper bound for GetSignal's index, not the number
// of signals, which m_signalCount holds.
std::uint32_t Source::GetSignalCount() {
    TraceLock lock(*GetTrace());
    return static_cast<std::uint32_t>(m_signals.size());
}

std::wstring Source::GetName() {
    TraceLock lock(*GetTrace());
    return m_name;
}

std::wstring Source::GetTypeName() {
    TraceLock lock(*GetTrace());
    return m_typeName;
}

void Source::AddSignalListChangeListener(ISignalListChangeListener* listener) {
    TraceLock lock(*GetTrace());
    // Keeps the bare pointer without owning it, so the listener must outlive its use in
    // DetachSignals. One added twice is called twice.
    m_listeners.push_back(listener);
}

void Source::DetachSignals() {
    Trace& trace = *GetTrace();
    TraceLock walkLock(trace);
    for (auto& slot : m_signals) {
        TraceLock slotLock(trace);
        if (slot == nullptr)
            continue;
        slot->Detach();
        trace.AddDetachedSignal(std::move(slot));
        --m_signalCount;
        // Listeners run once per detached signal, with the trace lock held and the count already
        // lowered.
        for (ISignalListChangeListener* listener : m_listeners)
            listener->OnSignalListChanged();
    }
}

// Expects exclude to be null or a signal of this source, since it is taken off the count
// unchecked.
Signal* Source::PickOtherSignal(const Signal* exclude) {
    std::int64_t n = static_cast<std::int64_t>(m_signalCount) - (exclude != nullptr ? 1 : 0);
    if (n <= 0)
        return nullptr;
    // Scales a 15-bit random number to 0 up to n - 1: with n = 3, the largest, 32767, gives 98301
    // / 32768 = 2.
    std::int64_t k = n * (std::rand() & 0x7FFF) / 0x8000;
    return FindOccupiedSlot(k, exclude);
}

Signal* Source::FindOccupiedSlot(std::int64_t k, const Signal* exclude) {
    for (const auto& signal : m_signals) {
        if (signal == nullptr || signal.get() == exclude)
            continue;
        // Counts down over eligible signals alone: with slots A, empty, B, C, exclude B and k = 1,
        // A lowers k to 0 and C is returned.
        if (k-- == 0)
            return signal.get();
    }
    return nullptr;
}

}  // namespace DM
