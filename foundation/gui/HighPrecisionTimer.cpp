/*
 * Now looks first at preciseSource, then at counterClock, and falls back to the system time,
 * without taking a lock. Init, NotifyTimeChange and Shutdown run one at a time under setupLock and
 * publish or withdraw the pointers that Now reads. On the clock thread, a timer tick or a time
 * change goes to the CCounterClock, and the period it returns restarts the calibration timer. Init
 * therefore waits for the thread before it publishes the counter clock, and Shutdown withdraws
 * that clock before it stops the thread.
 */
#include "foundation/gui/HighPrecisionTimer.h"

#include "foundation/Log.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// The program-wide state of the clock. At most one of the two sources is set;
// with neither the clock reads the system time.
struct ProgramClock {
    std::mutex setupLock;  // serialises Init, NotifyTimeChange and Shutdown
    std::atomic<IClockSource*> preciseSource{nullptr};  // while the precise time is held
    std::atomic<CCounterClock*> counterClock{nullptr};  // while the clock thread runs
    CHighPrecisionTimer* thread = nullptr;              // guarded by setupLock
};

ProgramClock& TheClock() {
    static ProgramClock* clock = new ProgramClock;  // read until the very end of the process
    return *clock;
}

CCounterClock& SystemCounterClock() {
    static CSystemClockSource* source = new CSystemClockSource;
    static CCounterClock* clock = new CCounterClock(*source);
    return *clock;
}

// The clock thread's CPUs: the process's without CPU 0, unless CPU 0 is all
// the process has; 0 leaves them as they are.
DWORD_PTR ClockThreadAffinity(DWORD_PTR processMask) {
    // A process mask of 0xF gives 0xE, and a mask of 1 gives 0, which the caller takes as "set
    // nothing". A mask without CPU 0, such as 0x6, comes through unchanged.
    return processMask == 1 ? 0 : processMask & ~DWORD_PTR{1};
}

}  // namespace

BEGIN_MESSAGE_MAP(CHighPrecisionTimer, CThread)
    ON_THREAD_MESSAGE(WM_TIMER, OnTimer)
    ON_THREAD_MESSAGE(WM_TIMECHANGE, OnTimeChange)
END_MESSAGE_MAP()

CHighPrecisionTimer::CHighPrecisionTimer(CCounterClock& clock)
    : m_clock(clock), m_hCalibrated(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CHighPrecisionTimer::~CHighPrecisionTimer() {
    // The thread must not run on into what this destructor takes away.
    if (IsRunning())
        CThread::Stop(-1);
    CloseHandle(m_hCalibrated);
}

bool CHighPrecisionTimer::Init() { return Init(SystemCounterClock()); }

bool CHighPrecisionTimer::Init(CCounterClock& clock) {
    ProgramClock& state = TheClock();
    std::lock_guard<std::mutex> hold(state.setupLock);
    // One of the two is set after a successful Init, so a second call before Shutdown changes
    // nothing.
    if (state.preciseSource.load() != nullptr || state.thread != nullptr)
        return false;
    IClockSource& source = clock.Source();
    const bool precise = source.AcquirePreciseTime();
    LogMessage(CAT_INIT, L"CHighPrecisionTimer::Init() - kernel32.dll %s", precise ? L"geladen" : L"nicht gefunden");
    if (precise) {
        state.preciseSource.store(&source);
    } else {
        std::unique_ptr<CHighPrecisionTimer> thread(new CHighPrecisionTimer(clock));
        // On failure the unique_ptr deletes the timer object and the state stays untouched, so
        // Init may be tried again.
        if (!thread->Start())
            return false;
        // InitInstance sets the event at its end. Without this wait, Now could read the counter
        // clock before its first calibration.
        WaitForSingleObject(thread->m_hCalibrated, INFINITE);
        state.thread = thread.release();
        state.counterClock.store(&clock);
    }
    // Hooked up last, so that time stamps come through Now only once a source is in place.
    platform::SetProgramClockSource(&CHighPrecisionTimer::Now);
    return true;
}

INT64 CHighPrecisionTimer::Now() {
    ProgramClock& state = TheClock();
    // The pointer is loaded once into a local, so the test and the use see the same value even
    // when Shutdown clears it in between.
    if (IClockSource* precise = state.preciseSource.load())
        return FileTimeTicksToUnixNs(precise->ReadPreciseTime());
    if (CCounterClock* counter = state.counterClock.load())
        return counter->Now();
    return platform::SystemTimeNs();
}

void CHighPrecisionTimer::NotifyTimeChange() {
    ProgramClock& state = TheClock();
    std::lock_guard<std::mutex> hold(state.setupLock);
    if (state.thread != nullptr)
        state.thread->PostThreadMessage(WM_TIMECHANGE, 0, 0);
}

void CHighPrecisionTimer::Shutdown() {
    ProgramClock& state = TheClock();
    std::lock_guard<std::mutex> hold(state.setupLock);
    // Unhooked first, so that the log line below does not take its time from a clock that is being
    // taken down.
    platform::SetProgramClockSource(nullptr);
    if (state.thread != nullptr) {
        state.counterClock.store(nullptr);
        // A thread still running after 1000 ms goes on using its object, so the object is deleted
        // only when the thread has ended.
        if (state.thread->Stop(1000) == STILL_ACTIVE)
            LogMessage(CAT_GENERAL, L"CHighPrecisionTimer::Shutdown() - the clock thread is left to end on its own");
        else
            delete state.thread;
        state.thread = nullptr;
    }
    // The exchange clears the pointer before the release, so a later Now no longer finds the
    // source.
    if (IClockSource* source = state.preciseSource.exchange(nullptr))
        source->ReleasePreciseTime();
}

BOOL CHighPrecisionTimer::Start() { return CThread::Start(); }

DWORD CHighPrecisionTimer::Stop(int timeout) { return CThread::Stop(timeout); }

BOOL CHighPrecisionTimer::InitInstance() {
    const BOOL hasWindow = CThread::InitInstance();
    if (hasWindow) {
        SetThreadName(static_cast<DWORD>(-1), "High Precision Timer Thread");
        DWORD_PTR processMask = 0;
        DWORD_PTR systemMask = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
            if (DWORD_PTR mask = ClockThreadAffinity(processMask))
                SetThreadAffinityMask(GetCurrentThread(), mask);
        }
        // With neither window nor callback, WM_TIMER is posted to this thread's own queue, where
        // the message map picks it up. The system chooses the id, which RestartTimer needs later.
        m_timer = SetTimer(nullptr, 0, m_clock.Start(), nullptr);
    }
    // Set even when there is no window, because Init waits on it without a time limit.
    SetEvent(m_hCalibrated);
    return hasWindow;
}

int CHighPrecisionTimer::ExitInstance() { return CThread::ExitInstance(); }

void CHighPrecisionTimer::OnTimer(WPARAM, LPARAM) { RestartTimer(m_clock.OnTimer()); }

void CHighPrecisionTimer::OnTimeChange(WPARAM, LPARAM) { RestartTimer(m_clock.OnTimeChange()); }

void CHighPrecisionTimer::RestartTimer(UINT periodMs) {
    // Passing the existing id replaces that timer instead of adding a second one.
    if (periodMs != 0)
        m_timer = SetTimer(nullptr, m_timer, periodMs, nullptr);
}

INT64 GetCurrentTimeNs() { return CHighPrecisionTimer::Now(); }
