/*
 * Tests the button control by its kinds: what a click does to the check, which notifications reach
 * the parent, and what is drawn. Buttons are made under the fixture's parent window and driven
 * with simulated mouse and key input or with direct messages. The parent records command codes by
 * control id and the structures of owner-draw requests, and the tests read those records back.
 * Looks are compared through single pixels, which avoids tying the tests to particular colours.
 */
#include "ControlTest.h"

namespace platform_button_test {

using namespace controls_test;

namespace {

class Buttons : public ControlTest {};

// These are edges and not sizes, so the button is 140 wide and 20 high. The point below is
// relative to the button itself.
constexpr RECT kBox{10, 10, 150, 30};
constexpr POINT kInside{5, 10};

TEST_F(Buttons, ClicksChangeTheCheckByKindAndNotifyOnce) {
    struct Case {
        DWORD style;
        int clicks;
        LRESULT check;
    };
    // Only the automatic kinds change their own check; a plain check box or radio button reports
    // the click and leaves the check to its parent. BS_AUTO3STATE goes unchecked, checked,
    // indeterminate and back, so two clicks end at indeterminate and three at unchecked.
    const Case cases[] = {
        {BS_PUSHBUTTON, 1, BST_UNCHECKED},   {BS_CHECKBOX, 1, BST_UNCHECKED},
        {BS_AUTOCHECKBOX, 1, BST_CHECKED},   {BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
        {BS_AUTO3STATE, 2, BST_INDETERMINATE}, {BS_AUTO3STATE, 3, BST_UNCHECKED},
        {BS_AUTORADIOBUTTON, 2, BST_CHECKED}, {BS_RADIOBUTTON, 1, BST_UNCHECKED},
        {BS_OWNERDRAW, 1, BST_UNCHECKED},    {BS_AUTOCHECKBOX | BS_PUSHLIKE, 1, BST_CHECKED},
    };
    for (const Case& c : cases) {
        // All rows use id 101, so the codes of the row before must be dropped first.
        Forget();
        HWND button = Make(WC_BUTTONW, L"&Button", c.style | WS_TABSTOP, kBox, 101);
        for (int i = 0; i < c.clicks; ++i)
            Click(button, kInside, 1000 + 1000 * i);
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), c.check) << std::hex << c.style;
        EXPECT_EQ(Codes(101), std::vector<UINT>(static_cast<std::size_t>(c.clicks), BN_CLICKED)) << std::hex << c.style;
        DestroyWindow(button);
    }
}

TEST_F(Buttons, ReleaseOutsideIsNoClick) {
    HWND button = Make(WC_BUTTONW, L"Push", BS_PUSHBUTTON, kBox, 101);
    Press(button, kInside);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // 300 lies beyond the button's width of 140. The button comes up while the mouse button is
    // still held, and the release out there must not count.
    Move(button, POINT{300, 10});
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    Release(button, POINT{300, 10});
    EXPECT_TRUE(Codes(101).empty());
}

TEST_F(Buttons, AutomaticRadioClearsTheOthersOfItsGroupOnly) {
    // WS_GROUP opens a group that runs up to the next control with that style: A, B and C belong
    // together, and D starts another.
    HWND a = Make(WC_BUTTONW, L"A", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 10, 100, 30}, 1);
    HWND b = Make(WC_BUTTONW, L"B", BS_AUTORADIOBUTTON, RECT{10, 40, 100, 60}, 2);
    HWND c = Make(WC_BUTTONW, L"C", BS_AUTORADIOBUTTON, RECT{10, 70, 100, 90}, 3);
    HWND other = Make(WC_BUTTONW, L"D", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 100, 100, 120}, 4);
    CheckRadioButton(parent_, 1, 3, 1);
    // Checked on its own, so that D has something to lose if the click on C reached beyond its
    // group.
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    Click(c, kInside);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 2), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 3), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 4), BST_CHECKED);
    // Just the clicked button notifies; clearing A sends the parent nothing.
    EXPECT_EQ(Codes(), (std::vector<UINT>{BN_CLICKED}));
    (void)a;
    (void)b;
}

TEST_F(Buttons, SpaceClicksTheFocusedButtonOnRelease) {
    HWND button = Make(WC_BUTTONW, L"Push", BS_PUSHBUTTON, kBox, 7);
    SetFocus(button);
    platform::SimulateKey(VK_SPACE, true);
    Pump();
    // The key going down only presses the button, so no code may have arrived yet.
    EXPECT_TRUE(Codes(7).empty());
    platform::SimulateKey(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Codes(7), (std::vector<UINT>{BN_CLICKED}));
    // BM_CLICK is sent and not queued, so its notification is there without pumping.
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Codes(7), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(Buttons, DialogCodesByKind) {
    // The dialog manager goes by these codes when it moves the default look between push buttons,
    // so the two push button kinds must answer differently.
    const std::pair<DWORD, LRESULT> cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_AUTOCHECKBOX, DLGC_BUTTON},
        // No push button: the dialog manager leaves its type alone.
        {BS_GROUPBOX, DLGC_STATIC}, {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (auto [style, code] : cases) {
        HWND button = Make(WC_BUTTONW, L"x", style, kBox, 1);
        EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), code) << style;
        DestroyWindow(button);
    }
}

