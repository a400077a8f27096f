// The tab strip driven by simulated mouse input and by its timer messages
// (the running timer is stopped, so every tick is one the test sends): what
// it tells its parent, how its scroll buttons scroll, and what it draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/controls/ControlParent.h"
#include "tests/support/PumpMessages.h"
#include "views/CTabTool.h"

namespace tab_tool_test {

namespace {

constexpr UINT kStripId = 3700;

class SelectionParent : public CWnd {
public:
    std::vector<std::pair<int, int>> selections;  // (index, previous)
    CTabTool* strip = nullptr;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        const auto* n = reinterpret_cast<const CTabTool::Notification*>(lParam);
        EXPECT_EQ(n->hdr.idFrom, kStripId);
        EXPECT_EQ(n->hdr.code, CTabTool::kSelectionChanged);
        selections.emplace_back(n->index, n->previous);
        *result = 0;
        return TRUE;
    }
};

class TabTool : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 200, nullptr, nullptr));
        parent.strip = &strip;
        ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 400, 100 + strip.GetHeight()), &parent,
                                 kStripId));
        ::SetActiveWindow(parent.m_hWnd);
        Pump();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        parent.DestroyWindow();
        Pump();
        GraphEx_Exit();
    }

    // The strip's own repeat timers never tick here: a slow machine would let
    // them fire between the test's steps. Only the ticks the test sends count.
    static void Pump() {
        test::PumpMessages([](MSG& msg) {
            return msg.message == WM_TIMER &&
                   (msg.wParam == CTabTool::kLeftTimer || msg.wParam == CTabTool::kRightTimer);
        });
    }
    POINT Screen(CPoint client) const { return control_test::ControlFixture::ToScreen(strip.m_hWnd, client); }
    void Width(int width) {
        strip.MoveWindow(0, 100, width, strip.GetHeight());
        Paint();
    }
    void Paint() {
        strip.Invalidate(FALSE);
        ::UpdateWindow(strip.m_hWnd);
        Pump();
    }
    void Move(CPoint client) {
        platform::SimulateMouseMove(Screen(client), clock);
        Pump();
    }
    // Moves there and presses; the repeat timers are stopped as well.
    void Press(CPoint client) {
        clock += 1000;
        Move(client);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(client), clock);
        Pump();
        ::KillTimer(strip.m_hWnd, CTabTool::kLeftTimer);
        ::KillTimer(strip.m_hWnd, CTabTool::kRightTimer);
    }
    void Release(CPoint client) {
        platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(client), clock);
        Pump();
    }
    void Ticks(UINT_PTR id, int count) {
        for (int i = 0; i < count; ++i)
            strip.SendMessage(WM_TIMER, id, 0);
    }
    // How far a tab's caption advances x (the advanced-graphics shape).
    int Advance(const wchar_t* caption) {
        CClientDC dc(&strip);
        CFont* old = dc.SelectObject(GraphEx_GetUIFont());
        const int cx = dc.GetTextExtent(CString(caption)).cx;
        dc.SelectObject(old);
        return cx + 15;
    }
    void AddTabs(int count) {
        for (int i = 0; i < count; ++i)
            strip.AddTab(CString(kCaptions[i]));
        parent.selections.clear();
    }
    COLORREF Pixel(int x, int y) { return platform::GetWindowPixel(strip.m_hWnd, x, y); }
    static int Distance(COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    }

    static constexpr const wchar_t* kCaptions[] = {L"Graph", L"Table", L"Third pane", L"Fourth pane"};
    SelectionParent parent;
    CTabTool strip;
    DWORD clock = 100000;  // ms
};

