// CDeviceManager gives every data source of a document's trace a CDevice:
// the device a driver library makes for the source's type, or the
// placeholder. Import filters add, attach and remove devices through
// IDeviceManager. The driver libraries are listed in the device-driver list;
// the program loads none into it, so every source gets a placeholder, which is
// never active and never records. Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "datatypes/DeviceDllInfo.h"
#include "datatypes/DllList.h"
#include "services/import/Device.h"

namespace DM {
class ISignalListChangeListener;
class TraceHandle;
}  // namespace DM

// At most this many devices per document, as many as a trace has source
// slots at first.
constexpr int kMaxDevices = 16;

// What an import filter may do with the devices of its target document.
class IDeviceManager {
public:
    virtual ~IDeviceManager() = default;
    // A device for a new source of the trace named name (trimmed, and numbered
    // " (2)", " (3)" ... when a device's source has that name already), with
    // the driver name as type name and the type index. The device is not in
    // the manager until AttachDevice; the caller gives it back through
    // AttachDevice or RemoveDevice. Null at kMaxDevices devices or when the
    // trace refuses a new source.
    virtual CDevice* AddDevice(const wchar_t* name, const wchar_t* driverName, std::int32_t typeIndex) = 0;
    // The manager's devices, in its order, whose source has the type index.
    virtual std::vector<CDevice*> GetDevicesOfType(std::int32_t typeIndex) = 0;
    // Takes the device into the manager, which owns it from then on; a device
    // that does not open is replaced by a placeholder for its source. The
    // document hears of the changed signal list. A device already in the
    // manager stays as it is.
    virtual void AttachDevice(CDevice* device) = 0;
    // Takes a device from AddDevice that was never attached out of the trace
    // with its source and destroys it. A device in the manager stays.
    virtual void RemoveDevice(CDevice* device) = 0;
};

// The device-driver libraries' records, in load order.
class CDeviceDllList : public CDllList {
public:
    INT_PTR GetCount() const { return m_dlls.GetSize(); }
    CDeviceDllInfo* GetAt(INT_PTR index) const { return static_cast<CDeviceDllInfo*>(m_dlls[index]); }
};

// The program's one device-driver list; nothing loads libraries into it.
CDeviceDllList& GetDeviceDllList();
// Unloads the device-driver list; at program exit.
void FreeDeviceDlls();

class CDeviceManager : public IDeviceManager {
public:
    // The trace handle, the template record and the listener (the document)
    // belong to the document and outlive the manager. The document fills the
    // template after this constructor; the manager copies it per device.
    CDeviceManager(DM::TraceHandle& trace, const DeviceParams& params, DM::ISignalListChangeListener* document);
    // Deletes every device.
    ~CDeviceManager() override;
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    CDevice* AddDevice(const wchar_t* name, const wchar_t* driverName, std::int32_t typeIndex) override;
    std::vector<CDevice*> GetDevicesOfType(std::int32_t typeIndex) override;
    void AttachDevice(CDevice* device) override;
    void RemoveDevice(CDevice* device) override;

    // One device per data source of the trace, in slot order (placeholders
    // only when the trace is read-only; a driver's device that does not open
    // gives way to a placeholder); registers the document with every source
    // as its signal-list listener; then sorts the devices by source name,
    // ignoring case.
    void RestoreDevices();
    // Tell every device that the document finished opening, or was saved.
    void NotifyOpenDocument();
    void NotifySaveDocument();
    // The source names of the active devices, one per line (empty when none
    // is active), and whether all of them can be disconnected.
    void GetStatusText(CString& text, bool& allCanDisconnect) const;
    // The device of a source; null for none or an unknown source.
    CDevice* FindDeviceBySource(const DM::Source* source) const;

    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    CDevice* GetDevice(int index) const { return m_devices[static_cast<std::size_t>(index)].get(); }

private:
    // A new device for the source: the first driver of the source's type
    // makes it (unless placeholder only, or that driver makes none), else the
    // placeholder. The caller owns it.
    DevicePtr CreateDevice(DM::Source* source, bool placeholderOnly) const;
    bool Contains(const CDevice* device) const;
    bool HasSourceName(const CString& name) const;

    std::vector<DevicePtr> m_devices;
    const DeviceParams& m_params;
    DM::ISignalListChangeListener* m_document;
    DM::TraceHandle& m_trace;
};

// The data source manager of a document's devices; nothing to show here.
void ShowDataSourceManager(CDeviceManager& devices);
// Whether any device records; nothing in this program sets it.
bool IsDeviceRecording();
