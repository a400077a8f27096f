// The tool-box pane base in the docking tests' frame: three boxes docked at
// the bottom and one at the left, driven through their messages and
// simulated input, and read back from the pixels they drew.
#include "toolboxes/CToolBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docking/COrvalenDockContext.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace tool_box_pane_test {
namespace {

using docking_test::DockingFrame;

// A box with an edit control filling its client area; counts its non-client
// paints and the commands it hands on.
class CPaneBox : public CToolBox {
public:
    int ncPaints = 0;
    std::vector<UINT> commands;
    CEdit edit;
    // Packs two values into a CPoint: x holds the hit code and y the screen x of the press.
    std::vector<CPoint> tracked;
    int shownUpdates = 0;

    // Counts the call and does nothing else, so a test sees when the base class asks for the
    // update without a real box's work behind it.
    void UpdateOnShow() override { ++shownUpdates; }
    // Gives the box the sizing edges and an edit with id 100. The edit matters to the focus and
    // key tests, which need a child window that takes typing.
    BOOL Build(CWnd* parent, UINT id, LPCTSTR title) {
        if (!Create(title, parent, id, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
            return FALSE;
        SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
        return edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 80, 20), this, 100);
    }

protected:
    // Records the request and returns. The splitter's own drag tracking never starts, so a test
    // can send an edge press without simulating the rest of the drag.
    void StartTracking(int hitCode, CPoint screen) override { tracked.push_back(CPoint(hitCode, screen.x)); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NCPAINT)
            ++ncPaints;
        // An lParam of 0 marks a command from a menu, an accelerator or a dialog key. It is
        // recorded and ends here. Control notifications carry the control's window handle in
        // lParam and go on to the base class.
        if (message == WM_COMMAND && lParam == 0) {
            commands.push_back(LOWORD(wParam));
            return 0;
        }
        return CToolBox::WindowProc(message, wParam, lParam);
    }
};

// A dock context that records the drags it is asked for.
class CRecordingBoxContext : public COrvalenDockContext {
public:
    using COrvalenDockContext::COrvalenDockContext;
    // Returns at once instead of running a drag loop, which would wait for mouse input that the
    // test does not send.
    BOOL StartDrag(CPoint pt) override {
        drags.push_back(pt);
        return FALSE;
    }
    void ToggleDocking() override { ++toggles; }
    std::vector<CPoint> drags;
    int toggles = 0;
};

// A frame that records its commands.
class CCommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    // The command is recorded and still passed on, so the frame behaves as usual.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (lParam == 0)  // menus and accelerators, not the controls' notifications
            commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

// The four boxes are members and outlive the frame's window. Each has its own recording dock
// context, so a test sees a drag or a docking toggle as a record, without the box moving.
class ToolBoxPane : public DockingFrame {
protected:
    CFrameWnd* MakeFrame() override { return new CCommandFrame; }

    void SetUp() override {
        // The graphics library is started before the boxes exist, as they paint with it, and
        // TearDown stops it after they are gone.
        GraphEx_Init();
        DockingFrame::SetUp();
        const wchar_t* titles[] = {L"First", L"Second", L"Third", L"Left"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(boxes[i].Build(frame, 3000 + i, titles[i]));
            // Set before EnableDocking, which makes a standard context only when the bar has none.
            // The box deletes its context in its destructor, so the array below holds borrowed
            // pointers.
            contexts[i] = new CRecordingBoxContext(&boxes[i], true);
            boxes[i].m_pDockContext = contexts[i];
            boxes[i].EnableDocking(CBRS_ALIGN_ANY);
            contexts[i]->m_pDockSite = frame;
            boxes[i].SetHorzSize(CSize(200, 150));
            boxes[i].SetVertSize(CSize(160, 300));
        }
        for (int i = 0; i < 3; ++i) {
            // Each after the one before, in its row.
            const CRect before = i == 0 ? CRect() : WindowOf(boxes[i - 1]);
            // The drop rectangle begins five pixels past the box before it, at half its height. If
            // that box ends at x = 200, the next is dropped at 205 and joins the same row to its
            // right.
            const CRect at(CPoint(before.right + 5, before.CenterPoint().y), CSize(10, 10));
            frame->DockControlBar(&boxes[i], AFX_IDW_DOCKBAR_BOTTOM, i == 0 ? nullptr : &at);
            // The next round reads this box's window position, which is not right until the layout
            // has run.
            frame->RecalcLayout();
        }
        frame->DockControlBar(&boxes[3], AFX_IDW_DOCKBAR_LEFT);
        frame->RecalcLayout();
        test::PumpMessages();
    }
    // The boxes' windows go while their frame still exists, and the library is stopped last.
    void TearDown() override {
        for (CPaneBox& box : boxes)
            if (box.GetSafeHwnd())
                box.DestroyWindow();
        DockingFrame::TearDown();
        GraphEx_Exit();
    }

