// What the program learns of the desktop from the X server: the lock keys'
// toggles (also one switched without any key event reaching the program) and
// whether a compositing manager runs (none on the test's server).
#include "X11Test.h"

#include "platform/gdi/dwmapi.h"

namespace desktop_state_on_x11_test {
namespace {

using DesktopStateOnX11 = x11_test::OnX11;

TEST_F(DesktopStateOnX11, LockKeysAreTheServersAndNoCompositorRuns) {
    for (const bool on : {true, false}) {
        Screen().LockCaps(on);
        EXPECT_TRUE(PumpUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) == (on ? 1 : 0); }))
            << "Caps Lock " << (on ? "on" : "off");
        BYTE keys[256] = {};
        ASSERT_TRUE(GetKeyboardState(keys));
        EXPECT_EQ(keys[VK_CAPITAL] & 1, on ? 1 : 0);
    }
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 0);

    BOOL composed = TRUE;
    ASSERT_EQ(DwmIsCompositionEnabled(&composed), S_OK);
    EXPECT_FALSE(composed) << "openbox composes nothing";
}

}  // namespace
}  // namespace desktop_state_on_x11_test
