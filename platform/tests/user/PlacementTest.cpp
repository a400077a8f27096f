// Where a dialog or message box goes: centred on its owner, or on the work
// area without one, and never with its caption off the screen.
#include "platform/user/placement.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

namespace platform_placement_test {

namespace {

TEST(Placement, CentredOnTheOwnerOrTheScreenAndKeptInsideTheWorkArea) {
    const RECT work{0, 0, 1280, 770};  // a panel below
    const SIZE box{300, 150};
    struct Case {
        const char* what;
        RECT around;
        POINT expected;
    };
    const Case cases[] = {
        {"on its owner", RECT{100, 100, 900, 700}, POINT{350, 325}},
        {"no owner: on the work area", work, POINT{490, 310}},
        // The main frame maximised over the screen's top edge, its caption above it.
        {"owner above the screen's top", RECT{-4, -400, 300, 100}, POINT{0, 0}},
        {"owner beyond the right and bottom", RECT{1200, 700, 1600, 900}, POINT{980, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = platform::CentredWithin(box, c.around, work);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
    // Larger than the screen: its caption and left edge stay on it.
    const RECT panelAbove{0, 24, 1280, 800};
    const POINT large = platform::CentredWithin(SIZE{2000, 1000}, panelAbove, panelAbove);
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 24);
}

}  // namespace

}  // namespace platform_placement_test
