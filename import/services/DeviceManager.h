// CDeviceManager gives every data source of a document's trace a CDevice that
// stands for the recording device behind it. This program knows no device
// driver, so every source gets a placeholder device that does nothing, is
// never active and never records. Used on the user-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/afx.h"
#include "platform/user/handles.h"

class CWnd;
class IOrvalenDocument;

namespace DM {
class DeviceSource;
class ISignalListChangeListener;
class Source;
class TraceHandle;
}  // namespace DM

// The record a document hands to its devices: five pointer-sized fields.
struct DeviceParams {
    // The device's view of its data source, owned by the device's copy of the
    // record; the document leaves it null.
    DM::DeviceSource* deviceSource = nullptr;
    CWnd* mainWindow = nullptr;
    HWND mainWindowHandle = nullptr;
    IOrvalenDocument* document = nullptr;
    void* remoteFacade = nullptr;  // no remote control in this program
};

// Sets every field to null.
void ClearDeviceParams(DeviceParams& params);

// A device for one data source; this program's only kind is the placeholder.
class CDevice {
public:
    // Takes ownership of the record's device source.
    explicit CDevice(const DeviceParams& params);
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // The document was opened or saved; the placeholder does nothing.
    virtual void OnOpenDocument() {}
    virtual void OnSaveDocument() {}
    // A signal of the source was selected (p and the signal's index in its
    // source, 0 and 0 to clear); the placeholder does nothing.
    virtual void OnSignalSelected(void* p, int index) {}
    // Whether the device may be disconnected now.
    virtual bool CanDisconnect() { return false; }

    DM::DeviceSource* GetSource() const { return m_params.deviceSource; }
    // The data source behind the device source; null without one.
    DM::Source* GetDmSource() const;
    // The source's name; empty without a source.
    CString GetSourceName() const;
    // Set by drivers while the device is in use; never by the placeholder.
    bool IsActive() const { return m_active; }

protected:
    bool m_active = false;

private:
    DeviceParams m_params;  // a copy of the document's, with the source filled in
};

class CDeviceManager {
public:
    // The trace handle, the template record and the listener (the document)
    // belong to the document and outlive the manager.
    CDeviceManager(DM::TraceHandle& trace, const DeviceParams& params,
                   DM::ISignalListChangeListener* document);
    // Deletes every device.
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // One device per data source of the trace, in slot order; registers the
    // document with every source as its signal-list listener; then sorts the
    // devices by source name, ignoring case.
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
    std::vector<std::unique_ptr<CDevice>> m_devices;
    const DeviceParams& m_params;
    DM::ISignalListChangeListener* m_document;
    DM::TraceHandle& m_trace;
};

// The data source manager of a document's devices; nothing to show here.
void ShowDataSourceManager(CDeviceManager& devices);
// Whether any device records; no device of this program does.
bool IsDeviceRecording();
