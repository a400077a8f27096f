// Rows of a dock bar: where docked bars go and where the layout puts them.
#include "platform/tests/docking/DockingFixture.h"

#include <map>
#include <optional>

namespace dock_rows_test {
namespace {

using docking_test::CTestBar;
using docking_test::DockingFrame;

// One docking: a bar into a side, dropped at a point of the dock bar's client
// area (the bar's top-left there) or without a place.
struct Dock {
    char bar;
    UINT side;
    std::optional<CPoint> at;
};

struct RowCase {
    const char* name;
    std::vector<Dock> docks;
    const char* entries;                  // of the side of the last docking
    std::map<char, CPoint> places;        // top-left in the dock bar's client area
};

class DockRows : public DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        const int lengths[] = {200, 200, 300, 500, 500};
        for (int i = 0; i < 5; ++i) {
            const char name = static_cast<char>('A' + i);
            bars[name] = std::make_unique<CTestBar>(lengths[i], 30, RGB(40 * i, 100, 200));
            // Hidden until docked: a bar standing in the frame itself takes a side of it.
            ASSERT_TRUE(bars[name]->Create(frame, 100 + i, CString(name), CBRS_TOP));
        }
    }
    void Reset() {
        for (auto& [name, bar] : bars) {
            if (CDockBar* dockBar = bar->m_pDockBar)
                dockBar->RemoveControlBar(bar.get());
            bar->SetParent(frame);
            bar->ShowWindow(SW_HIDE);
        }
    }
    void Run(const Dock& dock) {
        CTestBar& bar = *bars.at(dock.bar);
        CDockBar* side = Side(dock.side);
        bar.ShowWindow(SW_SHOW);
        if (!dock.at) {
            frame->DockControlBar(&bar, side);
            return;
        }
        const bool horizontal = dock.side == AFX_IDW_DOCKBAR_TOP || dock.side == AFX_IDW_DOCKBAR_BOTTOM;
        CRect drop(*dock.at, bar.CalcFixedLayout(FALSE, horizontal));
        side->ClientToScreen(&drop);
        frame->DockControlBar(&bar, side, &drop);
    }

    std::map<char, std::unique_ptr<CTestBar>> bars;
};

TEST_F(DockRows, RowsAndRowEndsFollowWhereBarsAreDropped) {
    constexpr UINT top = AFX_IDW_DOCKBAR_TOP, left = AFX_IDW_DOCKBAR_LEFT;
    const RowCase cases[] = {
        {"each bar without a place opens a last row",
         {{'A', top, {}}, {'B', top, {}}},
         "| A | B |",
         {{'A', {-2, -2}}, {'B', {-2, 26}}}},
        {"one pixel right of a bar: after it in its row",
         {{'A', top, {}}, {'B', top, CPoint(-1, -2)}},
         "| A B |",
         {{'A', {-2, -2}}, {'B', {196, -2}}}},
        {"further right: the bar keeps its place",
         {{'A', top, {}}, {'B', top, CPoint(400, 0)}},
         "| A B |",
         {{'A', {-2, -2}}, {'B', {400, -2}}}},
        {"between two bars of the row: between them",
         {{'A', top, {}}, {'B', top, CPoint(500, 0)}, {'C', top, CPoint(200, 0)}},
         "| A C B |",
         {{'A', {-2, -2}}, {'C', {200, -2}}, {'B', {500, -2}}}},
        {"overlapping the bar before: pushed after it",
         {{'A', top, {}}, {'C', top, CPoint(100, 0)}},
         "| A C |",
         {{'A', {-2, -2}}, {'C', {196, -2}}}},
        {"below the last row: a new last row, the bar keeping its place along it",
         {{'A', top, {}}, {'B', top, CPoint(30, 40)}},
         "| A | B |",
         {{'A', {-2, -2}}, {'B', {30, 26}}}},
        {"above the first row: a new first row",
         {{'A', top, {}}, {'B', top, CPoint(0, -40)}},
         "| B | A |",
         {{'B', {0, -2}}, {'A', {-2, 26}}}},
        // The frame's client area is 744 pixels wide: rows end there, bars
        // reaching 2 pixels further.
        {"past the row's end: the bar moves back to end there",
         {{'A', top, {}}, {'D', top, CPoint(1000, 0)}},
         "| A D |",
         {{'A', {-2, -2}}, {'D', {246, -2}}}},
        {"a bar that still starts past the end opens a row of its own",
         {{'A', top, {}}, {'D', top, CPoint(300, 0)}, {'E', top, CPoint(900, 0)}},
         "| A D | E |",
         {{'A', {-2, -2}}, {'D', {246, -2}}, {'E', {-2, 26}}}},
        {"upright rows of the left side",
         {{'A', left, {}}, {'B', left, CPoint(0, 300)}, {'C', left, {}}},
         "| A B | C |",
         {{'A', {-2, -2}}, {'B', {-2, 300}}, {'C', {26, -2}}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT})
            ASSERT_EQ(Entries(*Side(id)), "|");
        for (const Dock& dock : c.docks)
            Run(dock);
        frame->RecalcLayout();
        EXPECT_EQ(Entries(*Side(c.docks.back().side)), c.entries);
        for (const auto& [name, at] : c.places) {
            EXPECT_EQ(bars.at(name)->m_pDockBar, Side(c.docks.back().side)) << name;
            EXPECT_EQ(PlaceOf(*bars.at(name)).TopLeft(), at) << name;
        }
    }
}