    static CRect WindowOf(const CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    }
    static LRESULT HitAt(CWnd& box, CPoint screen) {
        return box.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    // The button rectangles are relative to the window's top left corner, not to the client area,
    // because the caption lies outside the client area. Adding the window's position gives screen
    // coordinates.
    CPoint ButtonCentre(const CToolBox& box, bool close) const {
        const CRect button = close ? box.GetCloseButtonRect() : box.GetMinimizeButtonRect();
        return WindowOf(box).TopLeft() + button.CenterPoint();
    }

    CPaneBox boxes[4];
    CRecordingBoxContext* contexts[4] = {};
    // Time stamp for simulated input. Each use increments it first, so events carry rising times.
    DWORD clock = 100000;
};

TEST_F(ToolBoxPane, DocksInRowsAndKnowsItsDockBar) {
    // The bars show where rows begin and end in the dock bar's array: all three boxes share one
    // row.
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_BOTTOM)), "| First Second Third |");
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_LEFT)), "| Left |");
    EXPECT_EQ(boxes[1].GetDockBarId(), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_TRUE(boxes[1].IsHorizontal());
    EXPECT_EQ(boxes[3].GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(boxes[3].IsHorizontal());
    EXPECT_TRUE(contexts[0]->IsToolBoxMode());

    // The first three numbers are positions in the dock bar's array, where position 0 is the
    // separator before the row, so the first box is at 1. The last is the place among the row's
    // visible boxes, counted from 0.
    struct RowCase {
        int box;
        int first, last, own, place;
    };
    for (const RowCase& c : {RowCase{0, 1, 3, 1, 0}, RowCase{1, 1, 3, 2, 1}, RowCase{2, 1, 3, 3, 2}, RowCase{3, 1, 1, 1, 0}}) {
        SCOPED_TRACE(c.box);
        const CToolBox::RowBounds row = boxes[c.box].GetRowBounds();
        EXPECT_EQ(row.first, c.first);
        EXPECT_EQ(row.last, c.last);
        EXPECT_EQ(row.own, c.own);
        EXPECT_EQ(boxes[c.box].GetRowToolBoxes().second, c.place);
    }
    EXPECT_EQ(boxes[0].GetRowToolBoxes().first.size(), 3u);
    // A hidden box leaves the row's visible boxes.
    frame->ShowControlBar(&boxes[2], FALSE, FALSE);
    // The hidden box no longer counts, so the row has two boxes left and the hidden one gets -1 as
    // its place.
    EXPECT_EQ(boxes[0].GetRowToolBoxes().first.size(), 2u);
    EXPECT_EQ(boxes[2].GetRowToolBoxes().second, -1);
}

TEST_F(ToolBoxPane, NonClientSizePerDockBar) {
    const int caption = ::GetSystemMetrics(SM_CYSMCAPTION) + 3;
    // Side of the square caption buttons. With a small caption of 17 pixels, the caption here is
    // 20 high and a button 14 wide.
    const int s = ::GetSystemMetrics(SM_CYSMCAPTION) - 3;
    struct Case {
        UINT dockBar;
        DWORD style;  // sizing edges enabled or not
        CRect client;
        DWORD edges;  // the edge bits it sets
    };
    const CRect window(0, 0, 300, 200);
    // A docked box has a margin of 5 on each side, the caption above the client area, and 5 more
    // on the side towards the document if sizing edges are enabled. Without them the edge bit is
    // still set but the client area does not shrink. A floating box has 3 all round and no
    // caption.
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_TOP, CToolBox::kSizingEdges, {5, 5 + caption, 295, 190}, CToolBox::kBottomEdge},
        {AFX_IDW_DOCKBAR_BOTTOM, CToolBox::kSizingEdges, {5, 10 + caption, 295, 195}, CToolBox::kTopEdge},
        {AFX_IDW_DOCKBAR_LEFT, CToolBox::kSizingEdges, {5, 5 + caption, 290, 195}, CToolBox::kRightEdge},
        {AFX_IDW_DOCKBAR_RIGHT, CToolBox::kSizingEdges, {10, 5 + caption, 295, 195}, CToolBox::kLeftEdge},
        {AFX_IDW_DOCKBAR_BOTTOM, 0, {5, 5 + caption, 295, 195}, CToolBox::kTopEdge},
        {AFX_IDW_DOCKBAR_FLOAT, CToolBox::kSizingEdges, {3, 3, 297, 197}, 0},
    };
    // The box has no window: the calculation needs just a rectangle, a dock bar id and the style.
    CToolBox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dockBar);
        box.SetToolBoxStyle(c.style);
        // Besides returning the client rectangle, the call stores the edge bits in the style and
        // the places of the buttons. The checks below read those, so this one must come first.
        EXPECT_EQ(box.CalcNonClientRect(window, c.dockBar), c.client);
        EXPECT_EQ(box.GetToolBoxStyle() & CToolBox::kEdges, c.edges);
        if (c.dockBar != AFX_IDW_DOCKBAR_FLOAT) {
            // For the bottom bar with a small caption of 17, the client area ends at x = 295 and
            // starts at y = 30. The button is then at 295 - 14 - 2 = 279 and 30 - 17 - 1 = 12, and
            // the minimise button 16 pixels further left.
            EXPECT_EQ(box.GetCloseButtonRect(),
                      CRect(CPoint(c.client.right - s - 2, c.client.top - (caption + s) / 2 - 1), CSize(s, s)));
            EXPECT_EQ(box.GetMinimizeButtonRect(), box.GetCloseButtonRect() - CPoint(s + 2, 0));
        }
    }
    // In the frame: the middle box of the bottom row has edges to both
    // neighbours and towards the document; its client area shows it.
    CRect window2 = WindowOf(boxes[1]), client;
    boxes[1].GetClientRect(&client);
    boxes[1].ClientToScreen(&client);
    EXPECT_EQ(boxes[1].GetToolBoxStyle() & CToolBox::kEdges,
              CToolBox::kLeftEdge | CToolBox::kRightEdge | CToolBox::kTopEdge);
    // Five pixels of margin and five of edge. The bottom side has no edge and keeps the bare
    // margin of 5.
    EXPECT_EQ(client.left - window2.left, 10);
    EXPECT_EQ(window2.right - client.right, 10);
    EXPECT_EQ(client.top - window2.top, 10 + caption);
    EXPECT_EQ(window2.bottom - client.bottom, 5);
    // The first box has no neighbour on its left, so no edge there. The left box is alone in its
    // row and has just the edge towards the document.
    EXPECT_EQ(boxes[0].GetToolBoxStyle() & CToolBox::kEdges, CToolBox::kRightEdge | CToolBox::kTopEdge);
    EXPECT_EQ(boxes[3].GetToolBoxStyle() & CToolBox::kEdges, CToolBox::kRightEdge);
}

