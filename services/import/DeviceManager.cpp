/*
 * Pairs the sources of a trace with devices and keeps the list of those devices. CreateDevice
 * makes them, wrapping the source in a device source that the new device owns. RestoreDevices
 * builds the list from the trace's slots; AddDevice hands out a loose device, which AttachDevice
 * takes into the list or RemoveDevice destroys along with its source. The list holds DevicePtr
 * entries, so dropping one goes through CDevice::Delete and its thread stop.
 */
#include "services/import/DeviceManager.h"

#include <algorithm>

#include "foundation/NameHelpers.h"
#include "storage/trace/DeviceSource.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

CDeviceDllList& GetDeviceDllList() {
    static CDeviceDllList list;
    return list;
}

void FreeDeviceDlls() { GetDeviceDllList().UnloadDlls(); }

CDeviceManager::CDeviceManager(DM::TraceHandle& trace, const DeviceParams& params,
                               DM::ISignalListChangeListener* document)
    : m_params(params), m_document(document), m_trace(trace) {}

CDeviceManager::~CDeviceManager() = default;

DevicePtr CDeviceManager::CreateDevice(DM::Source* source, bool placeholderOnly) const {
    DeviceParams params;
    CopyDeviceParams(params, m_params);
    // Held here until a device takes it over.
    auto deviceSource = std::make_unique<DM::DeviceSource>(source);
    params.deviceSource = deviceSource.get();
    DevicePtr device;
    if (!placeholderOnly) {
        const CDeviceDllList& drivers = GetDeviceDllList();
        for (INT_PTR i = 0; i < drivers.GetCount(); ++i) {
            const CDeviceDllInfo* driver = drivers.GetAt(i);
            if (driver->m_typeIndex == source->GetTypeIndex()) {
                device.reset(driver->CreateDevice(params));
                // The search ends here even when the driver made no device: later drivers of the
                // same type are not asked, and the placeholder below takes the source.
                break;
            }
        }
    }
    if (!device)
        device.reset(new CDeviceVoidImpl(params));
    // The device's destructor deletes the device source, so keeping it here as well would delete
    // it twice.
    deviceSource.release();
    return device;
}

void CDeviceManager::RestoreDevices() {
    DM::Trace* trace = m_trace.GetTrace();
    if (trace == nullptr)
        return;
    const bool placeholderOnly = m_trace.IsReadOnly();
    const std::uint32_t slots = trace->GetSourceCount();
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        DevicePtr device = CreateDevice(source, placeholderOnly);
        // The replacement is made before the assignment deletes the refused device, so for a
        // moment both wrap the same source.
        if (!device->Open())
            device = CreateDevice(source, true);
        m_devices.push_back(std::move(device));
        if (m_document != nullptr)
            source->AddSignalListChangeListener(m_document);
    }
    // The sort is stable, so devices whose names differ only in case keep their slot order.
    // Devices attached later go to the end, unsorted.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const DevicePtr& a, const DevicePtr& b) {
        return a->GetSourceName().CompareNoCase(b->GetSourceName()) < 0;
    });
}

bool CDeviceManager::Contains(const CDevice* device) const {
    return std::any_of(m_devices.begin(), m_devices.end(), [&](const DevicePtr& d) { return d.get() == device; });
}

// Compares with case, unlike the sort above, so "Scope" and "scope" count as different names.
bool CDeviceManager::HasSourceName(const CString& name) const {
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [&](const DevicePtr& d) { return d->GetSourceName() == name; });
}

CDevice* CDeviceManager::AddDevice(const wchar_t* name, const wchar_t* driverName, std::int32_t typeIndex) {
    DM::Trace* trace = m_trace.GetTrace();
    if (GetDeviceCount() >= kMaxDevices || trace == nullptr)
        return nullptr;
    CString unique(name != nullptr ? name : L"");
    // Trimming comes before the search, so " Scope " meets an existing "Scope" and becomes "Scope
    // (2)", or "Scope (3)" if that is taken too.
    unique.Trim();
    // At most kMaxDevices names are taken, so this ends by kMaxDevices + 1.
    for (int n = 2; HasSourceName(unique); ++n)
        SetNumberSuffix(unique, n);
    DM::Source* source = nullptr;
    if (trace->AddSource(&source, unique.GetString(), driverName != nullptr ? driverName : L"", typeIndex) !=
        DM::StorageResult::Ok)
        return nullptr;
    return CreateDevice(source, false).release();
}

std::vector<CDevice*> CDeviceManager::GetDevicesOfType(std::int32_t typeIndex) {
    std::vector<CDevice*> devices;
    for (const DevicePtr& device : m_devices) {
        if (device->GetSource() != nullptr && device->GetSource()->GetTypeIndex() == typeIndex)
            devices.push_back(device.get());
    }
    return devices;
}

void CDeviceManager::AttachDevice(CDevice* device) {
    // Must come before the DevicePtr below: a second owner for a device already in the list would
    // delete it while the list still holds it.
    if (device == nullptr || Contains(device))
        return;
    DevicePtr attached(device);
    if (!attached->Open()) {
        // Read before the reset, which destroys the device and its device source; the placeholder
        // needs the source.
        DM::Source* source = attached->GetDmSource();
        attached.reset();
        if (source == nullptr)
            return;
        attached = CreateDevice(source, true);
    }
    // Read before the move, which leaves attached null.
    DM::DeviceSource* deviceSource = attached->GetSource();
    m_devices.push_back(std::move(attached));
    if (m_document != nullptr) {
        if (deviceSource != nullptr)
            deviceSource->AddSignalListChangeListener(m_document);
        m_document->OnSignalListChanged();
    }
}

void CDeviceManager::RemoveDevice(CDevice* device) {
    if (device == nullptr || Contains(device))
        return;
    // Owned from here on, so the early return below destroys the device too.
    DevicePtr removed(device);
    DM::Trace* trace = m_trace.GetTrace();
    if (trace == nullptr || removed->GetSource() == nullptr)
        return;
    trace->RemoveSource(removed->GetSource()->GetIndex());
    // Each step deletes some blocks of the detached signals. A step that fails
    // would fail again: stop there, the blocks stay in the file.
    std::uint32_t remaining = 0;
    // The first step runs whatever remaining holds; after that the count left by the last step
    // decides.
    do {
        if (trace->PurgeDetachedSignals(remaining) != DM::StorageResult::Ok)
            break;
    } while (remaining > 0);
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
    allCanDisconnect = true;
    for (const auto& device : m_devices) {
        if (!device->IsActive())
            continue;
        // The break goes before each name but the first, so active devices "A" and "B" give
        // "A\nB". With none active the text stays empty and allCanDisconnect stays true.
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
