// The dock context's loops driven by simulated input: tool bars and test
// boxes dragged to other sides, floated, cancelled, resized, and the
// previews of a tool-box drag.
#include "app/docking/COrvalenDockContext.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace dock_context_loop_test {
namespace {

using docking_test::CTestBar;
using docking_test::DockingFrame;
using platform::MouseButton;

// A tool box as the dock context sees it, painted in one colour.
class CTestBox : public CTestBar, public IDockedToolBox {
public:
    CTestBox() : CTestBar(300, 60, RGB(40, 120, 200)) {}
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? horz : vert; }
    // Docked layouts take the fixed size for their direction. For a floating box a length sets one
    // dimension, kept at 40 or more: 25 without LM_LENGTHY turns 200 x 120 into 40 x 120.
    // LM_COMMIT just records the length, and a negative length leaves the size as it is.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override {
        if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
            return CalcFixedLayout(FALSE, (dwMode & LM_HORZDOCK) != 0);
        if (nLength >= 0 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)))
            ((dwMode & LM_LENGTHY) ? floating.cy : floating.cx) = std::max(nLength, 40);
        if (dwMode & LM_COMMIT)
            committed = nLength;
        return floating;
    }

    CSize GetHorzSize() const override { return horz; }
    void SetHorzSize(CSize size) override { horz = size; }
    CSize GetVertSize() const override { return vert; }
    void SetVertSize(CSize size) override { vert = size; }
    CSize GetFloatSize() const override { return floating; }
    void SetFloatSize(CSize size) override { floating = size; }
    // The preferred sizes differ from horz and vert in both dimensions, so a preview's size tells
    // which of them was used.
    CSize GetPreferredHorzSize() const override { return CSize(250, 80); }
    CSize GetPreferredVertSize() const override { return CSize(90, 220); }
    bool GetKeepSize() const override { return keepSize; }
    void SetKeepSize(bool keep) override { keepSize = keep; }
    bool IsMinimized() const override { return minimized; }
    void Restore() override {
        minimized = false;
        ++restored;
    }

    CSize horz{300, 60}, vert{70, 200}, floating{200, 120};
    bool keepSize = false, minimized = false;
    int restored = 0, committed = -1;
};

// Records what each loop answered; the feedback path is chosen per test.
class CTestDockContext : public COrvalenDockContext {
public:
    using COrvalenDockContext::COrvalenDockContext;
    // The base class runs the whole drag before it returns, so an entry in results means that the
    // loop has ended or was refused. Tests count the entries to see how often a loop was asked
    // for.
    BOOL StartDrag(CPoint pt) override {
        results.push_back(COrvalenDockContext::StartDrag(pt));
        return results.back();
    }
    BOOL StartResize(int nHitTest, CPoint pt) override {
        results.push_back(COrvalenDockContext::StartResize(nHitTest, pt));
        return results.back();
    }
    // Turning dragWindow off forces the path that draws on the desktop; leaving it on still lets
    // the base class decide.
    bool UseDragWindow() const override { return dragWindow && COrvalenDockContext::UseDragWindow(); }
    void Observe() { lockedDuringLoop = lockedDuringLoop || DesktopLocked(); }

    std::vector<BOOL> results;
    bool dragWindow = true;
    bool lockedDuringLoop = false;
};

// What the user does after pressing the left button on a bar.
struct Step {
    enum Kind { MoveTo, KeyDown, KeyUp, LeftUp, RightDown, Quit } kind;
    CPoint at{0, 0};
    int key = 0;
};
Step MoveTo(CPoint at) { return {Step::MoveTo, at}; }
Step KeyDown(int key) { return {Step::KeyDown, {}, key}; }
Step KeyUp(int key) { return {Step::KeyUp, {}, key}; }
Step LeftUp(CPoint at) { return {Step::LeftUp, at}; }
Step RightDown(CPoint at) { return {Step::RightDown, at}; }
Step Quit() { return {Step::Quit}; }

class DockContextLoop : public DockingFrame {
protected:
    void SetUp() override {
        GraphEx_Init();
        DockingFrame::SetUp();
        // Kept in screen coordinates, the ones the tests aim the simulated mouse in.
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
    }
    void TearDown() override {
        DockingFrame::TearDown();
        GraphEx_Exit();
    }

