// The main frame's tool-box rows: Reset Defaults on frames of several widths
// gives rows that end at the frame's edge with no box below its minimum, and
// a splitter dragged in the bottom row moves the boxes' lengths, as drawn.
// Minimised boxes: F11 and Shift+F11, strips in the left dock bar as drawn,
// and sizes and minimised boxes kept from one start to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "app/CMainFrame.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/app/DefaultLayoutChecks.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/docking/DragScript.h"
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
                      const auto preferred = [&](int id) { return Box(frame, id).GetPreferredHorzSize().cx; };
                      if (size.cx == 1800) {
                          EXPECT_EQ(preferred(kFlagsToolBox), w * 4 / 9);
                          EXPECT_EQ(preferred(kMeasureToolBox), w / 9);
                      } else {
                          // The Measure box's ninth (142) is below its minimum:
                          // it keeps its minimum, and the others give way in
                          // the proportions of their shares, so that the row
                          // holds every box at the length given.
                          EXPECT_EQ(preferred(kMeasureToolBox), 180);
                          EXPECT_NEAR(preferred(kFlagsToolBox), 2 * preferred(kPropertiesToolBox), 2);
                          EXPECT_NEAR(preferred(kVideoToolBox), preferred(kPropertiesToolBox), 1);
                          for (int id : kBottomRow)
                              EXPECT_EQ(Box(frame, id).GetHorzSize().cx, preferred(id)) << id;
                      }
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

class MainFrameToolBoxStates : public MainFrameToolBoxRows {};

// What a command's update handler says of it.
class CEnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on != FALSE;
    }
    bool enabled = false;
};

bool IsEnabled(CMainFrame* frame, UINT command) {
    CEnableProbe probe;
    probe.m_nID = command;
    probe.DoUpdate(frame, TRUE);
    return probe.enabled;
}

std::vector<int> MinimizedBoxes(CMainFrame* frame) {
    std::vector<int> ids;
    for (int id = kFlagsToolBox; id <= kSignalsToolBox; ++id)
        if (frame->GetBox(id)->IsMinimized())
            ids.push_back(id);
    return ids;
}

TEST_F(MainFrameToolBoxStates, F11MinimisesAndShiftF11RestoresTheVisibleBoxes) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ResetAt(frame, CSize(1280, 800));
                  Idle(frame);
                  EXPECT_TRUE(IsEnabled(frame, ID_MINIMIZE_ALL_TOOLBOXES));
                  EXPECT_TRUE(IsEnabled(frame, ID_RESTORE_ALL_TOOLBOXES));
                  auto press = [&](bool shift) {
                      frame->SetFocus();
                      if (shift)
                          platform::SimulateKey(VK_SHIFT, true);
                      platform::SimulateKey(VK_F11, true);
                      platform::SimulateKey(VK_F11, false);
                      if (shift)
                          platform::SimulateKey(VK_SHIFT, false);
                      // As the program's message loop: the frame's accelerators first.
                      test::PumpMessages([](MSG& msg) { return AfxGetThread()->PreTranslateMessage(&msg); });
                      Idle(frame);
                  };
                  press(false);
                  EXPECT_EQ(MinimizedBoxes(frame), (std::vector<int>{kFlagsToolBox, kMeasureToolBox,
                                                                     kPropertiesToolBox, kVideoToolBox,
                                                                     kSignalsToolBox}))
                      << "the hidden floating Flag Description box is left alone";
                  press(true);
                  EXPECT_TRUE(MinimizedBoxes(frame).empty());
                  ExpectBottomRowFillsTheFrame(frame);
                  // Nothing visible in a dock bar: both are disabled.
                  for (int id : kBottomRow)
                      frame->ShowControlBar(frame->GetBox(id), FALSE, FALSE);
                  frame->ShowControlBar(frame->GetBox(kSignalsToolBox), FALSE, FALSE);
                  EXPECT_FALSE(IsEnabled(frame, ID_MINIMIZE_ALL_TOOLBOXES));
                  EXPECT_FALSE(IsEnabled(frame, ID_RESTORE_ALL_TOOLBOXES));
              }),
              0);
}

