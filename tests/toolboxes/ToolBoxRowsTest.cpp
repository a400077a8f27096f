// Tool boxes sharing a dock row and resized by their splitters, in the
// docking tests' frame: three boxes in the bottom row and one at the left,
// their edges dragged with simulated input.
#include "toolboxes/CToolBox.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/toolboxes/ToolBoxFrame.h"

namespace tool_box_rows_test {
namespace {

using namespace dock_drag_script;
using tool_box_frame::CRowBox;

class ToolBoxRows : public tool_box_frame::ToolBoxFrame {};

TEST_F(ToolBoxRows, DistributionSharesTheRowsLengthPixelByPixel) {
    struct Case {
        const char* name;
        std::array<int, 3> lengths, minimums, thickness;
        std::array<bool, 3> keep;
        bool minimised;  // the second box
        int available;
        std::array<int, 3> expected;
        int thickest;  // every box's thickness afterwards
        const char* rows;
        bool answer;
        int secondMinThickness = 60;
    };
    const Case cases[] = {
        {"gains 10: one pixel per box per pass", {200, 200, 200}, {100, 100, 100}, {150, 150, 170},
         {false, false, false}, false, 604, {204, 203, 203}, 170, "| First Second Third |", true},
        {"loses 10, the first at its minimum", {100, 200, 200}, {100, 100, 100}, {150, 150, 150},
         {false, false, false}, false, 484, {100, 195, 195}, 150, "| First Second Third |", true},
        {"the kept box sits the passes out", {200, 200, 200}, {100, 100, 100}, {150, 150, 150},
         {false, true, false}, false, 604, {205, 200, 205}, 150, "| First Second Third |", true},
        {"the minimums no longer fit: the rest opens a row", {200, 200, 200}, {150, 150, 150}, {150, 150, 150},
         {false, false, false}, false, 308, {156, 156, 200}, 150, "| First Second | Third |", true},
        {"the calling box does not fit: held at its minimum", {200, 200, 200}, {150, 150, 150}, {150, 150, 150},
         {false, false, false}, false, 100, {150, 200, 200}, 150, "| First Second Third |", true},
        {"a row with a minimised box is left alone", {200, 200, 200}, {100, 100, 100}, {150, 150, 150},
         {false, false, false}, true, 604, {200, 200, 200}, 150, "| First Second Third |", true},
        {"a box below its minimum counts at it and gives nothing", {200, 120, 200}, {100, 180, 100},
         {150, 150, 150}, {false, false, false}, false, 544, {185, 180, 185}, 150, "| First Second Third |", true},
        {"a box thinner than its minimum: the row takes that", {200, 200, 200}, {100, 100, 100}, {150, 150, 150},
         {false, false, false}, false, 604, {204, 203, 203}, 170, "| First Second Third |", true, 170},
    };
    CDockBar& bottom = *Side(AFX_IDW_DOCKBAR_BOTTOM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bottom.m_arrBars.RemoveAll();
        for (void* entry : {static_cast<void*>(nullptr), static_cast<void*>(&boxes[0]),
                            static_cast<void*>(&boxes[1]), static_cast<void*>(&boxes[2]), static_cast<void*>(nullptr)})
            bottom.m_arrBars.Add(entry);
        for (int i = 0; i < 3; ++i) {
            boxes[i].SetMinimum(CSize(c.minimums[i], i == 1 ? c.secondMinThickness : 60));
            boxes[i].SetHorzSize(CSize(c.lengths[i], c.thickness[i]));
            boxes[i].SetKeepSize(c.keep[i]);
        }
        if (c.minimised) {
            // A caption strip standing in the row itself.
            boxes[1].Minimize();
            bottom.m_arrBars.RemoveAll();
            for (void* entry : {static_cast<void*>(nullptr), static_cast<void*>(&boxes[0]),
                                static_cast<void*>(&boxes[1]), static_cast<void*>(&boxes[2]),
                                static_cast<void*>(nullptr)})
                bottom.m_arrBars.Add(entry);
        }
        EXPECT_EQ(boxes[0].DistributeRowSpace(c.available, true), c.answer);
        if (c.minimised) {
            EXPECT_EQ(Lengths()[0], c.expected[0]);
            EXPECT_EQ(Lengths()[2], c.expected[2]);
            boxes[1].Restore();
            continue;
        }
        EXPECT_EQ(Lengths(), c.expected);
        EXPECT_EQ(Entries(bottom), c.rows);
        EXPECT_FALSE(boxes[1].GetKeepSize()) << "cleared by a distribution that changed lengths";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[i].GetHorzSize().cy, c.thickest) << i;
        EXPECT_EQ(boxes[0].GetPreferredHorzSize().cy, c.thickest);
    }
    // Kept once: the next distribution shares among all three again.
    bottom.m_arrBars.RemoveAll();
    for (void* entry : {static_cast<void*>(nullptr), static_cast<void*>(&boxes[0]), static_cast<void*>(&boxes[1]),
                        static_cast<void*>(&boxes[2]), static_cast<void*>(nullptr)})
        bottom.m_arrBars.Add(entry);
    for (int i = 0; i < 3; ++i)
        boxes[i].SetMinimum(CSize(100, 60));
    boxes[0].SetHorzSize(CSize(205, 150));
    boxes[1].SetHorzSize(CSize(200, 150));
    boxes[2].SetHorzSize(CSize(205, 150));
    boxes[1].KeepSizeOnNextLayout();
    EXPECT_TRUE(boxes[0].DistributeRowSpace(604, true));
    EXPECT_EQ(Lengths(), (std::array<int, 3>{205, 200, 205})) << "nothing to share: the mark stays";
    EXPECT_TRUE(boxes[1].GetKeepSize());
    EXPECT_TRUE(boxes[0].DistributeRowSpace(610, true));
    EXPECT_EQ(Lengths(), (std::array<int, 3>{208, 200, 208}));
    EXPECT_TRUE(boxes[0].DistributeRowSpace(613, true));
    EXPECT_EQ(Lengths(), (std::array<int, 3>{209, 201, 209}));
}

// A frame laid out narrow and then maximised: the room that comes back goes
// first to the boxes the narrow row squeezed below their preferred lengths,
// so that each gets back what it had, before the rest is shared out.
TEST_F(ToolBoxRows, RoomThatComesBackGoesFirstToTheBoxesBelowTheirPreferredLengths) {
    CDockBar& bottom = *Side(AFX_IDW_DOCKBAR_BOTTOM);
    bottom.m_arrBars.RemoveAll();
    for (void* entry : {static_cast<void*>(nullptr), static_cast<void*>(&boxes[0]), static_cast<void*>(&boxes[1]),
                        static_cast<void*>(&boxes[2]), static_cast<void*>(nullptr)})
        bottom.m_arrBars.Add(entry);
    const std::array<int, 3> preferred{200, 300, 260};
    const std::array<int, 3> minimums{100, 100, 250};
    for (int i = 0; i < 3; ++i) {
        boxes[i].SetMinimum(CSize(minimums[i], 60));
        boxes[i].SetHorzSize(CSize(preferred[i], 150));
    }
    // 150 pixels short: the third gives 10 down to its minimum, the others 70 each.
    EXPECT_TRUE(boxes[0].DistributeRowSpace(604, true));
    EXPECT_EQ(Lengths(), (std::array<int, 3>{130, 230, 250}));
    // The 150 back: each box its preferred length again.
    EXPECT_TRUE(boxes[0].DistributeRowSpace(754, true));
    EXPECT_EQ(Lengths(), preferred);
    // More than that: one pixel per box and pass, as ever.
    EXPECT_TRUE(boxes[0].DistributeRowSpace(764, true));
    EXPECT_EQ(Lengths(), (std::array<int, 3>{204, 303, 263}));
}

TEST_F(ToolBoxRows, TheRowFillsTheFrameAsTheFrameNarrows) {
    ExpectRowFillsTheDockBar();
    EXPECT_EQ(Window(boxes[3]).Height(), Window(*Side(AFX_IDW_DOCKBAR_LEFT)).Height())
        << "alone in its row, as long as the side";
    // Narrower: the boxes give way, none below its minimum.
    frame->SetWindowPos(nullptr, 0, 0, 500, 560, SWP_NOZORDER | SWP_NOMOVE);
    Idle();
    ExpectRowFillsTheDockBar();
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_BOTTOM)), "| First Second Third |");
    // Narrower than their minimums: the third opens a row of its own, each row fills the side.
    frame->SetWindowPos(nullptr, 0, 0, 260, 560, SWP_NOZORDER | SWP_NOMOVE);
    Idle();
    Idle();
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_BOTTOM)), "| First Second | Third |");
    CRect dock;
    Side(AFX_IDW_DOCKBAR_BOTTOM)->GetClientRect(&dock);
    EXPECT_EQ(PlaceOf(boxes[1]).right, dock.right + 2);
    EXPECT_EQ(PlaceOf(boxes[2]).right, dock.right + 2);
    EXPECT_GT(PlaceOf(boxes[2]).top, PlaceOf(boxes[1]).top);
}

