// Source is one data source of a trace (a device, a bus, a program): its name,
// type name, type index and description, its meta data and the signals it
// recorded, in signal slots indexed by signal index.
//
// The source's description and those of all its signals live in one XML block,
// its configuration block, as a "Source" document with one "Signal" element
// per occupied slot. Everything that touches names, slots, the signal count or
// the listeners holds the owning trace's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XmlString.h"
#include "storage/common/StorageResult.h"
#include "storage/trace/ISignalListChangeListener.h"
#include "storage/trace/MetaDataMap.h"

namespace DM {

class Signal;
class Trace;

class Source {
public:
    // Slots of a new or loaded source; a file may name more.
    static constexpr std::uint32_t kInitialSignalSlots = 512;
    // Signal indexes are 16 bits wide in every signal key.
    static constexpr std::uint32_t kMaxSignalSlots = 65536;

    // A source without description, signals or configuration block.
    Source(const wchar_t* name, const wchar_t* typeName, std::int32_t typeIndex, Trace* trace,
           std::uint32_t slotIndex);
    // Destroys the signals still in the slots.
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Reads the "Source" document of block configBlockId; null when the block
    // cannot be read or anything in it is faulty (never a partial source).
    static std::unique_ptr<Source> Load(std::uint32_t configBlockId, Trace* trace, std::uint32_t slotIndex);
    // The same from a reader standing on a "Source" document's text.
    static std::unique_ptr<Source> LoadFromXml(XmlString& reader, std::uint32_t configBlockId, Trace* trace,
                                               std::uint32_t slotIndex);
    // Writes the "Source" document into the configuration block (a new block on
    // the first save); the result of that write.
    StorageResult Save();
    // The "Source" document as Save stores it.
    XmlString WriteXml();

    // Null for an empty slot or an index beyond the slots.
    Signal* GetSignal(std::uint32_t index);
    // The number of slots (at least 512), not of signals.
    std::uint32_t GetSignalCount();
    std::uint32_t GetIndex() const { return m_slotIndex; }
    std::int32_t GetTypeIndex() const { return m_typeIndex; }
    std::uint32_t GetConfigBlockId() const { return m_configBlockId; }
    std::wstring GetName();
    // What kind of source recorded the signals ("MDF4 ...", a bus name).
    std::wstring GetTypeName();
    MetaDataMap& GetMetaData() { return m_metaData; }
    Trace* GetTrace() const { return m_metaData.GetTrace(); }

    // Registers a listener (not owned) that is told of every detached signal.
    void AddSignalListChangeListener(ISignalListChangeListener* listener);
    // Moves every signal to the trace's detached signals, telling each listener
    // once per signal.
    void DetachSignals();
    // A signal other than exclude (which may be null), chosen at random with the
    // C runtime's rand; null when there is none.
    Signal* PickOtherSignal(const Signal* exclude);
    // The next signal after the slot other than exclude, wrapping around;
    // null when there is none.
    Signal* NextOtherSignal(std::uint32_t afterSlot, const Signal* exclude);
    // The signals in the slots.
    std::uint32_t CountSignals();
    // One step of merging shared time stamps on a signal chosen at random (or
    // the next one that has entries left to merge); the caller (the flush
    // thread) holds the trace lock. False when no signal had a step to do.
    bool MergeTimeStep();

    // Implementation details follow.
private:
    bool LoadSignals(XmlString& reader);
    bool LoadSignal(XmlString& reader);
    // The k-th occupied slot other than exclude, counting from 0.
    Signal* FindOccupiedSlot(std::int64_t k, const Signal* exclude);

    MetaDataMap m_metaData;
    std::vector<ISignalListChangeListener*> m_listeners;
    std::wstring m_name;
    std::wstring m_description;
    std::wstring m_typeName;
    std::int32_t m_typeIndex;
    std::uint32_t m_configBlockId = 0;
    std::vector<std::unique_ptr<Signal>> m_signals;  // one per slot, null when empty
    std::uint32_t m_signalCount = 0;
    std::uint32_t m_slotIndex;
};

}  // namespace DM