TEST_F(MainFrameToolBoxStates, SizesAndMinimisedBoxesComeBackAtTheNextStart) {
    struct Seen {
        std::vector<int> minimized;
        std::vector<CRect> windows;  // the six boxes'
        std::vector<CSize> preferred;
    };
    auto look = [](CMainFrame* frame) {
        Seen seen;
        seen.minimized = MinimizedBoxes(frame);
        for (int id = kFlagsToolBox; id <= kSignalsToolBox; ++id) {
            seen.windows.push_back(WindowOf(*frame->GetBox(id)));
            seen.preferred.push_back(frame->GetBox(id)->GetPreferredHorzSize());
        }
        return seen;
    };
    Seen before;
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // A frame the screen holds: its placement comes back as it is.
                  ResetAt(frame, CSize(780, 580));
                  Idle(frame);
                  // A splitter, then the Video box minimised, then the Signals box.
                  CSizedBox& flags = Box(frame, kFlagsToolBox);
                  CRect edge;
                  ASSERT_TRUE(flags.GetEdgeRect(WindowOf(flags), HTLEFT, edge));
                  DWORD clock = 700000;
                  using namespace dock_drag_script;
                  const CPoint from = edge.CenterPoint();
                  RunDrag(from, {MoveTo(from + CPoint(-20, 0)), LeftUp(from + CPoint(-20, 0))}, clock);
                  Idle(frame);
                  frame->GetBox(kVideoToolBox)->Minimize();
                  frame->GetBox(kSignalsToolBox)->Minimize();
                  frame->RecalcLayout();
                  Idle(frame);
                  before = look(frame);
              }),
              0);
    EXPECT_EQ(before.minimized, (std::vector<int>{kVideoToolBox, kSignalsToolBox}));
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ASSERT_EQ(WindowOf(*frame).Size(), CSize(780, 580));
                  frame->RecalcLayout();
                  Idle(frame);
                  const Seen after = look(frame);
                  EXPECT_EQ(after.minimized, before.minimized);
                  // The preferred sizes, those below a box's minimum (Reset Defaults' on a small frame) raised to it.
                  for (int id = kFlagsToolBox; id <= kSignalsToolBox; ++id) {
                      const CSize was = before.preferred[id - kFlagsToolBox], least = Box(frame, id).MinHorz();
                      EXPECT_EQ(after.preferred[id - kFlagsToolBox],
                                CSize(std::max(was.cx, least.cx), std::max(was.cy, least.cy)))
                          << id;
                  }
                  for (int id : {kPropertiesToolBox, kFlagsToolBox, kMeasureToolBox, kVideoToolBox, kSignalsToolBox}) {
                      const CRect& a = after.windows[id - kFlagsToolBox];
                      const CRect& b = before.windows[id - kFlagsToolBox];
                      EXPECT_TRUE(::EqualRect(&a, &b)) << id << ": " << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                          << " was " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
                  }
              }),
              0);
}

TEST_F(MainFrameToolBoxStates, AMinimisedFlagDescriptionBoxFloatsWithItsClientArea) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ResetAt(frame, CSize(1280, 800));
                  CToolBox* description = frame->GetBox(kFlagDescriptionToolBox);
                  frame->DockControlBar(description, AFX_IDW_DOCKBAR_BOTTOM);
                  frame->ShowControlBar(description, TRUE, FALSE);
                  frame->RecalcLayout();
                  description->Minimize();
                  Idle(frame);
                  ASSERT_TRUE(description->IsMinimized());
                  frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
                  Idle(frame);
                  EXPECT_TRUE(description->IsFloating());
                  EXPECT_FALSE(description->IsMinimized());
                  frame->ShowToolBox(frame, kFlagDescriptionToolBox, false);
                  Idle(frame);
                  CRect client;
                  description->GetClientRect(&client);
                  EXPECT_GT(client.Height(), 0);
                  EXPECT_EQ(CWnd::GetFocus(), description) << "it takes the focus";
                  CDockBar* bottom = Box(frame, kPropertiesToolBox).m_pDockBar;
                  for (INT_PTR i = 0; i < bottom->m_arrBars.GetSize(); ++i)
                      EXPECT_NE(bottom->m_arrBars[i], static_cast<void*>(description)) << "it left the dock bar";
              }),
              0);
}

