// Showing and hiding docked bars, at once and delayed, and layout queries.
#include "platform/tests/docking/DockingFixture.h"

#include "tests/support/PumpMessages.h"

namespace show_hide_test {
namespace {

using docking_test::CTestBar;
using docking_test::DockingFrame;

// Three bars in one top row: A at the start, B and C at places of their own.
class ShownBars : public DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        top = Side(AFX_IDW_DOCKBAR_TOP);
        int x = -2;
        for (CTestBar* bar : {&a, &b, &c}) {
            const char name = static_cast<char>('A' + (bar == &b) + 2 * (bar == &c));
            ASSERT_TRUE(bar->Create(frame, static_cast<UINT>(200 + name), CString(name)));
            CRect drop(CPoint(x, -2), CSize(150, 24));
            top->ClientToScreen(&drop);
            frame->DockControlBar(bar, top, &drop);
            x += 250;
        }
        frame->RecalcLayout();
        ASSERT_EQ(Entries(*top), "| A B C |");
    }
    // Where each bar stands (dock bar client coordinates) and whether it shows.
    std::vector<std::pair<CRect, bool>> State() const {
        std::vector<std::pair<CRect, bool>> state;
        for (const CTestBar* bar : {&a, &b, &c})
            state.emplace_back(PlaceOf(*bar), bar->IsWindowVisible() != FALSE);
        return state;
    }
    int TopHeight() const {
        CRect r;
        top->GetWindowRect(&r);
        return r.Height();
    }

    CDockBar* top = nullptr;
    CTestBar a{150, 24, RGB(200, 0, 0)};
    CTestBar b{150, 24, RGB(0, 200, 0)};
    CTestBar c{150, 24, RGB(0, 0, 200)};
};

TEST_F(ShownBars, HidingAndShowingABarKeepsItsPlaceAndTheOthersTheirs) {
    const auto before = State();
    EXPECT_EQ(before[1].first, CRect(248, -2, 398, 22));
    frame->ShowControlBar(&b, FALSE, FALSE);
    EXPECT_FALSE(b.IsWindowVisible());
    EXPECT_EQ(Entries(*top), "| A B C |");  // the hidden bar keeps its entry
    EXPECT_EQ(PlaceOf(c), before[2].first);
    // With the whole row hidden the dock bar takes no room; shown again, all come back.
    frame->ShowControlBar(&a, FALSE, FALSE);
    frame->ShowControlBar(&c, FALSE, FALSE);
    EXPECT_EQ(TopHeight(), 0);
    for (CTestBar* bar : {&c, &b, &a})
        frame->ShowControlBar(bar, TRUE, FALSE);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(TopHeight(), 24 - 4 + 2);
}

TEST_F(ShownBars, ADelayedShowOrHideWaitsForTheFramesIdleLayout) {
    frame->ShowControlBar(&b, FALSE, TRUE);
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_FALSE(b.IsVisible());  // what the next layout will do
    EXPECT_TRUE(frame->m_nIdleFlags & CFrameWnd::idleLayout);
    Idle();
    EXPECT_FALSE(b.IsWindowVisible());
    EXPECT_EQ(frame->m_nIdleFlags, 0u);

    frame->ShowControlBar(&b, TRUE, TRUE);
    EXPECT_FALSE(b.IsWindowVisible());
    EXPECT_TRUE(b.IsVisible());
    Idle();
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_EQ(PlaceOf(b), CRect(248, -2, 398, 22));
}

