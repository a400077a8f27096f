// The dock context's loops driven by simulated input: tool bars and test
// boxes dragged to other sides, floated, cancelled, resized, and the
// previews of a tool-box drag.
#include "tests/docking/DragScript.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace dock_context_loop_test {
namespace {

using namespace dock_drag_script;

// Every case makes its own bar, docks it at the top and plays its steps from a point inside it, so
// no case depends on where an earlier one left its bar. A drag that fails must leave the bar at
// the top; one that succeeds must leave it docked at the named side or floating.
TEST_F(DockContextLoop, ToolBarDragsDockFloatAndCancel) {
    struct Case {
        const char* name;
        // A function of the client rectangle rather than a ready list, because the points depend
        // on the frame's real size. The lambdas in the table must capture nothing, or they would
        // not convert to this pointer.
        std::vector<Step> (*steps)(const CRect& client);
        BOOL result;
        UINT side;       // the dock bar it ends in, 0 floating
        // Compared only when side is 0, and only in its CBRS_ALIGN_ANY bits; the docked cases
        // carry 0 here as a filler.
        DWORD floatStyle;
    };
    const Case cases[] = {
        {"to the bottom",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.CenterPoint().x, c.bottom - 5}), LeftUp({c.CenterPoint().x, c.bottom - 5})}; },
         TRUE, AFX_IDW_DOCKBAR_BOTTOM, 0},
        {"to the left, turned upright",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.left + 5, c.CenterPoint().y}), LeftUp({c.left + 5, c.CenterPoint().y})}; },
         TRUE, AFX_IDW_DOCKBAR_LEFT, 0},
        {"Ctrl floats over a side",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.CenterPoint().x, c.bottom - 5}), KeyDown(VK_CONTROL), LeftUp({c.CenterPoint().x, c.bottom - 5})}; },
         TRUE, 0, CBRS_ALIGN_TOP},
        {"Shift flips the floating frame upright",
         [](const CRect& c) { return std::vector<Step>{MoveTo(c.CenterPoint()), KeyDown(VK_SHIFT), LeftUp(c.CenterPoint())}; },
         TRUE, 0, CBRS_ALIGN_LEFT},
        {"Ctrl let go docks again",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.CenterPoint().x, c.bottom - 5}), KeyDown(VK_CONTROL), KeyUp(VK_CONTROL), LeftUp({c.CenterPoint().x, c.bottom - 5})}; },
         TRUE, AFX_IDW_DOCKBAR_BOTTOM, 0},
        {"Escape cancels",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.CenterPoint().x, c.bottom - 5}), KeyDown(VK_ESCAPE), LeftUp({c.CenterPoint().x, c.bottom - 5})}; },
         FALSE, AFX_IDW_DOCKBAR_TOP, 0},
        {"the right button cancels",
         [](const CRect& c) { return std::vector<Step>{MoveTo({c.CenterPoint().x, c.bottom - 5}), RightDown({c.CenterPoint().x, c.bottom - 5}), LeftUp({c.CenterPoint().x, c.bottom - 5})}; },
         FALSE, AFX_IDW_DOCKBAR_TOP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestBar bar(200, 30, RGB(200, 60, 60));
        CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
        ASSERT_FALSE(context->IsToolBoxMode());
        // Drag gives a value only when a quit comes out of the loop, as the quit test below shows
        // with 7. An empty result means that the loop ended by its own input.
        EXPECT_FALSE(Drag(Inside(bar), c.steps(client)).has_value());
        // This has to be an ASSERT: the next line indexes the list, which would be out of range if
        // the loop had recorded no result.
        ASSERT_EQ(context->results.size(), 1u);
        EXPECT_EQ(context->results[0], c.result);
        EXPECT_EQ(::GetCapture(), nullptr);
        if (c.side) {
            ASSERT_NE(bar.m_pDockBar, nullptr);
            EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), c.side);
            // The most recent dock id is checked only after a successful drag. The cancelled cases
            // also name a side, the top where the bar began, but say nothing about that id.
            if (c.result)
                EXPECT_EQ(context->m_uMRUDockID, c.side);
        } else {
            EXPECT_TRUE(bar.IsFloating());
            EXPECT_EQ(context->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, c.floatStyle);
            // The frame's real corner must equal the remembered float position, so a frame that
            // was placed in one spot and remembered in another fails here.
            EXPECT_EQ(Window(*bar.GetDockingFrame()).TopLeft(), context->m_ptMRUFloatPos);
        }
        // The bar lives only for this pass, and the next pass adds another with the same id 700 to
        // the same frame. The window is destroyed and the waiting messages are pumped first, so
        // nothing meant for the old bar is still queued.
        bar.DestroyWindow();
        test::PumpMessages();
    }
}

