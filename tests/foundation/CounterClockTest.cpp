// The counter clock against a scripted counter and system clock: how a
// calibration adapts or resets, the reading between calibrations, the
// priorities of the attempts and the calibration timer's decisions.
#include "foundation/CounterClock.h"

#include "FakeClockSource.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace counter_clock_test {

namespace {

constexpr INT64 kSecond = 1000000000;
// How closely the clock meets a time it should meet: a few brackets of a
// system-time tick (200 ns each with the default script); a minute later
// also the error of the measured rate (two brackets in 10 s, times 60 s).
constexpr INT64 kToleranceNs = 2000;
constexpr INT64 kMinuteLaterToleranceNs = 5000;
// The largest step a reading may show where the clock is meant not to jump;
// the errors that the cases make the clock remove are 1 ms or more.
constexpr INT64 kNoJumpNs = 50000;

enum class Outcome { Adapts, ResetsToSystemTime, ResetsKeepingDrift };

struct CalibrationCase {
    const char* name;
    double counterRate;     // the counter's speed against true time
    LONGLONG counterJump;   // ticks the counter jumps by before the calibration
    INT64 systemShiftNs;    // the system time set forward or back
    bool reset;
    bool keepDrift;
    Outcome expected;
    bool meetsSystemTimeAMinuteLater;  // with the counter running on at its rate
};

std::ostream& operator<<(std::ostream& out, const CalibrationCase& c) { return out << c.name; }

class Calibration : public ::testing::TestWithParam<CalibrationCase> {};

}  // namespace

TEST_P(Calibration, AdaptsToSmallErrorsAndResetsOtherwise) {
    const CalibrationCase& c = GetParam();
    FakeClockSource source;
    CCounterClock clock(source);
    ASSERT_EQ(clock.Start(), CCounterClock::kAdaptingPeriodMs);
    const CCounterClock::State started = clock.GetState();
    EXPECT_EQ(started.factor, 1.0);
    EXPECT_LE(std::llabs(clock.Now() - source.SystemNs()), kToleranceNs);

    // Ten seconds on, the counter having run at its rate, jumped, or the system time changed.
    source.SetCounterRate(c.counterRate);
    source.Advance(10 * kSecond);
    source.JumpCounter(c.counterJump);
    source.ShiftSystemTime(c.systemShiftNs);
    const INT64 before = clock.Now();
    const INT64 errorBefore = before - source.SystemNs();
    const INT64 trueBefore = source.TrueNs();
    clock.Calibrate(c.reset, c.keepDrift);
    const INT64 after = clock.Now();
    const INT64 trueElapsed = source.TrueNs() - trueBefore;
    const CCounterClock::State calibrated = clock.GetState();
    const INT64 step = after - before - trueElapsed;

    switch (c.expected) {
    case Outcome::Adapts:
        EXPECT_LE(std::llabs(step), kNoJumpNs) << "the clock jumped";
        EXPECT_EQ(calibrated.resetCount, started.resetCount) << "the reset point moved";
        EXPECT_NE(calibrated.referenceCount, started.referenceCount);
        break;
    case Outcome::ResetsToSystemTime:
        EXPECT_EQ(calibrated.factor, 1.0);
        EXPECT_LE(std::llabs(after - source.SystemNs()), kToleranceNs);
        EXPECT_EQ(calibrated.resetCount, calibrated.referenceCount);
        EXPECT_EQ(calibrated.resetTime, calibrated.referenceTime);
        break;
    case Outcome::ResetsKeepingDrift:
        EXPECT_LE(std::llabs(step), kNoJumpNs) << "the clock jumped";
        EXPECT_NEAR(calibrated.factor, 1.0 - static_cast<double>(errorBefore) / 60e9, 1e-12);
        EXPECT_EQ(calibrated.resetCount, calibrated.referenceCount);
        break;
    }

    if (c.meetsSystemTimeAMinuteLater) {
        source.Advance(60 * kSecond);
        EXPECT_LE(std::llabs(clock.Now() - source.SystemNs()), kMinuteLaterToleranceNs);
    }
}

