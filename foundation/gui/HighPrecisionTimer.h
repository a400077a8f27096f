// The program clock: GetCurrentTimeNs, the time in ns since 1970-01-01 UTC.
// Where the system offers a precise time (kernel32's
// GetSystemTimePreciseAsFileTime) the clock reads it; otherwise
// CHighPrecisionTimer, a CThread, keeps the performance counter calibrated
// against the system time (CCounterClock) and the clock reads the counter.
//
// The application calls Init once at start-up, forwards the system's
// WM_TIMECHANGE to NotifyTimeChange and calls Shutdown at exit. Between Init
// and Shutdown the clock is also the program clock that time stamps and log
// lines read (platform::ProgramClockNs); before Init and after Shutdown Now
// reads the system time.
#pragma once

#include "foundation/CounterClock.h"
#include "foundation/gui/Thread.h"

class CHighPrecisionTimer : public CThread {
public:
    // Sets the clock up on the system's clocks; false when it was set up
    // already, or when the clock thread it needs could not start (the clock
    // then keeps reading the system time).
    static bool Init();
    // The same on the clock's source and counter clock, which must outlive
    // Shutdown.
    static bool Init(CCounterClock& clock);
    // ns since 1970-01-01 UTC; any thread.
    static INT64 Now();
    // Tells the clock thread, if there is one, that the system time was changed.
    static void NotifyTimeChange();
    // Stops the clock thread (waiting at most 1000 ms) and lets go of the
    // precise time. A clock thread that does not end in time is left to
    // finish on its own, never killed.
    static void Shutdown();

    ~CHighPrecisionTimer() override;

    virtual BOOL Start();
    virtual DWORD Stop(int timeout);

protected:
    // On the clock thread: the message window, the thread's name, its CPUs
    // (all but CPU 0, unless the process has CPU 0 alone), the first
    // calibration and the calibration timer; then the calibrated event.
    BOOL InitInstance() override;
    int ExitInstance() override;

    afx_msg void OnTimer(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimeChange(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    explicit CHighPrecisionTimer(CCounterClock& clock);

    // Restarts the calibration timer with the period; 0 leaves it.
    void RestartTimer(UINT periodMs);

    CCounterClock& m_clock;
    HANDLE m_hCalibrated;  // manual reset; set once the first calibration is done
    UINT_PTR m_timer = 0;
};

// The program clock: CHighPrecisionTimer::Now.
INT64 GetCurrentTimeNs();