TEST_F(ToolBoxPane, HitTestAnswersEdgesButtonsAndCaption) {
    struct Case {
        const char* name;
        int box;
        // Works out the point from the window's current position, so the table does not depend on
        // where the layout put the boxes.
        CPoint (*at)(const CRect& window);
        LRESULT code;
    };
    // Edges without a neighbour and the caption answer HTCLIENT. The box thus gets ordinary client
    // mouse messages for its caption, which the caption drag relies on.
    const Case cases[] = {
        {"left edge with a neighbour", 1, [](const CRect& w) { return CPoint(w.left + 2, w.CenterPoint().y); }, HTLEFT},
        {"left edge without one", 0, [](const CRect& w) { return CPoint(w.left + 2, w.CenterPoint().y); }, HTCLIENT},
        {"right edge with a neighbour", 1, [](const CRect& w) { return CPoint(w.right - 3, w.CenterPoint().y); }, HTRIGHT},
        {"right edge without one", 2, [](const CRect& w) { return CPoint(w.right - 3, w.CenterPoint().y); }, HTCLIENT},
        {"top edge towards the document", 0, [](const CRect& w) { return CPoint(w.CenterPoint().x, w.top + 2); }, HTTOP},
        {"no bottom edge", 0, [](const CRect& w) { return CPoint(w.CenterPoint().x, w.bottom - 2); }, HTCLIENT},
        {"left box's right edge", 3, [](const CRect& w) { return CPoint(w.right - 3, w.CenterPoint().y); }, HTRIGHT},
        {"left box has no top edge", 3, [](const CRect& w) { return CPoint(w.CenterPoint().x, w.top + 2); }, HTCLIENT},
        {"left edge's corner belongs to the top edge", 1, [](const CRect& w) { return CPoint(w.left + 2, w.top + 2); }, HTTOP},
        {"caption", 1, [](const CRect& w) { return CPoint(w.left + 40, w.top + 14); }, HTCLIENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitAt(boxes[c.box], c.at(WindowOf(boxes[c.box]))), c.code);
    }
    // The buttons lie within the caption but have codes of their own, and it is these codes that
    // the button messages carry.
    EXPECT_EQ(HitAt(boxes[1], ButtonCentre(boxes[1], true)), HTCLOSE);
    EXPECT_EQ(HitAt(boxes[1], ButtonCentre(boxes[1], false)), HTMINBUTTON);
    // A floating box is all client.
    frame->FloatControlBar(&boxes[2], CPoint(300, 200));
    test::PumpMessages();
    ASSERT_TRUE(boxes[2].IsFloating());
    EXPECT_EQ(boxes[2].GetDockBarId(), AFX_IDW_DOCKBAR_FLOAT);
    const CRect floating = WindowOf(boxes[2]);
    for (CPoint at : {CPoint(floating.left + 1, floating.top + 1), ButtonCentre(boxes[2], true), floating.CenterPoint()})
        EXPECT_EQ(HitAt(boxes[2], at), HTCLIENT);
    // An edge press starts the splitter drag; other presses do not.
    const CRect middle = WindowOf(boxes[1]);
    boxes[1].SendMessage(WM_NCLBUTTONDOWN, HTLEFT, MAKELPARAM(middle.left + 2, middle.CenterPoint().y));
    // The press on the close button must not reach StartTracking, so one record is expected after
    // two presses.
    boxes[1].SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
    ASSERT_EQ(boxes[1].tracked.size(), 1u);
    EXPECT_EQ(boxes[1].tracked[0], CPoint(HTLEFT, middle.left + 2));
}

