// A scripted clock source for tests of the program clock. A true time moves
// on by a fixed step with every reading (as reading a clock takes time) and
// by Advance; the counter counts `frequency` ticks per true second times its
// rate, and may jump; the system clock shows the true time plus an offset,
// in ticks of systemTickNs. Any thread may read it.
#pragma once

#include "foundation/ClockSource.h"

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

class FakeClockSource : public IClockSource {
public:
    struct Settings {
        LONGLONG frequency = 10000000;   // ticks per second
        INT64 readStepNs = 100;          // true time per reading
        INT64 systemTickNs = 1000000;    // resolution of the system time
        INT64 startNs = 1000000000000000000;  // true time at the start: 2001-09-09
        bool precise = false;            // whether the precise time is offered
    };

    FakeClockSource() : FakeClockSource(Settings{}) {}
    explicit FakeClockSource(const Settings& settings) : m_settings(settings), m_trueNs(settings.startNs) {}

    // --- Script ------------------------------------------------------------
    void Advance(INT64 ns) {
        std::lock_guard<std::mutex> hold(m_lock);
        AdvanceLocked(ns);
    }
    void SetReadStep(INT64 ns) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_settings.readStepNs = ns;
    }
    // The counter's speed relative to the true time from now on.
    void SetCounterRate(double rate) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_counterRate = rate;
    }
    void JumpCounter(LONGLONG ticks) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_counter += static_cast<double>(ticks);
    }
    // Sets the system time forward (+) or back (-).
    void ShiftSystemTime(INT64 ns) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_systemOffsetNs += ns;
    }
    void SetTimeAdjustment(DWORD adjustment, bool disabled) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_adjustment = adjustment;
        m_adjustmentDisabled = disabled;
    }
    void SetPreciseTime(ULONGLONG fileTimeTicks) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_preciseTime = fileTimeTicks;
    }

    // --- What happened -----------------------------------------------------
    // The exact system time now (ns since 1970), without the tick's rounding.
    INT64 SystemNs() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_trueNs + m_systemOffsetNs;
    }
    INT64 TrueNs() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_trueNs;
    }
    LONGLONG Counter() {
        std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<LONGLONG>(std::floor(m_counter));
    }
    int CounterReads() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_counterReads;
    }
    bool PreciseTimeHeld() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_preciseHeld;
    }
    // The reading thread's priority at each counter reading, runs of the same
    // value counted once; cleared by the call.
    std::vector<int> TakePriorities() {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_priorities, {});
    }
    // The id of the thread that read the counter last.
    DWORD LastReader() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lastReader;
    }

    // --- IClockSource ------------------------------------------------------
    bool AcquirePreciseTime() override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_preciseHeld = m_settings.precise;
        return m_settings.precise;
    }
    void ReleasePreciseTime() override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_preciseHeld = false;
    }
    ULONGLONG ReadPreciseTime() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_preciseTime;
    }
    LONGLONG ReadCounterFrequency() override { return m_settings.frequency; }
    LONGLONG ReadCounter() override {
        const int priority = GetThreadPriority(GetCurrentThread());
        std::lock_guard<std::mutex> hold(m_lock);
        AdvanceLocked(m_settings.readStepNs);
        ++m_counterReads;
        m_lastReader = GetCurrentThreadId();
        if (m_priorities.empty() || m_priorities.back() != priority)
            m_priorities.push_back(priority);
        return static_cast<LONGLONG>(std::floor(m_counter));
    }
    ULONGLONG ReadSystemTime() override {
        std::lock_guard<std::mutex> hold(m_lock);
        AdvanceLocked(m_settings.readStepNs);
        const INT64 system = m_trueNs + m_systemOffsetNs;
        const INT64 shown = system - system % m_settings.systemTickNs;
        return static_cast<ULONGLONG>(shown / 100 + platform::kFileTimeUnixEpoch);
    }
    bool ReadTimeAdjustment(DWORD& adjustment, bool& disabled) override {
        std::lock_guard<std::mutex> hold(m_lock);
        adjustment = m_adjustment;
        disabled = m_adjustmentDisabled;
        return true;
    }

private:
    void AdvanceLocked(INT64 ns) {
        m_trueNs += ns;
        m_counter += static_cast<double>(ns) * static_cast<double>(m_settings.frequency) / 1e9 * m_counterRate;
    }

    std::mutex m_lock;
    Settings m_settings;
    INT64 m_trueNs;
    double m_counter = 1000000.0;  // a counter does not start at 0
    double m_counterRate = 1.0;
    INT64 m_systemOffsetNs = 0;
    DWORD m_adjustment = 156250;
    bool m_adjustmentDisabled = false;
    ULONGLONG m_preciseTime = 0;
    bool m_preciseHeld = false;
    int m_counterReads = 0;
    DWORD m_lastReader = 0;
    std::vector<int> m_priorities;
};
