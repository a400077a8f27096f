/*
 * Computes the time by extending a line from a reference point at the counter's rate, and aims
 * that line anew at each calibration. Start comes first, since it reads the frequency that the
 * conversions divide by. OnTimer and OnTimeChange lead to Calibrate, which takes the narrowest
 * sample, compares it with Estimate and hands it to Adapt or Reset. Sampling runs without the
 * lock, so it does not hold up Now.
 */
#include "foundation/CounterClock.h"

#include "foundation/Log.h"
#include "foundation/TimeUnits.h"

#include <algorithm>

namespace {

// The thread priorities a calibration climbs, from below normal (index 2).
constexpr int kPriorities[] = {
    THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
};
constexpr int kStartPriority = 2;
constexpr int kTopPriority = 6;

constexpr int kMaxAttempts = 10;
// A bracket this narrow (half width, ns) ends the attempts.
constexpr INT64 kGoodEnoughNs = kNsPerMicrosecond;
// An error found by a calibration is removed over this span (ns).
constexpr double kSpreadNs = static_cast<double>(kNsPerMinute);

}  // namespace

CCounterClock::CCounterClock(IClockSource& source) : m_source(source) {}

UINT CCounterClock::Start() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_frequency = m_source.ReadCounterFrequency();
    }
    Calibrate(true, false);
    SetAdapting(true);
    return kAdaptingPeriodMs;
}

INT64 CCounterClock::Now() {
    std::lock_guard<std::mutex> hold(m_lock);
    return Estimate(m_source.ReadCounter());
}

INT64 CCounterClock::TicksToNs(LONGLONG ticks) const {
    // The product is formed as a double, because in 64 bits ticks * 10^9 would overflow beyond
    // about 9.2 * 10^9 ticks, some 15 minutes at 10 MHz.
    return static_cast<INT64>(static_cast<double>(ticks) * kNsPerSecond / static_cast<double>(m_frequency));
}

INT64 CCounterClock::Estimate(LONGLONG count) const {
    return m_referenceTime + static_cast<INT64>(static_cast<double>(TicksToNs(count - m_referenceCount)) * m_factor);
}

CCounterClock::Sample CCounterClock::TakeSample() {
    LONGLONG q1 = m_source.ReadCounter();
    const ULONGLONG t1 = m_source.ReadSystemTime();
    ULONGLONG t2 = m_source.ReadSystemTime();
    LONGLONG q2 = m_source.ReadCounter();
    LONGLONG window = 0;  // the previous pair's counter interval, in which the tick may also lie
    // While the system time stands still, the last pair's width is kept as window and a new pair
    // begins where it ended. Counts 100, 110 and 120, with the change seen in the second pair,
    // give window 10, q1 110 and q2 120, hence a middle of 110 and, at 10 MHz, a half width of
    // 1000 ns.
    while (t2 == t1) {
        window = q2 - q1;
        q1 = q2;
        t2 = m_source.ReadSystemTime();
        q2 = m_source.ReadCounter();
    }
    Sample sample;
    sample.systemTime = FileTimeTicksToUnixNs(t2);
    sample.count = (q2 + q1 - window) / 2;
    sample.uncertainty = static_cast<INT64>(static_cast<double>(q2 - q1 + window) * kNsPerSecond /
                                            static_cast<double>(m_frequency) * 0.5);
    return sample;
}

CCounterClock::Sample CCounterClock::TakeBestSample() {
    HANDLE self = GetCurrentThread();
    const int previousPriority = GetThreadPriority(self);
    int step = kStartPriority;
    SetThreadPriority(self, kPriorities[step]);
    Sample best{};
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // Every second attempt runs one priority higher.
        if (attempt % 2 == 1) {
            // The raise also applies to the first attempt, so attempts 1 and 2 run at index 3, and
            // 7 to 10 at the top index 6.
            step = std::min(step + 1, kTopPriority);
            SetThreadPriority(self, kPriorities[step]);
        }
        const Sample sample = TakeSample();
        if (attempt == 1 || sample.uncertainty < best.uncertainty)
            best = sample;
        if (best.uncertainty <= kGoodEnoughNs)
            break;
    }
    SetThreadPriority(self, previousPriority);
    return best;
}

