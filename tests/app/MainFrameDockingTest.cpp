// The main frame's docking from start to close: the tool bars in the top
// row, the layout saved at close and brought back at the next start, saved
// layouts that do not fit the frame, the reset and show/hide commands, one
// bar docked after another on every side, and the frame's picture in the
// themed and the classic look.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/DisabledBtnFilter.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/win32/module.h"
#include "resources/resource.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/PumpMessages.h"

namespace main_frame_docking_test {
namespace {

// Starts the program anew for each script, which docks, floats, hides and measures the real tool
// bars. RunWith passes the script on and returns the program's exit code; what a frame saves at
// its close is then seen by the next run, or between runs through Probe. SideOf, with 0 for a bar
// that has no dock bar, NextInRow and WindowOf turn the state of the bars into values to compare.
// After a docking change the scripts call RecalcLayout before they measure windows. The last test
// forces a repaint and reads pixels from a picture of the screen.
UINT SideOf(const CControlBar& bar) {
    return bar.m_pDockBar ? static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()) : 0;
}

// In screen coordinates, so bars, frames and picture pixels can be compared whatever their parent
// windows are.
CRect WindowOf(const CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

// Whether second stands right after first in the same row of their dock bar.
bool NextInRow(const CControlBar& first, const CControlBar& second) {
    CDockBar* dockBar = first.m_pDockBar;
    if (!dockBar || dockBar != second.m_pDockBar)
        return false;
    const int at = dockBar->FindBar(const_cast<CControlBar*>(&first));
    // A dock bar's array separates its rows with null entries and starts with one: null, Zoom,
    // Mark, null for one row of two. A bar therefore stands at 1 or later, and at > 0 also turns
    // away the -1 for a bar not found. If the row ends after first, the next entry is null and
    // equals no bar.
    return at > 0 && at + 1 < dockBar->m_arrBars.GetSize() && dockBar->m_arrBars[at + 1] == &second;
}

// A failed ASSERT ends the script but not the program, so the exit code can be 0 although the test
// has failed; the two are checked independently.
int RunWith(const std::function<void(CMainFrame*)>& script) {
    app_test::CScriptedProgram program;
    program.script = script;
    return app_test::RunProgram();
}

CWinApp& Probe() {
    // Made once, at the first call, and kept until the process ends. Name and registry key have to
    // be those of the program, or the reads would look in another branch. The tests use it outside
    // the runs, when no frame is open.
    static CWinApp* probe = [] {
        auto* app = new CWinApp(L"Orvalen viewer");
        app->SetRegistryKey(L"Vantreol");
        return app;
    }();
    return *probe;
}

TEST(MainFrameDocking, TheLayoutIsSavedAtCloseAndComesBackAtTheNextStart) {
    // Declared outside both scripts because it carries the position from the first run to the
    // second.
    CPoint floatingAt;
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ASSERT_TRUE(frame->IsDockStateLoaded());
                  // The first start: both tool bars in the top row, Zoom first.
                  EXPECT_EQ(SideOf(frame->m_zoomBar), AFX_IDW_DOCKBAR_TOP);
                  EXPECT_TRUE(NextInRow(frame->m_zoomBar, frame->m_markBar));
                  EXPECT_EQ(WindowOf(frame->m_zoomBar).top, WindowOf(frame->m_markBar).top);
                  frame->DockControlBar(&frame->m_zoomBar, AFX_IDW_DOCKBAR_LEFT);
                  // One bar docked on another side and one floating, so both kinds of place have
                  // to come back.
                  frame->FloatControlBar(&frame->m_markBar, CPoint(300, 260));
                  frame->RecalcLayout();
                  test::PumpMessages();
                  // The corner is read from the window after the layout has settled, not taken
                  // from the point passed in, so the next run is compared with where the window
                  // really stood.
                  floatingAt = WindowOf(*frame->m_markBar.GetDockingFrame()).TopLeft();
              }),
              0);
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  EXPECT_EQ(SideOf(frame->m_zoomBar), AFX_IDW_DOCKBAR_LEFT);
                  ASSERT_TRUE(frame->m_markBar.IsFloating());
                  EXPECT_EQ(WindowOf(*frame->m_markBar.GetDockingFrame()).TopLeft(), floatingAt);
                  EXPECT_TRUE(frame->m_markBar.IsWindowVisible());
              }),
              0);
    // The size of the screen is saved along with the layout, here read back after both runs have
    // ended.
    EXPECT_EQ(Probe().GetProfileInt(L"ControlBarState-Summary", L"ScreenCX", 0), ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(Probe().GetProfileInt(L"ControlBarState-Summary", L"ScreenCY", 0), ::GetSystemMetrics(SM_CYSCREEN));
}

