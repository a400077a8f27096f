// Input: clicks, double clicks, capture, mouse leave, the wheel, keys, focus
// and activation, as real input reaches windows.
#include "RecordingWindows.h"

#include "platform/user/internal/input.h"
#include "platform/user/simulate.h"

#include <functional>

namespace platform_input_test {

using platform::MouseButton;
using recording::Messages;

namespace {

// The tests put input in with the Simulate calls, let recording::Pump deliver it to the windows
// and then read the log of what arrived. Checks made before the pump would miss input still
// waiting.
class Input : public recording::Test {
protected:
    void TearDown() override {
        // No button or key stays down for the next test.
        for (MouseButton b : {MouseButton::Left, MouseButton::Right})
            platform::SimulateMouseButton(b, false, POINT{-1000, -1000});
        for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            platform::SimulateKey(vk, false);
        platform::SimulateMouseExit();
        recording::Test::TearDown();
    }

    // A top-level window at (100, 100) with a child filling (10,10)-(110,60) of it.
    void MakeTree(UINT childClassStyle = 0) {
        // The child covers (110, 110)-(210, 160) on the screen. So (130, 140) is (20, 30) in the
        // child, and (250, 200) lies in the parent beside it; most clicks below use these two
        // points.
        top = recording::Popup(RECT{100, 100, 300, 250});
        child = recording::Create(0, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, top, 1, childClassStyle);
        // Handles what creating the windows queued, then clears the log, so that a test sees its
        // own input alone.
        recording::Pump();
        recording::Log().clear();
    }

    // The press carries the given time and the release comes one millisecond later. Double clicks
    // are judged by these times and not by the clock, so callers space their clicks through this
    // argument.
    void Click(POINT screen, DWORD time, MouseButton button = MouseButton::Left) {
        platform::SimulateMouseButton(button, true, screen, time);
        platform::SimulateMouseButton(button, false, screen, time + 1);
        recording::Pump();
    }

    HWND top = nullptr;
    HWND child = nullptr;
};

// The messages that mouse input can cause in these tests, as a filter: the log gives the order,
// and an empty result means the mouse did not reach the window.
const std::set<UINT> kMouse{WM_MOUSEACTIVATE, WM_SETCURSOR,   WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_LBUTTONUP,
                            WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,  WM_CONTEXTMENU, WM_MOUSELEAVE,
                            WM_NCLBUTTONDOWN, WM_CAPTURECHANGED, WM_MOUSEWHEEL};

}  // namespace

TEST_F(Input, BeepsReachTheObserverOfTheirThread) {
    std::vector<UINT> beeps;
    platform::SetBeepObserver([&](UINT type) { beeps.push_back(type); });
    MessageBeep(MB_ICONWARNING);
    MessageBeep(0);
    // The result is true because an observer was set until now. The beep after it must go
    // unrecorded, which leaves two of the three.
    EXPECT_TRUE(platform::SetBeepObserver(nullptr));
    MessageBeep(MB_ICONWARNING);
    EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONWARNING, 0}));
}

TEST_F(Input, APressOnACaptionOrEdgeHandsAMoveOrSizeToTheWindowManager) {
    struct Case {
        LRESULT hit;
        bool move;
        UINT side;
    };
    // Each edge or corner has its own side number, equal to the WMSZ_ value Windows uses for it in
    // WM_SIZING; a caption is a move and has side 0.
    const Case cases[] = {
        {HTCAPTION, true, 0},     {HTLEFT, false, 1},        {HTRIGHT, false, 2},
        {HTTOP, false, 3},        {HTTOPLEFT, false, 4},     {HTTOPRIGHT, false, 5},
        {HTBOTTOM, false, 6},     {HTBOTTOMLEFT, false, 7},  {HTBOTTOMRIGHT, false, 8},
    };
    MakeTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        recording::SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // Answering the hit test makes the same point of a plain popup count as a caption, an
            // edge or a corner in turn.
            if (hwnd == top && message == WM_NCHITTEST)
                return c.hit;
            return std::nullopt;
        });
        std::vector<std::pair<bool, UINT>> drags;
        platform::SetWindowDragObserver([&](HWND hwnd, bool move, UINT side) {
            if (hwnd == top)
                drags.emplace_back(move, side);
        });
        // The hit codes differ, so the presses lie at least a second apart: HTCAPTION is 2 and
        // gives 3000, HTLEFT is 10 and gives 11000. Two presses at one point therefore do not pair
        // into a double click.
        Click(POINT{250, 200}, 1000 + 1000 * static_cast<DWORD>(c.hit));
        // The observer refers to this round's local list, so it must go before the list does.
        platform::SetWindowDragObserver(nullptr);
        // Comparing the whole list also proves that one press starts one drag and no more.
        EXPECT_EQ(drags, (std::vector<std::pair<bool, UINT>>{{c.move, c.side}}));
    }
    // The handler refers to the loop's case, which is gone by now.
    recording::SetHandler(nullptr);
}

