#include <gtest/gtest.h>

#include "foundation/gui/ScreenGeometry.h"

namespace screen_geometry_test {

TEST(ScreenGeometry, MoveRectInsideShiftsFirstAndCutsWhatStillSticksOut) {
    const CRect bounds(0, 0, 100, 50);
    struct Case {
        CRect rect;
        CRect expected;
    };
    const Case cases[] = {
        {{10, 10, 30, 20}, {10, 10, 30, 20}},     // inside: unchanged
        {{90, 10, 120, 20}, {70, 10, 100, 20}},   // beyond the right edge
        {{-15, 10, 5, 20}, {0, 10, 20, 20}},      // before the left edge
        {{10, 45, 30, 60}, {10, 35, 30, 50}},     // below
        {{10, -5, 30, 5}, {10, 0, 30, 10}},       // above
        {{90, 45, 120, 60}, {70, 35, 100, 50}},   // both axes
        {{20, 0, 170, 10}, {0, 0, 100, 10}},      // wider, sticking out right
        {{-80, 0, 70, 10}, {0, 0, 100, 10}},      // wider, sticking out left
        {{-10, 0, 110, 10}, {0, 0, 100, 10}},     // wider, both sides: shifted left first
        {{0, -30, 10, 60}, {0, 0, 10, 50}},       // taller
    };
    for (const Case& c : cases) {
        CRect rect = c.rect;
        MoveRectInside(rect, bounds);
        EXPECT_EQ(rect, c.expected) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                    << c.rect.bottom;
    }
}

TEST(ScreenGeometry, MonitorAndVirtualScreenRectanglesHoldEachOther) {
    CRect screen;
    GetVirtualScreenRect(screen);
    ASSERT_FALSE(screen.IsRectEmpty());
    EXPECT_EQ(screen.Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(screen.Height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));

    // A point far outside every monitor still finds the nearest one.
    for (POINT point : {POINT{screen.left + 1, screen.top + 1}, POINT{-100000, -100000}, POINT{100000, 100000}}) {
        CRect monitor = GetMonitorRect(point, false);
        CRect work = GetMonitorRect(point, true);
        ASSERT_FALSE(monitor.IsRectEmpty());
        CRect joined;
        joined.UnionRect(&screen, &monitor);
        EXPECT_EQ(joined, screen) << "monitor within the virtual screen";
        joined.UnionRect(&monitor, &work);
        EXPECT_EQ(joined, monitor) << "work area within the monitor";
    }
}

}  // namespace screen_geometry_test