TEST(MainFrameDocking, SavedLayoutsThatDoNotFitTheFrameAreRefusedBeforeAnythingIsLoaded) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // change damages a fresh copy of the frame's state before it is saved, and valid
                  // is the verdict expected for it.
                  struct Case {
                      const char* name;
                      std::function<void(CDockState&)> change;
                      bool valid;
                  };
                  // Gives the index of the first record with that ID, or -1. The callers use the
                  // result as an index without asking, so they may pass just IDs that the state
                  // has, such as the status bar's and the top dock bar's.
                  auto plainRecord = [](CDockState& s, UINT id) -> INT_PTR {
                      for (INT_PTR i = 0; i < s.m_arrBarInfo.GetSize(); ++i)
                          if (s.m_arrBarInfo[i]->m_nBarID == id)
                              return i;
                      return -1;
                  };
                  auto topDockBar = [&](CDockState& s) { return s.m_arrBarInfo[plainRecord(s, AFX_IDW_DOCKBAR_TOP)]; };
                  // A dock bar's record lists its bars as ID numbers stored in pointer-sized
                  // entries, hence the casts in both directions. No entry is ever followed as a
                  // pointer.
                  auto setEntry = [&](CDockState& s, UINT from, UINT to) {
                      CControlBarInfo* top = topDockBar(s);
                      for (INT_PTR i = 0; i < top->m_arrBarID.GetSize(); ++i)
                          if (reinterpret_cast<UINT_PTR>(top->m_arrBarID[i]) == from)
                              top->m_arrBarID[i] = reinterpret_cast<void*>(static_cast<UINT_PTR>(to));
                  };
                  const Case cases[] = {
                      {"as saved", [](CDockState&) {}, true},
                      {"a docked bar that is missing", [&](CDockState& s) { setEntry(s, IDR_MARK_TOOLBAR, 0xE8F0); },
                       false},
                      {"a missing bar's kept place",
                       [&](CDockState& s) { topDockBar(s)->m_arrBarID.Add(reinterpret_cast<void*>(0x1E8F0)); }, false},
                      {"a known bar's kept place",
                       [&](CDockState& s) {
                           // The added 0x10000 marks a place kept for a bar that is not docked
                           // there, and the low word is the bar's ID. The 0x1E8F0 of the case
                           // above is the same for 0xE8F0, which belongs to no bar of the frame,
                           // so that one is refused and this one is not.
                           topDockBar(s)->m_arrBarID.Add(reinterpret_cast<void*>(0x10000 + IDR_MARK_TOOLBAR));
                       },
                       true},
                      {"one plain bar fewer",
                       [&](CDockState& s) {
                           const INT_PTR i = plainRecord(s, AFX_IDW_STATUS_BAR);
                           // The array holds plain pointers and RemoveAt drops just the entry, so
                           // the record has to be deleted first.
                           delete s.m_arrBarInfo[i];
                           s.m_arrBarInfo.RemoveAt(i);
                       },
                       false},
                      {"one plain bar more",
                       [&](CDockState& s) {
                           // A second record with the status bar's ID: the ID is known, but the
                           // number of plain bars no longer fits the frame. The state takes over
                           // the new record.
                           auto* extra = new CControlBarInfo;
                           extra->m_nBarID = AFX_IDW_STATUS_BAR;
                           s.m_arrBarInfo.Add(extra);
                       },
                       false},
                      {"a docked record of a missing bar",
                       [&](CDockState& s) { s.m_arrBarInfo[plainRecord(s, AFX_IDW_STATUS_BAR)]->m_nBarID = 0xE8F1; },
                       false},
                  };
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.name);
                      // A new state for each case keeps one case's damage out of the next. "Probe"
                      // is a name of its own, so the layout the frame saves for itself is not
                      // touched.
                      CDockState state;
                      frame->GetDockState(state);
                      c.change(state);
                      state.SaveState(L"Probe");
                      EXPECT_EQ(frame->IsDockStateValid(L"Probe"), c.valid);
                  }
                  // Damaged or missing records.
                  AfxGetApp()->WriteProfileInt(L"Probe-Summary", L"Bars", 100000);
                  EXPECT_FALSE(frame->IsDockStateValid(L"Probe"));
                  // Nothing was ever saved under this name, and that counts as not valid too.
                  EXPECT_FALSE(frame->IsDockStateValid(L"Nothing"));

                  // A saved layout with a missing bar is not loaded: the tool bars stay as they are placed by default.
                  CDockState state;
                  // The order makes the outcome visible: the state is taken with Zoom on the
                  // right, then the reset puts the bar back on top. If the refused layout were
                  // loaded after all, Zoom would be found on the right.
                  frame->DockControlBar(&frame->m_zoomBar, AFX_IDW_DOCKBAR_RIGHT);
                  frame->GetDockState(state);
                  frame->OnResetToolBars();
                  state.m_arrBarInfo[plainRecord(state, AFX_IDW_STATUS_BAR)]->m_nBarID = 0xE8F1;
                  // Saved under the frame's own name this time, since LoadDockState takes no name.
                  state.SaveState(CMainFrame::kDockStateName);
                  frame->LoadDockState();
                  EXPECT_EQ(SideOf(frame->m_zoomBar), AFX_IDW_DOCKBAR_TOP);
                  EXPECT_TRUE(NextInRow(frame->m_zoomBar, frame->m_markBar));
              }),
              0);
}