    // Creates a bar on a side with the program's dock context.
    CTestDockContext* Add(CTestBar& bar, UINT id, LPCTSTR title, UINT side, bool toolBoxMode) {
        EXPECT_TRUE(bar.Create(frame, id, title, WS_VISIBLE | CBRS_TOP));
        // EnableDocking makes a context of its own only when the bar has none, so the test's
        // context has to be in place first, after the bar's former one is deleted. The bar owns
        // the new one, so the returned pointer is good as long as the bar lives.
        auto* context = new CTestDockContext(&bar, toolBoxMode);
        delete bar.m_pDockContext;
        bar.m_pDockContext = context;
        bar.EnableDocking(CBRS_ALIGN_ANY);
        context->m_pDockSite = frame;
        frame->DockControlBar(&bar, side);
        frame->RecalcLayout();
        test::PumpMessages();
        return context;
    }

    // Presses the left button at a point and does the steps; every message
    // is handled as the main loop would. Answers the quit code the queue
    // held afterwards, if any; buttons and keys are let go again.
    std::optional<int> Drag(CPoint from, const std::vector<Step>& steps, CTestDockContext* observed = nullptr) {
        // Presses seconds apart: no two make a double click.
        DWORD time = (clock += 10000);
        // Time stamps rise by one with each event: in a test's first drag the move has 10001 and
        // the press 10002. clock keeps its value between drags, so the next one starts at 20001.
        platform::SimulateMouseMove(from, ++time);
        platform::SimulateMouseButton(MouseButton::Left, true, from, ++time);
        // The steps are queued before a message is dispatched. Dispatching the press then enters
        // the dock context's loop, which takes the remaining input from the same queue and returns
        // inside that one DispatchMessageW.
        for (const Step& s : steps) {
            switch (s.kind) {
            case Step::MoveTo: platform::SimulateMouseMove(s.at, ++time); break;
            case Step::KeyDown: platform::SimulateKey(s.key, true, {}, ++time); break;
            case Step::KeyUp: platform::SimulateKey(s.key, false, {}, ++time); break;
            case Step::LeftUp: platform::SimulateMouseButton(MouseButton::Left, false, s.at, ++time); break;
            case Step::RightDown:
                platform::SimulateMouseButton(MouseButton::Right, true, s.at, ++time);
                platform::SimulateMouseButton(MouseButton::Right, false, s.at, ++time);
                break;
            case Step::Quit: ::PostQuitMessage(7); break;
            }
        }
        std::optional<int> quit;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is noted and not dispatched, and reading goes on until the queue is empty,
            // so nothing of this drag is left for the next.
            if (msg.message == WM_QUIT) {
                quit = static_cast<int>(msg.wParam);
                continue;
            }
            if (observed)
                observed->Observe();
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Step lists may end with a key or the button still down, as "Ctrl floats over a side"
        // does with Ctrl and the preview test with the button. Left pressed, they would alter the
        // next drag.
        for (int key : {VK_CONTROL, VK_SHIFT})
            if (::GetAsyncKeyState(key) < 0)
                platform::SimulateKey(key, false, {}, ++time);
        if (::GetAsyncKeyState(VK_LBUTTON) < 0)
            platform::SimulateMouseButton(MouseButton::Left, false, from, ++time);
        test::PumpMessages();
        return quit;
    }

    static CPoint Inside(const CWnd& bar, int dx = 20) {
        CRect r;
        bar.GetWindowRect(&r);
        return CPoint(r.left + dx, r.CenterPoint().y);
    }
    CRect Window(const CWnd& w) const {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    // Sets a side's rows (each bar in the row order given, a null ends a row) and lays the frame out.
    void Rows(UINT side, const std::vector<CControlBar*>& entries) {
        CDockBar& dockBar = *Side(side);
        dockBar.m_arrBars.RemoveAll();
        // The array starts with a null, and a null closes each row: {tools, null, box, null}
        // becomes null, tools, null, box, null. Entries therefore have to end with a null, and an
        // empty list leaves the side without bars.
        dockBar.m_arrBars.Add(nullptr);
        for (CControlBar* bar : entries)
            dockBar.m_arrBars.Add(bar);
        frame->RecalcLayout();
        test::PumpMessages();
    }

    CRect client;
    DWORD clock = 0;
};

// Every case builds a new bar docked at the top, so each drag starts from the same place with a
// context that remembers nothing. A cancelled drag must leave the bar there; a finished one must
// also be remembered by the context, as the side or as the floating position.
TEST_F(DockContextLoop, ToolBarDragsDockFloatAndCancel) {
    struct Case {
        const char* name;
        // The points depend on where the frame stands, so a case builds its steps from the client
        // rectangle that SetUp has measured.
        std::vector<Step> (*steps)(const CRect& client);
        BOOL result;
        UINT side;       // the dock bar it ends in, 0 floating
        // The direction of the floating frame: top for a lying bar, left for an upright one. It is
        // not looked at when side is not 0.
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
        EXPECT_FALSE(Drag(Inside(bar), c.steps(client)).has_value());
        // One press must give one call; the button release that follows Escape or the right button
        // must not start another.
        ASSERT_EQ(context->results.size(), 1u);
        EXPECT_EQ(context->results[0], c.result);
        // The capture must be let go on either way out, or later mouse input would still go to the
        // window that held it.
        EXPECT_EQ(::GetCapture(), nullptr);
        if (c.side) {
            ASSERT_NE(bar.m_pDockBar, nullptr);
            EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), c.side);
            if (c.result)
                EXPECT_EQ(context->m_uMRUDockID, c.side);
        } else {
            EXPECT_TRUE(bar.IsFloating());
            EXPECT_EQ(context->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, c.floatStyle);
            EXPECT_EQ(Window(*bar.GetDockingFrame()).TopLeft(), context->m_ptMRUFloatPos);
        }
        // The next case uses the id 700 again, and the bar is a local, so its window goes before
        // the object does.
        bar.DestroyWindow();
        test::PumpMessages();
    }
}

