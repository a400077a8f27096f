// The main frame's tool-box rows: Reset Defaults on frames of several widths
// gives rows that end at the frame's edge with no box below its minimum, and
// a splitter dragged in the bottom row moves the boxes' lengths, as drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "app/CMainFrame.h"
#include "app/services/ToolBoxAccess.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "resources/resource.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/app/docking/DragScript.h"
#include "tests/support/PumpMessages.h"

namespace main_frame_tool_box_rows_test {
namespace {

// A box with the minimum sizes of the program's box of its id (horizontal, vertical).
class CSizedBox : public CToolBox {
public:
    CSizedBox(CSize horz, CSize vert) {
        m_minHorzSize = horz;
        m_minVertSize = vert;
    }
    BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style) override {
        if (!CToolBox::Create(title, parent, id, style))
            return FALSE;
        SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
        return TRUE;
    }
    CSize MinHorz() const { return m_minHorzSize; }
    CSize MinVert() const { return m_minVertSize; }
};

std::unique_ptr<CToolBox> MakeSizedBox(int id) {
    switch (id) {
    case kFlagsToolBox: return std::make_unique<CSizedBox>(CSize(100, 100), CSize(100, 120));
    case kMeasureToolBox: return std::make_unique<CSizedBox>(CSize(180, 160), CSize(180, 140));
    case kPropertiesToolBox: return std::make_unique<CSizedBox>(CSize(240, 200), CSize(240, 200));
    case kVideoToolBox: return std::make_unique<CSizedBox>(CSize(180, 160), CSize(180, 140));
    case kSignalsToolBox: return std::make_unique<CSizedBox>(CSize(120, 160), CSize(120, 140));
    default: return std::make_unique<CSizedBox>(CSize(33, 34), CSize(35, 32));
    }
}

CRect WindowOf(const CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

constexpr int kBottomRow[] = {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox};

class MainFrameToolBoxRows : public ::testing::Test {
protected:
    void SetUp() override { m_previousMaker = CMainFrame::SetToolBoxMaker(MakeSizedBox); }
    void TearDown() override { CMainFrame::SetToolBoxMaker(std::move(m_previousMaker)); }

    static int RunWith(const std::function<void(CMainFrame*)>& script) {
        app_test::CScriptedProgram program;
        program.script = [&](CMainFrame* frame) {
            frame->ShowWindow(SW_RESTORE);
            test::PumpMessages();
            script(frame);
        };
        return app_test::RunProgram();
    }
    static void ResetAt(CMainFrame* frame, CSize size) {
        frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        test::PumpMessages();
    }
    // The frame's idle time: the layout that waits.
    static void Idle(CMainFrame* frame) {
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        test::PumpMessages();
    }
    static CSizedBox& Box(CMainFrame* frame, int id) { return *static_cast<CSizedBox*>(frame->GetBox(id)); }
    // The bottom row laid out end to end from 2 pixels before the dock bar
    // to 2 pixels past it, each box's window as long as its length and not
    // below its minimum.
    static void ExpectBottomRowFillsTheFrame(CMainFrame* frame) {
        CDockBar* bottom = Box(frame, kPropertiesToolBox).m_pDockBar;
        ASSERT_NE(bottom, nullptr);
        CRect dock;
        bottom->GetClientRect(&dock);
        int along = -2;
        for (int id : kBottomRow) {
            SCOPED_TRACE(id);
            CSizedBox& box = Box(frame, id);
            ASSERT_EQ(box.m_pDockBar, bottom);
            CRect place = WindowOf(box);
            bottom->ScreenToClient(&place);
            EXPECT_EQ(place.left, along);
            EXPECT_EQ(place.Width(), box.GetHorzSize().cx);
            EXPECT_GE(box.GetHorzSize().cx, box.MinHorz().cx) << "not below its minimum";
            along = place.right - 2;
        }
        EXPECT_EQ(along + 2, dock.right + 2) << "the row ends at the frame's edge";
    }

    CMainFrame::ToolBoxMaker m_previousMaker;
};

TEST_F(MainFrameToolBoxRows, ResetDefaultsFillsTheBottomRowWhateverTheFramesWidth) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  for (CSize size : {CSize(1800, 900), CSize(1280, 800)}) {
                      SCOPED_TRACE(size.cx);
                      ResetAt(frame, size);
                      ExpectBottomRowFillsTheFrame(frame);
                      // The lengths Reset Defaults gives, as the boxes' preferred ones.
                      const int w = WindowOf(*frame).Width();
                      EXPECT_EQ(Box(frame, kFlagsToolBox).GetPreferredHorzSize().cx, w * 4 / 9);
                      EXPECT_EQ(Box(frame, kMeasureToolBox).GetPreferredHorzSize().cx, w / 9);
                      CSizedBox& signals = Box(frame, kSignalsToolBox);
                      EXPECT_EQ(WindowOf(signals).Height(), WindowOf(*signals.m_pDockBar).Height());
                      EXPECT_EQ(WindowOf(signals).Width(), w / 5);
                      // The next layout changes nothing.
                      const CRect measure = WindowOf(Box(frame, kMeasureToolBox));
                      frame->RecalcLayout();
                      EXPECT_EQ(WindowOf(Box(frame, kMeasureToolBox)), measure);
                  }
                  // At 1280 the Measure box's w / 9 is below its minimum: it has its minimum.
                  EXPECT_EQ(Box(frame, kMeasureToolBox).GetHorzSize().cx, 180);
              }),
              0);
}

