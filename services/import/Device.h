// The devices behind a document's data sources. Every data source of a trace
// stands for a recording device (a bus interface, a measuring instrument) that
// a driver library can operate: configure, connect, record, stop. A CDevice
// is that device for one source; drivers derive from it, and the program's
// own CDeviceVoidImpl is the placeholder that opens and does nothing. A
// device's driver operations run on its own thread (CDeviceThread), reached
// through the queuing operations, which post commands there.
//
// Driver libraries are built apart from the program: the virtual operations
// of IMenuPlugin and CDevice keep their order, and new ones go at the end.
#pragma once

#include <memory>

#include "platform/afxwin/afxwin.h"
#include "platform/user/handles.h"
#include "services/import/DeviceThread.h"

class COrvalenCommand;
class CWnd;
class IOrvalenDocument;

namespace DM {
class DeviceSource;
class Source;
}  // namespace DM

// The record a document hands to its devices: five pointer-sized fields,
// copied whole. The document fills a template (fields 2 to 5); each device
// gets its own copy with field 1 set.
struct DeviceParams {
    // The device's view of its data source, owned by the device's copy of the
    // record; the template leaves it null.
    DM::DeviceSource* deviceSource = nullptr;
    CWnd* mainWindow = nullptr;
    HWND mainWindowHandle = nullptr;
    IOrvalenDocument* document = nullptr;
    void* remoteFacade = nullptr;  // no remote control in this program
};

// Sets every field to null.
void ClearDeviceParams(DeviceParams& params);
// Copies every field; the device source is shared, not duplicated.
void CopyDeviceParams(DeviceParams& target, const DeviceParams& source);

class CDevice;

// Told by CDevice::StartRecording before the start is queued, when the
// record's document also implements this interface.
class IRecordingListener {
public:
    virtual void OnStartRecording(CDevice& device) = 0;

protected:
    ~IRecordingListener() = default;
};

// A command target that a driver may hook into menus; the program calls
// neither operation.
class IMenuPlugin : public CCmdTarget {
public:
    virtual CObject* GetMenuObject() = 0;
    virtual void UpdateMenu() = 0;
};

class CDevice : public IMenuPlugin {
public:
    // Takes over the record's device source; data is the driver's own.
    explicit CDevice(const DeviceParams& params, void* data = nullptr);

    // Opens the device for its source; false leaves the source to a
    // placeholder.
    virtual bool Open() = 0;
    // The document's meta data was saved; the document finished opening.
    virtual void OnSaveDocument() = 0;
    virtual void OnOpenDocument() = 0;
    // Periodic work, on the device thread.
    virtual void Poll() = 0;
    // The first and the last call on the device thread.
    virtual void OnThreadStart() {}
    virtual void OnThreadEnd() {}

    // The driver operations, run on the device thread by the commands that
    // the queuing operations below post.
    virtual void DoConfigure() = 0;
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    virtual void DoPrepare() = 0;
    virtual void DoStartRecording() = 0;
    virtual void DoPauseRecording() = 0;
    virtual void DoContinueRecording() = 0;
    virtual void DoStopRecording() = 0;
    virtual void DoUndo() = 0;
    // Stops recording on the calling thread, for when no thread can wait.
    virtual void StopRecordingDirect();

    // Whether each request may be made now; CanDisconnect also decides
    // whether a document with this device active may close.
    virtual bool CanConfigure() = 0;
    virtual bool CanConnect() = 0;
    virtual bool CanDisconnect() = 0;
    virtual bool CanPrepare() = 0;
    virtual bool CanStartRecording() = 0;
    virtual bool CanPauseRecording() = 0;
    virtual bool CanContinueRecording() = 0;
    virtual bool CanStopRecording() = 0;
    virtual bool CanUndo() = 0;

    // Queue the matching driver operation on the device thread; false when
    // the command cannot be posted (always while the thread is not started),
    // and the command is then dropped.
    virtual bool Configure();
    virtual bool Connect();
    // Calls OnBeforeDisconnect first.
    virtual bool Disconnect();
    virtual bool Prepare();
    // Tells the record's document first, when it is an IRecordingListener.
    virtual bool StartRecording();
    virtual bool PauseRecording();
    virtual bool ContinueRecording();
    // Calls OnBeforeStopRecording first.
    virtual bool StopRecording();
    virtual bool Undo();

    virtual void OnBeforeDisconnect() {}
    virtual void OnBeforeStopRecording() {}
    // Hooks for the drivers' own use; the program never calls them.
    virtual void OnDriverHook1() {}
    virtual void OnDriverHook2() {}
    virtual void OnDriverHook3() {}

    // A signal of the source was selected (p and the signal's index in its
    // source; 0 and 0 to clear). The placeholder does nothing.
    virtual void OnSignalSelected(void* p, int index) {}

    // Stops a started device thread (waiting at most 10 s), then destroys the
    // device with its record and device source. A thread that does not end
    // in time may still be in the device: the device is then left alive
    // (and logged) rather than freed under it.
    void Delete();

    DM::DeviceSource* GetSource() const { return m_params.deviceSource; }
    // The data source behind the device source; null without one.
    DM::Source* GetDmSource() const;
    // The source's name; empty without a source.
    CString GetSourceName() const;
    // Set by drivers while the device is in use, so that its source counts as
    // in use; never by the placeholder.
    bool IsActive() const { return m_active; }

protected:
    // Only Delete destroys a device.
    ~CDevice() override;

    // Posts the command to the device thread; on failure it is deleted.
    bool Post(std::unique_ptr<COrvalenCommand> command);

    INT_PTR m_reserved = 0;  // nothing in the program reads it
    void* m_data;            // the driver's own
    DeviceParams m_params;   // a copy of the document's, with the source filled in
    CDeviceThread m_thread;
    bool m_active = false;
};

// Deletes a device through CDevice::Delete.
struct DeviceDeleter {
    void operator()(CDevice* device) const { device->Delete(); }
};
using DevicePtr = std::unique_ptr<CDevice, DeviceDeleter>;

// The placeholder device: opens successfully, does nothing, can do nothing.
class CDeviceVoidImpl : public CDevice {
public:
    explicit CDeviceVoidImpl(const DeviceParams& params) : CDevice(params) {}

    CObject* GetMenuObject() override { return nullptr; }
    void UpdateMenu() override {}

    bool Open() override { return true; }
    void OnSaveDocument() override {}
    void OnOpenDocument() override {}
    void Poll() override {}
    void DoConfigure() override {}
    void DoConnect() override {}
    void DoDisconnect() override {}
    void DoPrepare() override {}
    void DoStartRecording() override {}
    void DoPauseRecording() override {}
    void DoContinueRecording() override {}
    void DoStopRecording() override {}
    void DoUndo() override {}
    void StopRecordingDirect() override {}
    bool CanConfigure() override { return false; }
    bool CanConnect() override { return false; }
    bool CanDisconnect() override { return false; }
    bool CanPrepare() override { return false; }
    bool CanStartRecording() override { return false; }
    bool CanPauseRecording() override { return false; }
    bool CanContinueRecording() override { return false; }
    bool CanStopRecording() override { return false; }
    bool CanUndo() override { return false; }

protected:
    ~CDeviceVoidImpl() override = default;
};
