// The commands a device posts to its own thread (CDevice's queuing
// operations): each runs one driver operation of the device there. A command
// holds its device without owning it; the device outlives its commands,
// because it stops its thread (which runs what was posted) before it goes.
#pragma once

#include "foundation/OrvalenCommand.h"
#include "services/import/Device.h"

// Runs one driver operation of the device; the message's parameters are
// not used.
template <void (CDevice::*Operation)()>
class CDeviceOperationCommand : public COrvalenCommand {
public:
    explicit CDeviceOperationCommand(CDevice& device) : m_device(device) {}

    void Execute(UINT, WPARAM, LPARAM) override { (m_device.*Operation)(); }

protected:
    CDevice& m_device;
};

class CCmdConfigureDevice : public CDeviceOperationCommand<&CDevice::DoConfigure> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdConnectDevice : public CDeviceOperationCommand<&CDevice::DoConnect> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdPrepareDevice : public CDeviceOperationCommand<&CDevice::DoPrepare> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdStartRecording : public CDeviceOperationCommand<&CDevice::DoStartRecording> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdPauseRecording : public CDeviceOperationCommand<&CDevice::DoPauseRecording> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdContinueRecording : public CDeviceOperationCommand<&CDevice::DoContinueRecording> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdStopRecording : public CDeviceOperationCommand<&CDevice::DoStopRecording> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};
class CCmdUndoDevice : public CDeviceOperationCommand<&CDevice::DoUndo> {
    using CDeviceOperationCommand::CDeviceOperationCommand;
};

// Disconnects the device for a caller that may wait: when the device is still
// active afterwards, the result flag (if given) is set to true; then the
// event (if given) is signalled, also when the disconnection throws, so that
// the waiting caller always wakes up. The flag is written before the event.
class CCmdDisconnectDevice : public COrvalenCommand {
public:
    CCmdDisconnectDevice(CDevice& device, HANDLE event = nullptr, bool* stayedActive = nullptr)
        : m_device(device), m_event(event), m_stayedActive(stayedActive) {}

    void Execute(UINT, WPARAM, LPARAM) override;

private:
    void Report();

    CDevice& m_device;
    HANDLE m_event;
    bool* m_stayedActive;
};
