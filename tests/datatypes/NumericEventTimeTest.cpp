#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"

namespace numeric_event_time_test {

namespace {

using namespace numeric_test;

struct Case {
    double previous, value, next;
    bool interpolate;
    bool event;
    std::int64_t time;
};

TEST(NumericEventTime, CrossingsAndExtremaAreEventsOfEveryValueType) {
    const Case cases[] = {
        {-1, 3, 3, true, true, 25},    // crossing, interpolated: 100 - trunc(100 * 3 / 4)
        {-1, 3, 3, false, true, 100},
        {2, -2, -2, true, true, 50},
        {0, -1, -1, true, true, 0},    // from zero down: the crossing is at the previous sample
        {1, 5, 2, true, true, 100},    // maximum
        {5, 1, 2, false, true, 100},   // minimum
        {1, 5, 5, true, false, -7},    // a plateau is no extremum
        {1, 1, 0, true, false, -7},
        {std::nan(""), 1, 0, true, false, -7},
    };
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        if (instance.family == Family::Bool)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(instance.name) + " " + std::to_string(c.previous) + " " +
                         std::to_string(c.value) + " " + std::to_string(c.next));
            auto plugin = document.Make(instance);
            Get<CBooleanProperty>(*plugin, L"Interpolate")->SetValue(c.interpolate);
            std::int64_t time = -7;
            EXPECT_EQ(plugin->GetEventTime(c.previous, 0, c.value, 100, c.next, 200, &time), c.event);
            EXPECT_EQ(time, c.time);
        }
    }
}

// Times at the ends of the 64 bits (a hostile file's stamps) give an event
// between the two samples; the test build stops at an overflowing
// difference or conversion.
TEST(NumericEventTime, CrossingsBetweenTimesAtTheEndsOfThe64BitsStayBetweenThem) {
    constexpr std::int64_t kMax = INT64_MAX;
    constexpr std::int64_t kMin = INT64_MIN;
    struct TimeCase {
        std::int64_t previousTime, time;
        double previous, value;
        std::int64_t low, high;  // where the event may lie
    };
    const TimeCase cases[] = {
        {-kMax, kMax, -1, 1, -1024, 1024},       // halfway
        {kMin, kMax, -1, 1e-300, kMax - 1, kMax}, // at the sample
        {kMin, kMax, -1e-300, 1, kMin, kMin + 2048},  // at the previous sample
        {kMax, kMin, -1, 1, -1024, 1024},        // times in the wrong order
        {kMax - 10, kMax, -1, 3, kMax - 8, kMax - 7},
    };
    PluginDocument document;
    auto plugin = document.Make(AllInstances()[1]);
    Get<CBooleanProperty>(*plugin, L"Interpolate")->SetValue(true);
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.previousTime) + " .. " + std::to_string(c.time));
        std::int64_t time = -7;
        EXPECT_TRUE(plugin->GetEventTime(c.previous, c.previousTime, c.value, c.time, 0, 0, &time));
        EXPECT_GE(time, c.low);
        EXPECT_LE(time, c.high);
    }
}

TEST(NumericEventTime, BoolHasOnlyExtrema) {
    PluginDocument document;
    auto plugin = document.Make(AllInstances().front());
    std::int64_t time = -7;
    EXPECT_TRUE(plugin->GetEventTime(0, 0, 1, 100, 0, 200, &time));
    EXPECT_EQ(time, 100);
    time = -7;
    EXPECT_FALSE(plugin->GetEventTime(0, 0, 1, 100, 1, 200, &time));
    EXPECT_EQ(time, -7);
}

}  // namespace

}  // namespace numeric_event_time_test