TEST_F(ToolBoxPane, IdlePollingPaintsOncePerChange) {
    CPaneBox& box = boxes[1];
    const CPoint away = WindowOf(box).CenterPoint();
    platform::SimulateMouseMove(away, ++clock);
    // Settles the hover state with the cursor in the middle of the box, so that the first step
    // starts from no hot button and counts no paint.
    Idle();
    struct Step {
        const char* name;
        CPoint at;
        bool pressed;
        bool closeHot, closePushed, minimizeHot, minimizePushed;
        int paints;  // WM_NCPAINT the idle update sends
    };
    // The paint count is per change of state, not per flag: going from close to minimise changes
    // two flags and paints once. A pressed button is pushed and no longer hot.
    const Step steps[] = {
        {"still away", away, false, false, false, false, false, 0},
        {"over close", ButtonCentre(box, true), false, true, false, false, false, 1},
        {"still over close", ButtonCentre(box, true), false, true, false, false, false, 0},
        {"over minimise", ButtonCentre(box, false), false, false, false, true, false, 1},
        {"pressed on minimise", ButtonCentre(box, false), true, false, false, false, true, 1},
        {"away again", away, false, false, false, false, false, 1},
    };
    // The state of the button so far. A press or release is sent only when a step differs from the
    // one before.
    bool down = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        platform::SimulateMouseMove(s.at, ++clock);
        if (s.pressed != down)
            platform::SimulateMouseButton(platform::MouseButton::Left, s.pressed, s.at, ++clock);
        down = s.pressed;
        test::PumpMessages();
        // Taken after the pump, so paints caused by the input messages themselves are left out and
        // the difference is what the idle update sent.
        const int atStart = box.ncPaints;
        box.OnUpdateCmdUI(frame, TRUE);
        EXPECT_EQ(box.IsCloseHot(), s.closeHot);
        EXPECT_EQ(box.IsClosePushed(), s.closePushed);
        EXPECT_EQ(box.IsMinimizeHot(), s.minimizeHot);
        EXPECT_EQ(box.IsMinimizePushed(), s.minimizePushed);
        EXPECT_EQ(box.ncPaints - atStart, s.paints);
    }
    // Leaves the simulated button up for the tests that follow, whatever the last step was.
    if (down)
        platform::SimulateMouseButton(platform::MouseButton::Left, false, away, ++clock);
    test::PumpMessages();
}

TEST_F(ToolBoxPane, CloseButtonHidesAndWmCloseDoesNothing) {
    // The default handling of WM_CLOSE would destroy the window, and a tool box has to survive it
    // and stay visible.
    boxes[1].SendMessage(WM_CLOSE);
    test::PumpMessages();
    EXPECT_TRUE(boxes[1].IsWindowVisible());
    // The focus is put inside the box, because hiding a box that holds the focus must hand it to
    // another window.
    boxes[1].edit.SetFocus();
    boxes[1].SendMessage(WM_NCLBUTTONUP, HTCLOSE, 0);
    test::PumpMessages();
    EXPECT_FALSE(boxes[1].IsWindowVisible());
    // No main window here: the focus goes to the frame.
    EXPECT_EQ(::GetFocus(), frame->m_hWnd);
}

