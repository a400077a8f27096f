/*
 * Keeps a device's own objects in slots parallel to a source's signals, and passes name, index and
 * listener calls on to that source.
 */
#include "storage/trace/DeviceSource.h"

#include "storage/trace/Source.h"

namespace DM {

DeviceSource::DeviceSource(Source* source) : m_source(nullptr) {
    m_source.exchange(source);
    // The slot count is fixed here: an index the source gains later has no slot. source must not
    // be null.
    m_slots.resize(source->GetSignalCount());
}

DeviceSource::~DeviceSource() = default;

DeviceSignalSlot* DeviceSource::GetSlot(std::uint32_t index) const {
    return index < m_slots.size() ? m_slots[index].get() : nullptr;
}

bool DeviceSource::SetSlot(std::uint32_t index, std::unique_ptr<DeviceSignalSlot> object) {
    // A refused object is destroyed, since it was taken by value.
    if (index >= m_slots.size())
        return false;
    m_slots[index] = std::move(object);
    return true;
}

void DeviceSource::AddSignalListChangeListener(ISignalListChangeListener* listener) {
    GetSource()->AddSignalListChangeListener(listener);
}

std::wstring DeviceSource::GetName() { return GetSource()->GetName(); }

std::uint32_t DeviceSource::GetIndex() { return GetSource()->GetIndex(); }

std::int32_t DeviceSource::GetTypeIndex() { return GetSource()->GetTypeIndex(); }

}  // namespace DM