TEST_F(TabTool, TheFirstTabSelectsItselfAndEverySelectionNotifies) {
    strip.AddTab(L"Graph");
    strip.AddTab(L"Table");
    EXPECT_EQ(parent.selections, (std::vector<std::pair<int, int>>{{0, -1}}));
    strip.SelectTab(1);
    strip.SelectTab(1);  // unchanged, still told
    EXPECT_EQ(parent.selections, (std::vector<std::pair<int, int>>{{0, -1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(strip.GetCurSel(), 1);
}

TEST_F(TabTool, AClickSelectsTheTabUnderItAndADoubleClickCountsAsAPress) {
    AddTabs(2);
    Paint();
    const int second = Advance(L"Graph") + 3;
    Press({second, 3});
    Release({second, 3});
    EXPECT_EQ(parent.selections, (std::vector<std::pair<int, int>>{{1, 0}}));
    // Below the tabs' text rows nothing is hit.
    Press({3, strip.GetHeight() - 1});
    Release({3, strip.GetHeight() - 1});
    EXPECT_EQ(strip.GetCurSel(), 1);
    // The second press of a double click selects again.
    Press({3, 3});
    Release({3, 3});
    Press({3, 3});
    Release({3, 3});
    EXPECT_EQ(parent.selections, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {0, 0}}));
}

TEST_F(TabTool, HeldScrollButtonsStepAtOnceThenFromTheFifthTick) {
    AddTabs(4);
    Width(Advance(L"Graph") + Advance(L"Table"));
    ASSERT_TRUE(strip.IsOverflowing());
    const CPoint right = strip.RightButtonRect().CenterPoint();
    const CPoint left = strip.LeftButtonRect().CenterPoint();

    // Without an offset the left button does nothing.
    Press(left);
    EXPECT_EQ(::GetCapture(), nullptr);
    Release(left);

    Press(right);
    EXPECT_EQ(strip.GetScrollOffset(), 10);
    EXPECT_EQ(::GetCapture(), strip.m_hWnd);
    Ticks(CTabTool::kRightTimer, 4);
    EXPECT_EQ(strip.GetScrollOffset(), 10);
    Ticks(CTabTool::kRightTimer, 2);
    EXPECT_EQ(strip.GetScrollOffset(), 30);
    // Off the button the ticks only count.
    Move({2, 2});
    Ticks(CTabTool::kRightTimer, 3);
    EXPECT_EQ(strip.GetScrollOffset(), 30);
    Move(right);
    Ticks(CTabTool::kRightTimer, 1);
    EXPECT_EQ(strip.GetScrollOffset(), 40);
    Release(right);
    EXPECT_EQ(::GetCapture(), nullptr);
    Ticks(CTabTool::kRightTimer, 3);
    EXPECT_EQ(strip.GetScrollOffset(), 40);

    // The left button scrolls back, never below 0.
    Press(left);
    EXPECT_EQ(strip.GetScrollOffset(), 30);
    Ticks(CTabTool::kLeftTimer, 4 + 5);
    EXPECT_EQ(strip.GetScrollOffset(), 0);
    Release(left);
    EXPECT_TRUE(parent.selections.empty());
}

TEST_F(TabTool, WideningAScrolledStripLeavesNoMoreFreeRoomThanTheButtonsNeed) {
    AddTabs(4);
    const int all = Advance(L"Graph") + Advance(L"Table") + Advance(L"Third pane") + Advance(L"Fourth pane");
    Width(all / 2);
    const CPoint right = strip.RightButtonRect().CenterPoint();
    Press(right);
    Ticks(CTabTool::kRightTimer, 4 + 6);
    Release(right);
    ASSERT_EQ(strip.GetScrollOffset(), 70);

    // The tabs end at all - offset; at most 2h + 10 stays free behind them.
    const int h = strip.GetHeight();
    const int width = all + 2 * h + CTabTool::kFreeRoom - 30;
    Width(width);
    EXPECT_EQ(strip.GetScrollOffset(), all + 2 * h + CTabTool::kFreeRoom - width);
    Width(all + 2 * h + 100);
    EXPECT_EQ(strip.GetScrollOffset(), 0);
    EXPECT_FALSE(strip.IsOverflowing());
}

TEST_F(TabTool, PictureShowsTheSelectedTabInTheWindowColourAndTheButtonsOnlyWhenNeeded) {
    AddTabs(2);
    strip.SelectTab(1);
    Width(400);
    const int first = Advance(L"Graph");
    const int second = Advance(L"Table");
    // Right of each caption, inside the tab's outline.
    const COLORREF unselected = Pixel(first - 15 + 8, 1);
    const COLORREF selected = Pixel(first + second - 15 + 8, 1);
    // The tab's gradient starts at its colour at the top.
    EXPECT_LE(Distance(selected, ::GetSysColor(COLOR_WINDOW)), 6);
    EXPECT_LE(Distance(unselected, ::GetSysColor(COLOR_BTNFACE)), 6);
    // No scroll buttons: the halftone background reaches the right end.
    const CRect button = strip.RightButtonRect();
    EXPECT_NE(Pixel(button.left + 1, button.top + 1), ::GetSysColor(COLOR_BTNFACE));

    Width(first);
    ASSERT_TRUE(strip.IsOverflowing());
    const CRect narrow = strip.RightButtonRect();
    EXPECT_EQ(Pixel(narrow.left + 3, narrow.top + 3), ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace

}  // namespace tab_tool_test