// The default look comes and goes by the kind of button alone: a push
// button keeps its text layout, image and flat look, and a style message may
// still make an owner-drawn button a plain one.
TEST_F(Buttons, SetStyleChangesTheKindAndKeepsTheOtherStyles) {
    struct Case {
        DWORD style;
        WPARAM set;
        DWORD after;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON | BS_MULTILINE | BS_FLAT, BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON | BS_MULTILINE | BS_FLAT},
        {BS_DEFPUSHBUTTON | BS_ICON, BS_PUSHBUTTON, BS_PUSHBUTTON | BS_ICON},
        {BS_OWNERDRAW | BS_FLAT, BS_PUSHBUTTON, BS_PUSHBUTTON | BS_FLAT},
    };
    for (const Case& c : cases) {
        HWND button = Make(WC_BUTTONW, L"x", c.style | WS_TABSTOP, kBox, 1);
        EXPECT_EQ(SendMessageW(button, BM_SETSTYLE, c.set, TRUE), 0);
        // The low 16 bits hold the button's own styles. WS_TABSTOP lies above them, which is why
        // it is checked separately.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & 0xFFFFu, c.after) << std::hex << c.style;
        EXPECT_NE(GetWindowLongW(button, GWL_STYLE) & WS_TABSTOP, 0);
        DestroyWindow(button);
    }
}

TEST_F(Buttons, OwnerDrawnButtonAsksItsParentWithTheStates) {
    HWND button = Make(WC_BUTTONW, L"Owner", BS_OWNERDRAW | WS_TABSTOP, kBox, 9);
    // Reading a pixel is done for its effect: it makes the button paint, and so ask the parent to
    // draw. The colour itself is not used.
    Pixel(button, 1, 1);
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(drawn_.back().CtlID, 9u);
    EXPECT_EQ(drawn_.back().hwndItem, button);
    EXPECT_EQ(drawn_.back().itemState, 0u);
    // The rectangle is relative to the button: 150 - 10 = 140.
    EXPECT_EQ(drawn_.back().rcItem.right, 140);

    Press(button, kInside);
    Pixel(button, 1, 1);
    // The press also gave the button the focus, which it keeps after the release.
    EXPECT_EQ(drawn_.back().itemState, ODS_SELECTED | ODS_FOCUS);
    Release(button, kInside);

    SendMessageW(button, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    Pixel(button, 1, 1);
    // Hiding the focus mark does not take the focus away: ODS_FOCUS stays, and the added states
    // tell the owner what not to draw.
    EXPECT_EQ(drawn_.back().itemState, ODS_FOCUS | ODS_NOFOCUSRECT | ODS_NOACCEL);

    EnableWindow(button, FALSE);
    Pixel(button, 1, 1);
    EXPECT_EQ(drawn_.back().itemState & ODS_DISABLED, ODS_DISABLED);
}

TEST_F(Buttons, CheckedBoxDrawsAMarkTheUncheckedOneLacks) {
    HWND box = Make(WC_BUTTONW, L"", BS_CHECKBOX, RECT{10, 10, 40, 40}, 1);
    std::vector<COLORREF> unchecked, checked;
    // Covers the left 14 by 14 pixels around the middle of a box 30 high. The text is empty, so
    // only the mark can make a difference.
    for (int y = 8; y < 22; ++y)
        for (int x = 0; x < 14; ++x)
            unchecked.push_back(Pixel(box, x, y));
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    for (int y = 8; y < 22; ++y)
        for (int x = 0; x < 14; ++x)
            checked.push_back(Pixel(box, x, y));
    EXPECT_NE(checked, unchecked);
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    std::vector<COLORREF> again;
    for (int y = 8; y < 22; ++y)
        for (int x = 0; x < 14; ++x)
            again.push_back(Pixel(box, x, y));
    // Clearing the check must bring back exactly the first picture, with no remains of the mark.
    EXPECT_EQ(again, unchecked);
}

TEST_F(Buttons, ShieldIsAcceptedAndDrawsNothing) {
    HWND button = Make(WC_BUTTONW, L"Elevate", BS_PUSHBUTTON, kBox, 1);
    const COLORREF before = Pixel(button, 8, 10);
    EXPECT_EQ(SendMessageW(button, BCM_SETSHIELD, 0, TRUE), TRUE);
    // Forces a new painting, or the second reading could come from the picture made before the
    // message.
    InvalidateRect(button, nullptr, TRUE);
    EXPECT_EQ(Pixel(button, 8, 10), before);
}

TEST_F(Buttons, ButtonDestroyedByItsClickHandlerIsLeftAlone) {
    HWND box = Make(WC_BUTTONW, L"Gone", BS_AUTOCHECKBOX, kBox, 5);
    // The window is gone while the button is still handling its own click, so the control must not
    // use its window after the notification returns.
    onCommand_ = [](UINT, UINT code, HWND control) {
        if (code == BN_CLICKED)
            DestroyWindow(control);
    };
    Click(box, kInside);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(Codes(5), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(Buttons, GroupBoxLetsClicksThrough) {
    HWND group = Make(WC_BUTTONW, L"Group", BS_GROUPBOX, RECT{10, 10, 200, 100}, 3);
    // HTTRANSPARENT sends the search for a mouse target on to the windows underneath, so controls
    // inside the frame can still be clicked.
    EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTTRANSPARENT);
}

}  // namespace

}  // namespace platform_button_test