TEST_F(MainFrameToolBoxStates, PictureOfTwoBoxesMinimisedInTheLeftDockBar) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ResetAt(frame, CSize(1280, 800));
                  CToolBox* properties = frame->GetBox(kPropertiesToolBox);
                  CToolBox* signals = frame->GetBox(kSignalsToolBox);
                  frame->DockControlBar(properties, AFX_IDW_DOCKBAR_LEFT);
                  frame->RecalcLayout();
                  signals->Minimize();
                  properties->Minimize();
                  frame->RecalcLayout();
                  Idle(frame);
                  frame->SetFocus();
                  ::RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                  test::PumpMessages();
                  docking_test::ScreenPicture picture(*frame);
                  picture.Save("main-frame-minimised-left.png");

                  const int caption = signals->GetCaptionHeight();
                  const CRect first = WindowOf(*signals), second = WindowOf(*properties);
                  EXPECT_EQ(first.Size(), CSize(caption + 8, 6 * caption)) << "a strip";
                  EXPECT_EQ(second.Size(), first.Size());
                  EXPECT_EQ(second.left, first.left) << "one row";
                  EXPECT_EQ(second.top, first.bottom - 2) << "one below the other";
                  // The caption fill, as the Flags box's (not active) caption shows it.
                  CToolBox* flags = frame->GetBox(kFlagsToolBox);
                  CRect flagsClient;
                  flags->GetClientRect(&flagsClient);
                  flags->ClientToScreen(&flagsClient);
                  const COLORREF fill = picture.Pixel(CPoint(flagsClient.left + 1, flagsClient.top - 6));
                  for (const CToolBox* box : {signals, properties}) {
                      SCOPED_TRACE(box->GetDlgCtrlID());
                      const CRect strip = WindowOf(*box);
                      const CRect close = box->GetCloseButtonRect() + strip.TopLeft();
                      const CRect minimise = box->GetMinimizeButtonRect() + strip.TopLeft();
                      EXPECT_EQ(minimise.left, close.left) << "the buttons stacked";
                      EXPECT_EQ(minimise.top, close.bottom + 2);
                      // The strip is the caption fill across its width, less its borders.
                      EXPECT_EQ(picture.Pixel(CPoint(strip.left + 6, strip.bottom - 8)), fill);
                      EXPECT_EQ(picture.Pixel(CPoint(strip.right - 7, strip.bottom - 8)), fill);
                      EXPECT_NE(picture.Pixel(CPoint(strip.right + 3, strip.bottom - 8)), fill) << "and no wider";
                      // The title runs upwards: what is drawn below the buttons is taller than wide.
                      CRect title(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
                      for (int y = minimise.bottom + 8; y < strip.bottom - 4; ++y)
                          for (int x = strip.left + 5; x < strip.right - 5; ++x)
                              if (picture.Pixel(CPoint(x, y)) != fill) {
                                  title.left = std::min<LONG>(title.left, x);
                                  title.right = std::max<LONG>(title.right, x + 1);
                                  title.top = std::min<LONG>(title.top, y);
                                  title.bottom = std::max<LONG>(title.bottom, y + 1);
                              }
                      ASSERT_LT(title.left, title.right) << "a title is drawn";
                      EXPECT_GT(title.Height(), 3 * title.Width());
                      EXPECT_LE(title.Width(), caption);
                      // Something is drawn in each button.
                      for (const CRect& button : {close, minimise}) {
                          bool drawn = false;
                          for (int y = button.top; y < button.bottom && !drawn; ++y)
                              for (int x = button.left; x < button.right && !drawn; ++x)
                                  drawn = picture.Pixel(CPoint(x, y)) != fill;
                          EXPECT_TRUE(drawn);
                      }
                  }
              }),
              0);
}

