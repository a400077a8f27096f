/*
 * Asks numeric plug-ins whether a sample, judged with its two neighbours, is an event, and at what
 * time. The types other than bool run through one table of zero crossings, extrema and plateaus,
 * while bool has a test of its own because it reports extrema alone. The time starts at -7 in
 * both, so a case without an event also shows that the time is left untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"

namespace numeric_event_time_test {

namespace {

using namespace numeric_test;

// The three values stand at times 0, 100 and 200. From 2 to -2 the interpolated crossing is
// halfway, at 50.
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

TEST(NumericEventTime, BoolHasOnlyExtrema) {
    PluginDocument document;
    auto plugin = document.Make(AllInstances().front());
    std::int64_t time = -7;
    EXPECT_TRUE(plugin->GetEventTime(0, 0, 1, 100, 0, 200, &time));
    EXPECT_EQ(time, 100);
    time = -7;
    // The step from 0 to 1 that then stays would count as a crossing for the other types.
    EXPECT_FALSE(plugin->GetEventTime(0, 0, 1, 100, 1, 200, &time));
    EXPECT_EQ(time, -7);
}

}  // namespace

}  // namespace numeric_event_time_test