TEST_F(Input, ClickReachesTheChildUnderTheMouseInWindowsOrder) {
    MakeTree();
    Click(POINT{130, 140}, 1000);
    // The press first asks whether to activate, then for the cursor, and then delivers the button.
    // The release asks for the cursor again but not for activation.
    EXPECT_EQ(Messages(child, kMouse),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP}));
    auto down = recording::Records(child, {WM_LBUTTONDOWN});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].lParam, MAKELPARAM(20, 30));
    EXPECT_EQ(down[0].wParam, MK_LBUTTON);
    // The child's default handling asks its parent first.
    EXPECT_EQ(Messages(top, {WM_MOUSEACTIVATE}), (std::vector<UINT>{WM_MOUSEACTIVATE}));
    // Outside the child the parent takes the click.
    Click(POINT{250, 200}, 2000);
    EXPECT_EQ(Messages(top, {WM_LBUTTONDOWN}), (std::vector<UINT>{WM_LBUTTONDOWN}));
}

// A button pressed over a child tells its parent, with the point in the
// parent's client coordinates, unless the child has WS_EX_NOPARENTNOTIFY.
TEST_F(Input, AButtonPressedOverAChildNotifiesItsParent) {
    struct Case {
        const char* what;
        DWORD childExStyle;
        MouseButton button;
        POINT screen;
        std::vector<WPARAM> expected;  // the parent's WM_PARENTNOTIFY wParams
    };
    const Case cases[] = {
        {"left button over the child", 0, MouseButton::Left, POINT{130, 140}, {WM_LBUTTONDOWN}},
        {"right button over the child", 0, MouseButton::Right, POINT{130, 140}, {WM_RBUTTONDOWN}},
        {"child without parent notes", WS_EX_NOPARENTNOTIFY, MouseButton::Left, POINT{130, 140}, {}},
        {"over the parent itself", 0, MouseButton::Left, POINT{250, 200}, {}},
    };
    DWORD time = 50000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top = recording::Popup(RECT{100, 100, 300, 250});
        child = recording::Child(top, 7, RECT{10, 10, 110, 60}, WS_CHILD | WS_VISIBLE, c.childExStyle);
        recording::Pump();
        // Creating a child can itself send WM_PARENTNOTIFY, so the log must be empty before the
        // click.
        recording::Log().clear();
        // The time moves on by a second before each click, so that presses at one point in
        // successive cases stay single.
        Click(c.screen, time += 1000, c.button);
        auto notes = recording::Records(top, {WM_PARENTNOTIFY});
        std::vector<WPARAM> seen;
        // The whole wParam is compared, so its high word must be zero: the child's id, 7, does not
        // appear in a button note.
        for (const auto& r : notes)
            seen.push_back(r.wParam);
        EXPECT_EQ(seen, c.expected);
        if (!notes.empty()) {
            // For (130, 140) this gives (30, 40), as the parent's client area starts at (100,
            // 100); the child's own button message would say (20, 30).
            POINT client = c.screen;
            ScreenToClient(top, &client);
            EXPECT_EQ(notes[0].lParam, MAKELPARAM(client.x, client.y));
            // The child still gets its button.
            EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN, WM_RBUTTONDOWN}).size(), 1u);
        }
        DestroyWindow(top);
    }
}

