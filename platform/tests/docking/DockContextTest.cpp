// The dock context's own decisions: over which side a drag may dock, and
// the floating frame class the frame makes.
#include "platform/tests/docking/DockingFixture.h"

namespace dock_context_test {
namespace {

using docking_test::CTestBar;
using docking_test::DockingFrame;

// Adds nothing to its base but a runtime class of its own, by which the test tells it from the
// default floating frame.
class CCountingMiniFrame : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CCountingMiniFrame)
};

// The frame gets just a CRuntimeClass and creates the window object through it, which needs the
// dynamic creation this macro provides.
IMPLEMENT_DYNCREATE(CCountingMiniFrame, CMiniDockFrameWnd)

class DockContext : public DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        ASSERT_TRUE(bar.Create(frame, 601, L"Bar"));
        // This gives the bar the dock context that the tests work on; before it there is none to
        // dereference.
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->GetClientRect(&client);
        // The drag rectangles are in screen coordinates, so the client rectangle is kept in them
        // as well.
        frame->ClientToScreen(&client);
    }
    // Drag rectangles of the bar's two shapes with their top-left at a point (screen).
    void DragAt(CDockContext& context, CPoint horizontal, CPoint vertical) {
        // Both shapes are set together because the style and the flip decide which of them CanDock
        // looks at. The sizes are those of the bar, 200 by 30 and turned.
        context.m_rectDragHorz = CRect(horizontal, CSize(200, 30));
        context.m_rectDragVert = CRect(vertical, CSize(30, 200));
    }

    CTestBar bar{200, 30, RGB(100, 100, 100)};
    CRect client;
};

TEST_F(DockContext, CanDockNamesTheSideUnderTheDragThatTheBarMayDockOn) {
    // No mouse drag takes place: the test fills in the fields a drag would set and asks for the
    // decision alone.
    CDockContext& context = *bar.m_pDockContext;
    ASSERT_EQ(context.m_pDockSite, frame);
    ASSERT_EQ(context.m_pBar, &bar);
    const CPoint middle = client.CenterPoint();
    struct Case {
        const char* name;
        CPoint horizontal, vertical;  // the drag rectangles' top-left, from the client's top-left
        DWORD barStyle, dockStyle;
        BOOL flip;
        DWORD expected;
    };
    // Taken relative to the client's top-left, because the loop adds that corner back to each
    // point.
    const CPoint nowhere(middle.x - client.left, middle.y - client.top);
    // A shape 30 thick that starts 10 before the edge reaches 20 past it, so it lies across the
    // side. The -10 in the cases does the same at the top and left.
    const int bottom = client.Height() - 10, right = client.Width() - 10;
    // With the flip set, a horizontal bar is judged by its upright shape: its flat shape over the
    // top gives 0, its upright one over the right gives CBRS_ALIGN_RIGHT.
    const Case cases[] = {
        {"a horizontal bar over the top", {100, -10}, nowhere, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, FALSE, CBRS_ALIGN_TOP},
        {"over the bottom", {100, bottom}, nowhere, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, FALSE, CBRS_ALIGN_BOTTOM},
        {"nowhere near a side", nowhere, nowhere, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, FALSE, 0},
        {"a side it may not dock on", {100, -10}, nowhere, CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM,
         FALSE, 0},
        {"its upright shape over the left side turns it", nowhere, {-10, 100}, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, FALSE,
         CBRS_ALIGN_LEFT},
        {"flipped it does not turn", {100, -10}, nowhere, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, TRUE, 0},
        {"flipped, its upright shape is its own", nowhere, {right, 100}, CBRS_ALIGN_TOP, CBRS_ALIGN_ANY, TRUE,
         CBRS_ALIGN_RIGHT},
        {"an upright bar over the right side", nowhere, {right, 100}, CBRS_ALIGN_LEFT, CBRS_ALIGN_ANY, FALSE,
         CBRS_ALIGN_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragAt(context, client.TopLeft() + c.horizontal, client.TopLeft() + c.vertical);
        // One context serves all the cases, so style, dock style and flip are set anew for each.
        context.m_dwStyle = c.barStyle;
        context.m_dwDockStyle = c.dockStyle;
        context.m_bFlip = c.flip;
        EXPECT_EQ(context.CanDock(), c.expected);
        // A result of 0 names no side, so there is a dock bar to look up only for the others.
        if (c.expected)
            EXPECT_EQ(context.GetDockBar(c.expected), Side(c.expected == CBRS_ALIGN_TOP      ? AFX_IDW_DOCKBAR_TOP
                                                           : c.expected == CBRS_ALIGN_BOTTOM ? AFX_IDW_DOCKBAR_BOTTOM
                                                           : c.expected == CBRS_ALIGN_LEFT   ? AFX_IDW_DOCKBAR_LEFT
                                                                                             : AFX_IDW_DOCKBAR_RIGHT));
    }
}

TEST_F(DockContext, FloatingFramesAreOfTheFramesFloatingFrameClass) {
    EXPECT_EQ(frame->m_pFloatingFrameClass, RUNTIME_CLASS(CMiniDockFrameWnd));
    // Has to be set before the bar floats, as the frame reads the class when it makes the floating
    // frame.
    frame->m_pFloatingFrameClass = RUNTIME_CLASS(CCountingMiniFrame);
    frame->FloatControlBar(&bar, CPoint(200, 200), CBRS_ALIGN_LEFT);
    CFrameWnd* floating = bar.GetDockingFrame();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->IsKindOf(RUNTIME_CLASS(CCountingMiniFrame)));
    // Floated upright: the bar stands as it would along the left side.
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_FLOATING), CBRS_ALIGN_LEFT | CBRS_FLOATING);
    EXPECT_EQ(bar.m_pDockContext->m_dwMRUFloatStyle, CBRS_ALIGN_LEFT);
    CRect inside;
    static_cast<CMiniDockFrameWnd*>(floating)->m_wndDockBar.GetClientRect(&inside);
    // The upright bar is 30 by 200 and overlaps the dock bar's edge by 2 pixels on each side,
    // which leaves 26 by 196.
    EXPECT_EQ(inside.Size(), CSize(30 - 4, 200 - 4));
}

}  // namespace
}  // namespace dock_context_test
