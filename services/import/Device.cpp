/*
 * Queues driver operations for the device's own thread and controls how the device is destroyed.
 * Each queuing operation wraps the device in a command and hands it to Post; the thread later runs
 * the command, which calls the matching Do method. The caller learns only whether the command was
 * posted, not how the operation ended.
 */
#include "services/import/Device.h"

#include "datatypes/IOrvalenDocument.h"
#include "foundation/Log.h"
#include "services/import/DeviceCommands.h"
#include "storage/trace/DeviceSource.h"
#include "storage/trace/Source.h"

namespace {

// How long Delete waits for a device thread to finish what was posted.
constexpr int kThreadStopTimeoutMs = 10'000;

}  // namespace

void ClearDeviceParams(DeviceParams& params) { params = DeviceParams(); }

void CopyDeviceParams(DeviceParams& target, const DeviceParams& source) { target = source; }

CDevice::CDevice(const DeviceParams& params, void* data) : m_data(data) { CopyDeviceParams(m_params, params); }

// This device's copy of the record owns the device source, so no other record with the same
// pointer may delete it.
CDevice::~CDevice() { delete m_params.deviceSource; }

void CDevice::Delete() {
    // A device whose thread never started has nothing to wait for and is destroyed at once.
    if (m_thread.HasStarted() && m_thread.Stop(kThreadStopTimeoutMs) == STILL_ACTIVE) {
        LogMessage(CAT_GENERAL, L"CDevice::Delete() - the thread of device \"%s\" did not end; the device is kept",
                   GetSourceName().GetString());
        return;
    }
    delete this;
}

DM::Source* CDevice::GetDmSource() const {
    return m_params.deviceSource ? m_params.deviceSource->GetSource() : nullptr;
}

CString CDevice::GetSourceName() const {
    return m_params.deviceSource ? CString(m_params.deviceSource->GetName().c_str()) : CString();
}

void CDevice::StopRecordingDirect() { DoStopRecording(); }

bool CDevice::Post(std::unique_ptr<COrvalenCommand> command) {
    // Ownership is given up only after a successful post, so a refused command is deleted on
    // return. The release below does not touch the command itself, which the thread may already
    // have run and deleted.
    if (!m_thread.PostCommand(command.get()))
        return false;
    command.release();  // the device thread runs and deletes it
    return true;
}

bool CDevice::Configure() { return Post(std::make_unique<CCmdConfigureDevice>(*this)); }

bool CDevice::Connect() { return Post(std::make_unique<CCmdConnectDevice>(*this)); }

bool CDevice::Disconnect() {
    // Runs on the calling thread before the command is queued, and so also when the post then
    // fails.
    OnBeforeDisconnect();
    return Post(std::make_unique<CCmdDisconnectDevice>(*this));
}

bool CDevice::Prepare() { return Post(std::make_unique<CCmdPrepareDevice>(*this)); }

bool CDevice::StartRecording() {
    // The document fills the record's fourth field with itself; only a
    // document that listens for recordings is told.
    if (auto* listener = dynamic_cast<IRecordingListener*>(m_params.document))
        listener->OnStartRecording(*this);
    return Post(std::make_unique<CCmdStartRecording>(*this));
}

bool CDevice::PauseRecording() { return Post(std::make_unique<CCmdPauseRecording>(*this)); }

bool CDevice::ContinueRecording() { return Post(std::make_unique<CCmdContinueRecording>(*this)); }

bool CDevice::StopRecording() {
    OnBeforeStopRecording();
    return Post(std::make_unique<CCmdStopRecording>(*this));
}

bool CDevice::Undo() { return Post(std::make_unique<CCmdUndoDevice>(*this)); }
