// The program's own tool boxes in the main frame, used as a person uses
// them on the demonstration trace: a box that never floated floats where it
// stood when its caption is double-clicked, and keeps no floating place in
// the saved layout; the Signals box's filter reads whole after the box was
// minimised and restored; boxes shown by Reset Defaults list the active
// document although it opened while they were hidden.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>

#include "app/CMainFrame.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/app/WindowRects.h"
#include "tests/support/PumpMessages.h"
#include "tests/toolboxes/CaptionPoint.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "toolboxes/video/CVideoToolBox.h"
#include "tools/TraceGenerator.h"

namespace program_tool_boxes_test {
namespace {

namespace fs = std::filesystem;

using app_test::ClientOnScreen;
using app_test::WindowOf;

// Screen coordinates, less what panels reserve; a window lying off every monitor gets the nearest
// one's area.
CRect WorkAreaOf(const CWnd& wnd) {
    MONITORINFO monitor{};
    // The call reads the size to tell which structure it is given, and fails if it is not set.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(wnd.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    return CRect(monitor.rcWork);
}

// Each test gets its own folder and demonstration trace, written before the program starts. The
// trace is only opened where a script calls Open, so a test chooses what happens before there is a
// document.
class ProgramToolBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-boxes-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X's, hence the writable copy.
        m_folder = ::mkdtemp(pattern.data());
        m_path = platform::Utf8ToWide((m_folder / "demo.ovtrace").string());
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 4;
        options.samplesPerSignal = 500;
        options.demo = true;
        // A failure here skips the test's body, while TearDown still removes the folder.
        ASSERT_EQ(tools::GenerateTrace(m_path, options), DM::StorageResult::Ok);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Runs the whole program once and returns its exit code. The script is held by reference,
    // which is enough because RunProgram returns only after the program ended. An ASSERT in a
    // script leaves just that script.
    static int Run(const std::function<void(CMainFrame*)>& script) {
        app_test::CScriptedProgram program;
        program.script = [&](CMainFrame* frame) {
            // The maximising is handled before the script starts, so the rectangles it measures
            // are those of the final layout.
            frame->ShowWindow(SW_SHOWMAXIMIZED);
            test::PumpMessages();
            script(frame);
        };
        return app_test::RunProgram();
    }
    // For use inside a script, while the program object that AfxGetApp returns is running.
    void Open() const {
        ASSERT_NE(AfxGetApp()->OpenDocumentFile(m_path.c_str()), nullptr);
        test::PumpMessages();
    }

    // Its messages handled, then the idle time's updates and layout.
    static void Settle() {
        // Idle work can post messages of its own, so the queue is emptied again afterwards.
        test::PumpMessages();
        AfxGetApp()->OnIdle(0);
        test::PumpMessages();
    }
    // A left click at a point of the screen.
    void Click(POINT at) {
        // The simulated clock jumps a full second, beyond the usual double-click time of 500 ms,
        // so two Clicks at one point stay two single clicks. From 100000 the first press is at
        // 101000 and its release at 101010.
        m_time += 1000;
        platform::SimulateMouseMove(at, m_time);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, m_time);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, m_time + 10);
        Settle();
    }
    void DoubleClick(POINT at) {
        Click(at);
        // Only 100 ms after the first press, so the pair counts as a double click: presses at
        // 101000 and 101100. The pointer is still in place and needs no second move.
        m_time += 100;
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, m_time);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, m_time + 10);
        Settle();
    }
    // The rectangle counts from the window's corner, not its client area's. With the window at
    // (100, 50), a button from (180, 4) to (196, 20) has its centre at (288, 62) on the screen.
    static POINT OnScreen(const CToolBox& box, const CRect& inWindow) {
        return WindowOf(box).TopLeft() + inWindow.CenterPoint();
    }

    fs::path m_folder;
    std::wstring m_path;
    // Simulated time in milliseconds; it only grows, as input times must.
    DWORD m_time = 100000;
};

