// Where a message box goes: centred on its owner, or on the screen without
// one, and never with its caption off the screen.
#include "platform/user/internal/messageboxplace.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

namespace platform_message_box_place_test {

namespace {

TEST(MessageBoxPlace, CentredOnTheOwnerOrTheScreenAndKeptInsideTheWorkArea) {
    const RECT work{0, 0, 1280, 770};  // a panel below
    const SIZE box{300, 150};
    struct Case {
        const char* what;
        bool hasOwner;
        RECT owner;
        POINT expected;
    };
    const Case cases[] = {
        {"on its owner", true, RECT{100, 100, 900, 700}, POINT{350, 325}},
        {"no owner: on the screen", false, RECT{}, POINT{490, 310}},
        // The main frame maximised over the screen's top edge, its caption above it.
        {"owner above the screen's top", true, RECT{-4, -400, 300, 100}, POINT{0, 0}},
        {"owner beyond the right and bottom", true, RECT{1200, 700, 1600, 900}, POINT{980, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = platform::user::MessageBoxPosition(box, c.hasOwner ? &c.owner : nullptr, work);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
    // Larger than the screen: its caption and left edge stay on it.
    const POINT large = platform::user::MessageBoxPosition(SIZE{2000, 1000}, nullptr, RECT{0, 24, 1280, 800});
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 24);
}

}  // namespace

}  // namespace platform_message_box_place_test
