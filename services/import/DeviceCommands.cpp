/*
 * Runs a queued disconnection and reports its outcome on both paths, passing an exception on only
 * after the report.
 */
#include "services/import/DeviceCommands.h"

void CCmdDisconnectDevice::Execute(UINT, WPARAM, LPARAM) {
    try {
        m_device.DoDisconnect();
    } catch (...) {
        Report();
        throw;
    }
    Report();
}

void CCmdDisconnectDevice::Report() {
    if (m_device.IsActive() && m_stayedActive != nullptr)
        *m_stayedActive = true;
    if (m_event != nullptr)
        SetEvent(m_event);
}
