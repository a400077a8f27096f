// The docking tests' frame with three tool boxes in the bottom row and one
// at the left, for the tests of rows, splitters and minimising: boxes whose
// minimum sizes a test sets, and a frame that counts its layouts.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "tests/docking/DragScript.h"
#include "toolboxes/CToolBox.h"

namespace tool_box_frame {

// A box whose minimum sizes a test sets, with the sizing edges and the
// dynamic size every box of the main frame has.
class CRowBox : public CToolBox {
public:
    BOOL Build(CWnd* parent, UINT id, LPCTSTR title) {
        if (!Create(title, parent, id, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
            return FALSE;
        // Asked for its docked size with a length, as the main frame's boxes are.
        SetBarStyle(GetBarStyle() | CBRS_SIZE_DYNAMIC);
        SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
        return TRUE;
    }
    void SetMinimum(CSize horz) { m_minHorzSize = horz; }
    int Length() const { return GetHorzSize().cx; }
    bool dragWindow = true;

protected:
    bool UseDragWindow() const override { return dragWindow && CToolBox::UseDragWindow(); }
};

// A frame that counts its layouts.
class CCountingFrame : public CFrameWnd {
public:
    void RecalcLayout(BOOL bNotify = TRUE) override {
        ++layouts;
        CFrameWnd::RecalcLayout(bNotify);
    }
    int layouts = 0;
};

class ToolBoxFrame : public dock_drag_script::DockContextLoop {
protected:
    CFrameWnd* MakeFrame() override { return new CCountingFrame; }

    void SetUp() override {
        dock_drag_script::DockContextLoop::SetUp();
        const wchar_t* titles[] = {L"First", L"Second", L"Third", L"Left"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(boxes[i].Build(frame, 3000 + i, titles[i]));
            boxes[i].EnableDocking(CBRS_ALIGN_ANY);
            boxes[i].SetMinimum(CSize(100, 60 + 10 * i));
            boxes[i].SetHorzSize(CSize(200, 150));
            boxes[i].SetVertSize(CSize(160, 300));
        }
        for (int i = 0; i < 3; ++i) {
            const CRect before = i == 0 ? CRect() : Window(boxes[i - 1]);
            const CRect at(CPoint(before.right + 5, before.CenterPoint().y), CSize(10, 10));
            frame->DockControlBar(&boxes[i], AFX_IDW_DOCKBAR_BOTTOM, i == 0 ? nullptr : &at);
            frame->RecalcLayout();
        }
        frame->DockControlBar(&boxes[3], AFX_IDW_DOCKBAR_LEFT);
        // Each layout on the way shared the row among the boxes docked so
        // far; from equal lengths it shares it evenly.
        for (int i = 0; i < 3; ++i)
            boxes[i].SetHorzSize(CSize(200, 150));
        frame->RecalcLayout();
        test::PumpMessages();
    }
    void TearDown() override {
        for (CRowBox& box : boxes)
            if (box.GetSafeHwnd())
                box.DestroyWindow();
        dock_drag_script::DockContextLoop::TearDown();
    }

    std::array<int, 3> Lengths() const { return {boxes[0].Length(), boxes[1].Length(), boxes[2].Length()}; }
    int Layouts() const { return static_cast<CCountingFrame*>(frame)->layouts; }
    // The middle of a box's sizing edge (screen coordinates).
    CPoint EdgeCentre(const CToolBox& box, int hitCode) const {
        CRect edge;
        EXPECT_TRUE(box.GetEdgeRect(Window(box), hitCode, edge));
        return edge.CenterPoint();
    }
    // What the frame's bars leave of its client area.
    CRect DocumentArea() const {
        CRect rest;
        frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rest, nullptr, TRUE);
        return rest;
    }
    // The bottom row as laid out: each box's window in the dock bar's client coordinates.
    void ExpectRowFillsTheDockBar() {
        CDockBar* bottom = Side(AFX_IDW_DOCKBAR_BOTTOM);
        CRect dock;
        bottom->GetClientRect(&dock);
        int along = -2;
        for (CRowBox& box : boxes) {
            if (box.GetRowToolBoxes().second < 0 || box.m_pDockBar != bottom)
                continue;
            const CRect place = PlaceOf(box);
            EXPECT_EQ(place.left, along) << "end to end, overlapping by 2";
            EXPECT_EQ(place.Width(), box.Length());
            EXPECT_GE(box.Length(), 100);
            along = place.right - 2;
        }
        EXPECT_EQ(along + 2, dock.right + 2) << "the row ends at the dock bar's end";
    }

    CRowBox boxes[4];
};

}  // namespace tool_box_frame
