// The program clock set up on a scripted source: the precise time where it is
// offered, else a clock thread that calibrates the counter; its place behind
// time stamps and the log's clock; and its end.
#include "foundation/gui/HighPrecisionTimer.h"

#include "foundation/TimeStamp.h"

#include "tests/foundation/FakeClockSource.h"
#include "ThreadCreationRefused.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace high_precision_timer_test {

namespace {

constexpr INT64 kToleranceNs = 2000;

// Each test's source and counter clock outlive the clock's shutdown.
class ProgramClock : public ::testing::Test {
protected:
    void TearDown() override { CHighPrecisionTimer::Shutdown(); }

    CCounterClock& MakeClock(const FakeClockSource::Settings& settings = {}) {
        m_source = std::make_unique<FakeClockSource>(settings);
        m_clock = std::make_unique<CCounterClock>(*m_source);
        return *m_clock;
    }
    FakeClockSource& Source() { return *m_source; }

private:
    std::unique_ptr<FakeClockSource> m_source;
    std::unique_ptr<CCounterClock> m_clock;
};

// The system time is read: the clock lies between two readings of it.
void ExpectSystemTimeIsRead() {
    const INT64 before = platform::SystemTimeNs();
    const INT64 read = GetCurrentTimeNs();
    const INT64 after = platform::SystemTimeNs();
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
}

DWORD_PTR AffinityOf(DWORD threadId) {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(static_cast<pid_t>(threadId), sizeof set, &set);
    DWORD_PTR mask = 0;
    for (unsigned cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= DWORD_PTR{1} << cpu;
    return mask;
}

}  // namespace

TEST_F(ProgramClock, ThePreciseSystemTimeIsReadWithoutAClockThread) {
    FakeClockSource::Settings settings;
    settings.precise = true;
    CCounterClock& clock = MakeClock(settings);
    FakeClockSource& source = Source();
    ASSERT_TRUE(CHighPrecisionTimer::Init(clock));
    EXPECT_FALSE(CHighPrecisionTimer::Init(clock));
    EXPECT_FALSE(CHighPrecisionTimer::Init());
    EXPECT_TRUE(source.PreciseTimeHeld());

    struct Case {
        ULONGLONG fileTime;  // 100 ns since 1601
        INT64 ns;            // since 1970
    };
    const Case cases[] = {
        {116444736000000000, 0},
        {116444736000012345, 1234500},
        {100000000000000000, -1644473600000000000},  // 1917: the product leaves the signed range
        {200000000000000000, 8355526400000000000},   // 2234: it leaves even the unsigned one
    };
    for (const Case& c : cases) {
        source.SetPreciseTime(c.fileTime);
        EXPECT_EQ(GetCurrentTimeNs(), c.ns) << c.fileTime;
        EXPECT_EQ(platform::ProgramClockNs(), c.ns) << "time stamps and log lines read it";
    }
    EXPECT_EQ(CTimeStamp::Now().ToNanoseconds(), cases[3].ns);

    CHighPrecisionTimer::NotifyTimeChange();  // no clock thread to tell
    EXPECT_EQ(source.CounterReads(), 0);
    CHighPrecisionTimer::Shutdown();
    EXPECT_FALSE(source.PreciseTimeHeld());
    ExpectSystemTimeIsRead();
    EXPECT_TRUE(CHighPrecisionTimer::Init(clock));  // set up again after its end
}

TEST_F(ProgramClock, WithoutThePreciseTimeAClockThreadCalibratesTheCounterAndFollowsTimeChanges) {
    CCounterClock& clock = MakeClock();
    FakeClockSource& source = Source();
    ASSERT_TRUE(CHighPrecisionTimer::Init(clock));
    const DWORD clockThread = source.LastReader();  // calibrated before Init returned
    EXPECT_NE(clockThread, GetCurrentThreadId());
    EXPECT_FALSE(CHighPrecisionTimer::Init(clock));
    std::string name;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(clockThread) + "/comm"), name);
    EXPECT_EQ(name, "High Precision ");
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    if (processMask != 1) {
        EXPECT_EQ(AffinityOf(clockThread), processMask & ~DWORD_PTR{1}) << "CPU 0 is left to others";
    }

    EXPECT_EQ(clock.GetState().factor, 1.0);
    EXPECT_LE(std::llabs(GetCurrentTimeNs() - source.SystemNs()), kToleranceNs);
    EXPECT_LE(std::llabs(platform::ProgramClockNs() - source.SystemNs()), kToleranceNs);

    // The system time is set an hour ahead; the thread handles the news before it quits.
    source.ShiftSystemTime(3600LL * 1000000000);
    CHighPrecisionTimer::NotifyTimeChange();
    CHighPrecisionTimer::Shutdown();
    EXPECT_LE(std::llabs(clock.Now() - source.SystemNs()), kToleranceNs);
    ExpectSystemTimeIsRead();
}

TEST_F(ProgramClock, WhenNoClockThreadCanStartInitFailsAndTheSystemTimeIsRead) {
    CCounterClock& clock = MakeClock();
    FakeClockSource& source = Source();
    {
        ThreadCreationRefused refused;
        EXPECT_FALSE(CHighPrecisionTimer::Init(clock));
    }
    EXPECT_EQ(source.CounterReads(), 0);
    ExpectSystemTimeIsRead();
    EXPECT_TRUE(CHighPrecisionTimer::Init(clock));  // a later attempt may still succeed
}

TEST_F(ProgramClock, OnThisSystemThePreciseTimeIsAlwaysThere) {
    ASSERT_TRUE(CHighPrecisionTimer::Init());
    ExpectSystemTimeIsRead();
}

}  // namespace high_precision_timer_test