TEST(MainFrameDocking, NothingIsSavedByAFrameClosedBeforeItsFirstActivation) {
    // Started hidden, the frame is never activated before the script closes it.
    app_test::CScriptedProgram program;
    // Starts as true, so a script that never ran cannot pass for a layout that was not loaded.
    bool loaded = true;
    program.script = [&](CMainFrame* frame) { loaded = frame->IsDockStateLoaded(); };
    const char* args[] = {"orvalen"};
    // AfxWinMain is called directly here to pass SW_HIDE, so the arguments have to be set by hand.
    // They are cleared after the run because args is a local array.
    AfxSetProgramArguments(1, args);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_HIDE), 0);
    AfxSetProgramArguments(0, nullptr);
    EXPECT_FALSE(loaded);
    // -1 is the default asked for, so getting it back means that no summary was written.
    EXPECT_EQ(Probe().GetProfileInt(L"ControlBarState-Summary", L"Bars", -1), -1);
    UINT bytes = 0;
    BYTE* placement = nullptr;
    // The buffer, if there is one, belongs to the caller and has to be freed with delete[]; for a
    // missing value it stays null, which delete[] accepts.
    Probe().GetProfileBinary(L"Settings", L"WindowPlacement", &placement, &bytes);
    delete[] placement;
    EXPECT_EQ(bytes, 0u);
    // An activated frame saves at its close.
    EXPECT_EQ(RunWith([](CMainFrame*) {}), 0);
    // The counterpart under the same section and value name: it shows that the -1 above came from
    // the missing activation and not from looking in the wrong place.
    EXPECT_GT(Probe().GetProfileInt(L"ControlBarState-Summary", L"Bars", -1), 0);
}