TEST_F(ToolBoxRows, TheEdgeBetweenTwoBoxesMovesTheirLengths) {
    for (bool dragWindow : {true, false}) {
        SCOPED_TRACE(dragWindow ? "layered drag window" : "inverted on the desktop");
        boxes[0].dragWindow = dragWindow;
        boxes[0].SetHorzSize(CSize(200, 150));
        boxes[1].SetHorzSize(CSize(200, 150));
        boxes[2].SetHorzSize(CSize(200, 150));
        frame->RecalcLayout();
        test::PumpMessages();
        const std::array<int, 3> start = Lengths();
        const int total = start[0] + start[1] + start[2];
        // To the right past the second box's slack: the first grows, the
        // second stops at its minimum, the third gives the rest.
        const CPoint from = EdgeCentre(boxes[0], HTRIGHT);
        const int dx = start[1] - 100 + 20;
        CRect shown;
        Drag(from, {MoveTo(from + CPoint(dx / 2, 3)), MoveTo(from + CPoint(dx, 0)), Pause(), LeftUp(from + CPoint(dx, 0))},
             nullptr, [&] { shown = boxes[0].GetTrackBarRect(); });
        EXPECT_EQ(Lengths(), (std::array<int, 3>{start[0] + dx, 100, start[2] - 20}));
        EXPECT_FALSE(boxes[0].IsTracking());
        EXPECT_EQ(::GetCapture(), nullptr);
        CRect edge;
        boxes[0].GetEdgeRect(Window(boxes[0]), HTRIGHT, edge);
        EXPECT_EQ(shown, edge + CPoint(dx, 0)) << "the bar follows the mouse along the drag only";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[i].GetPreferredHorzSize().cx, Lengths()[i]) << "preferred sizes follow";
        // Far on: it stops where the boxes to its right are at their minimums.
        Idle();
        const CPoint on = EdgeCentre(boxes[0], HTRIGHT);
        Drag(on, {MoveTo(on + CPoint(2000, 0)), LeftUp(on + CPoint(2000, 0))});
        EXPECT_EQ(Lengths(), (std::array<int, 3>{total - 200, 100, 100}));
        Idle();
        ExpectRowFillsTheDockBar();
        // Back to the left through the second box's left edge: the box left of
        // it gives way, down to its minimum; the second grows.
        const CPoint left = EdgeCentre(boxes[1], HTLEFT);
        Drag(left, {MoveTo(left + CPoint(-3000, 0)), LeftUp(left + CPoint(-3000, 0))});
        EXPECT_EQ(Lengths(), (std::array<int, 3>{100, total - 200, 100}));
        Idle();
        ExpectRowFillsTheDockBar();
    }
}

