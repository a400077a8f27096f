// CDeviceThread is a device's own worker thread: it runs the device's posted
// commands (and with them the driver operations) one after another, and polls
// the device from idle time or from a thread timer. It lives inside its device
// (CDevice), which stops it before it goes. The program itself never starts
// one; a driver sets the device, starts the thread and switches polling on.
#pragma once

#include <cstdint>

#include "foundation/gui/Thread.h"

class CDevice;

class CDeviceThread : public CThread {
public:
    CDeviceThread();
    // Kills a timer still set; then the thread's own destruction.
    ~CDeviceThread() override;

    // The device the thread works for (not owned); set before Start.
    void SetDevice(CDevice* device) { m_device = device; }
    CDevice* GetDevice() const { return m_device; }
    // Polls the device whenever the thread's queue is empty; set before Start
    // or on the device thread.
    void SetIdlePolling(bool on) { m_idlePolling = on; }
    // On the device thread only (thread timers belong to the thread that sets
    // them): polls the device every elapse ms, replacing an earlier timer.
    // False when the timer cannot be set.
    bool SetPollTimer(UINT elapseMs);
    // The timer's id; 0 while none is set.
    UINT_PTR GetPollTimerId() const { return m_timerSet ? m_timerId : 0; }
    // Whether Start has ever made the thread.
    bool HasStarted() const { return m_hThread != nullptr; }

protected:
    // On the device thread: the message window, then the device's
    // OnThreadStart.
    BOOL InitInstance() override;
    // On the device thread: the device's OnThreadEnd (when its OnThreadStart
    // ran), the timer killed, then the window taken down.
    int ExitInstance() override;
    // Polls the device when idle polling is on, then the class library's idle
    // work; TRUE while either wants more idle time.
    BOOL OnIdle(LONG count) override;

    // A thread timer: polls only for the thread's own timer.
    afx_msg void OnTimer(WPARAM timerId, LPARAM);

    DECLARE_MESSAGE_MAP()

    CDevice* m_device = nullptr;
    bool m_idlePolling = false;
    // Left to the drivers; nothing in this program reads them.
    std::uint8_t m_driverFlag = 0;
    std::int32_t m_driverValue = 0;
    std::int32_t m_driverSetting1 = 2;
    std::int32_t m_driverSetting2 = 50;

private:
    void KillPollTimer();

    UINT_PTR m_timerId = 0;
    bool m_timerSet = false;
    // OnThreadStart ran, so OnThreadEnd is owed; device thread only.
    bool m_deviceStarted = false;
};
