// The program's main frame on an X server with a window manager: a person's
// double click on the caption of a tool box that never floated floats it
// where it stood, on the screen and clear of the main window's caption and
// menu.
#include "X11Test.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/toolboxes/CaptionPoint.h"

namespace tool_box_caption_on_x11_test {
namespace {

class ToolBoxCaptionOnX11 : public x11_test::OnX11 {};

TEST_F(ToolBoxCaptionOnX11, ADoubleClickFloatsABoxThatNeverFloatedWhereItStood) {
    app_test::CScriptedProgram program;
    program.script = [&](CMainFrame* frame) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        CToolBox* box = frame->GetBox(kMeasureToolBox);
        ASSERT_NE(box, nullptr);
        // Shown, placed and laid out: the box stands still in the bottom row.
        CRect stood, last;
        ASSERT_TRUE(PumpUntil([&] {
            last = stood;
            box->GetWindowRect(&stood);
            return frame->IsZoomed() && box->IsDocked() && box->IsWindowVisible() && !stood.IsRectEmpty() &&
                   stood.EqualRect(&last);
        }));
        PumpFor(300);
        box->GetWindowRect(&stood);
        EXPECT_TRUE(DoubleClickOn(box->m_hWnd, toolbox_test::CaptionPoint(*box))) << "the first click reached the box";
        ASSERT_TRUE(PumpUntil([&] { return box->IsFloating() && box->IsWindowVisible(); }));

        CString title;
        box->GetWindowText(title);
        std::optional<RECT> shown;
        CRect floating;
        ASSERT_TRUE(PumpUntil([&] {
            box->GetDockingFrame()->GetWindowRect(&floating);
            shown = Screen().ScreenRectOf(title.GetString());
            return shown && shown->left == floating.left && shown->top == floating.top;
        })) << "the server shows the floating frame where the layer placed it";
        // Where it stood, moved up only as far as the screen's bottom asks.
        const LONG screenBottom = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(floating.left, stood.left);
        EXPECT_EQ(floating.top, std::min(stood.top, screenBottom - floating.Height()));
        EXPECT_GE(floating.left, 0);
        EXPECT_LE(floating.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(floating.bottom, screenBottom);
        const RECT client = ClientOnScreen(frame->m_hWnd);
        EXPECT_GE(floating.top, client.top) << "clear of the main window's caption and menu";
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace tool_box_caption_on_x11_test
