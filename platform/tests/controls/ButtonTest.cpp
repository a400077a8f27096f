#include "ControlTest.h"

using namespace controls_test;

namespace {

class Buttons : public ControlTest {};

TEST_F(Buttons, ClickChecksAutomaticBoxAndNotifiesOnce) {
    HWND box = Make(WC_BUTTONW, L"&Check", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 10, 150, 30}, 101);
    Click(box, POINT{5, 10});
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Codes(101), (std::vector<UINT>{BN_CLICKED}));
    Click(box, POINT{5, 10});
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
