/*
 * Builds a device for each data source in the trace, then answers queries over that list.
 * RestoreDevices wraps a source in a DeviceSource, gives it to a new device, registers the
 * listener and finally sorts; the notifications, the status text and the lookup walk the list in
 * that order. It appends without clearing, so a single call per manager keeps one device per
 * source.
 */
#include "import/services/DeviceManager.h"

#include <algorithm>

#include "storage/trace/DeviceSource.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

void ClearDeviceParams(DeviceParams& params) { params = DeviceParams(); }

CDevice::CDevice(const DeviceParams& params) : m_params(params) {}

// Defined here because the header only forward-declares DM::DeviceSource, and delete needs the
// complete type.
CDevice::~CDevice() { delete m_params.deviceSource; }

DM::Source* CDevice::GetDmSource() const {
    return m_params.deviceSource ? m_params.deviceSource->GetSource() : nullptr;
}

CString CDevice::GetSourceName() const {
    return m_params.deviceSource ? CString(m_params.deviceSource->GetName().c_str()) : CString();
}

CDeviceManager::CDeviceManager(DM::TraceHandle& trace, const DeviceParams& params,
                               DM::ISignalListChangeListener* document)
    : m_params(params), m_document(document), m_trace(trace) {}

CDeviceManager::~CDeviceManager() = default;

void CDeviceManager::RestoreDevices() {
    DM::Trace* trace = m_trace.GetTrace();
    if (trace == nullptr)
        return;
    const std::uint32_t slots = trace->GetSourceCount();
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        // A fresh copy per device: the shared template's deviceSource stays null, and no two
        // devices own the same one.
        DeviceParams params = m_params;
        params.deviceSource = new DM::DeviceSource(source);
        m_devices.push_back(std::make_unique<CDevice>(params));
        if (m_document != nullptr)
            m_devices.back()->GetSource()->AddSignalListChangeListener(m_document);
    }
    // Stable, so names that differ only in case keep their slot order. Only the owning pointers
    // move; a CDevice* stays valid.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const auto& a, const auto& b) {
        return a->GetSourceName().CompareNoCase(b->GetSourceName()) < 0;
    });
}

void CDeviceManager::NotifyOpenDocument() {
    for (auto& device : m_devices)
        device->OnOpenDocument();
}

void CDeviceManager::NotifySaveDocument() {
    for (auto& device : m_devices)
        device->OnSaveDocument();
}

void CDeviceManager::GetStatusText(CString& text, bool& allCanDisconnect) const {
    text.Empty();
    // With no active device this stays true while the text is empty.
    allCanDisconnect = true;
    for (const auto& device : m_devices) {
        if (!device->IsActive())
            continue;
        if (!text.IsEmpty())
            text += L'\n';
        text += device->GetSourceName();
        if (!device->CanDisconnect())
            allCanDisconnect = false;
    }
}

CDevice* CDeviceManager::FindDeviceBySource(const DM::Source* source) const {
    if (source == nullptr)
        return nullptr;
    for (const auto& device : m_devices) {
        if (device->GetDmSource() == source)
            return device.get();
    }
    return nullptr;
}

void ShowDataSourceManager(CDeviceManager&) {}

bool IsDeviceRecording() { return false; }