TEST_F(ToolBoxPane, AShownBoxCatchesUpOnceTheLayoutThatShowedItIsDone) {
    // Docking in SetUp already showed the boxes, so the counts start again from zero.
    for (CPaneBox& box : boxes)
        box.shownUpdates = 0;
    frame->ShowControlBar(&boxes[1], FALSE, FALSE);
    frame->ShowControlBar(&boxes[1], TRUE, FALSE);
    // Showing the box just notes that an update is due. It runs from the message queue, when the
    // layout is finished and the box has its final size.
    EXPECT_EQ(boxes[1].shownUpdates, 0);
    test::PumpMessages();
    EXPECT_EQ(boxes[1].shownUpdates, 1);
    // Hidden again before it caught up: nothing to show.
    frame->ShowControlBar(&boxes[2], FALSE, FALSE);
    frame->ShowControlBar(&boxes[2], TRUE, FALSE);
    // The update is still waiting when the box is hidden again. It has to look at the visibility
    // when it runs and then do nothing.
    frame->ShowControlBar(&boxes[2], FALSE, FALSE);
    test::PumpMessages();
    EXPECT_EQ(boxes[2].shownUpdates, 0);
    // Floating: shown with its frame.
    frame->FloatControlBar(&boxes[3], CPoint(300, 200), CBRS_ALIGN_TOP);
    frame->ShowControlBar(&boxes[3], FALSE, FALSE);
    test::PumpMessages();
    // Floating and hiding may have caused updates of their own, so counting begins after them.
    boxes[3].shownUpdates = 0;
    frame->ShowControlBar(&boxes[3], TRUE, FALSE);
    test::PumpMessages();
    EXPECT_EQ(boxes[3].shownUpdates, 1);
    // Box 0 was neither hidden nor shown, so the others' changes must not reach it.
    EXPECT_EQ(boxes[0].shownUpdates, 0);
}

TEST_F(ToolBoxPane, MinimiseButtonMinimisesThisBoxOrTheDockBarsWithCtrl) {
    // Without Ctrl: this box only; a minimised box has no client area and
    // gives the focus back; restored, it takes the focus.
    boxes[1].SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, 0);
    // The other box in the row is checked too, since without Ctrl the button must not spread to
    // its neighbours.
    EXPECT_TRUE(boxes[1].IsMinimized());
    EXPECT_FALSE(boxes[0].IsMinimized());
    CRect client;
    boxes[1].GetClientRect(&client);
    EXPECT_EQ(client.Height(), 0);
    frame->SetFocus();
    // A minimised box refuses the focus and returns it to the window that had it, here the frame.
    boxes[1].SetFocus();
    EXPECT_EQ(::GetFocus(), frame->m_hWnd);
    boxes[1].SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, 0);
    EXPECT_FALSE(boxes[1].IsMinimized());
    EXPECT_EQ(::GetFocus(), boxes[1].m_hWnd);
    // With Ctrl: every box of the bottom dock bar, the left one stays.
    platform::SimulateKey(VK_CONTROL, true, {}, ++clock);
    // GetKeyState changes when the key message is taken from the queue, so without this pump the
    // button would act as if Ctrl were up.
    test::PumpMessages();
    boxes[0].SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, 0);
    EXPECT_TRUE(boxes[0].IsMinimized() && boxes[1].IsMinimized() && boxes[2].IsMinimized());
    EXPECT_FALSE(boxes[3].IsMinimized());
    // A different box of the same dock bar is clicked, which shows that restoring with Ctrl works
    // on the bar's boxes together.
    boxes[2].SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, 0);
    EXPECT_FALSE(boxes[0].IsMinimized() || boxes[1].IsMinimized() || boxes[2].IsMinimized());
    platform::SimulateKey(VK_CONTROL, false, {}, ++clock);
    test::PumpMessages();
}

TEST_F(ToolBoxPane, CaptionDragArmsThenStartsTheDockContextsDrag) {
    CPaneBox& box = boxes[1];
    // The caption lies above the client area, hence the negative y. MAKELPARAM keeps its low 16
    // bits, which are read back as a signed number.
    const CPoint start(30, -10);  // client coordinates in the caption
    struct Case {
        int dx, dy;
        size_t drags;
    };
    // The distance is the sum of the two moves without their signs: 3 and 1 + 2 = 3 do not start a
    // drag, 4 and 2 + 2 = 4 do.
    for (const Case& c : {Case{3, 0, 0}, Case{1, 2, 0}, Case{4, 0, 1}, Case{2, -2, 1}}) {
        SCOPED_TRACE(c.dx * 10 + c.dy);
        contexts[1]->drags.clear();
        box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
        // The press captures the mouse, so moves beyond the caption still reach the box while it
        // waits for the threshold.
        EXPECT_EQ(::GetCapture(), box.m_hWnd);
        box.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + c.dx, start.y + c.dy));
        ASSERT_EQ(contexts[1]->drags.size(), c.drags);
        if (c.drags) {
            CPoint screen(start.x + c.dx, start.y + c.dy);
            box.ClientToScreen(&screen);
            // The drag starts from where the cursor is now, in screen coordinates, not from where
            // the button went down.
            EXPECT_EQ(contexts[1]->drags[0], screen);
            // The box gives up the capture when it hands over, because the dock context takes the
            // mouse for its own drag.
            EXPECT_EQ(::GetCapture(), nullptr);
        }
        box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x + c.dx, start.y + c.dy));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    box.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x, start.y));
    EXPECT_EQ(contexts[1]->toggles, 1);
}