// The program's own boxes, laid out by default on the frame's restored size
// and then shown larger, as a maximised window: what the narrow bottom row
// took from the Flags box comes back to it first, and every box holds its
// texts; the Signals box is a fifth of the frame, or as wide as its headings
// need.
TEST(MainFrameDefaultLayout, HoldsTheBoxesTextsOnceTheFrameIsMaximised) {
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame* frame) {
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, 0, 0, 960, 600, SWP_NOZORDER);
        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        test::PumpMessages();
        CToolBox* signals = frame->GetBox(kSignalsToolBox);
        EXPECT_EQ(WindowOf(*signals).Width(), std::max<int>(960 / 5, signals->ContentSize(AFX_IDW_DOCKBAR_LEFT).cx));
        CToolBox* flags = frame->GetBox(kFlagsToolBox);
        const int preferred = flags->GetPreferredHorzSize().cx;
        EXPECT_LT(flags->GetHorzSize().cx, preferred) << "the restored frame's row squeezes it";
        app_test::ExpectVideoListWhole(frame);

        frame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        test::PumpMessages();
        EXPECT_GE(flags->GetHorzSize().cx, preferred);
        app_test::ExpectDefaultLayoutHoldsItsTexts(frame);
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

// Reset Defaults gives what the first start gives. On a frame wide enough
// for them, the boxes hold their texts with nothing left for the row to
// share; in a maximised frame, the layout made for the frame's restored size,
// which the maximised frame then widens, whatever a splitter did meanwhile.
TEST(MainFrameDefaultLayout, ResetDefaultsGivesTheFirstStartsLayoutAlsoInAMaximisedFrame) {
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame* frame) {
        const auto idle = [&] {
            frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            test::PumpMessages();
        };
        constexpr int kRow[] = {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox};
        const auto windows = [&] {
            std::vector<CRect> rects;
            for (int id : kRow)
                rects.push_back(WindowOf(*frame->GetBox(id)));
            rects.push_back(WindowOf(*frame->GetBox(kSignalsToolBox)));
            return rects;
        };
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        idle();
        app_test::ExpectDefaultLayoutHoldsItsTexts(frame);
        for (int id : kRow)
            EXPECT_EQ(frame->GetBox(id)->GetHorzSize(), frame->GetBox(id)->GetPreferredHorzSize()) << id;

        // The first start on a restored frame smaller than the screen, then maximised.
        frame->SetWindowPos(nullptr, 0, 0, 760, 520, SWP_NOZORDER);
        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        test::PumpMessages();
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        idle();
        ASSERT_TRUE(frame->IsZoomed());
        ASSERT_GT(WindowOf(*frame).Width(), 760);
        const std::vector<CRect> firstStart = windows();
        CToolBox* flags = frame->GetBox(kFlagsToolBox);
        CRect edge;
        ASSERT_TRUE(flags->GetEdgeRect(WindowOf(*flags), HTRIGHT, edge));
        DWORD clock = 900000;
        using namespace dock_drag_script;
        const CPoint from = edge.CenterPoint();
        RunDrag(from, {MoveTo(from + CPoint(-30, 0)), LeftUp(from + CPoint(-30, 0))}, clock);
        idle();
        ASSERT_NE(windows(), firstStart) << "the splitter between the Flags and Video boxes moved";
        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        idle();
        EXPECT_EQ(windows(), firstStart);
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace main_frame_tool_box_rows_test
