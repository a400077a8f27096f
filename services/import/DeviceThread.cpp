/*
 * Ties a device to its worker thread's life: InitInstance calls OnThreadStart, ExitInstance calls
 * OnThreadEnd, and in between Poll runs from idle time or from timer messages. With a null device
 * both calls and the polling are skipped.
 */
#include "services/import/DeviceThread.h"

#include "services/import/Device.h"

BEGIN_MESSAGE_MAP(CDeviceThread, CThread)
    ON_THREAD_MESSAGE(WM_TIMER, OnTimer)
END_MESSAGE_MAP()

CDeviceThread::CDeviceThread() = default;

CDeviceThread::~CDeviceThread() { KillPollTimer(); }

bool CDeviceThread::SetPollTimer(UINT elapseMs) {
    // With no window given, the timer posts WM_TIMER to this thread's queue, which reaches
    // OnTimer; passing the old id replaces that timer instead of adding a second one.
    const UINT_PTR id = SetTimer(nullptr, m_timerSet ? m_timerId : 0, elapseMs, nullptr);
    if (id == 0)
        return false;
    m_timerId = id;
    m_timerSet = true;
    return true;
}

void CDeviceThread::KillPollTimer() {
    if (!m_timerSet)
        return;
    KillTimer(nullptr, m_timerId);
    m_timerSet = false;
}

BOOL CDeviceThread::InitInstance() {
    if (!CThread::InitInstance())
        return FALSE;
    if (m_device != nullptr) {
        m_deviceStarted = true;
        m_device->OnThreadStart();
    }
    return TRUE;
}

int CDeviceThread::ExitInstance() {
    if (m_device != nullptr && m_deviceStarted) {
        m_deviceStarted = false;
        m_device->OnThreadEnd();
    }
    // On this thread, where the timer lives; the destructor runs elsewhere.
    KillPollTimer();
    return CThread::ExitInstance();
}

BOOL CDeviceThread::OnIdle(LONG count) {
    bool polled = false;
    if (m_idlePolling && m_device != nullptr) {
        m_device->Poll();
        polled = true;
    }
    return CThread::OnIdle(count) || polled;
}

void CDeviceThread::OnTimer(WPARAM timerId, LPARAM) {
    if (m_timerSet && timerId == m_timerId && m_device != nullptr)
        m_device->Poll();
}