TEST_F(DockRows, ABarMovedOnePixelRightOfItsNeighbourIsLaidOutAfterItInItsRow) {
    // As a program puts a bar beside another: dock it, move its entry after
    // the neighbour's, and put it one pixel right of the neighbour.
    CTestBar& a = *bars.at('A');
    CTestBar& b = *bars.at('B');
    CDockBar* top = Side(AFX_IDW_DOCKBAR_TOP);
    a.ShowWindow(SW_SHOW);
    b.ShowWindow(SW_SHOW);
    frame->DockControlBar(&a, top);
    frame->DockControlBar(&b, top);
    ASSERT_EQ(Entries(*top), "| A | B |");
    top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 2, 2);
    top->m_arrBars.InsertAt(top->FindBar(&a) + 1, &b);
    CRect beside = PlaceOf(a);
    beside.OffsetRect(1, 0);
    b.MoveWindow(&beside);
    frame->RecalcLayout();
    EXPECT_EQ(Entries(*top), "| A B |");
    EXPECT_EQ(PlaceOf(b), CRect(196, -2, 396, 28));
    // The dock bar is one row thick: the row less the overlap, and its border.
    CRect dockBar;
    top->GetWindowRect(&dockBar);
    EXPECT_EQ(dockBar.Height(), 30 - 4 + 2);
}

TEST_F(DockRows, SidesTakeTheFrameInTheirOrderAndTheViewGetsWhatIsLeft) {
    CTestBar& a = *bars.at('A');
    CTestBar& b = *bars.at('B');
    CTestBar& c = *bars.at('C');
    for (CTestBar* bar : {&a, &b, &c})
        bar->ShowWindow(SW_SHOW);
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    frame->DockControlBar(&b, AFX_IDW_DOCKBAR_LEFT);
    frame->DockControlBar(&c, AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    auto inFrame = [&](UINT id) {
        CRect r;
        Side(id)->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(inFrame(AFX_IDW_DOCKBAR_TOP), CRect(0, 0, client.right, 28));
    EXPECT_EQ(inFrame(AFX_IDW_DOCKBAR_BOTTOM), CRect(0, client.bottom - 28, client.right, client.bottom));
    EXPECT_EQ(inFrame(AFX_IDW_DOCKBAR_LEFT), CRect(0, 28, 28, client.bottom - 28));
    EXPECT_EQ(inFrame(AFX_IDW_DOCKBAR_RIGHT).Width(), 0);
    // Each was laid out in what the sides before it left of the client area.
    EXPECT_EQ(Side(AFX_IDW_DOCKBAR_TOP)->m_rectLayout, client);
    EXPECT_EQ(Side(AFX_IDW_DOCKBAR_LEFT)->m_rectLayout, CRect(0, 28, client.right, client.bottom - 28));
    // What the dock bars leave, as a query of the layout sees it.
    CRect left;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &left);
    EXPECT_EQ(left, CRect(28, 28, client.right, client.bottom - 28));
    // A bar docked at a side is in the frame's list and found by its id.
    EXPECT_EQ(frame->GetControlBar(102), &c);
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT), Side(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(frame->m_listControlBars.GetCount(), 4 + 5);
    EXPECT_FALSE(a.IsFloating());
    EXPECT_EQ(a.GetDockingFrame(), frame);
    EXPECT_EQ(a.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
    EXPECT_EQ(b.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
}

}  // namespace
}  // namespace dock_rows_test
