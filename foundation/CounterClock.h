// CCounterClock is the program clock computed from the performance counter
// where the system offers no precise time: a reference point (the time T_ref
// at the count Q_ref) and a correction factor c, kept in step with the system
// time by calibrations that bracket a tick of the system clock with counter
// readings. Between calibrations it runs at the rate measured since the last
// reset, and it removes a small error over the next minute instead of
// jumping; a large error, a changed system time or a changed time adjustment
// resets it.
//
// Now and GetState may be called from any thread; everything else runs on
// the clock thread (or, in tests, on one thread).
#pragma once

#include "foundation/ClockSource.h"

#include <mutex>

class CCounterClock {
public:
    // The calibration timer's periods: while adapting, and after that.
    static constexpr UINT kAdaptingPeriodMs = 10000;
    static constexpr UINT kSteadyPeriodMs = 60000;

    explicit CCounterClock(IClockSource& source);

    IClockSource& Source() { return m_source; }

    // Reads the counter frequency and calibrates with a reset; the clock then
    // adapts every 10 s. The timer period to start with (ms).
    UINT Start();

    // ns since 1970-01-01 UTC: T_ref + trunc(trunc((Q - Q_ref) * 10^9 / f) * c)
    // for the counter's present count Q.
    INT64 Now();

    // One calibration: the best of up to 10 brackets of a system-time tick
    // (at rising thread priority) against the clock's own estimate. Without
    // reset, an error of at most 1 % of the time since the last calibration
    // adapts the clock; otherwise, or with reset, the reference point moves to
    // the system time (keepDrift: to the estimate, with the error spread over
    // the next minute).
    void Calibrate(bool reset, bool keepDrift);

    // The calibration timer's tick: a changed time adjustment resets keeping
    // the drift and adapts again; otherwise a calibration without reset, and
    // the first tick after adapting slows the timer down. Returns the period
    // (ms) to restart the timer with, 0 to leave it running as it is.
    UINT OnTimer();

    // The system time was changed: calibrates with a reset. Returns the period
    // (ms) to restart the timer with.
    UINT OnTimeChange();

    // The clock's state, as the last calibration left it; any thread.
    struct State {
        LONGLONG frequency;    // counter ticks per second
        double factor;         // c
        INT64 referenceTime;   // T_ref, ns since 1970
        LONGLONG referenceCount;  // Q_ref
        INT64 resetTime;       // T_reset, the system time of the last reset
        LONGLONG resetCount;   // Q_reset
        INT64 lastTime;        // T_last, the system time of the last calibration
        bool adapting;         // calibrating every 10 s rather than every 60 s
    };
    State GetState();

private:
    // One bracket of a system-time tick: the tick's time (ns since 1970), the
    // counter value in the middle of the bracket and half its width (ns).
    struct Sample {
        INT64 systemTime;
        LONGLONG count;
        INT64 uncertainty;
    };

    Sample TakeSample();
    Sample TakeBestSample();
    // Counter ticks as ns, truncated toward zero.
    INT64 TicksToNs(LONGLONG ticks) const;
    // The clock's reading at a counter value; the caller holds m_lock or is
    // the clock thread (the only writer).
    INT64 Estimate(LONGLONG count) const;
    bool CanAdapt(INT64 error, const Sample& sample) const;
    void Adapt(const Sample& sample, INT64 estimate, INT64 error);
    void Reset(const Sample& sample, INT64 estimate, INT64 error, bool keepDrift);
    void SetAdapting(bool adapting);

    IClockSource& m_source;
    LONGLONG m_frequency = 0;
    double m_factor = 1.0;
    INT64 m_referenceTime = 0;
    LONGLONG m_referenceCount = 0;
    INT64 m_resetTime = 0;
    LONGLONG m_resetCount = 0;
    INT64 m_lastTime = 0;
    bool m_adapting = false;
    DWORD m_lastAdjustment = 0;  // the time adjustment seen at the last tick; 0 before
    // Guards what the clock thread writes against readers on other threads
    // (Now, GetState); the clock thread reads without it.
    std::mutex m_lock;
};