TEST_F(Input, DoubleClicksNeedTheClassStyleAndTheDoubleClickTime) {
    struct Case {
        UINT classStyle;
        DWORD secondAfter;
        std::vector<UINT> expected;
    };
    // The second press becomes a double click if the class asks for it and the press comes in
    // time. Without the class style, or one millisecond past the limit, it is a plain press again.
    // The release after a double click is an ordinary WM_LBUTTONUP.
    const Case cases[] = {
        {CS_DBLCLKS, 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {0, 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {CS_DBLCLKS, GetDoubleClickTime() + 1, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    DWORD time = 10000;
    for (const Case& c : cases) {
        MakeTree(c.classStyle);
        Click(POINT{130, 140}, time);
        // One pixel to the right of the first press, which still counts as the same place.
        Click(POINT{131, 140}, time + c.secondAfter);
        EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), c.expected)
            << c.classStyle << " " << c.secondAfter;
        // Keeps the first press of the next case far from the last press of this one.
        time += 100000;
        DestroyWindow(top);
    }
}

TEST_F(Input, CaptureTakesAllMouseInputUntilReleased) {
    MakeTree();
    // On the screen this window covers (220, 110)-(290, 160), so the first move below would be its
    // own without the capture.
    HWND other = recording::Child(top, 2, RECT{120, 10, 190, 60});
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    platform::SimulateMouseMove(POINT{250, 130});  // over `other`, outside `child`
    recording::Pump();
    platform::SimulateMouseMove(POINT{50, 50});  // outside every window
    recording::Pump();
    auto moves = recording::Records(child, {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 2u);
    // A captured window gets points outside itself as negative client coordinates, here -60. They
    // must be read as signed: the plain low word would be 65476.
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 50 - 110);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 50 - 110);
    EXPECT_TRUE(Messages(other, kMouse).empty());

    // Capture passing to another window, then released.
    SetCapture(other);
    ReleaseCapture();
    // A null window asks for the records of all windows in order. The window losing the capture is
    // told, and lParam names the new holder, or is 0 when the capture is simply released.
    auto changes = recording::Records(nullptr, {WM_CAPTURECHANGED});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, child);
    EXPECT_EQ(reinterpret_cast<HWND>(changes[0].lParam), other);
    EXPECT_EQ(changes[1].hwnd, other);
    EXPECT_EQ(changes[1].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The window for a mouse message must be chosen when the message is taken from the queue. Were it
// chosen when the input came in, the release would go to `other`, since nothing held the capture
// then.
TEST_F(Input, QueuedInputFollowsTheCaptureAnEarlierHandlerSet) {
    MakeTree();
    HWND other = recording::Child(top, 2, RECT{120, 10, 190, 60});
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == child && m == WM_LBUTTONDOWN)
            SetCapture(child);
        return std::nullopt;
    });
    // Press in the child and release over `other`, both waiting before the press is handled.
    platform::SimulateMouseButton(MouseButton::Left, true, POINT{130, 140}, 1000);
    platform::SimulateMouseButton(MouseButton::Left, false, POINT{250, 130}, 1001);
    recording::Pump();
    EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(Messages(other, {WM_LBUTTONUP}).empty());
    ReleaseCapture();
}

TEST_F(Input, MouseLeaveComesWhenTheMouseLeavesAndWaitsForTheCapture) {
    MakeTree();
    platform::SimulateMouseMove(POINT{130, 140});
    recording::Pump();
    // The request is used up by the leave it reports, so the test asks again with the same
    // structure for each later part.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, child, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    // Still inside the child, so this move must not count as leaving.
    platform::SimulateMouseMove(POINT{140, 140});
    recording::Pump();
    EXPECT_TRUE(Messages(child, {WM_MOUSELEAVE}).empty());
    platform::SimulateMouseMove(POINT{250, 200});
    recording::Pump();
    EXPECT_EQ(Messages(child, {WM_MOUSELEAVE}), (std::vector<UINT>{WM_MOUSELEAVE}));

    // Tracking again while the window holds the capture: the leave waits for its release.
    recording::Log().clear();
    platform::SimulateMouseMove(POINT{130, 140});
    recording::Pump();
    ASSERT_TRUE(TrackMouseEvent(&track));
    SetCapture(child);
    platform::SimulateMouseMove(POINT{250, 200});
    recording::Pump();
    EXPECT_TRUE(Messages(child, {WM_MOUSELEAVE}).empty());
    ReleaseCapture();
    recording::Pump();
    // The loss of the capture is reported first, and the leave held back by it follows.
    EXPECT_EQ(Messages(child, {WM_CAPTURECHANGED, WM_MOUSELEAVE}),
              (std::vector<UINT>{WM_CAPTURECHANGED, WM_MOUSELEAVE}));

    // Tracking a window the mouse is not over leaves at once.
    recording::Log().clear();
    // The pointer is still at (250, 200) from the last move, outside the child, so the leave needs
    // no further movement. It comes through the queue, hence the pump.
    ASSERT_TRUE(TrackMouseEvent(&track));
    recording::Pump();
    EXPECT_EQ(Messages(child, {WM_MOUSELEAVE}), (std::vector<UINT>{WM_MOUSELEAVE}));
}