TEST(MainFrameDocking, ResetAndTogglesShowAndPlaceTheToolBars) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // SendMessage returns when the command has been handled, so the bar can be
                  // checked on the next line. Mark stays hidden from here on, and Zoom is hidden,
                  // shown again and moved to the bottom: the reset has to show one bar and move
                  // the other.
                  frame->SendMessage(WM_COMMAND, ID_VIEW_MARK_TOOLBAR);
                  EXPECT_FALSE(frame->m_markBar.IsWindowVisible());
                  frame->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_TOOLBAR);
                  EXPECT_FALSE(frame->m_zoomBar.IsWindowVisible());
                  frame->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_TOOLBAR);
                  EXPECT_TRUE(frame->m_zoomBar.IsWindowVisible());
                  frame->DockControlBar(&frame->m_zoomBar, AFX_IDW_DOCKBAR_BOTTOM);
                  frame->RecalcLayout();

                  frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBARS);
                  frame->RecalcLayout();
                  test::PumpMessages();
                  EXPECT_TRUE(frame->m_zoomBar.IsWindowVisible());
                  EXPECT_TRUE(frame->m_markBar.IsWindowVisible());
                  EXPECT_EQ(SideOf(frame->m_zoomBar), AFX_IDW_DOCKBAR_TOP);
                  EXPECT_TRUE(NextInRow(frame->m_zoomBar, frame->m_markBar));
                  const CRect zoom = WindowOf(frame->m_zoomBar), mark = WindowOf(frame->m_markBar);
                  EXPECT_EQ(mark.top, zoom.top);
                  // Neighbouring bars may overlap by up to 2 pixels: if Zoom ends at 200, Mark may
                  // begin at 198 or later.
                  EXPECT_GE(mark.left, zoom.right - 2);
              }),
              0);
}

TEST(MainFrameDocking, OneBarDocksAfterAnotherInTheSameRowOnEverySide) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // Room on every side for both bars in one row: the frame's
                  // height, not the bottom row of tool boxes.
                  frame->SetWindowPos(nullptr, 0, 0, 1280, 1000, SWP_NOZORDER);
                  frame->RecalcLayout();
                  for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                    AFX_IDW_DOCKBAR_RIGHT}) {
                      SCOPED_TRACE(side);
                      // Zoom goes first and the layout is recalculated, because Mark is then
                      // placed in relation to it.
                      frame->DockControlBar(&frame->m_zoomBar, side);
                      frame->RecalcLayout();
                      // The bar passed first ends up after the second one: to its right in a row,
                      // below it in a column. The checks that follow hold it to that order.
                      frame->DockControlBarLeftOf(&frame->m_markBar, &frame->m_zoomBar);
                      frame->RecalcLayout();
                      test::PumpMessages();
                      EXPECT_EQ(SideOf(frame->m_markBar), side);
                      EXPECT_TRUE(NextInRow(frame->m_zoomBar, frame->m_markBar));
                      const CRect zoom = WindowOf(frame->m_zoomBar), mark = WindowOf(frame->m_markBar);
                      // At the top and the bottom the bars run from left to right and share their
                      // upper edge; at the sides they run downwards and share their left edge.
                      if (side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM) {
                          EXPECT_EQ(mark.top, zoom.top);
                          EXPECT_GE(mark.left, zoom.right - 2);
                      } else {
                          EXPECT_EQ(mark.left, zoom.left);
                          EXPECT_GE(mark.top, zoom.bottom - 2);
                      }
                  }
              }),
              0);
}

TEST(MainFrameDocking, ActivationGivesTheFocusBackToTheChildThatHadIt) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  CWnd gone;
                  // A plain child window made just for this test, so it can be destroyed while the
                  // frame is inactive without taking a real bar away.
                  ASSERT_TRUE(gone.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), frame, 0xE8F2));
                  struct Case {
                      CWnd* focused;
                      bool destroyBeforeActivation;
                      HWND expected;
                  };
                  // A child that is still there gets the focus back; for one destroyed in the
                  // meantime the frame itself has to take it.
                  const Case cases[] = {{&frame->m_markBar, false, frame->m_markBar.m_hWnd},
                                        {&gone, true, frame->m_hWnd}};
                  for (const Case& c : cases) {
                      c.focused->SetFocus();
                      ASSERT_EQ(::GetFocus(), c.focused->m_hWnd);
                      // The child must have the focus when this message arrives, since the frame
                      // can learn here which child to return it to. Moving the focus to the frame
                      // afterwards makes a later return visible.
                      frame->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
                      frame->SetFocus();
                      if (c.destroyBeforeActivation)
                          c.focused->DestroyWindow();
                      frame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
                      EXPECT_EQ(::GetFocus(), c.expected);
                  }
              }),
              0);
}