TEST_F(ShownBars, ABarHiddenOrDestroyedWhileItsDelayedShowIsPendingIsNotTouchedAgain) {
    // Hidden again before the idle layout: it stays hidden.
    frame->ShowControlBar(&b, FALSE, FALSE);
    frame->ShowControlBar(&b, TRUE, TRUE);
    frame->ShowControlBar(&b, FALSE, FALSE);
    Idle();
    EXPECT_FALSE(b.IsWindowVisible());
    // A pending hide that a direct hide and show overtook: it stays shown.
    frame->ShowControlBar(&c, FALSE, TRUE);
    c.ShowWindow(SW_HIDE);
    c.ShowWindow(SW_SHOW);
    Idle();
    EXPECT_TRUE(c.IsWindowVisible());
    // Destroyed with a delayed hide pending: the frame and the dock bar let go of it.
    frame->ShowControlBar(&a, FALSE, TRUE);
    const HWND gone = a.m_hWnd;
    a.DestroyWindow();
    EXPECT_EQ(top->FindBar(&a), -1);
    EXPECT_EQ(frame->m_listControlBars.Find(&a), nullptr);
    EXPECT_EQ(a.m_pDockBar, nullptr);
    EXPECT_EQ(a.m_pDockSite, nullptr);
    Idle();
    EXPECT_FALSE(::IsWindow(gone));
    EXPECT_EQ(Entries(*top), "| B C |");
}

TEST_F(ShownBars, ALayoutQueryMovesShowsAndWrapsNothing) {
    // A delayed show of A, and B moved near the row's end, so that C no
    // longer fits behind it.
    frame->ShowControlBar(&a, FALSE, FALSE);
    frame->ShowControlBar(&a, TRUE, TRUE);
    CRect moved = PlaceOf(b);
    moved.OffsetRect(1000 - moved.left, 0);
    b.MoveWindow(&moved);
    CRect left;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &left);
    EXPECT_EQ(PlaceOf(b), moved);
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_EQ(Entries(*top), "| A B C |");
    EXPECT_FALSE(top->m_bLayoutQuery);
    // The query answers the room two rows would take: each less the overlap, and the border.
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(left, CRect(0, -2 + 2 * (24 - 2) + 2, client.right, client.bottom));
    // The real layout does it all: B moves back to end at the row's end, C opens a row.
    frame->RecalcLayout();
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(Entries(*top), "| A B | C |");
    EXPECT_EQ(PlaceOf(b).left, client.right + 2 - 150);
    EXPECT_EQ(PlaceOf(c).TopLeft(), CPoint(-2, 20));
}

// A bar along the frame's own side, as the status bar is: the layout that
// hides it at once gives its room to the view, the one that shows it takes
// the room back, and a delayed hide or show does the same at idle time.
class FrameSideBar : public DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        ASSERT_TRUE(status.Create(frame, AFX_IDW_STATUS_BAR, L"Status", WS_VISIBLE | CBRS_BOTTOM));
        LPCTSTR cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(view.Create(cls, L"View", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_PANE_FIRST));
        frame->RecalcLayout();
        frame->GetClientRect(&client);
    }
    // The bar shows at the bottom and the view ends above it, or the view
    // reaches the bottom.
    void ExpectShown(bool shown) const {
        EXPECT_EQ(status.IsWindowVisible() != FALSE, shown);
        EXPECT_EQ(PlaceOf(view).bottom, shown ? client.bottom - 20 : client.bottom);
        if (shown)
            EXPECT_TRUE(PlaceOf(status).EqualRect(CRect(0, client.bottom - 20, client.right, client.bottom)));
    }

    CTestBar status{0, 20, RGB(200, 200, 0)};
    CWnd view;
    CRect client;
};

TEST_F(FrameSideBar, HidingOrShowingTheBarLaysTheFrameOutForWhatItBecomes) {
    ExpectShown(true);
    frame->ShowControlBar(&status, FALSE, FALSE);
    ExpectShown(false);
    frame->ShowControlBar(&status, TRUE, FALSE);
    ExpectShown(true);
    frame->ShowControlBar(&status, FALSE, TRUE);
    ExpectShown(true);  // until the idle layout
    Idle();
    ExpectShown(false);
    frame->ShowControlBar(&status, TRUE, TRUE);
    Idle();
    ExpectShown(true);
}

}  // namespace
}  // namespace show_hide_test