TEST_F(ToolBoxRows, TheInnerEdgeStopsAtTheDocumentAndAtTheThickestMinimum) {
    CDockBar& bottom = *Side(AFX_IDW_DOCKBAR_BOTTOM);
    const CPoint from = EdgeCentre(boxes[1], HTTOP);
    CRect shown;
    Drag(from, {MoveTo(from + CPoint(0, -40)), Pause(), MoveTo(from + CPoint(0, -3000)), LeftUp(from + CPoint(0, -3000))},
         nullptr, [&] { shown = boxes[1].GetTrackBarRect(); });
    CRect dock;
    bottom.GetWindowRect(&dock);
    EXPECT_EQ(shown.left, dock.left + 1) << "across the whole dock bar";
    EXPECT_EQ(shown.right, dock.right - 1);
    CRect edge;
    boxes[1].GetEdgeRect(Window(boxes[1]), HTTOP, edge);
    EXPECT_EQ(shown.top, edge.top - 40);
    Idle();
    EXPECT_EQ(DocumentArea().Height(), 2) << "2 pixels of document area are left";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i].GetHorzSize().cy, boxes[1].GetHorzSize().cy) << "the row's boxes share the thickness";
    EXPECT_EQ(boxes[1].GetPreferredHorzSize().cy, boxes[1].GetHorzSize().cy);
    // Down as far as it goes: the greatest minimum thickness of the row (80, the third's).
    const CPoint again = EdgeCentre(boxes[1], HTTOP);
    Drag(again, {MoveTo(again + CPoint(0, 3000)), LeftUp(again + CPoint(0, 3000))});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i].GetHorzSize().cy, 80) << i;
    Idle();
    EXPECT_EQ(Window(boxes[0]).Height(), 80);
}