TEST_F(MainFrameToolBoxRows, PictureOfTheBottomRowAfterASplitterDrag) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ResetAt(frame, CSize(1280, 800));
                  Idle(frame);
                  CSizedBox& properties = Box(frame, kPropertiesToolBox);
                  CSizedBox& flags = Box(frame, kFlagsToolBox);
                  const int propertiesBefore = properties.GetHorzSize().cx;
                  const int flagsBefore = flags.GetHorzSize().cx;
                  // The edge between Properties and Flags, 60 pixels to the right.
                  CRect edge;
                  ASSERT_TRUE(properties.GetEdgeRect(WindowOf(properties), HTRIGHT, edge));
                  const CPoint from = edge.CenterPoint();
                  DWORD clock = 500000;
                  using namespace dock_drag_script;
                  RunDrag(from, {MoveTo(from + CPoint(30, 0)), MoveTo(from + CPoint(60, 0)),
                                 LeftUp(from + CPoint(60, 0))},
                          clock);
                  Idle(frame);
                  EXPECT_EQ(properties.GetHorzSize().cx, propertiesBefore + 60);
                  EXPECT_EQ(flags.GetHorzSize().cx, flagsBefore - 60);
                  ExpectBottomRowFillsTheFrame(frame);

                  frame->SetFocus();
                  ::RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                  test::PumpMessages();
                  docking_test::ScreenPicture picture(*frame);
                  picture.Save("main-frame-row-after-splitter.png");
                  // The edges where the lengths put them: between the boxes
                  // and along the row's top, in the edge fill.
                  const COLORREF edgeFill =
                      GraphEx_IsThemeActive() ? GraphEx_GetAccentPanelColor() : ::GetSysColor(COLOR_BTNFACE);
                  CPoint origin(0, 0);
                  properties.m_pDockBar->ClientToScreen(&origin);
                  const int y = WindowOf(properties).CenterPoint().y;
                  int left = origin.x - 2;
                  for (int id : kBottomRow) {
                      SCOPED_TRACE(id);
                      const CSizedBox& box = Box(frame, id);
                      const int right = left + box.GetHorzSize().cx;
                      if (id != kMeasureToolBox)
                          EXPECT_EQ(picture.Pixel(CPoint(right - 3, y)), edgeFill) << "its right edge";
                      if (id != kPropertiesToolBox)
                          EXPECT_EQ(picture.Pixel(CPoint(left + 3, y)), edgeFill) << "its left edge";
                      EXPECT_EQ(picture.Pixel(CPoint((left + right) / 2, WindowOf(box).top + 2)), edgeFill)
                          << "the row's inner edge";
                      left = right - 2;
                  }
              }),
              0);
}

}  // namespace
}  // namespace main_frame_tool_box_rows_test
