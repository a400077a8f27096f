// DeviceSource is a recording device's view of a source: made and destroyed by
// the document's device manager, it keeps one slot per signal slot of the
// source for the device's own per-signal objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/trace/ISignalListChangeListener.h"

namespace DM {

class Source;

// The base of what a device keeps per signal; a DeviceSource owns them.
class DeviceSignalSlot {
public:
    virtual ~DeviceSignalSlot() = default;
};

class DeviceSource {
public:
    // One empty slot per signal slot of source (not owned).
    explicit DeviceSource(Source* source);
    // Deletes the slot objects.
    ~DeviceSource();
    DeviceSource(const DeviceSource&) = delete;
    DeviceSource& operator=(const DeviceSource&) = delete;

    Source* GetSource() const { return m_source.load(); }
    std::uint32_t GetSlotCount() const { return static_cast<std::uint32_t>(m_slots.size()); }
    // Null for an empty slot or an index beyond the slots.
    DeviceSignalSlot* GetSlot(std::uint32_t index) const;
    // Puts object into slot index (deleting the one there); false beyond the slots.
    bool SetSlot(std::uint32_t index, std::unique_ptr<DeviceSignalSlot> object);

    // Forwarded to the source.
    void AddSignalListChangeListener(ISignalListChangeListener* listener);
    std::wstring GetName();
    std::uint32_t GetIndex();
    std::int32_t GetTypeIndex();

    // Implementation details follow.
private:
    std::atomic<Source*> m_source;
    std::vector<std::unique_ptr<DeviceSignalSlot>> m_slots;
};

}  // namespace DM