TEST_F(Input, RightButtonReleaseAsksForAContextMenuWhichClimbsToTheParent) {
    MakeTree();
    Click(POINT{130, 140}, 1000, MouseButton::Right);
    // The child's default handling passes the request on to its parent, so both windows record it.
    // Unlike a button message, it carries the point in screen coordinates, which is why the parent
    // sees (130, 140) unchanged.
    auto menus = recording::Records(nullptr, {WM_CONTEXTMENU});
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].hwnd, child);
    EXPECT_EQ(menus[1].hwnd, top);
    EXPECT_EQ(menus[1].lParam, MAKELPARAM(130, 140));
}

// As on today's desktops: the window under the pointer, focused or not; the
// focus only while the pointer is over none of the program's windows.
TEST_F(Input, WheelGoesToTheWindowUnderThePointerElseToTheFocusAndClimbsToTheParent) {
    MakeTree();
    HWND other = recording::Popup(RECT{400, 100, 500, 200});
    recording::Pump();
    struct Case {
        const char* what;
        HWND focus;
        POINT at;
        bool topDisabled;
        std::vector<HWND> expected;
    };
    // The second case shows the pointer winning over the focus, and the third the focus stepping
    // in where no window lies. In the last, the disabled parent blocks its child as well, and the
    // wheel is dropped instead of going to the focused window.
    const Case cases[] = {
        {"over the child, another window focused", other, POINT{150, 130}, false, {child, top}},
        {"over the parent, the child focused", child, POINT{250, 200}, false, {top}},
        {"over no window, the child focused", child, POINT{700, 500}, false, {child, top}},
        {"over the other window, the child focused", child, POINT{450, 150}, false, {other}},
        {"over the child of a disabled window", other, POINT{150, 130}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets both the enabled state and the focus anew, and clears the log afterwards,
        // so that only the wheel is recorded.
        EnableWindow(top, !c.topDisabled);
        SetFocus(c.focus);
        recording::Pump();
        recording::Log().clear();
        platform::SimulateMouseWheel(-WHEEL_DELTA, c.at);
        recording::Pump();
        auto wheel = recording::Records(nullptr, {WM_MOUSEWHEEL});
        std::vector<HWND> reached;
        for (const auto& record : wheel)
            reached.push_back(record.hwnd);
        EXPECT_EQ(reached, c.expected);
        if (!wheel.empty()) {
            // The distance sits in the high word and is signed, so turning the wheel towards the
            // person is negative. The point is in screen coordinates.
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
            EXPECT_EQ(wheel[0].lParam, MAKELPARAM(c.at.x, c.at.y));
        }
    }
    // The last case left the window disabled.
    EnableWindow(top, TRUE);
}

TEST_F(Input, KeysGoToTheFocusAndTypeCharacters) {
    MakeTree();
    SetFocus(child);
    recording::Log().clear();
    SHORT shiftDuringKey = 0;
    recording::SetHandler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // The state is read inside the handler because GetKeyState goes with the message being
        // handled. By then all the keys have been simulated and Shift is already let go, yet it
        // must read as down for this message.
        if (m == WM_KEYDOWN && w == 'A')
            shiftDuringKey = GetKeyState(VK_SHIFT);
        return std::nullopt;
    });
    platform::SimulateKey(VK_SHIFT, true);
    platform::SimulateKey('A', true);
    platform::SimulateKey('A', false);
    platform::SimulateKey(VK_SHIFT, false);
    // A given text takes the place of the character the key would type: WM_KEYDOWN still says '1',
    // but WM_CHAR carries 0xE9. Without a text, 'A' with Shift held types a capital A.
    platform::SimulateKey('1', true, L"\u00e9");  // the desktop's layout typed an e acute
    recording::Pump();
    auto keys = recording::Records(child, {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& r : keys)
        seen.emplace_back(r.message, r.wParam);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SHIFT},
                                                          {WM_KEYDOWN, 'A'},
                                                          {WM_CHAR, L'A'},
                                                          {WM_KEYUP, 'A'},
                                                          {WM_KEYUP, VK_SHIFT},
                                                          {WM_KEYDOWN, '1'},
                                                          {WM_CHAR, 0xE9}}));
    EXPECT_LT(shiftDuringKey, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Key up messages have the previous-state and transition bits.
    EXPECT_EQ(static_cast<DWORD>(keys[3].lParam) & 0xC0000000u, 0xC0000000u);
    // The fixture lets go of Shift, Control and Alt alone, so the test releases this key itself.
    platform::SimulateKey('1', false);
}

