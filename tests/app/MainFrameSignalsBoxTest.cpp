// The program's Signals box in the main frame: the frame hands it the
// commands of its own menus always and every other command while its list
// has the focus; what it does not handle goes on along the usual routing; a
// row's context menu leaves the other panes working.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Cursors.h"
#include "document/Flag.h"
#include "document/Signal.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/CNoMenuCmdUI.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"

namespace main_frame_signals_box_test {
namespace {

namespace fs = std::filesystem;

class MainFrameSignalsBox : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-signals-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = platform::Utf8ToWide((folder / "signals.ovtrace").string());
        tools::TraceGeneratorOptions options;
        options.numericSignals = 3;
        options.samplesPerSignal = 100;
        ASSERT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::wstring path;
};

TEST_F(MainFrameSignalsBox, CommandsReachTheBoxThroughTheFramesRouting) {
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame* frame) {
        frame->ShowWindow(SW_RESTORE);
        auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
        ASSERT_NE(document, nullptr);
        test::PumpMessages();
        auto* box = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
        ASSERT_NE(box, nullptr);
        frame->ShowControlBar(box, TRUE, FALSE);
        frame->RecalcLayout();
        test::PumpMessages();
        CSignalListCtrl& list = box->GetList();
        const std::size_t all = document->GetSignals().size();
        ASSERT_GE(all, 3u);
        // The list shows one signal, so its Select All (one) tells itself
        // apart from the graph's (every signal) under the same command id.
        box->GetSearchEdit().SetWindowText(document->GetSignals()[0]->GetName().c_str());
        test::PumpMessages();
        std::size_t shown = 0;
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown += list.GetSignalAt(row) != nullptr ? 1 : 0;
        ASSERT_EQ(shown, 1u);

        // The list focused: both the update-and-run road and a plain
        // WM_COMMAND to the frame reach the box, and the graph stays out.
        list.SetFocus();
        test::PumpMessages();
        EXPECT_TRUE(CNoMenuCmdUI(frame).ExecuteIfEnabled(ID_SELECT_ALL_SIGNALS));
        test::PumpMessages();
        EXPECT_EQ(document->GetSelectedSignals().size(), 1u);
        frame->SendMessage(WM_COMMAND, ID_INVERT_SIGNAL_SELECTION, 0);  // invert, within the list's rows
        test::PumpMessages();
        EXPECT_EQ(list.GetSelectedSignals().size(), 0u);
        EXPECT_EQ(document->GetSelectedSignals().size(), 0u);
        frame->SendMessage(WM_COMMAND, ID_SELECT_ALL_SIGNALS, 0);
        test::PumpMessages();
        EXPECT_EQ(document->GetSelectedSignals().size(), 1u);

        // Away from the list the same command is the active view's.
        CView* view = frame->MDIGetActive()->GetActiveView();
        ASSERT_NE(view, nullptr);
        view->SetFocus();
        test::PumpMessages();
        ASSERT_NE(::GetFocus(), list.GetSafeHwnd());
        EXPECT_FALSE(box->HandlesCommand(ID_SELECT_ALL_SIGNALS));
        EXPECT_TRUE(CNoMenuCmdUI(frame).ExecuteIfEnabled(ID_SELECT_ALL_SIGNALS));
        test::PumpMessages();
        EXPECT_EQ(document->GetSelectedSignals().size(), all);
        // The commands of the box's own menus reach it wherever the focus is.
        EXPECT_TRUE(box->HandlesCommand(ID_SIGNAL_COLLAPSE_ALL));
        EXPECT_TRUE(CNoMenuCmdUI(frame).ExecuteIfEnabled(ID_SIGNAL_COLLAPSE_ALL));

        list.SetFocus();
        test::PumpMessages();
        // A command the box does not handle still reaches the frame.
        ASSERT_EQ(::GetFocus(), list.GetSafeHwnd());
        const BOOL statusBar = frame->GetControlBar(AFX_IDW_STATUS_BAR)->IsWindowVisible();
        frame->SendMessage(WM_COMMAND, AFX_IDW_STATUS_BAR, 0);
        test::PumpMessages();
        EXPECT_NE(frame->GetControlBar(AFX_IDW_STATUS_BAR)->IsWindowVisible(), statusBar);
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

// A signal row's context menu, closed by Escape, leaves every pane working:
// a click in the graph still moves the cursor R there.
TEST_F(MainFrameSignalsBox, AfterASignalRowsMenuTheGraphStillTakesTheMouse) {
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame* frame) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
        ASSERT_NE(document, nullptr);
        auto* box = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
        ASSERT_NE(box, nullptr);
        frame->ShowControlBar(box, TRUE, FALSE);
        frame->RecalcLayout();
        test::PumpMessages();
        auto* view = dynamic_cast<COrvalenView*>(frame->MDIGetActive()->GetActiveView());
        ASSERT_NE(view, nullptr);
        CVisGraphNg* graph = view->GetGraph();
        ASSERT_NE(graph, nullptr);
        const vis::layout::RectI curves = graph->GetContext().graph->GetRect();
        DWORD clock = ::GetTickCount();
        const auto click = [&](platform::MouseButton button, CWnd& window, CPoint client) {
            window.ClientToScreen(&client);
            const POINT at{client.x, client.y};
            platform::SimulateMouseMove(at, clock += 500);  // a person moves there first
            platform::SimulateMouseButton(button, true, at, clock += 500);
            platform::SimulateMouseButton(button, false, at, clock += 50);
            test::PumpMessages();
        };
        const auto timeOfR = [&] {
            const doc::Flag* r = document->GetFlagList().GetCursor(doc::Cursor::Red);
            return r ? r->GetTime() : -1;
        };
        const int middle = (curves.top + curves.bottom) / 2;
        click(platform::MouseButton::Left, *graph, CPoint(curves.left + curves.Width() / 4, middle));
        const std::int64_t before = timeOfR();
        ASSERT_GE(before, 0) << "a click in the curves places R";

        CSignalListCtrl& list = box->GetList();
        int row = 0;
        while (row < list.GetItemCount() && list.GetSignalAt(row) == nullptr)
            ++row;
        ASSERT_LT(row, list.GetItemCount()) << "a signal row";
        CRect rect;
        list.GetItemRect(row, &rect, LVIR_BOUNDS);
        bool shown = false;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) {
            shown = true;
            platform::TypeIntoPopupMenu({VK_ESCAPE});
            return 0u;
        });
        click(platform::MouseButton::Right, list, CPoint(rect.left + rect.Width() / 2, rect.CenterPoint().y));
        platform::SetPopupMenuAnswerer({});
        ASSERT_TRUE(shown) << "the row's context menu";

        click(platform::MouseButton::Left, *graph, CPoint(curves.left + 3 * curves.Width() / 4, middle));
        EXPECT_GT(timeOfR(), before) << "the click after the menu moved R";
        // The filter edit and the graph, and every window that holds them, still take input.
        for (HWND pane : {box->GetSearchEdit().m_hWnd, graph->m_hWnd})
            for (HWND w = pane; w != nullptr && w != frame->m_hWnd; w = ::GetParent(w))
                EXPECT_TRUE(::IsWindowEnabled(w)) << ::GetDlgCtrlID(w);
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace main_frame_signals_box_test
