// Snapping a time to the nearest value change or edge of a signal, across
// block borders, gaps and NaN values.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "tests/document/SignalTestSupport.h"

namespace gui_signal_search_test {

namespace {

using test::DoubleSamples;
using test::Stamps;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kAll = CGuiSignal::kUnlimitedDistance;
constexpr int kBack = CGuiSignal::kSearchBackward;
constexpr int kFore = CGuiSignal::kSearchForward;
constexpr ULONGLONG kNever = ~ULONGLONG{0};

// Source 0 ("MDF4", so offsets may be set), three blocks each:
//   signal 0, BOOL: 0:0 10:0 20:1 30:1 40:1 | 50:1 60:1 70:0 | 80:0 90:gap 100:1 110:0
//   signal 1, doubles: 0:1 10:2 20:2 30:3 40:3 | 50:3 60:NaN 70:4 80:4 |
//                      90:gap 100:5 110:5 120:6 130:6
class SignalSearch : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4");
            std::size_t flags = writer.AddSignal(0, 0, L"Flags", 0, 1);
            EXPECT_EQ(writer.AppendBlock(flags, Stamps(0, 10, 5), {0, 0, 1, 1, 1}), DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(flags, Stamps(50, 10, 3), {1, 1, 0}), DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(flags, Stamps(80, 10, 4, {1}), {0, 1, 1, 0}), DM::StorageResult::Ok);
            std::size_t values = writer.AddSignal(0, 1, L"Values", test::kDoubleType, 8);
            EXPECT_EQ(writer.AppendBlock(values, Stamps(0, 10, 5), DoubleSamples({1, 2, 2, 3, 3})),
                      DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(values, Stamps(50, 10, 4), DoubleSamples({3, kNaN, 4, 4})),
                      DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(values, Stamps(90, 10, 5, {0}), DoubleSamples({7, 5, 5, 6, 6})),
                      DM::StorageResult::Ok);
        });
    }
};

struct Case {
    std::int64_t time;
    std::int64_t distance;
    int mode;
    ULONGLONG deadline;
    bool found;
    std::int64_t hit;
};

TEST_F(SignalSearch, EdgesOfABooleanSignal) {
    CGuiSignal& signal = Make(0, 0);
    const Case cases[] = {
        {20, 0, kBack | kFore, kNever, true, 20},      // exactly at a change: distance 0 wins
        {25, kAll, kBack | kFore, kNever, true, 20},   // the nearer one, backward
        {45, kAll, kBack | kFore, kNever, true, 70},   // equal distances: forward wins, across a border
        {45, kAll, kBack, kNever, true, 20},           // backward only
        {25, 4, kBack | kFore, kNever, false, 0},      // nearest hit beyond the distance
        {25, 5, kBack | kFore, kNever, true, 20},      // at the distance
        {85, kAll, kBack | kFore, kNever, true, 70},   // gap ends forward; backward crosses a border
        {75, kAll, kFore, kNever, false, 0},           // a gap after the time stops forward
        {105, kAll, kBack | kFore, kNever, true, 110},  // a gap before the time stops backward
        {105, kAll, kBack, kNever, false, 0},
        {110, kAll, kBack | kFore, kNever, true, 110},  // the last sample, a change itself
        {115, kAll, kBack | kFore, kNever, false, 0},  // after the last sample
        {95, kAll, kBack | kFore, kNever, false, 0},   // on a gap sample
        {-5, kAll, kBack | kFore, kNever, false, 0},   // before the first sample
        {25, kAll, kBack, 0, true, 20},                // a passed deadline within one block
        {45, kAll, kBack | kFore, 0, false, 0},        // ... ends the search at a border
        {45, LLONG_MAX, kFore, kNever, true, 70},      // larger than unlimited: no check either
    };
    for (const Case& c : cases) {
        std::int64_t time = c.time;
        EXPECT_EQ(signal.FindNextEdge(time, c.distance, c.mode, c.deadline), c.found)
            << "time " << c.time << " distance " << c.distance << " mode " << c.mode;
        EXPECT_EQ(time, c.found ? c.hit : c.time) << "time " << c.time;
        // The value-change search of a Boolean signal is the two-way edge search.
        if (c.mode == (kBack | kFore)) {
            time = c.time;
            EXPECT_EQ(signal.FindNextValueChange(time, c.distance, c.deadline), c.found) << "time " << c.time;
        }
    }
    // Every block went back to storage.
    std::int64_t t = 0;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = 0;
    ASSERT_EQ(signal.LockSamples(t = 100, end, data, times, first), 4u);
    signal.UnlockSamples();
}

TEST_F(SignalSearch, EdgesFollowTheSignalsOffset) {
    CGuiSignal& signal = Make(0, 0);
    signal.SetTimeOffset(1000);
    std::int64_t time = 1085;
    ASSERT_TRUE(signal.FindNextEdge(time, kAll, kBack | kFore, kNever));
    EXPECT_EQ(time, 1070);
    time = 85;
    EXPECT_FALSE(signal.FindNextEdge(time, kAll, kBack | kFore, kNever));
}

TEST_F(SignalSearch, ValueChangesOfANumericSignal) {
    CGuiSignal& signal = Make(0, 1);
    const Case cases[] = {
        {10, kAll, 0, kNever, true, 10},    // at a change
        {20, kAll, 0, kNever, true, 30},    // equal distances: forward wins
        {25, 4, 0, kNever, false, 0},       // beyond the distance
        {25, 5, 0, kNever, true, 30},
        {45, kAll, 0, kNever, true, 30},    // backward; forward stops at the NaN
        {75, kAll, 0, kNever, false, 0},    // NaN before, gap after: both stop
        {105, kAll, 0, kNever, true, 120},  // a gap before the time stops backward
        {130, 20, 0, kNever, true, 120},    // from the last sample, limited
        {95, kAll, 0, kNever, false, 0},    // on a gap sample
        {-5, kAll, 0, kNever, false, 0},
        {5, LLONG_MAX, 0, kNever, true, 10},
        {5, kAll, 0, 0, true, 10},          // the clock is read only every many samples
    };
    for (const Case& c : cases) {
        std::int64_t time = c.time;
        EXPECT_EQ(signal.FindNextValueChange(time, c.distance, c.deadline), c.found)
            << "time " << c.time << " distance " << c.distance;
        EXPECT_EQ(time, c.found ? c.hit : c.time) << "time " << c.time;
    }
    std::int64_t time = 25;
    EXPECT_FALSE(signal.FindNextEdge(time, kAll, kBack | kFore, kNever));
    EXPECT_EQ(time, 25);
}

}  // namespace

}  // namespace gui_signal_search_test