TEST_F(DockContextLoop, NoLoopWhileAnotherWindowHoldsTheMouse) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    CTestBox box;
    CTestDockContext* boxContext = Add(box, 701, L"Box", AFX_IDW_DOCKBAR_LEFT, true);
    // No input is queued here, so the three calls have to return by themselves. They must refuse
    // before changing anything: the capture stays with the frame, keepSize stays false and the bar
    // keeps its side.
    frame->SetCapture();
    EXPECT_FALSE(context->StartDrag(Inside(bar)));
    EXPECT_FALSE(context->StartResize(HTRIGHT, Inside(bar)));
    EXPECT_FALSE(boxContext->StartDrag(Inside(box)));
    EXPECT_FALSE(box.keepSize);
    EXPECT_EQ(::GetCapture(), frame->m_hWnd);
    ::ReleaseCapture();
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
}

// The quit step posts the code 7. If the loop swallowed the message, Drag would find no quit in
// the queue; getting 7 back shows that it was posted again. The loop itself answers FALSE, like a
// cancelled drag, and the bar stays where it was.
TEST_F(DockContextLoop, AQuitDuringALoopIsPostedAgainAndEndsIt) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    const CPoint bottom(client.CenterPoint().x, client.bottom - 5);
    // In the loop: after a move over the bottom.
    EXPECT_EQ(Drag(Inside(bar), {MoveTo(bottom), Quit(), LeftUp(bottom)}), 7);
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_FALSE(context->results[0]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(::GetCapture(), nullptr);
    // In the set-up: met among the paints that wait.
    frame->Invalidate();
    // The quit now stands before the moves, and Invalidate has left a paint waiting, so the
    // message is met before the loop proper begins.
    EXPECT_EQ(Drag(Inside(bar), {Quit(), MoveTo(bottom), LeftUp(bottom)}), 7);
    ASSERT_EQ(context->results.size(), 2u);
    EXPECT_FALSE(context->results[1]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DockContextLoop, WithoutTheDragWindowTheLoopDrawsOnTheDesktopAndGivesItBack) {
    CTestBar bar(200, 30, RGB(200, 60, 60));
    CTestDockContext* context = Add(bar, 700, L"Tools", AFX_IDW_DOCKBAR_TOP, false);
    // Takes the path without a drag window; the bar must dock just as it does with one.
    context->dragWindow = false;
    const CPoint bottom(client.CenterPoint().x, client.bottom - 5);
    EXPECT_FALSE(Drag(Inside(bar), {MoveTo(bottom), LeftUp(bottom)}, context).has_value());
    ASSERT_EQ(context->results.size(), 1u);
    EXPECT_TRUE(context->results[0]);
    EXPECT_EQ(static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_BOTTOM);
    // The desktop cannot be locked here; the loop drew on its context and gave it back.
    EXPECT_FALSE(context->lockedDuringLoop);
    EXPECT_EQ(context->m_pDC, nullptr);
    EXPECT_FALSE(context->DesktopLocked());
    // Nothing else stays locked: a window of the program can still be locked.
    EXPECT_TRUE(::LockWindowUpdate(frame->m_hWnd));
    ::LockWindowUpdate(nullptr);
}

// Tool-box previews over rows of boxes (B), tool bars (T) and minimised boxes (M).
TEST_F(DockContextLoop, ToolBoxPreviewsANewRowOrAPlaceInARow) {
    CTestBar tools(200, 30, RGB(200, 60, 60));
    CTestBox box1, box2, dragged;
    Add(tools, 700, L"T", AFX_IDW_DOCKBAR_TOP, false);
    Add(box1, 701, L"B1", AFX_IDW_DOCKBAR_TOP, true);
    Add(box2, 702, L"B2", AFX_IDW_DOCKBAR_TOP, true);
    CTestDockContext* context = Add(dragged, 703, L"D", AFX_IDW_DOCKBAR_TOP, true);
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
    // Over a row of boxes the dragged box joins that row. Over tool bars or a minimised box it
    // gets a new row, after them on the top side and before them on the bottom one. A box that
    // shares a row at the start keeps its own sizes there and over the tool bars, and its first
    // decision is no new row; elsewhere the preview has the preferred sizes.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box1.minimized = c.minimiseFirst;
        dragged.horz = CSize(300, 60);
        const bool draggedNamed = std::find(c.rows.begin(), c.rows.end(), &dragged) != c.rows.end();
        // Bars that a case does not name go hidden into rows of their own after the named ones, so
        // the named rows alone make up the layout measured below. A dragged box that is not named
        // waits on the top side instead.
        std::vector<CControlBar*> entries = c.rows;
        for (CControlBar* bar : all) {
            const bool named = std::find(c.rows.begin(), c.rows.end(), bar) != c.rows.end();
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
        for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM})
            if (side != c.side)
                Rows(side, draggedNamed ? std::vector<CControlBar*>{} : std::vector<CControlBar*>{&dragged, nullptr});
        Rows(c.side, entries);
        // Row bands from the laid-out bars: each row as thick as its thickest bar less 2.
        CDockBar& dockBar = *Side(c.side);
        const CRect d = Window(dockBar);
        // Neighbouring rows overlap by 2: with bars 30 and 60 high, rowTop becomes 0, 28, 86 and
        // the middles lie 14 and 28 + 29 = 57 below the side's top. rowTop has one entry more than
        // there are rows; the last is where the rows end.
        std::vector<int> rowTop{0};
        std::vector<int> rowMiddle;
        int t = 0;
        for (CControlBar* bar : c.rows) {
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
        switch (c.where) {
        case OverRow0: steps = {MoveTo(over(0) - CSize(0, dy))}; break;
        case OverRow1: steps = {MoveTo(over(1) - CSize(0, dy))}; break;
        case BelowAll: steps = {MoveTo(CPoint(x, d.bottom + 5) - CSize(0, dy))}; break;
        }
        // Escape ends the drag without docking, so the box stays put while the last preview can
        // still be read through LastFeedback.
        steps.push_back(KeyDown(VK_ESCAPE));
        // One context serves the whole table, so the result of the case before has to go.
        context->results.clear();
        Drag(start, steps);
        ASSERT_EQ(context->results.size(), 1u);
        EXPECT_FALSE(context->results[0]);
        EXPECT_EQ(context->FirstPreviewMadeNewRow(), c.firstNewRow);
        const CRect preview = context->LastFeedback();
        const CSize horz = c.ownSizes ? dragged.horz : dragged.GetPreferredHorzSize();
        const int bandTop = d.top + rowTop[static_cast<size_t>(c.bandRow)];
        // A bandRow equal to the number of rows means after the last one: with three entries in
        // rowTop, bandRow 2 gives a height of 0.
        const int bandHeight = c.bandRow < static_cast<int>(rowTop.size()) - 1
                                   ? rowTop[static_cast<size_t>(c.bandRow) + 1] - rowTop[static_cast<size_t>(c.bandRow)]
                                   : 0;
        // The preview is as thick as the box or the row, whichever is more: a preferred height of
        // 80 over a band of 58 gives 80.
        const int height = std::max(static_cast<int>(horz.cy), bandHeight);
        // On the top side the preview begins where its band does. Past the end, a box that was
        // alone in its row takes that row away with it, so the preview moves up by the box's
        // height less the overlap, 60 - 2 = 58. On the bottom side the lower edge is checked
        // instead.
        if (c.side == AFX_IDW_DOCKBAR_TOP)
            EXPECT_EQ(preview.top, bandTop - (c.where == BelowAll && c.firstNewRow ? dragged.horz.cy - 2 : 0));
        else if (c.newRow)
            EXPECT_EQ(preview.bottom, bandTop);  // ends where the tool bars' row begins
        else
            EXPECT_EQ(preview.bottom, bandTop + bandHeight);
        EXPECT_EQ(preview.Height(), height);
        // A new row spans the dock bar from edge to edge, whereas a place in a row is as wide as
        // the box: 250 preferred or 300 of its own.
        if (c.newRow) {
            EXPECT_EQ(preview.left, d.left);
            EXPECT_EQ(preview.right, d.right);
        } else {
            EXPECT_EQ(preview.Width(), horz.cx);
        }
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

}  // namespace
}  // namespace dock_context_loop_test