void CCounterClock::Calibrate(bool reset, bool keepDrift) {
    const Sample sample = TakeBestSample();
    // Taken at the sample's count, not the present one, so that both times belong to the same
    // instant; a positive error means the clock is ahead.
    const INT64 estimate = Estimate(sample.count);
    const INT64 error = estimate - sample.systemTime;
    bool adapted = false;
    if (!reset) {
        LogMessage(CAT_TIME, L"Fehler des HighPrecisionTimers: %I64i ns", error);
        adapted = CanAdapt(error, sample);
        if (adapted)
            Adapt(sample, estimate, error);
    }
    if (!adapted) {
        LogMessage(CAT_TIME, L"Reset des HighPrecisionTimers");
        Reset(sample, estimate, error, keepDrift);
    }
    LogMessage(CAT_TIME, L"AdjustedLastRefPoint: %I64i = %I64i", m_referenceTime, m_referenceCount);
    LogMessage(CAT_TIME, L"Korrekturfaktor f\u00FCr HighPrecisionTimer: %.15f", m_factor);
}

bool CCounterClock::CanAdapt(INT64 error, const Sample& sample) const {
    // 60 s after the last calibration an error of up to 600 ms passes. A system time that went
    // back by 100 ns or more gives a negative limit, which no error meets, and so leads to a
    // reset. The second test also keeps Adapt from dividing by zero.
    const INT64 magnitude = error < 0 ? -error : error;
    // A counter that did not move on since the reset gives no rate to adapt to.
    return magnitude <= (sample.systemTime - m_lastTime) / 100 && TicksToNs(sample.count - m_resetCount) > 0;
}

void CCounterClock::Adapt(const Sample& sample, INT64 estimate, INT64 error) {
    // The rate measured since the last reset, and the error removed over the next minute.
    const double ratio = static_cast<double>(sample.systemTime - m_resetTime) /
                         static_cast<double>(TicksToNs(sample.count - m_resetCount));
    std::lock_guard<std::mutex> hold(m_lock);
    // With a ratio of 1, an error of +600,000 ns gives 0.99999, so the clock loses those 600,000
    // ns over the next 60 s.
    m_factor = (kSpreadNs - static_cast<double>(error)) * ratio / kSpreadNs;
    // Going on from the estimate keeps the reading at the sample's count as it was. The reset
    // point stays, so the rate is measured over an ever longer span.
    m_referenceTime = estimate;
    m_referenceCount = sample.count;
    m_lastTime = sample.systemTime;
}

void CCounterClock::Reset(const Sample& sample, INT64 estimate, INT64 error, bool keepDrift) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_resetTime = m_lastTime = sample.systemTime;
    m_resetCount = m_referenceCount = sample.count;
    if (keepDrift) {
        m_referenceTime = estimate;
        m_factor = (kSpreadNs - static_cast<double>(error)) / kSpreadNs;
    } else {
        m_referenceTime = sample.systemTime;
        m_factor = 1.0;
    }
}

UINT CCounterClock::OnTimer() {
    DWORD adjustment = 0;
    bool disabled = true;
    bool adjustmentChanged = false;
    if (m_source.ReadTimeAdjustment(adjustment, disabled) && !disabled) {
        adjustmentChanged = m_lastAdjustment != 0 && adjustment != m_lastAdjustment;
        if (adjustmentChanged)
            LogMessage(CAT_TIME, L"TimeAdjustment-Wert wurde ge\u00E4ndert, HighPrecisionTimer passt sich an");
        m_lastAdjustment = adjustment;
    }
    if (adjustmentChanged) {
        SetAdapting(true);
        Calibrate(true, true);
        return kAdaptingPeriodMs;
    }
    UINT period = 0;
    if (m_adapting) {
        // Later ticks find m_adapting false and return 0, until a changed adjustment sets it
        // again.
        SetAdapting(false);
        period = kSteadyPeriodMs;
    }
    Calibrate(false, false);
    return period;
}

UINT CCounterClock::OnTimeChange() {
    LogMessage(CAT_TIME, L"Systemzeit ge\u00E4ndert, Reset des HighPrecisionTimers");
    Calibrate(true, false);
    return m_adapting ? kAdaptingPeriodMs : kSteadyPeriodMs;
}

void CCounterClock::SetAdapting(bool adapting) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_adapting = adapting;
}

CCounterClock::State CCounterClock::GetState() {
    std::lock_guard<std::mutex> hold(m_lock);
    return State{m_frequency, m_factor,    m_referenceTime, m_referenceCount,
                 m_resetTime, m_resetCount, m_lastTime,     m_adapting};
}
