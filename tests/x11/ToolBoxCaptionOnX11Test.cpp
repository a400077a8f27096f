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

// The box's own procedure, and how many presses it has taken.
WNDPROC g_boxProc = nullptr;
int g_boxPresses = 0;

LRESULT CALLBACK CountingBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(g_boxProc, hwnd, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        ++g_boxPresses;
    return result;
}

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
        const POINT caption = toolbox_test::CaptionPoint(*box);
        Screen().MoveMouse(caption);
        PumpFor(100);
        // The second click follows once the first has reached the box, as a person's does.
        g_boxPresses = 0;
        g_boxProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(box->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingBoxProc)));
        Screen().Click(caption);
        EXPECT_TRUE(PumpUntil([] { return g_boxPresses == 1; })) << "the first click reached the box";
        Screen().Click(caption);
        ASSERT_TRUE(PumpUntil([&] { return box->IsFloating() && box->IsWindowVisible(); }));
        SetWindowLongPtrW(box->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_boxProc));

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