// Two runs of the program: the first floats the box, the second reads back the layout the first
// one left.
TEST_F(ProgramToolBoxes, ABoxThatNeverFloatedFloatsWhereItStoodAndTheSavedLayoutKeepsNoFloatingPlaceForIt) {
    constexpr int kDocked[] = {kFlagsToolBox, kMeasureToolBox, kPropertiesToolBox, kVideoToolBox, kSignalsToolBox};
    CRect floatedAt;
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  // The point (-1, -1) marks a box without a floating place.
                  for (int id : kDocked)
                      EXPECT_EQ(frame->GetBox(id)->m_pDockContext->m_ptMRUFloatPos, CPoint(-1, -1)) << id;
                  CToolBox* measure = frame->GetBox(kMeasureToolBox);
                  ASSERT_TRUE(measure->IsDocked());
                  // Measured while still docked, since the double click moves the box.
                  const CRect stood = WindowOf(*measure);
                  DoubleClick(toolbox_test::CaptionPoint(*measure));
                  ASSERT_TRUE(measure->IsFloating());
                  CFrameWnd* floating = measure->GetDockingFrame();
                  // A docked box has the main frame as its docking frame, a floating one a small
                  // frame of its own.
                  ASSERT_NE(floating, frame);
                  floatedAt = WindowOf(*floating);
                  // Where it stood, moved up only as far as the screen's bottom asks.
                  const CRect work = WorkAreaOf(*frame);
                  EXPECT_EQ(floatedAt.left, stood.left);
                  // With the work area's bottom at 1040 and a height of 300, a box that stood at
                  // 800 floats at 740; one that stood at 200 stays at 200.
                  EXPECT_EQ(floatedAt.top, std::min(stood.top, work.bottom - floatedAt.Height()));
                  CRect inside;
                  // The intersection equals the window's own rectangle only if no part of it
                  // sticks out.
                  EXPECT_TRUE(inside.IntersectRect(floatedAt, work) && inside.EqualRect(&floatedAt)) << "on the screen";
                  EXPECT_GE(floatedAt.top, ClientOnScreen(*frame).top) << "below the main window's caption and menu";
              }),
              0);
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  CToolBox* measure = frame->GetBox(kMeasureToolBox);
                  ASSERT_TRUE(measure->IsFloating());
                  EXPECT_EQ(WindowOf(*measure->GetDockingFrame()).TopLeft(), floatedAt.TopLeft());
                  // The measure box is left out, as it now has a floating place.
                  for (int id : kDocked)
                      if (id != kMeasureToolBox)
                          EXPECT_EQ(frame->GetBox(id)->m_pDockContext->m_ptMRUFloatPos, CPoint(-1, -1)) << id;
              }),
              0);
}

TEST_F(ProgramToolBoxes, TheSignalsFilterReadsWholeAfterTheBoxIsMinimisedAndRestored) {
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  Open();
                  auto* box = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
                  ASSERT_NE(box, nullptr);
                  CEdit& filter = box->GetSearchEdit();
                  ASSERT_TRUE(filter.IsWindowEnabled());
                  Click(ClientOnScreen(filter).CenterPoint());
                  ASSERT_EQ(::GetFocus(), filter.m_hWnd);
                  // Virtual key codes of letters are those of the capitals, so the code is raised
                  // while the text keeps its case.
                  for (const wchar_t* key : {L"M", L"o", L"t", L"o", L"r"}) {
                      platform::SimulateKey(std::towupper(key[0]), true, key);
                      platform::SimulateKey(std::towupper(key[0]), false);
                  }
                  test::PumpMessages();
                  CString text;
                  filter.GetWindowText(text);
                  ASSERT_EQ(text, CString(L"Motor"));
                  const int width = ClientOnScreen(filter).Width();

                  Click(OnScreen(*box, box->GetMinimizeButtonRect()));
                  ASSERT_TRUE(box->IsMinimized());
                  ASSERT_LT(WindowOf(*box).Width(), 2 * box->GetCaptionHeight()) << "a strip";
                  // The rectangle is asked for again because the button's place differs in the
                  // strip.
                  Click(OnScreen(*box, box->GetMinimizeButtonRect()));
                  ASSERT_FALSE(box->IsMinimized());
                  EXPECT_EQ(ClientOnScreen(filter).Width(), width);
                  // The low word is the letter's x, negative when the text is scrolled left. Read
                  // unsigned, -10 would be 65526 and pass the check below.
                  const auto first = static_cast<short>(LOWORD(filter.SendMessage(EM_POSFROMCHAR, 0)));
                  EXPECT_GE(first, 0) << "the filter shows its first letter";
              }),
              0);
}

TEST_F(ProgramToolBoxes, BoxesShownByResetDefaultsListTheDocumentThatOpenedWhileTheyWereHidden) {
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  auto* video = dynamic_cast<CVideoToolBox*>(frame->GetBox(kVideoToolBox));
                  auto* signals = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
                  ASSERT_NE(video, nullptr);
                  ASSERT_NE(signals, nullptr);
                  // Both boxes are hidden before the document opens, and checked to be, so what
                  // they list later cannot come from having been visible at that time.
                  frame->SendMessage(WM_COMMAND, ID_VIEW_VIDEO_BOX);
                  frame->SendMessage(WM_COMMAND, ID_VIEW_SIGNALS_BOX);
                  ASSERT_FALSE(video->IsWindowVisible());
                  ASSERT_FALSE(signals->IsWindowVisible());
                  Open();

                  frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
                  test::PumpMessages();
                  ASSERT_TRUE(video->IsWindowVisible());
                  CComboBox& list = video->GetCombo();
                  CString none, shown;
                  // Loaded from the resources, so the comparison follows the program's own
                  // wording.
                  none.LoadString(IDS_VIDEO_NO_SIGNALS);
                  // Without a selection the index is -1, which has no text to fetch.
                  ASSERT_GE(list.GetCurSel(), 0);
                  list.GetLBText(list.GetCurSel(), shown);
                  EXPECT_NE(shown, none);
                  EXPECT_TRUE(list.IsWindowEnabled());
                  ASSERT_TRUE(signals->IsWindowVisible());
                  EXPECT_GT(signals->GetList().GetItemCount(), 0);
                  EXPECT_TRUE(signals->GetSearchEdit().IsWindowEnabled());
              }),
              0);
}

}  // namespace
}  // namespace program_tool_boxes_test