TEST_F(DockContextLoop, NoLoopWhileAnotherWindowHoldsTheMouse) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    CTestBox box;
    CTestDockContext* boxContext = Add(box, 701, L"Box", AFX_IDW_DOCKBAR_LEFT, true);
    // The frame takes the capture before any loop is tried; this is the condition under which each
    // start below must return FALSE at once. No input is scripted, so a loop that did start would
    // have nothing to end it.
    frame->SetCapture();
    EXPECT_FALSE(context->StartDrag(Inside(bar)));
    EXPECT_FALSE(context->StartResize(HTRIGHT, Inside(bar)));
    EXPECT_FALSE(boxContext->StartDrag(Inside(box)));
    // A finished box drag leaves this flag set, as the drop test further down checks. Still false
    // here, it shows that the refused start did not get as far as changing the box.
    EXPECT_FALSE(box.keepSize);
    // The refusal must also leave the capture with its holder: a start that released it on the way
    // out would take the mouse from the frame.
    EXPECT_EQ(::GetCapture(), frame->m_hWnd);
    ::ReleaseCapture();
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
}

TEST_F(DockContextLoop, AQuitDuringALoopIsPostedAgainAndEndsIt) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    // Five pixels inside the lower edge, the same place that docks a bar at the bottom in the
    // table above. If the release that follows the quit were still obeyed, the bar would end there
    // and the checks would fail.
    const CPoint bottom(client.CenterPoint().x, client.bottom - 5);
    // In the loop: after a move over the bottom.
    EXPECT_EQ(Drag(Inside(bar), {MoveTo(bottom), Quit(), Pause(), LeftUp(bottom)}), 7);
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_FALSE(context->results[0]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(::GetCapture(), nullptr);
    // In the set-up: met among the paints that wait.
    frame->Invalidate();
    // The quit is now the first step, ahead of the move, so the drag ends before the pointer has
    // gone anywhere. The move and the release behind it must not dock the bar.
    EXPECT_EQ(Drag(Inside(bar), {Quit(), MoveTo(bottom), LeftUp(bottom)}), 7);
    // Results pile up over the drags of one context, so the second drag's answer is at index 1.
    ASSERT_EQ(context->results.size(), 2u);
    EXPECT_FALSE(context->results[1]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DockContextLoop, WithoutTheDragWindowTheLoopDrawsOnTheDesktopAndGivesItBack) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    // Set before the drag starts, since the loop chooses what to draw on while it sets itself up.
    context->dragWindow = false;
    const CPoint bottom(client.CenterPoint().x, client.bottom - 5);
    EXPECT_FALSE(Drag(Inside(bar), {MoveTo(bottom), LeftUp(bottom)}, context).has_value());
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_TRUE(context->results[0]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_BOTTOM);
    // The desktop cannot be locked here; the loop drew on its context and gave it back.
    EXPECT_FALSE(context->lockedDuringLoop);
    // The drawing context is held only while the loop runs; a pointer left here after the drag
    // would refer to something already given back.
    EXPECT_EQ(context->m_pDC, nullptr);
    EXPECT_FALSE(context->DesktopLocked());
    // Nothing else stays locked: a window of the program can still be locked.
    EXPECT_TRUE(::LockWindowUpdate(frame->m_hWnd));
    ::LockWindowUpdate(nullptr);
}