// Bits 16-23 of a key message carry the key's set-1 scan code; the character
// message carries that of its key.
TEST_F(Input, KeyMessagesCarryTheScanCodeOfTheirKey) {
    MakeTree();
    SetFocus(child);
    const std::pair<int, DWORD> keys[] = {
        {'A', 0x1E}, {'1', 0x02}, {VK_RETURN, 0x1C}, {VK_ESCAPE, 0x01}, {VK_F5, 0x3F}, {VK_LEFT, 0x4B}, {VK_SPACE, 0x39},
    };
    for (const auto& [vk, scanCode] : keys) {
        SCOPED_TRACE(vk);
        recording::Log().clear();
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        recording::Pump();
        auto seen = recording::Records(child, {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
        // Keys that type nothing, such as F5 or the left arrow, give just a press and a release;
        // the others add a WM_CHAR.
        ASSERT_GE(seen.size(), 2u);
        for (const auto& r : seen)
            EXPECT_EQ((static_cast<DWORD>(r.lParam) >> 16) & 0xFF, scanCode) << "message " << r.message;
    }
}

TEST_F(Input, AltMakesSystemKeys) {
    MakeTree();
    SetFocus(child);
    recording::Log().clear();
    platform::SimulateKey(VK_MENU, true);
    platform::SimulateKey('X', true);
    platform::SimulateKey('X', false);
    platform::SimulateKey(VK_MENU, false);
    recording::Pump();
    // The first and last entries are Alt's own press and release; the three between belong to X,
    // whose character also comes as a system one.
    EXPECT_EQ(Messages(child, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}));
    // Entry 0 is Alt itself, entry 1 is X.
    auto x = recording::Records(child, {WM_SYSKEYDOWN});
    EXPECT_TRUE(x[1].lParam & (1 << 29));  // context code: Alt is down
}

TEST_F(Input, FocusMovesWithKillBeforeSetAndActivatesTheTopLevelWindow) {
    MakeTree();
    HWND second = recording::Popup(RECT{400, 100, 500, 200});
    HWND secondChild = recording::Child(second, 1, RECT{0, 0, 50, 50});
    // Showing the second window activated it, so this brings the activation back to the first one
    // before the log is cleared.
    SetFocus(child);
    recording::Log().clear();
    EXPECT_EQ(SetFocus(secondChild), child);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& r : recording::Records(nullptr, {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_NCACTIVATE}))
        order.emplace_back(r.hwnd, r.message);
    // The old window is deactivated before the new one is activated. The new top-level window
    // first takes the focus itself, as default handling of WM_ACTIVATE does, and then passes it to
    // the child that was asked for. So the focus moves twice.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_NCACTIVATE},
                                                         {top, WM_ACTIVATE},
                                                         {second, WM_NCACTIVATE},
                                                         {second, WM_ACTIVATE},
                                                         {child, WM_KILLFOCUS},
                                                         {second, WM_SETFOCUS},
                                                         {second, WM_KILLFOCUS},
                                                         {secondChild, WM_SETFOCUS}}));
    EXPECT_EQ(GetFocus(), secondChild);
    EXPECT_EQ(GetActiveWindow(), second);
    auto kill = recording::Records(child, {WM_KILLFOCUS});
    // The old focus is told of the top-level window and not of its child, because that was the
    // first of the two moves.
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), second);
}