TEST_F(ToolBoxPane, KeysReachTheEditUnlessTheyAreTheFramesOwn) {
    // The plain F without a modifier is the important one: it is a valid accelerator, but it must
    // not take the letter from someone typing in a box.
    ACCEL accels[] = {{FVIRTKEY, 'F', 501}, {FVIRTKEY | FCONTROL, 'O', 502}, {FVIRTKEY, VK_F5, 503}};
    HACCEL table = ::CreateAcceleratorTableW(accels, 3);
    ASSERT_NE(table, nullptr);
    frame->m_hAccelTable = table;
    auto* commands = &static_cast<CCommandFrame*>(frame)->commands;
    boxes[1].edit.SetFocus();
    struct Case {
        const char* name;
        int key;
        bool ctrl;
        std::vector<UINT> frameCommands;
        std::vector<UINT> boxCommands;
        const wchar_t* text;
    };
    // Typing goes to the edit, Ctrl+O and F5 go to the frame, and Esc arrives at the box as the
    // IDCANCEL command, which CPaneBox records.
    const Case cases[] = {
        {"a letter", 'F', false, {}, {}, L"f"},
        {"Ctrl+O", 'O', true, {502}, {}, L""},
        {"F5", VK_F5, false, {503}, {}, L""},
        {"Esc", VK_ESCAPE, false, {}, {IDCANCEL}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands->clear();
        boxes[1].commands.clear();
        boxes[1].edit.SetWindowText(L"");
        if (c.ctrl)
            platform::SimulateKey(VK_CONTROL, true, {}, ++clock);
        // Only the F case brings text along, so it is the one key that can produce a character in
        // the edit.
        const wchar_t letter[2] = {static_cast<wchar_t>(c.key == 'F' ? 'f' : 0), 0};
        platform::SimulateKey(c.key, true, c.key == 'F' ? std::wstring_view(letter) : std::wstring_view(), ++clock);
        platform::SimulateKey(c.key, false, {}, ++clock);
        if (c.ctrl)
            platform::SimulateKey(VK_CONTROL, false, {}, ++clock);
        MSG msg;
        // A loop of its own, because accelerators are translated in PreTranslateMessage. The walk
        // offers each message to the edit, then to its parents up to the frame, and what none of
        // them takes is dispatched normally.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        EXPECT_EQ(*commands, c.frameCommands);
        EXPECT_EQ(boxes[1].commands, c.boxCommands);
        CString text;
        boxes[1].edit.GetWindowText(text);
        EXPECT_EQ(std::wstring(text.GetString()), std::wstring(c.text));
    }
    // The frame lets go of the table before it is destroyed, so no later message is looked up in a
    // dead handle.
    frame->m_hAccelTable = nullptr;
    ::DestroyAcceleratorTable(table);
}

TEST_F(ToolBoxPane, FocusSwitchesCaptionColoursAndTextRenamesAFloatingFrame) {
    frame->SetFocus();
    boxes[1].IdleUpdate();
    EXPECT_FALSE(boxes[1].IsActive());
    boxes[1].edit.SetFocus();
    const int before = boxes[1].ncPaints;
    boxes[1].IdleUpdate();
    EXPECT_TRUE(boxes[1].IsActive());
    // One paint for the change to active. The second idle update finds no change and paints
    // nothing.
    EXPECT_EQ(boxes[1].ncPaints, before + 1);
    boxes[1].IdleUpdate();
    EXPECT_EQ(boxes[1].ncPaints, before + 1);
    // The caption's fill at its left end, active and not.
    const CRect window = WindowOf(boxes[1]);
    CRect client;
    boxes[1].GetClientRect(&client);
    boxes[1].ClientToScreen(&client);
    // A point two pixels in from the client area's left and six above its top, expressed in window
    // coordinates. It lies in the caption, before the title's text.
    const CPoint inCaption(client.left + 2 - window.left, client.top - 6 - window.top);
    const COLORREF active = platform::GetWindowPixel(boxes[1].m_hWnd, inCaption.x, inCaption.y, true);
    frame->SetFocus();
    boxes[1].IdleUpdate();
    EXPECT_FALSE(boxes[1].IsActive());
    const COLORREF inactive = platform::GetWindowPixel(boxes[1].m_hWnd, inCaption.x, inCaption.y, true);
    EXPECT_NE(active, inactive);

    frame->FloatControlBar(&boxes[2], CPoint(300, 200));
    test::PumpMessages();
    auto* floating = dynamic_cast<CMiniDockFrameWnd*>(boxes[2].GetDockingFrame());
    ASSERT_NE(floating, nullptr);
    boxes[2].SetWindowText(L"Renamed");
    // The floating frame takes over the title of its box during a layout, so the new text shows
    // there after this call.
    floating->RecalcLayout();
    CString title;
    floating->GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"Renamed");
}

