/*
 * Checks when tool tips show, hide, measure themselves and fetch their text. The tip control
 * learns of the mouse only from messages a test relays to it, and its delays end when a test sends
 * the timer message, so nothing waits on a clock. The usual path is to add a tool, relay a move
 * over it, elapse the initial timer and then look at the tip window's visibility, size or
 * notifications. All helpers act on tip_, which SetUp creates and one test swaps for a while.
 */
#include "ControlTest.h"

#include "platform/controls/internal/tooltiptimers.h"

namespace platform_tool_tip_test {

using namespace controls_test;
using platform::controls::kAutoPopTimer;
using platform::controls::kInitialTimer;

namespace {

class ToolTips : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, parent_, nullptr, nullptr, nullptr);
        // The assertion ends only SetUp, but a fatal failure there also keeps the test body from
        // running without a tip window.
        ASSERT_NE(tip_, nullptr);
    }
    void AddWindowTool(HWND tool, LPCWSTR text) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = parent_;
        // The tool is named by its window handle, so a relayed message for that window matches it
        // wherever in the window the point lies.
        ti.uId = reinterpret_cast<UINT_PTR>(tool);
        ti.lpszText = const_cast<LPWSTR>(text);
        ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    void RelayMove(HWND over, POINT p) {
        // The point is packed as client coordinates of the window named in the message, just as a
        // real WM_MOUSEMOVE carries them.
        MSG msg{over, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {}};
        SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // The timer's tick, without waiting for it.
    void Elapse(UINT_PTR timer) { SendMessageW(tip_, WM_TIMER, timer, 0); }
    SIZE TipSize() {
        RECT r{};
        GetWindowRect(tip_, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    HWND tip_ = nullptr;
};

TEST_F(ToolTips, RelayedMovesOverADisabledButtonShowAndHideItsTip) {
    HWND button = Make(WC_BUTTONW, L"Group", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 50);
    // A disabled window receives no mouse input of its own, so relayed messages are how its tip
    // can appear.
    EnableWindow(button, FALSE);
    AddWindowTool(button, L"Group the flags");
    RelayMove(button, POINT{5, 5});
    // The move alone only begins the initial delay; the tip must wait for the timer.
    EXPECT_FALSE(IsWindowVisible(tip_));
    Elapse(kInitialTimer);
    EXPECT_TRUE(IsWindowVisible(tip_));
    EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_SHOW}));
    RelayMove(button, POINT{7, 6});  // still over the tool: nothing changes
    EXPECT_TRUE(IsWindowVisible(tip_));
    RelayMove(parent_, POINT{300, 200});
    EXPECT_FALSE(IsWindowVisible(tip_));
    EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
    // The automatic pop hides a tip the mouse rests on.
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    EXPECT_TRUE(IsWindowVisible(tip_));
    Elapse(kAutoPopTimer);
    EXPECT_FALSE(IsWindowVisible(tip_));
    // Deactivated tips do not show.
    SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
    // The mouse leaves the tool and comes back, so that it is the deactivation which keeps the tip
    // away and not the automatic pop just before.
    RelayMove(parent_, POINT{300, 200});
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(ToolTips, RectangleToolsAskTheirWindowForTheTextWhenItShows) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = parent_;
    // Without TTF_IDISHWND the id is a plain number, and the tool is the rectangle below in the
    // client area of its window.
    ti.uId = 77;
    ti.rect = RECT{100, 100, 200, 150};
    // This value stands for "ask later": the text is requested by TTN_GETDISPINFOW when the tip is
    // about to show.
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    int asked = 0;
    onMessage_ = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // The message is tested first, because lParam points to a notification structure only for
        // WM_NOTIFY.
        if (message == WM_NOTIFY && info->hdr.code == TTN_GETDISPINFOW) {
            ++asked;
            EXPECT_EQ(info->hdr.idFrom, 77u);
            wcscpy(info->szText, L"Cell text");
            return 0;
        }
        return std::nullopt;
    };
    // (50, 50) lies outside the tool's rectangle, so even an elapsed timer shows nothing; (150,
    // 120) below lies inside it.
    RelayMove(parent_, POINT{50, 50});
    Elapse(kInitialTimer);
    EXPECT_FALSE(IsWindowVisible(tip_));
    RelayMove(parent_, POINT{150, 120});
    Elapse(kInitialTimer);
    EXPECT_TRUE(IsWindowVisible(tip_));
    // Neither adding the tool nor the move outside it may ask for the text, so one showing means
    // one request.
    EXPECT_EQ(asked, 1);
    // A click ends it.
    MSG click{parent_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 120), 0, {}};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(ToolTips, MaximumWidthBreaksLinesAtLineFeeds) {
    HWND button = Make(WC_BUTTONW, L"x", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 50);
    AddWindowTool(button, L"first & line\nsecond line");
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    const SIZE oneLine = TipSize();
    SendMessageW(tip_, TTM_POP, 0, 0);
    // The answer is the earlier maximum, where -1 means that none was set and line feeds do not
    // break the text.
    EXPECT_EQ(SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 800), -1);
    // Leaving the tool and returning makes the tip show anew, measured under the new width.
    RelayMove(parent_, POINT{300, 200});
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    const SIZE twoLines = TipSize();
    // The margin of 5 pixels asks for a real second line, more than a small change of borders.
    EXPECT_GT(twoLines.cy, oneLine.cy + 5);
    EXPECT_LT(twoLines.cx, oneLine.cx);
    EXPECT_EQ(SendMessageW(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 800);
}

TEST_F(ToolTips, NoPrefixStyleShowsTheAmpersand) {
    HWND button = Make(WC_BUTTONW, L"x", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 50);
    AddWindowTool(button, L"&&&&&&&&&&&&&&&&");
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    const SIZE kept = TipSize();
    HWND plain = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                 parent_, nullptr, nullptr, nullptr);
    // The helpers work on tip_, so the control without TTS_NOPREFIX takes its place for the second
    // measurement. The swap at the end puts the fixture's own tip back.
    std::swap(plain, tip_);
    AddWindowTool(button, L"&&&&&&&&&&&&&&&&");
    RelayMove(button, POINT{5, 5});
    Elapse(kInitialTimer);
    EXPECT_LT(TipSize().cx, kept.cx);  // "&&" shows one ampersand
    std::swap(plain, tip_);
}

TEST_F(ToolTips, ToolTextReadBackNeverPassesTheCount) {
    HWND button = Make(WC_BUTTONW, L"x", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 50);
    AddWindowTool(button, L"a fairly long tool text");
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = parent_;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = buffer;
    // The count of 5 includes the terminator, so four characters are copied and the answer is 4.
    // The '#' in place 5 shows that writing stopped there.
    EXPECT_EQ(SendMessageW(tip_, TTM_GETTEXTW, 5, reinterpret_cast<LPARAM>(&ti)), 4);
    EXPECT_EQ(std::wstring(buffer), L"a fa");
    EXPECT_EQ(buffer[5], L'#');
    EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
    // The same structure finds the tool again, as the window and the id together name it.
    SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace

}  // namespace platform_tool_tip_test
