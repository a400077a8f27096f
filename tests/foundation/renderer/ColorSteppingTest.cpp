/*
 * Runs StepColorWhile on the red channel and checks both ways in which it ends: the condition
 * turns false, or a step returns the colour it was given.
 */
#include "foundation/renderer/ColorStepping.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace color_stepping_test {

namespace {

TEST(ColorSteppingTest, StepsUntilTheConditionFailsOrAStepChangesNothing) {
    // A step that adds 50 to red and saturates at 255.
    auto brighten = [](COLORREF c) { return RGB(std::min<int>(GetRValue(c) + 50, 255), 0, 0); };
    struct Case {
        const char* what;
        int start, below;
        int expected;
    };
    // From 0 with limit 120, red goes 50, 100, 150. A limit of 300 can never be reached, so only
    // the unchanged 255 ends that case.
    const Case cases[] = {
        {"stops once the condition fails", 0, 120, 150},
        {"no step when the condition fails at once", 200, 100, 200},
        {"stops when the step saturates", 10, 300, 255},
    };
    for (const Case& c : cases) {
        const COLORREF result = StepColorWhile(
            RGB(c.start, 0, 0), [&](COLORREF color) { return GetRValue(color) < c.below; }, brighten);
        EXPECT_EQ(GetRValue(result), c.expected) << c.what;
    }
}

}  // namespace

}  // namespace color_stepping_test