TEST_F(ToolBoxPane, FloatingCornerDragsFollowTheCursor) {
    frame->FloatControlBar(&boxes[2], CPoint(300, 200));
    test::PumpMessages();
    CPaneBox& box = boxes[2];
    CFrameWnd* floating = box.GetDockingFrame();
    ASSERT_NE(floating, nullptr);
    const CRect frameRect = WindowOf(*floating), boxRect = WindowOf(box);
    struct Case {
        int hit;
        CPoint cursor;
        CSize size;
    };
    // The size changes by how far the cursor is from the dragged corner: 30 right and 20 down of
    // the bottom right corner add 30 and 20, while 5 right and 7 up of the bottom left corner take
    // off 5 and 7. The top right case would go far below zero and stops at 37 by 32.
    const Case cases[] = {
        {HTBOTTOMRIGHT, CPoint(frameRect.right + 30, frameRect.bottom + 20), CSize(boxRect.Width() + 30, boxRect.Height() + 20)},
        {HTTOPLEFT, CPoint(frameRect.left - 10, frameRect.top - 15), CSize(boxRect.Width() + 10, boxRect.Height() + 15)},
        {HTTOPRIGHT, CPoint(frameRect.right - 500, frameRect.top + 500), CSize(37, 32)},  // held at the minimum
        {HTBOTTOMLEFT, CPoint(frameRect.left + 5, frameRect.bottom - 7), CSize(boxRect.Width() - 5, boxRect.Height() - 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        // Set by hand in place of a real drag. The layout call reads it to know which corner or
        // side is being moved.
        contexts[2]->m_nHitTest = c.hit;
        platform::SimulateMouseMove(c.cursor, ++clock);
        test::PumpMessages();
        // The length of 123 plays no part at a corner: the size comes from the cursor's position.
        EXPECT_EQ(box.CalcDynamicLayout(123, LM_HORZ), c.size);
    }
    // A side drags by the length; a commit keeps the size.
    contexts[2]->m_nHitTest = HTRIGHT;
    EXPECT_EQ(box.CalcDynamicLayout(150, LM_HORZ).cx, 150);
    // LM_LENGTHY says that the length is a height, so this call sets 90 for the height while the
    // width of 150 stays from the call before.
    EXPECT_EQ(box.CalcDynamicLayout(90, LM_HORZ | LM_LENGTHY).cy, 90);
    // On a commit the length of 10 is ignored and the size reached by the last two calls, 150 by
    // 90, is returned.
    EXPECT_EQ(box.CalcDynamicLayout(10, LM_HORZ | LM_COMMIT), CSize(150, 90));
    contexts[2]->m_nHitTest = 0;
    // Docked sizes: never below the minimum.
    boxes[0].SetHorzSize(CSize(10, 10));
    // The requested 10 by 10 is raised to the docked minimum. Stretched, the width is 32767,
    // meaning as long as the dock bar allows, and the height of 10 is passed through unchanged.
    EXPECT_EQ(boxes[0].CalcFixedLayout(FALSE, TRUE), CSize(33, 34));
    EXPECT_EQ(boxes[0].CalcFixedLayout(TRUE, TRUE), CSize(32767, 10));
}

TEST_F(ToolBoxPane, WithoutTheVisualStylesTheButtonsShowGlyphs) {
    // The button's pixels that differ from the caption beside it, as a
    // pattern (window coordinates).
    auto glyph = [&](const CRect& button) {
        std::vector<bool> pattern;
        // The caption's colour is sampled one pixel to the left of the button. Pixels that differ
        // from it belong to the glyph, so two patterns can be compared whatever the colours are.
        const COLORREF fill = platform::GetWindowPixel(boxes[1].m_hWnd, button.left - 1, button.CenterPoint().y, true);
        for (int y = button.top + 1; y < button.bottom; ++y)
            for (int x = button.left + 1; x < button.right - 1; ++x)
                pattern.push_back(platform::GetWindowPixel(boxes[1].m_hWnd, x, y, true) != fill);
        return pattern;
    };
    auto count = [](const std::vector<bool>& pattern) { return std::count(pattern.begin(), pattern.end(), true); };
    frame->SetFocus();
    // The caption is brought to its inactive state first, so that the later pictures differ by
    // their glyphs and not by a change of focus.
    boxes[1].IdleUpdate();
    boxes[1].SendMessage(WM_NCPAINT);
    const std::vector<bool> themedClose = glyph(boxes[1].GetCloseButtonRect());
    // Stopped in the middle of the test to force the drawing without themes. It is started again
    // at the end, so that TearDown's own GraphEx_Exit has a matching start.
    GraphEx_Exit();  // no visual-styles library: the "r" and "0" glyphs
    boxes[1].SendMessage(WM_NCPAINT);
    const std::vector<bool> close = glyph(boxes[1].GetCloseButtonRect());
    const std::vector<bool> minimize = glyph(boxes[1].GetMinimizeButtonRect());
    EXPECT_GT(count(close), 0);
    EXPECT_GT(count(minimize), 0);
    EXPECT_NE(close, minimize);
    // Shows that the drawing really took the other path once the library was gone.
    EXPECT_NE(close, themedClose);
    // Minimised, the other button shows "1" instead of "0".
    boxes[1].Minimize();
    boxes[1].SendMessage(WM_NCPAINT);
    EXPECT_NE(glyph(boxes[1].GetMinimizeButtonRect()), minimize);
    boxes[1].Restore();
    GraphEx_Init();
}

TEST_F(ToolBoxPane, PictureOfActiveAndInactiveBoxes) {
    boxes[0].edit.SetFocus();
    boxes[0].IdleUpdate();
    boxes[1].IdleUpdate();
    // The inactive box's close button hot, its minimise button pushed.
    platform::SimulateMouseMove(ButtonCentre(boxes[1], true), ++clock);
    test::PumpMessages();
    boxes[1].OnUpdateCmdUI(frame, TRUE);
    ASSERT_TRUE(boxes[1].IsCloseHot());
    // A title far longer than the caption is cut before the buttons.
    boxes[2].SetWindowText(L"A title far longer than any caption of a box two hundred pixels wide");
    boxes[2].SendMessage(WM_NCPAINT);
    docking_test::ScreenPicture picture(*frame);
    picture.Save("tool_box_pane.png");
    // Reads a point in the caption's left end, before the title, so it gives the fill for an
    // active or an inactive box.
    auto captionPixel = [&](const CToolBox& box) {
        CRect client;
        box.GetClientRect(&client);
        box.ClientToScreen(&client);
        return picture.Pixel(CPoint(client.left + 1, client.top - 6));
    };
    EXPECT_NE(captionPixel(boxes[0]), captionPixel(boxes[1]));
    // Between the cut title's end and the minimise button only the caption's fill.
    const CRect third = WindowOf(boxes[2]);
    CRect thirdClient;
    boxes[2].GetClientRect(&thirdClient);
    boxes[2].ClientToScreen(&thirdClient);
    // The height halfway up the caption, where the title's letters would show. With a caption of
    // 20 it is 2 + 18 / 2 = 11 pixels above the client area.
    const int middle = thirdClient.top - 2 - (boxes[2].GetCaptionHeight() - 2) / 2;
    const int buttonLeft = third.left + boxes[2].GetMinimizeButtonRect().left;
    // Three pixels directly before the minimise button: a title that was not cut short would run
    // through them.
    for (int x = buttonLeft - 3; x < buttonLeft; ++x)
        EXPECT_EQ(picture.Pixel(CPoint(x, middle)), captionPixel(boxes[2])) << x;
    // The title itself is drawn: some pixel of its start differs from the fill.
    bool drawn = false;
    // Guards against a caption that passes the check above because no title was drawn at all. The
    // search stops at the first differing pixel.
    for (int x = thirdClient.left + 4; x < thirdClient.left + 40 && !drawn; ++x)
        drawn = picture.Pixel(CPoint(x, middle)) != captionPixel(boxes[2]);
    EXPECT_TRUE(drawn);
    // The edge between the first and the second box: the edge fill one pixel inside.
    const CRect first = WindowOf(boxes[0]);
    const COLORREF edgeFill =
        GraphEx_IsThemeActive() ? GraphEx_GetAccentPanelColor() : ::GetSysColor(COLOR_BTNFACE);
    // Four pixels in from the right end of the first box lies its edge towards the second one,
    // clear of the edge's outline.
    EXPECT_EQ(picture.Pixel(CPoint(first.right - 4, first.CenterPoint().y)), edgeFill);
    // Moves the cursor off the boxes, so that no button stays hot for the tests that follow.
    platform::SimulateMouseMove(WindowOf(*frame).CenterPoint(), ++clock);
    test::PumpMessages();
}

}  // namespace
}  // namespace tool_box_pane_test