TEST_F(DockContextLoop, AnExceptionInsideTheLoopEndsItAndGivesEverythingBack) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    context->dragWindow = false;
    const CPoint bottom(client.CenterPoint().x, client.bottom - 5);
    // The handler throws while the loop is running, and the exception has to travel out through
    // Drag. The drag never reaches its drop, so the clean-up checked below must happen on the way
    // out and not at the loop's normal end.
    EXPECT_THROW(Drag(Inside(bar), {MoveTo(bottom), Pause(), LeftUp(bottom)}, nullptr,
                      [] { throw std::runtime_error("thrown by a handler the loop dispatched"); }),
                 std::runtime_error);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(context->m_pDC, nullptr);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    // The next drag runs as ever.
    Drag(Inside(bar), {MoveTo(bottom), LeftUp(bottom)});
    // Only the last result is looked at, because the test does not settle whether the drag that
    // threw recorded one of its own.
    ASSERT_FALSE(context->results.empty());
    EXPECT_TRUE(context->results.back());
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_BOTTOM);
}

// Tool-box previews over rows of boxes (B), tool bars (T) and minimised boxes (M).
TEST_F(DockContextLoop, ToolBoxPreviewsANewRowOrAPlaceInARow) {
    CTestBar tools(200, 30, RGB(200, 60, 60));
    CTestBox box1, box2, dragged;
    Add(tools, 700, L"T", AFX_IDW_DOCKBAR_TOP, false);
    Add(box1, 701, L"B1", AFX_IDW_DOCKBAR_TOP, true);
    Add(box2, 702, L"B2", AFX_IDW_DOCKBAR_TOP, true);
    CTestDockContext* context = Add(dragged, 703, L"D", AFX_IDW_DOCKBAR_TOP, true);
    // The boxes need known thicknesses, since the bands worked out below come from the thickest
    // bar of each row.
    box2.horz = CSize(200, 60);
    enum Where { OverRow0, OverRow1, BelowAll };
    struct Case {
        const char* name;
        UINT side;
        std::vector<CControlBar*> rows;  // null ends a row; the dragged box starts at the top when not named
        bool minimiseFirst;              // box1 minimised
        Where where;
        bool newRow;
        int bandRow;       // the row whose band the preview takes (the rows' count: after the last)
        bool ownSizes;     // the preview has the box's own sizes, else its preferred ones
        bool firstNewRow;  // the first decision of the drag, where it started
    };
    // The pairs differ in one thing at a time. Past the end, the box that shares a row with box2
    // begins with a decision for no new row and gets its band at 2, the count of its two rows; the
    // box alone in a third row begins with a new row and gets its band at 3.
    const std::vector<Case> cases = {
        {"inside a row of boxes", AFX_IDW_DOCKBAR_TOP, {&tools, nullptr, &box1, &box2, nullptr, &dragged, nullptr},
         false, OverRow1, false, 1, false, true},
        {"over the tool bars: a new row after them", AFX_IDW_DOCKBAR_TOP,
         {&tools, nullptr, &box1, &box2, nullptr, &dragged, nullptr}, false, OverRow0, true, 1, false, true},
        {"over a minimised box: a new row after it", AFX_IDW_DOCKBAR_TOP,
         {&box1, nullptr, &box2, nullptr, &dragged, nullptr}, true, OverRow0, true, 1, false, true},
        {"in its own row the box keeps its sizes", AFX_IDW_DOCKBAR_TOP, {&tools, nullptr, &box2, &dragged, nullptr},
         false, OverRow1, false, 1, true, false},
        {"over the tool bars from inside its own row: a new row with its own sizes", AFX_IDW_DOCKBAR_TOP,
         {&tools, nullptr, &box2, &dragged, nullptr}, false, OverRow0, true, 1, true, false},
        {"past the end from inside a row: the first decision keeps the offset", AFX_IDW_DOCKBAR_TOP,
         {&tools, nullptr, &box2, &dragged, nullptr}, false, BelowAll, true, 2, false, false},
        {"alone in its own row, past the end: the offset drops its own row", AFX_IDW_DOCKBAR_TOP,
         {&tools, nullptr, &box2, nullptr, &dragged, nullptr}, false, BelowAll, true, 3, false, true},
        {"far end, over the tool bars: a new row before them", AFX_IDW_DOCKBAR_BOTTOM,
         {&box1, &box2, nullptr, &tools, nullptr}, false, OverRow1, true, 1, false, true},
        {"far end, inside a row", AFX_IDW_DOCKBAR_BOTTOM, {&box1, &box2, nullptr, &tools, nullptr}, false, OverRow0,
         false, 0, false, true},
    };
    const std::vector<CControlBar*> all = {&tools, &box1, &box2, &dragged};
    // The same four bars serve all cases, so each pass sets the minimised flag and the dragged
    // box's size again and docks and arranges the bars anew before it measures anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box1.minimized = c.minimiseFirst;
        dragged.horz = CSize(300, 60);
        const bool draggedNamed = std::find(c.rows.begin(), c.rows.end(), &dragged) != c.rows.end();
        // The named rows are copied because the hidden bars are added to the copy only. They are
        // docked on this side too and need a place in its arrangement, but c.rows must stay as it
        // is for the band calculation.
        std::vector<CControlBar*> entries = c.rows;
        for (CControlBar* bar : all) {
            const bool named = std::find(c.rows.begin(), c.rows.end(), bar) != c.rows.end();
            // In the far-end cases the dragged box is not part of the rows: it waits at the top
            // while the drag aims at the bottom. The continue keeps it visible and out of this
            // side's entries.
            if (bar == &dragged && !named) {
                frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
                bar->ShowWindow(SW_SHOW);
                continue;
            }
            frame->DockControlBar(bar, c.side);
            bar->ShowWindow(named ? SW_SHOW : SW_HIDE);
            if (!named) {
                entries.push_back(bar);
                entries.push_back(nullptr);
            }
        }
        // The side not under test is set as well: it holds the dragged box alone when the case
        // does not name it, and otherwise nothing, so no bar of an earlier case lingers there.
        for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM})
            if (side != c.side)
                Rows(side, draggedNamed ? std::vector<CControlBar*>{} : std::vector<CControlBar*>{&dragged, nullptr});
        Rows(c.side, entries);
        // Row bands from the laid-out bars: each row as thick as its thickest bar less 2.
        CDockBar& dockBar = *Side(c.side);
        const CRect d = Window(dockBar);
        // Offsets from the dock bar's top, with one entry more than there are rows; the last one
        // is the end of the last row. Rows with thickest bars of 32 and 62 give 0, 30 and 90, and
        // middles 15 and 60 below the top.
        std::vector<int> rowTop{0};
        std::vector<int> rowMiddle;
        int t = 0;
        for (CControlBar* bar : c.rows) {
            // A null closes a row, and only then are its middle and the next top stored. A list
            // that did not end in a null would lose its last row.
            if (bar) {
                t = std::max(t, static_cast<int>(Window(*bar).Height()));
                continue;
            }
            rowMiddle.push_back(d.top + rowTop.back() + (t - 2) / 2);
            rowTop.push_back(rowTop.back() + t - 2);
            t = 0;
        }
        const int x = d.left + 420;
        const CPoint start = Inside(dragged);
        auto over = [&](int row) { return CPoint(x, rowMiddle[static_cast<size_t>(row)]); };
        std::vector<Step> steps;
        // The drag rectangle's centre lies where the point was pressed in the box, so aim the box's centre.
        const int dy = Window(dragged).CenterPoint().y - start.y;
        // With the box's centre 20 below the pressed point, dy is 20 and the pointer goes 20 above
        // the target, which brings the centre onto it. BelowAll aims the centre 5 past the dock
        // bar's lower edge, beyond every row.
        switch (c.where) {
        case OverRow0: steps = {MoveTo(over(0) - CSize(0, dy))}; break;
        case OverRow1: steps = {MoveTo(over(1) - CSize(0, dy))}; break;
        case BelowAll: steps = {MoveTo(CPoint(x, d.bottom + 5) - CSize(0, dy))}; break;
        }
        // Escape ends the drag without a drop, so the layout that the bands were measured from
        // still stands when the preview is compared with them. It is also why the result must be
        // FALSE.
        steps.push_back(KeyDown(VK_ESCAPE));
        // One context runs all the cases; without this the size check below would fail from the
        // second case on.
        context->results.clear();
        Drag(start, steps);
        ASSERT_EQ(context->results.size(), 1u);
        EXPECT_FALSE(context->results[0]);
        EXPECT_EQ(context->FirstPreviewMadeNewRow(), c.firstNewRow);
        const CRect preview = context->LastFeedback();
        // The preview's expected size: the 300 by 60 set above where the box keeps its own sizes,
        // otherwise whatever the box names as preferred.
        const CSize horz = c.ownSizes ? dragged.horz : dragged.GetPreferredHorzSize();
        const int bandTop = d.top + rowTop[static_cast<size_t>(c.bandRow)];
        // A band after the last row has no thickness. With three rows rowTop has four entries, so
        // bandRow 3 is not below 3 and the height is 0; the preview is then as high as the box
        // itself.
        const int bandHeight = c.bandRow < static_cast<int>(rowTop.size()) - 1
                                   ? rowTop[static_cast<size_t>(c.bandRow) + 1] - rowTop[static_cast<size_t>(c.bandRow)]
                                   : 0;
        const int height = std::max(static_cast<int>(horz.cy), bandHeight);
        // At the top the preview hangs from the band's upper edge. Past the end from a row of its
        // own, that row's thickness is taken off, here 60 - 2 = 58, as the row goes when the box
        // leaves it. At the bottom the lower edge is the fixed one, so a preview higher than its
        // band grows upwards.
        if (c.side == AFX_IDW_DOCKBAR_TOP)
            EXPECT_EQ(preview.top, bandTop - (c.where == BelowAll && c.firstNewRow ? dragged.horz.cy - 2 : 0));
        else if (c.newRow)
            EXPECT_EQ(preview.bottom, bandTop);  // ends where the tool bars' row begins
        else
            EXPECT_EQ(preview.bottom, bandTop + bandHeight);
        EXPECT_EQ(preview.Height(), height);
        // A new row's preview spans the whole dock bar, whatever the box's width; within a row it
        // is only as wide as the box.
        if (c.newRow) {
            EXPECT_EQ(preview.left, d.left);
            EXPECT_EQ(preview.right, d.right);
        } else {
            EXPECT_EQ(preview.Width(), horz.cx);
        }
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(DockContextLoop, AToolBoxDroppedOutsideItsRowTakesItsPreferredSizesAndIsRestored) {
    CTestBar tools(200, 30, RGB(200, 60, 60));
    CTestBox box, other;
    Add(tools, 700, L"T", AFX_IDW_DOCKBAR_TOP, false);
    Add(other, 701, L"B", AFX_IDW_DOCKBAR_LEFT, true);
    CTestDockContext* context = Add(box, 702, L"D", AFX_IDW_DOCKBAR_LEFT, true);
    ASSERT_TRUE(context->IsToolBoxMode());
    // Minimised before the drag so that the drop has something to restore; the counter and the
    // flag are both checked afterwards.
    box.minimized = true;
    // From its own row on the left to the bottom: a new row there.
    // The drag rectangle ends at the point: past the client area's edge it is over the empty side.
    const CPoint bottom(client.CenterPoint().x, client.bottom + 10);
    EXPECT_FALSE(Drag(Inside(box, 10), {MoveTo(bottom), LeftUp(bottom)}).has_value());
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_TRUE(context->results[0]);
    EXPECT_TRUE(box.keepSize);
    EXPECT_EQ(box.restored, 1);
    EXPECT_FALSE(box.minimized);
    // Both orientations are reset, not just the horizontal one that the bottom side uses, so a
    // later move to an upright side starts from the preferred size too.
    EXPECT_EQ(box.horz, box.GetPreferredHorzSize());
    EXPECT_EQ(box.vert, box.GetPreferredVertSize());
    ASSERT_NE(box.m_pDockBar, nullptr);
    EXPECT_EQ(static_cast<UINT>(box.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(context->m_uMRUDockID, AFX_IDW_DOCKBAR_BOTTOM);
    // The window's rectangle is in screen coordinates and has to be brought into the dock bar's
    // own before it can be compared with the remembered place. The test asks only that the two
    // overlap, not that they are equal.
    CRect place = Window(box);
    box.m_pDockBar->ScreenToClient(&place);
    EXPECT_TRUE(CRect().IntersectRect(&place, &context->m_rectMRUDockPos));
    // Within its own row it keeps the sizes it has.
    box.horz = CSize(320, 64);
    const CPoint same = Inside(box, 10);
    EXPECT_FALSE(Drag(same, {MoveTo(same + CSize(8, 0)), LeftUp(same + CSize(8, 0))}).has_value());
    ASSERT_EQ(context->results.size(), 2u);
    EXPECT_TRUE(context->results[1]);
    EXPECT_TRUE(context->PreviewInOwnRow());
    EXPECT_EQ(box.horz, CSize(320, 64));
    // Still 1 from the first drop: a drop within the box's own row restores nothing.
    EXPECT_EQ(box.restored, 1);
    // Floated with Ctrl: the most recent float style and place, the frame standing there.
    EXPECT_FALSE(Drag(Inside(box, 10), {KeyDown(VK_CONTROL), MoveTo(client.CenterPoint()), LeftUp(client.CenterPoint())}).has_value());
    ASSERT_EQ(context->results.size(), 3u);
    EXPECT_TRUE(context->results[2]);
    ASSERT_TRUE(box.IsFloating());
    EXPECT_EQ(context->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_TOP));
    EXPECT_EQ(Window(*box.GetDockingFrame()).TopLeft(), context->m_ptMRUFloatPos);
}

TEST_F(DockContextLoop, ADroppedBoxStaysOnTheInnerSideOfTheFixedBars) {
    CTestBar tools(200, 30, RGB(200, 60, 60));
    CTestBox box, other, minimised;
    minimised.minimized = true;
    Add(tools, 700, L"T", AFX_IDW_DOCKBAR_TOP, false);
    Add(other, 701, L"B", AFX_IDW_DOCKBAR_TOP, true);
    Add(minimised, 702, L"M", AFX_IDW_DOCKBAR_TOP, true);
    CTestDockContext* context = Add(box, 703, L"D", AFX_IDW_DOCKBAR_TOP, true);
    struct Case {
        UINT side;
        std::vector<CControlBar*> rows;
        // One letter for each visible bar, by its title, with the strokes parting the rows in the
        // dock bar's order. At the top and left the fixed bars come first; at the bottom and right
        // they come last.
        const char* expected;
    };
    // In the second case the box shares the tool bar's row and a minimised box follows: it must
    // pass both, so T D, M becomes T, M, D. In the third it is already on the inner side and keeps
    // its row with B. At the right it leaves M's row for a new one in front, as the inner side
    // there lies before the fixed bars.
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_TOP, {&box, nullptr, &tools, nullptr, &other, nullptr}, "| T | D | B |"},
        {AFX_IDW_DOCKBAR_TOP, {&tools, &box, nullptr, &minimised, nullptr}, "| T | M | D |"},
        {AFX_IDW_DOCKBAR_TOP, {&tools, nullptr, &box, &other, nullptr}, "| T | D B |"},
        {AFX_IDW_DOCKBAR_LEFT, {&box, &tools, nullptr, &other, nullptr}, "| T | D | B |"},
        {AFX_IDW_DOCKBAR_BOTTOM, {&other, nullptr, &tools, nullptr, &box, nullptr}, "| B | D | T |"},
        {AFX_IDW_DOCKBAR_RIGHT, {&minimised, &box, nullptr, &tools, nullptr}, "| D | M | T |"},
        {AFX_IDW_DOCKBAR_RIGHT, {&box, nullptr, &other, nullptr}, "| D | B |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (CControlBar* bar : {static_cast<CControlBar*>(&tools), static_cast<CControlBar*>(&other),
                                 static_cast<CControlBar*>(&minimised), static_cast<CControlBar*>(&box)})
            frame->DockControlBar(bar, c.side);
        std::vector<CControlBar*> entries = c.rows;
        for (CControlBar* bar : {static_cast<CControlBar*>(&tools), static_cast<CControlBar*>(&other),
                                 static_cast<CControlBar*>(&minimised)})
            if (std::find(c.rows.begin(), c.rows.end(), bar) == c.rows.end())
                bar->ShowWindow(SW_HIDE);
            else
                bar->ShowWindow(SW_SHOW);
        Rows(c.side, entries);
        // The rule is called directly on the arranged rows, with no drag, so a failure in this
        // loop lies in the rule and not in the input handling.
        context->KeepInsideFixedBars(*Side(c.side));
        // Bars not named are hidden and left out of the comparison.
        std::string seen = Entries(*Side(c.side));
        EXPECT_EQ(seen, c.expected);
    }
    // Through a drop: into the tool bars' row at the top, it lands in a new row after it.
    for (CControlBar* bar : {static_cast<CControlBar*>(&tools), static_cast<CControlBar*>(&other),
                             static_cast<CControlBar*>(&minimised)})
        frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    // The box starts on another side, so the drag really carries it into the top dock bar instead
    // of moving it within.
    frame->DockControlBar(&box, AFX_IDW_DOCKBAR_LEFT);
    tools.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_HIDE);
    minimised.ShowWindow(SW_HIDE);
    Rows(AFX_IDW_DOCKBAR_TOP, {&tools, nullptr});
    Rows(AFX_IDW_DOCKBAR_LEFT, {&box, nullptr});
    CRect t = Window(tools);
    // 200 pixels past the tool bar's right end but at its middle height: the pointer is level with
    // the tool bar's row, where the drop would join it if nothing moved the box on.
    const CPoint beside(t.right + 200, t.CenterPoint().y);
    Drag(Inside(box, 10), {MoveTo(beside), LeftUp(beside)});
    ASSERT_FALSE(context->results.empty());
    EXPECT_TRUE(context->results.back());
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_TOP)), "| T | D |");
}

