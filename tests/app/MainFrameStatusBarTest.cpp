// The main frame's status bar as a person uses it on an open trace: View →
// Status Bar hides and shows it with the bottom row of boxes following at
// once and the entry checked while it shows, in the graph and in the table;
// it reads "Ready" but while the pointer is on a tool-bar button.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CMainFrame.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "tests/app/MenuEntryState.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/app/WindowRects.h"
#include "tests/support/PumpMessages.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"

namespace main_frame_status_bar_test {
namespace {

namespace fs = std::filesystem;

using app_test::ClientOnScreen;
using app_test::WindowOf;

CString TextOf(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
}

class MainFrameStatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-status-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        m_path = platform::Utf8ToWide((m_folder / "plain.ovtrace").string());
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 2;
        options.samplesPerSignal = 200;
        ASSERT_EQ(tools::GenerateTrace(m_path, options), DM::StorageResult::Ok);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The trace opened in the maximised frame, then the check.
    int RunOnTrace(const std::function<void(CMainFrame*)>& check) {
        app_test::CScriptedProgram program;
        program.script = [&](CMainFrame* frame) {
            frame->ShowWindow(SW_SHOWMAXIMIZED);
            test::PumpMessages();
            ASSERT_NE(AfxGetApp()->OpenDocumentFile(m_path.c_str()), nullptr);
            test::PumpMessages();
            check(frame);
        };
        return app_test::RunProgram();
    }

    fs::path m_folder;
    std::wstring m_path;
};

TEST_F(MainFrameStatusBar, ViewStatusBarTakesTheBarAwayAndBackWithTheBottomRowAndTheCheckMarkInEitherView) {
    EXPECT_EQ(RunOnTrace([](CMainFrame* frame) {
                  CControlBar* bottomRow = frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM);
                  ASSERT_NE(bottomRow, nullptr);
                  const CRect client = ClientOnScreen(*frame);
                  HMENU menu = ::GetMenu(frame->m_hWnd);
                  for (const int pane : {0, 1}) {
                      SCOPED_TRACE(pane == 0 ? "graph" : "table");
                      COrvalenView* view = GetActiveOrvalenView();
                      ASSERT_NE(view, nullptr);
                      view->SelectPane(pane);
                      test::PumpMessages();
                      ASSERT_TRUE(frame->m_statusBar.IsWindowVisible());
                      const int barHeight = WindowOf(frame->m_statusBar).Height();
                      ASSERT_GT(barHeight, 0);
                      EXPECT_EQ(WindowOf(*bottomRow).bottom, client.bottom - barHeight);
                      EXPECT_EQ(app_test::MenuEntryState(frame, menu, AFX_IDW_STATUS_BAR),
                                (app_test::EntryState{true, true}));

                      // Unticked: the bottom row moves down into the bar's strip at once.
                      frame->SendMessage(WM_COMMAND, AFX_IDW_STATUS_BAR);
                      EXPECT_FALSE(frame->m_statusBar.IsWindowVisible());
                      EXPECT_EQ(WindowOf(*bottomRow).bottom, client.bottom);
                      EXPECT_EQ(app_test::MenuEntryState(frame, menu, AFX_IDW_STATUS_BAR),
                                (app_test::EntryState{true, false}));

                      frame->SendMessage(WM_COMMAND, AFX_IDW_STATUS_BAR);
                      EXPECT_TRUE(frame->m_statusBar.IsWindowVisible());
                      EXPECT_EQ(WindowOf(frame->m_statusBar).bottom, client.bottom);
                      EXPECT_EQ(WindowOf(*bottomRow).bottom, client.bottom - barHeight);
                  }
              }),
              0);
}

TEST_F(MainFrameStatusBar, AToolBarButtonsPromptGoesWhenThePointerLeavesTheBar) {
    EXPECT_EQ(RunOnTrace([](CMainFrame* frame) {
                  CString ready, zoomIn;
                  ready.LoadString(AFX_IDS_IDLEMESSAGE);
                  zoomIn.LoadString(ID_ZOOM_IN);
                  zoomIn = zoomIn.Left(zoomIn.Find(L'\n'));
                  COrvalenToolBar& bar = frame->m_zoomBar;
                  CRect button;
                  bar.GetItemRect(bar.CommandToIndex(ID_ZOOM_IN), &button);
                  bar.ClientToScreen(&button);
                  const CPoint elsewhere = ClientOnScreen(*CWnd::FromHandle(frame->m_hWndMDIClient)).CenterPoint();
                  DWORD time = 10000;
                  const auto moveTo = [&](POINT at) {
                      platform::SimulateMouseMove(at, time += 100);
                      test::PumpMessages();
                  };

                  EXPECT_EQ(TextOf(frame->m_statusBar), ready) << "from the start";
                  // Over the button, then straight out of the bar onto the document.
                  moveTo(button.CenterPoint());
                  EXPECT_EQ(TextOf(frame->m_statusBar), zoomIn);
                  moveTo(elsewhere);
                  EXPECT_EQ(TextOf(frame->m_statusBar), ready);

                  // Clicked, then left: the prompt goes once the button lets the pointer go.
                  moveTo(button.CenterPoint());
                  platform::SimulateMouseButton(platform::MouseButton::Left, true, button.CenterPoint(), time += 100);
                  moveTo(elsewhere);
                  platform::SimulateMouseButton(platform::MouseButton::Left, false, elsewhere, time += 100);
                  test::PumpMessages();
                  EXPECT_EQ(TextOf(frame->m_statusBar), ready);

                  // Back on the button, the prompt is there again.
                  moveTo(button.CenterPoint());
                  EXPECT_EQ(TextOf(frame->m_statusBar), zoomIn);
                  platform::SimulateMouseExit(time += 100);
                  test::PumpMessages();
                  EXPECT_EQ(TextOf(frame->m_statusBar), ready);
              }),
              0);
}

}  // namespace
}  // namespace main_frame_status_bar_test