TEST_F(ToolBoxRows, EscapeKeepsTheSizesAndAPendingQuitStartsNoDrag) {
    const std::array<int, 3> start = Lengths();
    const CPoint from = EdgeCentre(boxes[1], HTRIGHT);
    Drag(from, {MoveTo(from + CPoint(-30, 0)), KeyDown(VK_ESCAPE), KeyUp(VK_ESCAPE), MoveTo(from + CPoint(-60, 0)),
                LeftUp(from + CPoint(-60, 0))});
    EXPECT_EQ(Lengths(), (std::array<int, 3>{start[0], start[1] - 30, start[2] + 30})) << "the sizes reached stay";
    EXPECT_FALSE(boxes[1].IsTracking());

    const std::array<int, 3> before = Lengths();
    frame->Invalidate();  // the quit waits among paints
    EXPECT_EQ(Drag(from, {Quit(), MoveTo(from + CPoint(-60, 0)), LeftUp(from + CPoint(-60, 0))}), 7)
        << "the quit stays for the main loop";
    EXPECT_EQ(Lengths(), before);
    EXPECT_FALSE(boxes[1].IsTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ToolBoxRows, TheFrameIsLaidOutOnceAfterTheDragNotPerMove) {
    Idle();
    const int atStart = Layouts();
    int duringDrag = -1;
    const CPoint from = EdgeCentre(boxes[0], HTRIGHT);
    std::vector<Step> steps;
    for (int dx = 5; dx <= 50; dx += 5)
        steps.push_back(MoveTo(from + CPoint(dx, 0)));
    steps.push_back(Pause());
    steps.push_back(LeftUp(from + CPoint(50, 0)));
    Drag(from, steps, nullptr, [&] { duringDrag = Layouts(); });
    EXPECT_EQ(duringDrag, atStart) << "ten moves, no layout";
    EXPECT_TRUE(frame->m_nIdleFlags & CFrameWnd::idleLayout) << "one layout waits for idle time";
    const CRect second = Window(boxes[1]);
    Idle();
    EXPECT_EQ(Layouts(), atStart + 1);
    EXPECT_EQ(Window(boxes[1]).left, second.left + 50) << "placed by that layout";
    ExpectRowFillsTheDockBar();
}

// The close button of a box's caption, found by the box's hit test (screen point).
CPoint CloseButtonOf(const CToolBox& box) {
    CRect window;
    box.GetWindowRect(&window);
    for (int y = window.top; y < window.top + 30; ++y)
        for (int x = window.right - 1; x > window.right - 40; --x)
            if (const_cast<CToolBox&>(box).SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
                return CPoint(x, y);
    ADD_FAILURE() << "no close button";
    return window.TopLeft();
}

// A box closed with its caption's close button gives its length to the rest
// of its row at once (no idle layout between), also when it was the row's
// first; the last box left takes the whole row, so nothing of the dock bar
// shows where the closed boxes were.
TEST_F(ToolBoxRows, AClosedBoxsLengthGoesToTheRestOfItsRowAtOnce) {
    const auto close = [&](CRowBox& box) {
        const CPoint at = CloseButtonOf(box);
        const CPoint middle = Window(box).CenterPoint();
        platform::SimulateMouseMove(at, clock += 1000);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, clock += 10);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, clock += 10);
        test::PumpMessages();
        EXPECT_FALSE(box.IsWindowVisible());
        const HWND under = ::WindowFromPoint(middle);
        EXPECT_TRUE(under == boxes[1].m_hWnd || ::IsChild(boxes[1].m_hWnd, under) ||
                    (&box != &boxes[2] && (under == boxes[2].m_hWnd || ::IsChild(boxes[2].m_hWnd, under))))
            << "a box of the row covers the closed box's place";
        ExpectRowFillsTheDockBar();
    };
    {
        SCOPED_TRACE("the first of three");
        close(boxes[0]);
        EXPECT_EQ(PlaceOf(boxes[1]).left, -2);
    }
    {
        SCOPED_TRACE("the last of two");
        close(boxes[2]);
        CRect dock;
        Side(AFX_IDW_DOCKBAR_BOTTOM)->GetClientRect(&dock);
        EXPECT_EQ(PlaceOf(boxes[1]), CRect(-2, PlaceOf(boxes[1]).top, dock.right + 2, PlaceOf(boxes[1]).bottom));
    }
}