TEST_F(DockContextLoop, AFloatingFrameResizesByEachBorder) {
    struct Case {
        const char* name;
        int hit;
        CSize move;
        Step::Kind end;
        // Signed, and not always the sign of the move: the left border moved by -30 makes the
        // frame 30 wider, and the top border moved 20 down makes it 20 lower.
        CSize grown;  // the frame's change of size
    };
    // Unlike a drag, a resize is not undone by Escape or the right button: the last two rows
    // expect the changed size, and the check below expects TRUE for them as well.
    const Case cases[] = {
        {"right", HTRIGHT, {40, 0}, Step::LeftUp, {40, 0}},
        {"left", HTLEFT, {-30, 0}, Step::LeftUp, {30, 0}},
        {"top", HTTOP, {0, 20}, Step::LeftUp, {0, -20}},
        {"bottom", HTBOTTOM, {0, 25}, Step::LeftUp, {0, 25}},
        {"Escape keeps the size reached", HTRIGHT, {-50, 0}, Step::KeyDown, {-50, 0}},
        {"the right button keeps the size reached", HTBOTTOM, {0, 30}, Step::RightDown, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestBox box;
        CTestDockContext* context = Add(box, 710, L"Box", AFX_IDW_DOCKBAR_TOP, true);
        // The style is set before the bar is floated, so that the floating frame is made for a bar
        // that can change its size.
        box.m_dwStyle |= CBRS_SIZE_DYNAMIC;
        frame->FloatControlBar(&box, CPoint(200, 200));
        test::PumpMessages();
        CFrameWnd* floating = box.GetDockingFrame();
        ASSERT_NE(floating, frame);
        const CRect before = Window(*floating);
        CPoint at = before.CenterPoint();
        // Each point lies one pixel in from the outermost on its border. The right and bottom
        // edges of a rectangle are exclusive, so there it takes 2 off, where the left and top take
        // 1 on.
        switch (c.hit) {
        case HTLEFT: at.x = before.left + 1; break;
        case HTRIGHT: at.x = before.right - 2; break;
        case HTTOP: at.y = before.top + 1; break;
        default: at.y = before.bottom - 2; break;
        }
        const CPoint to = at + c.move;
        // A key step carries a key and not a point, so Escape needs its own maker; the two mouse
        // endings differ only in kind and share the point reached.
        Step end = c.end == Step::KeyDown ? KeyDown(VK_ESCAPE) : Step{c.end, to};
        Drag(at, {MoveTo(to), end});
        ASSERT_EQ(context->results.size(), 1u);
        EXPECT_TRUE(context->results[0]);
        EXPECT_EQ(context->m_nHitTest, c.hit);
        EXPECT_EQ(box.committed, box.floating.cx);
        // The frame is asked for again, so the check does not rest on the pointer taken before the
        // resize.
        floating = box.GetDockingFrame();
        const CRect after = Window(*floating);
        EXPECT_EQ(after.Size() - before.Size(), c.grown);
        // The border opposite the dragged one must not move. The size check alone would miss a
        // frame that grew by the right amount but shifted as a whole.
        if (c.hit == HTLEFT || c.hit == HTTOP)
            EXPECT_EQ(after.BottomRight(), before.BottomRight());
        else
            EXPECT_EQ(after.TopLeft(), before.TopLeft());
        box.DestroyWindow();
        test::PumpMessages();
    }
}

TEST_F(DockContextLoop, AFrameResizedOffTheScreenStopsAtTheLastSizeThatTouchedIt) {
    CTestBox box;
    CTestDockContext* context = Add(box, 710, L"Box", AFX_IDW_DOCKBAR_TOP, true);
    box.m_dwStyle |= CBRS_SIZE_DYNAMIC;
    // The left edge of all the monitors together, which need not be 0: it is negative when one
    // stands to the left of the primary.
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    frame->FloatControlBar(&box, CPoint(screenLeft - 150, 300));
    test::PumpMessages();
    const CRect before = Window(*box.GetDockingFrame());
    // The steps below need this much of the frame on the screen: the first move goes reach - 10 to
    // the left, which would be no shrinking move at all if reach were 10 or less.
    ASSERT_GT(before.right, screenLeft + 20);
    const int reach = before.right - screenLeft;  // how far the right edge may come before it leaves
    const CPoint at(before.right - 2, before.CenterPoint().y);
    // Still touching, then past the screen's left edge, then further: the first size stays.
    const CPoint touching = at - CSize(reach - 10, 0), off = at - CSize(reach + 20, 0);
    // Pauses keep the moves apart (the queue merges moves that wait together).
    Drag(at, {MoveTo(touching), Pause(), MoveTo(off), Pause(), MoveTo(off - CSize(30, 0)), LeftUp(off - CSize(30, 0))});
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_TRUE(context->results[0]);
    const CRect after = Window(*box.GetDockingFrame());
    EXPECT_EQ(after.left, before.left);
    // With a reach of 60 the first move takes 50 off and leaves 10 pixels on the screen. The next
    // would take 80 off and put the right edge 20 beyond the screen, so it and the moves after it
    // are ignored, and the release out there keeps the loss at 50.
    EXPECT_EQ(after.right, before.right - (reach - 10));
}

}  // namespace
}  // namespace dock_context_loop_test
