// Floating bars: their mini frame, docking back, the caption, border and
// close button of the frame.
#include "platform/tests/docking/DockingFixture.h"

#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace floating_frame_test {
namespace {

using docking_test::CDynamicBar;
using docking_test::CRecordingDockContext;
using docking_test::CTestBar;
using docking_test::DockingFrame;
using platform::MouseButton;

constexpr UINT kDynamicId = 301, kFixedId = 302;

// A dynamic bar D and a fixed bar F in one top row.
class FloatingBars : public DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        top = Side(AFX_IDW_DOCKBAR_TOP);
        ASSERT_TRUE(dynamicBar.Create(frame, kDynamicId, L"D", WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
        ASSERT_TRUE(fixedBar.Create(frame, kFixedId, L"F"));
        context = docking_test::EnableRecordedDocking(dynamicBar);
        fixedContext = docking_test::EnableRecordedDocking(fixedBar);
        frame->DockControlBar(&dynamicBar, top);
        CRect beside(CPoint(400, -2), CSize(120, 30));
        top->ClientToScreen(&beside);
        frame->DockControlBar(&fixedBar, top, &beside);
        frame->RecalcLayout();
        ASSERT_EQ(Entries(*top), "| D F |");
        docked = PlaceOf(dynamicBar);
    }
    void TearDown() override {
        platform::SimulateMouseMove(POINT{-1000, -1000}, Next());
        DockingFrame::TearDown();
    }
    static CMiniDockFrameWnd* FrameOf(CControlBar& bar) {
        return dynamic_cast<CMiniDockFrameWnd*>(bar.GetDockingFrame());
    }
    // Each press a second after the last: no double clicks unless asked for.
    DWORD Next(DWORD after = 1000) { return time += after; }
    void Click(POINT at, DWORD after = 1000) { docking_test::Click(at, Next(after)); }
    // The dynamic bar floating, and where its frame stands.
    CMiniDockFrameWnd* Floated(CRect* window) {
        frame->FloatControlBar(&dynamicBar, CPoint(600, 400));
        CMiniDockFrameWnd* mini = FrameOf(dynamicBar);
        if (mini)
            mini->GetWindowRect(window);
        return mini;
    }
    POINT Caption(CWnd& mini) {
        CRect r;
        mini.GetWindowRect(&r);
        return POINT{r.left + 30, r.top + 8 + 8};  // below the sizing border, in the small caption
    }

    CDockBar* top = nullptr;
    CDynamicBar dynamicBar{200, 30, RGB(0, 128, 0)};
    CTestBar fixedBar{120, 30, RGB(0, 0, 128)};
    CRecordingDockContext* context = nullptr;
    CRecordingDockContext* fixedContext = nullptr;
    CRect docked;
    DWORD time = 100000;
};

TEST_F(FloatingBars, AFloatingBarStandsInAMiniFrameTitledByItAndItsPlaceWaitsForIt) {
    dynamicBar.m_modes.clear();
    frame->FloatControlBar(&dynamicBar, CPoint(600, 400));
    CMiniDockFrameWnd* mini = FrameOf(dynamicBar);
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(dynamicBar.IsFloating());
    EXPECT_TRUE(dynamicBar.GetBarStyle() & CBRS_FLOATING);
    EXPECT_EQ(dynamicBar.m_pDockBar, &mini->m_wndDockBar);
    EXPECT_EQ(mini->m_wndDockBar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_FLOAT));
    EXPECT_EQ(dynamicBar.m_pDockSite, frame);
    EXPECT_EQ(mini->GetOwner(), frame);
    EXPECT_TRUE(mini->IsWindowVisible());
    CString title;
    mini->GetWindowText(title);
    EXPECT_EQ(title, CString(L"D"));
    // The floating size committed, then asked as the most recent width.
    ASSERT_GE(dynamicBar.m_modes.size(), 2u);
    EXPECT_EQ(dynamicBar.m_modes[0], LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    EXPECT_EQ(dynamicBar.m_modes.back(), LM_HORZ | LM_MRUWIDTH);
    // The frame is the bar less its hidden edges, and its own borders.
    CRect window;
    mini->GetWindowRect(&window);
    CRect expected(CPoint(600, 400), CSize(160 - 4, 90 - 4));
    CMiniFrameWnd::CalcBorders(&expected, WS_CAPTION | WS_THICKFRAME);
    expected.OffsetRect(600 - expected.left, 400 - expected.top);
    EXPECT_EQ(window, expected);
    EXPECT_EQ(PlaceOf(dynamicBar), CRect(-2, -2, 158, 88));
    // Its place in the row is kept by its id; the other bar stays where it was.
    frame->RecalcLayout();
    EXPECT_EQ(Entries(*top), "| #301 F |");
    EXPECT_EQ(PlaceOf(fixedBar).left, 400);
    EXPECT_EQ(context->m_ptMRUFloatPos, CPoint(600, 400));
}

TEST_F(FloatingBars, ADoubleClickDocksItBackAtItsPlaceAndTheFloatingFrameGoes) {
    // Docked, a double click where the bar shows nothing floats it; floating, docks it.
    CRect screen;
    dynamicBar.GetWindowRect(&screen);
    Click(screen.CenterPoint());
    Click(screen.CenterPoint(), 100);
    CMiniDockFrameWnd* mini = FrameOf(dynamicBar);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(context->drags.size(), 1u);  // the first press
    EXPECT_EQ(context->m_uMRUDockID, AFX_IDW_DOCKBAR_TOP);
    const HWND floating = mini->m_hWnd;

    dynamicBar.GetWindowRect(&screen);
    Click(screen.CenterPoint());
    Click(screen.CenterPoint(), 100);
    EXPECT_FALSE(dynamicBar.IsFloating());
    EXPECT_EQ(dynamicBar.m_pDockBar, top);
    EXPECT_EQ(Entries(*top), "| D F |");
    EXPECT_EQ(PlaceOf(dynamicBar), docked);
    test::PumpMessages();
    EXPECT_FALSE(::IsWindow(floating));

    // The floating frame's caption does the same.
    frame->FloatControlBar(&dynamicBar, CPoint(700, 300));
    mini = FrameOf(dynamicBar);
    ASSERT_NE(mini, nullptr);
    const POINT caption = Caption(*mini);
    platform::SimulateMouseMove(caption, Next());
    for (DWORD at : {time, time + 100}) {
        platform::SimulateMouseButton(MouseButton::Left, true, caption, at);
        platform::SimulateMouseButton(MouseButton::Left, false, caption, at);
    }
    test::PumpMessages();
    EXPECT_EQ(dynamicBar.m_pDockBar, top);
    EXPECT_EQ(Entries(*top), "| D F |");
}

TEST_F(FloatingBars, ABarThatNeverFloatedFloatsWhereItStoodOnItsScreensWorkArea) {
    const auto doubleClick = [&](CControlBar& bar) {
        CRect r;
        bar.GetWindowRect(&r);
        Click(r.CenterPoint());
        Click(r.CenterPoint(), 100);
    };
    ASSERT_EQ(fixedContext->m_ptMRUFloatPos, CPoint(-1, -1));
    CRect stood;
    fixedBar.GetWindowRect(&stood);
    doubleClick(fixedBar);
    ASSERT_NE(FrameOf(fixedBar), nullptr);
    CRect floating;
    FrameOf(fixedBar)->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), stood.TopLeft());
    doubleClick(fixedBar);
    ASSERT_FALSE(fixedBar.IsFloating());

    // Standing near the screen's bottom right corner, its frame would leave
    // the screen there: it stays on the work area.
    fixedContext->m_ptMRUFloatPos = CPoint(-1, -1);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(frame->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const CRect work(monitor.rcWork);
    fixedBar.GetWindowRect(&stood);
    frame->SetWindowPos(nullptr, work.right + 40 - stood.right, work.bottom + 10 - stood.bottom, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
    fixedBar.GetWindowRect(&stood);
    ASSERT_TRUE(work.PtInRect(stood.CenterPoint()));
    doubleClick(fixedBar);
    ASSERT_NE(FrameOf(fixedBar), nullptr);
    FrameOf(fixedBar)->GetWindowRect(&floating);
    EXPECT_EQ(floating.right, work.right);
    EXPECT_EQ(floating.bottom, work.bottom);
}

TEST_F(FloatingBars, TheCaptionDragsTheBarAndTheBorderResizesItWithItsHitCode) {
    CRect r;
    CMiniDockFrameWnd* mini = Floated(&r);
    ASSERT_NE(mini, nullptr);
    const POINT caption = Caption(*mini);
    Click(caption);
    ASSERT_EQ(context->drags.size(), 1u);
    EXPECT_EQ(context->drags[0], CPoint(caption));

    struct Border {
        const char* where;
        POINT at;
        int fourSides;  // with MFS_4THICKFRAME
        int corners;    // without
    };
    const Border borders[] = {
        {"left", {r.left + 2, r.CenterPoint().y}, HTLEFT, HTLEFT},
        {"right", {r.right - 3, r.CenterPoint().y}, HTRIGHT, HTRIGHT},
        {"top", {r.CenterPoint().x, r.top + 2}, HTTOP, HTTOP},
        {"bottom", {r.CenterPoint().x, r.bottom - 3}, HTBOTTOM, HTBOTTOM},
        {"top-left, on the top", {r.left + 12, r.top + 2}, HTTOP, HTTOPLEFT},
        {"top-left, on the left", {r.left + 2, r.top + 12}, HTLEFT, HTTOPLEFT},
        {"bottom-right, on the right", {r.right - 3, r.bottom - 12}, HTRIGHT, HTBOTTOMRIGHT},
    };
    ASSERT_TRUE(mini->GetStyle() & MFS_4THICKFRAME);
    for (bool fourSides : {true, false}) {
        if (!fourSides)
            mini->ModifyStyle(MFS_4THICKFRAME, 0);
        for (const Border& border : borders) {
            SCOPED_TRACE(border.where);
            context->resizes.clear();
            Click(border.at);
            ASSERT_EQ(context->resizes.size(), 1u);
            EXPECT_EQ(context->resizes[0].first, fourSides ? border.fourSides : border.corners);
            EXPECT_EQ(context->resizes[0].second, CPoint(border.at));
        }
    }
    // A bar of one size only: its frame's border does not size.
    frame->FloatControlBar(&fixedBar, CPoint(100, 400));
    CRect fixedFrame;
    FrameOf(fixedBar)->GetWindowRect(&fixedFrame);
    Click(POINT{fixedFrame.left + 2, fixedFrame.CenterPoint().y});
    EXPECT_TRUE(fixedContext->resizes.empty());
    EXPECT_EQ(FrameOf(fixedBar)->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(fixedFrame.left + 2, fixedFrame.CenterPoint().y)),
              HTBORDER);
}