TEST_F(Input, HidingTheFocusOrItsParentHandsTheFocusToTheParent) {
    MakeTree();
    HWND grandChild = recording::Child(child, 2, RECT{0, 0, 20, 20});
    // The grandchild has the focus in both rounds. Hiding the child, which hides the grandchild
    // with it, must move the focus to `top`; hiding the grandchild alone must move it to the
    // child.
    for (HWND hidden : {child, grandChild}) {
        // The first round leaves the child hidden, so both are shown again before the grandchild
        // takes the focus.
        ShowWindow(child, SW_SHOW);
        ShowWindow(grandChild, SW_SHOW);
        SetFocus(grandChild);
        recording::Log().clear();
        ShowWindow(hidden, SW_HIDE);
        const HWND parent = GetParent(hidden);
        EXPECT_EQ(GetFocus(), parent) << (hidden == child ? "child" : "grand child");
        // Exactly one message means that the focus goes straight to the parent of the hidden
        // window and does not pass through it twice.
        ASSERT_EQ(recording::Records(parent, {WM_SETFOCUS}).size(), 1u);
        EXPECT_EQ(recording::Records(grandChild, {WM_KILLFOCUS}).size(), 1u);
    }
    // Hiding a window without the focus leaves the focus where it is.
    ShowWindow(child, SW_SHOW);
    HWND other = recording::Child(top, 3, RECT{120, 10, 150, 40});
    SetFocus(other);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(Input, ClickingAnInactiveWindowActivatesIt) {
    MakeTree();
    HWND second = recording::Popup(RECT{400, 100, 500, 200});
    // A newly shown popup takes the activation, so `top` is inactive when the click comes.
    ASSERT_EQ(GetActiveWindow(), second);
    recording::Log().clear();
    Click(POINT{250, 200}, 1000);
    EXPECT_EQ(GetActiveWindow(), top);
    auto activate = recording::Records(top, {WM_ACTIVATE});
    ASSERT_EQ(activate.size(), 1u);
    // The low word tells an activation by mouse from one by a call; the high word holds the
    // minimised state and is left out.
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_CLICKACTIVE);
    // A window that answers MA_NOACTIVATEANDEAT stays inactive and gets no click.
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == second && m == WM_MOUSEACTIVATE)
            return MA_NOACTIVATEANDEAT;
        return std::nullopt;
    });
    recording::Log().clear();
    Click(POINT{450, 150}, 2000);
    EXPECT_EQ(GetActiveWindow(), top);
    // The answer swallows the press alone; the release still arrives.
    EXPECT_EQ(Messages(second, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONUP}));
}