// --- The picture -------------------------------------------------------------

COLORREF DisabledLook(COLORREF normal, COLORREF base) {
    // The expected colour comes from the filter class itself and not from a fixed number. The
    // filter reads the 32-bit value of a Color, not a COLORREF, so the colour is converted before
    // and after; a single pixel at (0, 0) is enough for it.
    common::renderer::DisabledBtnFilter filter(RGB(255, 0, 255), base);
    const std::uint32_t value = common::renderer::Color::FromColorRef(normal).GetValue();
    return common::renderer::Color(filter.FilterPixel(&value, 0, 0)).ToColorRef();
}

TEST(MainFrameDocking, TheFramesPictureShowsBothToolBarsInTheTopRowInEitherLook) {
    for (bool themed : {true, false}) {
        SCOPED_TRACE(themed ? "themed" : "classic");
        // Filled in the classic round alone, where it hides the named export of dwmapi.dll. It is
        // declared outside the run so that it is in place before the program starts and lasts
        // until the program has ended.
        std::optional<platform::testing::HiddenSystemExport> classic;
        if (!themed)
            classic.emplace("dwmapi.dll", "DwmIsCompositionEnabled");
        EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                      // The checks for the two looks differ, so the script stops at once if the
                      // program came up in the other one.
                      ASSERT_EQ(GraphEx_IsThemeActive(), themed);
                      frame->ShowWindow(SW_RESTORE);
                      frame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
                      frame->RecalcLayout();
                      // Zoom Out enabled, Zoom In disabled.
                      frame->m_zoomBar.SendMessage(TB_ENABLEBUTTON, ID_ZOOM_IN, FALSE);
                      frame->m_zoomBar.SendMessage(TB_ENABLEBUTTON, ID_ZOOM_OUT, TRUE);
                      ::RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                      test::PumpMessages();
                      // Taken once, after the forced repaint; the pixels below all come from this
                      // one picture, addressed in screen coordinates.
                      docking_test::ScreenPicture picture(*frame);
                      // Saved before the first pixel check, so the picture is there to look at
                      // when one of them fails.
                      picture.Save(themed ? "main-frame-themed.png" : "main-frame-classic.png");
                      const CRect frameRect = WindowOf(*frame);
                      auto at = [&](int x, int y) { return picture.Pixel(CPoint(x, y)); };
                      const CRect zoom = WindowOf(frame->m_zoomBar), mark = WindowOf(frame->m_markBar);
                      EXPECT_EQ(frameRect.Width(), 1280);
                      EXPECT_EQ(zoom.top, mark.top);
                      // The same allowance of 2 pixels as in the docking tests, written the other
                      // way round: an end at 200 goes with a start at 198 or later.
                      EXPECT_LT(zoom.right, mark.left + 3);
                      const COLORREF panel = GraphEx_GetPanelColor();
                      // The top dock bar right of the tool bars.
                      EXPECT_EQ(at(mark.right + 40, mark.CenterPoint().y), panel);
                      CRect separator;
                      // Item 2 is the separator and item 0 is Zoom In. GetItemRect gives client
                      // coordinates, so both rectangles are moved to the screen before they are
                      // used with the picture.
                      frame->m_zoomBar.GetItemRect(2, &separator);
                      frame->m_zoomBar.ClientToScreen(&separator);
                      CRect zoomIn;
                      frame->m_zoomBar.GetItemRect(0, &zoomIn);
                      frame->m_zoomBar.ClientToScreen(&zoomIn);
                      const int middle = separator.left + separator.Width() / 2;
                      if (themed) {
                          // The expected shades are worked out from the panel colour, so they hold
                          // whatever colour the panel has in this look.
                          const COLORREF edge = GraphEx_AdjustColorHLS(panel, 0.95, 0.95);
                          const COLORREF light = GraphEx_AdjustColorHLS(panel, 1.05, 0.95);
                          // The dock bar lays its first bar 2 pixels out, so its left frame is hidden;
                          // the right one shows.
                          EXPECT_EQ(at(zoom.right - 1, zoom.CenterPoint().y), edge);
                          EXPECT_EQ(at(zoom.right - 2, zoom.CenterPoint().y), edge);
                          // The frame on the right is two pixels wide, so the third pixel from the
                          // edge must already be something else.
                          EXPECT_NE(at(zoom.right - 3, zoom.CenterPoint().y), edge);
                          // The first dot of the themed gripper: one pixel in the edge shade, with
                          // the light shade to its right and below it.
                          EXPECT_EQ(at(zoom.left + 2, zoom.top + 2), edge);
                          EXPECT_EQ(at(zoom.left + 3, zoom.top + 2), light);
                          EXPECT_EQ(at(zoom.left + 2, zoom.top + 3), light);
                          EXPECT_EQ(at(middle, separator.CenterPoint().y), GraphEx_AdjustColorHLS(panel, 0.9, 1.0));
                      } else {
                          // The class library's raised gripper and the flat bar's etched separator.
                          EXPECT_EQ(at(zoom.left + 2, zoom.top + 8), ::GetSysColor(COLOR_BTNHIGHLIGHT));
                          EXPECT_EQ(at(zoom.left + 4, zoom.top + 8), ::GetSysColor(COLOR_BTNSHADOW));
                          // The dark line of the etched separator lies one pixel left of the
                          // middle, where the themed look has its single line on the middle
                          // itself.
                          EXPECT_EQ(at(middle - 1, separator.CenterPoint().y), ::GetSysColor(COLOR_BTNSHADOW));
                      }
                      // The gripper differs from the panel somewhere in its strip.
                      bool gripper = false;
                      // The strip between the bar's left edge and the Zoom In button, without the
                      // 4 pixels at top and bottom. A pixel counts if it is neither the panel
                      // colour nor one of the two shades derived from it, and one such pixel is
                      // enough.
                      for (int x = zoom.left + 2; x < zoomIn.left; ++x)
                          for (int y = zoom.top + 4; y < zoom.bottom - 4; ++y)
                              gripper |= at(x, y) != panel && at(x, y) != GraphEx_AdjustColorHLS(panel, 0.95, 0.95) &&
                                         at(x, y) != GraphEx_AdjustColorHLS(panel, 1.05, 0.95);
                      EXPECT_TRUE(gripper);
                      // The disabled Zoom In image: its first non-mask pixel filtered, the mask showing the bar.
                      CBitmap source;
                      ASSERT_TRUE(source.LoadBitmap(IDR_ZOOM_TOOLBAR));
                      CDC dc;
                      dc.CreateCompatibleDC(nullptr);
                      CBitmap* old = dc.SelectObject(&source);
                      // The image is 16 by 15 pixels and centred in the button, with halves
                      // rounded down. In a button 24 wide and 22 high it begins 4 pixels from the
                      // left and 3 from the top.
                      const int left = zoomIn.left + (zoomIn.Width() - 16) / 2, top = zoomIn.top + (zoomIn.Height() - 15) / 2;
                      // The corner has to be the mask colour, or the check that the panel shows
                      // through there would prove nothing.
                      EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 255));
                      EXPECT_EQ(at(left, top), panel);
                      const COLORREF centre = dc.GetPixel(6, 6);
                      // This pixel has to belong to the drawing itself, because the mask colour
                      // would not show what the filter does to a normal one.
                      EXPECT_NE(centre, RGB(255, 0, 255));
                      EXPECT_EQ(at(left + 6, top + 6), DisabledLook(centre, panel));
                      // The old bitmap goes back into the context before the two are destroyed,
                      // since a bitmap that is still selected cannot be deleted.
                      dc.SelectObject(old);
                  }),
                  0);
    }
}

}  // namespace
}  // namespace main_frame_docking_test