TEST_F(FloatingBars, TheCloseButtonHidesTheBarAndShowingItBringsTheFrameBack) {
    CRect r;
    CMiniDockFrameWnd* mini = Floated(&r);
    ASSERT_NE(mini, nullptr);
    const POINT close{r.right - 8 - 8, r.top + 8 + 8};  // the small caption's close button
    ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    Click(close);
    EXPECT_FALSE(dynamicBar.IsWindowVisible());
    EXPECT_FALSE(mini->IsWindowVisible());
    ASSERT_TRUE(::IsWindow(mini->m_hWnd));
    EXPECT_EQ(FrameOf(dynamicBar), mini);
    frame->ShowControlBar(&dynamicBar, TRUE, FALSE);
    EXPECT_TRUE(dynamicBar.IsWindowVisible());
    EXPECT_TRUE(mini->IsWindowVisible());
    CRect again;
    mini->GetWindowRect(&again);
    EXPECT_EQ(again, r);
}

TEST_F(FloatingBars, AFloatingFrameGoesWhenItsBarDocksOrIsDestroyed) {
    frame->FloatControlBar(&dynamicBar, CPoint(600, 400));
    frame->FloatControlBar(&fixedBar, CPoint(100, 400));
    const HWND first = FrameOf(dynamicBar)->m_hWnd;
    const HWND second = FrameOf(fixedBar)->m_hWnd;
    EXPECT_EQ(frame->m_listControlBars.GetCount(), 4 + 2 + 2);  // the floating dock bars too
    // Floated again while alone in its frame, the frame moves.
    frame->FloatControlBar(&dynamicBar, CPoint(650, 420));
    EXPECT_EQ(FrameOf(dynamicBar)->m_hWnd, first);
    CRect r;
    ::GetWindowRect(first, &r);
    EXPECT_EQ(r.TopLeft(), CPoint(650, 420));

    frame->DockControlBar(&dynamicBar, AFX_IDW_DOCKBAR_LEFT);
    fixedBar.DestroyWindow();
    EXPECT_FALSE(::IsWindowVisible(first));
    test::PumpMessages();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_FALSE(::IsWindow(second));
    EXPECT_EQ(frame->m_listControlBars.GetCount(), 4 + 1);
    // Docked elsewhere, the bar's place in the top row is gone.
    frame->RecalcLayout();
    EXPECT_EQ(Entries(*top), "|");
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_LEFT)), "| D |");
}

// While a modal window runs over the frame (the frame disabled), its
// floating frames take no input either, and no press makes one active; they
// are enabled again with the frame. Other windows the frame owns are left alone.
TEST_F(FloatingBars, AFloatingFrameIsDisabledAndEnabledWithItsFrame) {
    CRect r;
    CMiniDockFrameWnd* mini = Floated(&r);
    ASSERT_NE(mini, nullptr);
    const HWND owned = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 20, 600, 50, 20, frame->m_hWnd,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    frame->SetActiveWindow();
    frame->EnableWindow(FALSE);
    EXPECT_FALSE(mini->IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(owned));
    Click(r.CenterPoint());
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd) << "the floating frame took no activation";
    frame->EnableWindow(TRUE);
    EXPECT_TRUE(mini->IsWindowEnabled());
    ::DestroyWindow(owned);
}

}  // namespace
}  // namespace floating_frame_test