// 10 s between calibrations allow an error of 100 ms; the counter counts 10^7 per second.
INSTANTIATE_TEST_SUITE_P(
    CounterClock, Calibration,
    ::testing::Values(
        CalibrationCase{"SteadyCounter", 1.0, 0, 0, false, false, Outcome::Adapts, true},
        CalibrationCase{"CounterFastBy100ppm", 1.0001, 0, 0, false, false, Outcome::Adapts, true},
        CalibrationCase{"CounterSlowBy100ppm", 0.9999, 0, 0, false, false, Outcome::Adapts, true},
        CalibrationCase{"JumpJustWithinOnePercent", 1.0, 990000, 0, false, false, Outcome::Adapts, false},
        CalibrationCase{"JumpJustBeyondOnePercent", 1.0, 1010000, 0, false, false, Outcome::ResetsToSystemTime,
                        true},
        CalibrationCase{"CounterJumpsBack", 1.0, -10000000, 0, false, false, Outcome::ResetsToSystemTime, true},
        CalibrationCase{"SystemTimeSetForward", 1.0, 0, 3600 * kSecond, false, false,
                        Outcome::ResetsToSystemTime, true},
        CalibrationCase{"SystemTimeSetBack", 1.0, 0, -3600 * kSecond, false, false, Outcome::ResetsToSystemTime,
                        true},
        CalibrationCase{"ResetAsked", 1.0001, 0, 0, true, false, Outcome::ResetsToSystemTime, false},
        CalibrationCase{"ResetKeepingDrift", 1.0001, 0, 0, true, true, Outcome::ResetsKeepingDrift, false}),
    [](const ::testing::TestParamInfo<CalibrationCase>& info) { return std::string(info.param.name); });

TEST(CounterClock, ReadsTheCounterInTwoTruncatedStepsFromTheReferencePoint) {
    FakeClockSource::Settings settings;
    settings.frequency = 3000000;  // 333.3 ns per tick
    settings.readStepNs = 400;
    FakeClockSource source(settings);
    CCounterClock clock(source);
    clock.Start();
    source.SetReadStep(0);  // from here the counter moves only as the test moves it
    const CCounterClock::State state = clock.GetState();
    ASSERT_EQ(state.factor, 1.0);
    for (LONGLONG jump : {0, 1, 1, 3000, -6005}) {
        source.JumpCounter(jump);
        const LONGLONG ticks = source.Counter() - state.referenceCount;
        // 10^9 / 3,000,000 ns per tick, cut toward zero: 1 tick reads 333, 2 read 666.
        EXPECT_EQ(clock.Now(), state.referenceTime + ticks * 1000 / 3) << ticks << " ticks";
    }
}

TEST(CounterClock, AttemptsClimbThePrioritiesUntilABracketIsNarrowEnough) {
    struct Case {
        INT64 readStepNs;
        std::vector<int> priorities;
    };
    const Case cases[] = {
        // 200-ns brackets: the first attempt, at normal priority, is enough.
        {100, {THREAD_PRIORITY_NORMAL}},
        // 4-us brackets: all ten attempts, two at each step up to time critical.
        {2000,
         {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
          THREAD_PRIORITY_TIME_CRITICAL}},
    };
    for (const Case& c : cases) {
        FakeClockSource::Settings settings;
        settings.readStepNs = c.readStepNs;
        FakeClockSource source(settings);
        CCounterClock clock(source);
        ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
        clock.Start();
        EXPECT_EQ(source.TakePriorities(), c.priorities) << "read step " << c.readStepNs;
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST) << "not restored";
        ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    }
}

TEST(CounterClock, TimerTicksAdaptSlowDownAndResetOnChangesOfTheSystemClock) {
    enum class Event { Tick, TimeChange };
    struct Step {
        const char* what;
        Event event;
        DWORD adjustment;
        bool adjustmentDisabled;
        UINT expectedPeriod;  // 0: the timer runs on as it is
        bool expectReset;
    };
    const Step steps[] = {
        {"the first tick ends the adapting", Event::Tick, 156250, false, CCounterClock::kSteadyPeriodMs, false},
        {"a steady tick", Event::Tick, 156250, false, 0, false},
        {"a changed adjustment adapts again", Event::Tick, 156000, false, CCounterClock::kAdaptingPeriodMs, true},
        {"which ends with the next tick", Event::Tick, 156000, false, CCounterClock::kSteadyPeriodMs, false},
        {"a disabled adjustment is not seen", Event::Tick, 150000, true, 0, false},
        {"so the last one seen still holds", Event::Tick, 156000, false, 0, false},
        {"a changed system time resets", Event::TimeChange, 156000, false, CCounterClock::kSteadyPeriodMs, true},
    };
    FakeClockSource source;
    source.SetCounterRate(1.00002);
    CCounterClock clock(source);
    clock.Start();
    for (const Step& step : steps) {
        source.Advance(10 * kSecond);
        source.SetTimeAdjustment(step.adjustment, step.adjustmentDisabled);
        const LONGLONG resetBefore = clock.GetState().resetCount;
        const UINT period = step.event == Event::Tick ? clock.OnTimer() : clock.OnTimeChange();
        EXPECT_EQ(period, step.expectedPeriod) << step.what;
        EXPECT_EQ(clock.GetState().resetCount != resetBefore, step.expectReset) << step.what;
        EXPECT_EQ(clock.GetState().adapting, step.expectedPeriod == CCounterClock::kAdaptingPeriodMs) << step.what;
    }
}

}  // namespace counter_clock_test