TEST_F(Input, DisabledWindowsPassClicksToTheParentOrRefuseThem) {
    MakeTree();
    recording::Log().clear();
    // EnableWindow returns whether the window was disabled before the call: false here, and true
    // when the child is enabled again below.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    // The window is first told to give up what it is doing, such as a capture, and then that its
    // state has changed.
    EXPECT_EQ(Messages(child, {WM_ENABLE, WM_CANCELMODE}), (std::vector<UINT>{WM_CANCELMODE, WM_ENABLE}));
    EXPECT_FALSE(IsWindowEnabled(child));
    Click(POINT{130, 140}, 1000);
    EXPECT_TRUE(Messages(child, {WM_LBUTTONDOWN}).empty());
    // The search for the window under the mouse passes over the disabled child and finds its
    // parent.
    EXPECT_EQ(Messages(top, {WM_LBUTTONDOWN}), (std::vector<UINT>{WM_LBUTTONDOWN}));
    EXPECT_TRUE(EnableWindow(child, TRUE));

    EnableWindow(top, FALSE);
    recording::Log().clear();
    Click(POINT{130, 140}, 2000);
    // With the top-level window disabled, the enabled child inside it gets nothing either.
    EXPECT_TRUE(Messages(nullptr, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    EnableWindow(top, TRUE);
}

// The desktop activating the disabled owner of a modal window (a person's
// click on it) activates the modal window, the one of the owner's windows
// active last, not another window the owner shows in front, as a floating
// tool window; GetLastActivePopup names it while it lives.
TEST_F(Input, TheDesktopActivatingTheDisabledOwnerOfAModalWindowActivatesThatWindow) {
    MakeTree();
    EXPECT_EQ(GetLastActivePopup(top), top);
    HWND floating = recording::Create(WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, RECT{400, 100, 500, 200}, top);
    HWND modal = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{120, 120, 220, 180}, top);
    // Owned by the modal window and not by `top` directly, so finding it takes a walk down through
    // the owners.
    HWND nested = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{130, 130, 200, 170}, modal);
    EXPECT_EQ(GetLastActivePopup(top), nested) << "the windows of the whole owner tree count";
    DestroyWindow(nested);
    ASSERT_EQ(GetActiveWindow(), modal);
    EXPECT_EQ(GetLastActivePopup(top), modal) << "a window that went names none";
    // Puts the floating window in front without activating it. A choice made by stacking order
    // would now pick it, while a choice by the last activation still picks the modal window.
    SetWindowPos(floating, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EnableWindow(top, FALSE);
    // With no window active, the activation below is a real change and not a repeat.
    SetActiveWindow(nullptr);
    recording::Log().clear();
    // Calls the layer's internal entry directly, in place of an activation that the desktop
    // reports.
    platform::user::ActivatedByDesktop(top);
    EXPECT_EQ(GetActiveWindow(), modal);
    EXPECT_TRUE(recording::Records(floating, {WM_ACTIVATE}).empty());
    EnableWindow(top, TRUE);
    DestroyWindow(modal);
    EXPECT_EQ(GetLastActivePopup(top), top);
}

// The program's own calls that would activate the disabled owner of a modal
// window (another program's request bringing the main window forward, a
// document window taking the focus) hand the activation to the modal window
// instead, and the focus stays on its control, so that the keys stay where
// the person answers; once the owner is enabled again, each activates it as
// before, and so does one disabled with no modal window over it.
TEST_F(Input, ActivatingTheDisabledOwnerOfAModalWindowLeavesTheKeysWithTheModalWindow) {
    // Three calls that lead to an activation. Each takes both windows, so that one loop can run
    // them; SetFocus aims at the child and activates `top` on the way.
    const struct {
        const char* name;
        std::function<void(HWND top, HWND child)> activate;
    } routes[] = {
        {"SetForegroundWindow", [](HWND top, HWND) { SetForegroundWindow(top); }},
        {"SetActiveWindow", [](HWND top, HWND) { SetActiveWindow(top); }},
        {"SetFocus", [](HWND, HWND child) { SetFocus(child); }},
    };
    MakeTree();
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        HWND modal = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{120, 120, 220, 180}, top);
        HWND answer = recording::Create(0, WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 30}, modal, 2);
        // The owner is disabled after the modal window is open, as a dialog does, and the focus
        // goes to the modal window's control before the route is tried.
        EnableWindow(top, FALSE);
        SetFocus(answer);
        ASSERT_EQ(GetActiveWindow(), modal);
        recording::Log().clear();
        route.activate(top, child);
        EXPECT_EQ(GetActiveWindow(), modal);
        EXPECT_EQ(GetFocus(), answer);
        // The activation must be turned aside beforehand. Activating the owner and then handing it
        // back would end in the same state but leave messages here.
        EXPECT_TRUE(recording::Records(top, {WM_ACTIVATE}).empty());
        EXPECT_TRUE(recording::Records(child, {WM_SETFOCUS}).empty());

        // The modal window ends: its owner is enabled and takes the activation.
        EnableWindow(top, TRUE);
        DestroyWindow(modal);
        // Takes the activation away again, so that the route itself has to bring it back.
        SetActiveWindow(nullptr);
        route.activate(top, child);
        EXPECT_EQ(GetActiveWindow(), top) << "enabled";

        // Disabled with no modal window over it: activated as before.
        SetActiveWindow(nullptr);
        EnableWindow(top, FALSE);
        route.activate(top, child);
        EXPECT_EQ(GetActiveWindow(), top) << "no modal window over it";
        EnableWindow(top, TRUE);
    }
}

TEST_F(Input, SetCursorTakesTheClassCursorOrTheOneTheWindowSets) {
    HCURSOR sizeWE = LoadCursorW(nullptr, IDC_SIZEWE);
    ASSERT_TRUE(sizeWE);
    // A system cursor gives the same handle each time it is loaded, so the cursor can be compared
    // by its handle further down.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZEWE), sizeWE);
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), sizeWE);
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    // No code here calls SetCursor: DefWindowProcW answers the WM_SETCURSOR that the mouse move
    // causes by setting the cursor of the window's class.
    c.hCursor = sizeWE;
    c.lpszClassName = L"WithCursor";
    RegisterClassW(&c);
    HWND hwnd = CreateWindowExW(0, L"WithCursor", L"", WS_POPUP | WS_VISIBLE, 600, 400, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    // Inside the window, which covers (600, 400)-(650, 450).
    platform::SimulateMouseMove(POINT{610, 410});
    recording::Pump();
    EXPECT_EQ(GetCursor(), sizeWE);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 610);
    // A class cannot be unregistered while one of its windows exists, so the window goes first.
    DestroyWindow(hwnd);
    UnregisterClassW(L"WithCursor", nullptr);
}

}  // namespace platform_input_test