// A double click on a box's caption floats it and one on its floating
// frame's caption docks it back where it stood, also when the floating frame
// lies over another side: the first click of the double click is a click,
// no drag, and docks nothing there.
TEST_F(ToolBoxRows, DoubleClicksOnTheCaptionsFloatABoxAndDockItBackWhereItStood) {
    CDockBar* bottom = Side(AFX_IDW_DOCKBAR_BOTTOM);
    CDockBar* left = Side(AFX_IDW_DOCKBAR_LEFT);
    const CRect place = PlaceOf(boxes[2]);
    const auto doubleClick = [&](CPoint at) {
        platform::SimulateMouseMove(at, clock += 1000);
        for (DWORD t : {clock + 10, clock + 100}) {
            platform::SimulateMouseButton(platform::MouseButton::Left, true, at, t);
            platform::SimulateMouseButton(platform::MouseButton::Left, false, at, t + 20);
        }
        clock += 200;
        test::PumpMessages();
    };
    // The docked box's caption: above its client area.
    CPoint caption(0, 0);
    boxes[2].ClientToScreen(&caption);
    doubleClick(caption + CPoint(20, -6));
    ASSERT_TRUE(boxes[2].IsFloating());
    EXPECT_EQ(Entries(*bottom), "| First Second #3002 |");

    // The floating frame over the left side; its caption double-clicked.
    CWnd* mini = boxes[2].GetParent()->GetParent();
    const CRect side = Window(*left);
    mini->SetWindowPos(nullptr, side.left + 10, side.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect floating = Window(*mini);
    CPoint onCaption(floating.left + 40, floating.top);
    while (onCaption.y < floating.bottom &&
           mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onCaption.x, onCaption.y)) != HTCAPTION)
        ++onCaption.y;
    ASSERT_LT(onCaption.y, floating.bottom);
    doubleClick(onCaption);
    EXPECT_FALSE(boxes[2].IsFloating());
    EXPECT_EQ(boxes[2].m_pDockBar, bottom);
    EXPECT_EQ(Entries(*bottom), "| First Second Third |");
    EXPECT_EQ(Entries(*left), "| Left |");
    EXPECT_EQ(PlaceOf(boxes[2]), place);
    EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
}  // namespace tool_box_rows_test
