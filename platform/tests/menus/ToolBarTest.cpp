// The tool bar from a tool-bar resource and its bitmap: buttons, clicks sent
// to the owner, updates through CCmdUI, tips and fly-by prompts.
#include "platform/afxwin/afxwin.h"
#include "platform/mfc/resource_handle.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform_tool_bar_test {

namespace {

// These must agree with the button and string numbers in the resource script in SetUp.
constexpr UINT kOpen = 100, kSave = 101;

// The owner handles Open and its update (checked); Save has no handler.
class COwner : public CWnd {
public:
    std::vector<UINT> commands;
    // The wParam of each WM_SETMESSAGESTRING, which is the ID of the prompt's string, oldest
    // first.
    std::vector<WPARAM> prompts;

protected:
    afx_msg void OnOpen() { commands.push_back(kOpen); }
    afx_msg void OnUpdateOpen(CCmdUI* ui) { ui->SetCheck(1); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETMESSAGESTRING)
            prompts.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwner, CWnd)
    ON_COMMAND(kOpen, OnOpen)
    ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpen)
END_MESSAGE_MAP()

class ToolBars : public ::testing::Test {
protected:
    void SetUp() override {
        // Two 16 x 15 images: red and blue on the button face.
        std::vector<std::uint32_t> pixels(32 * 15, 0xC0C0C0);
        // Paints an 8 by 7 block in the middle of each image and leaves a grey margin. The images
        // lie side by side in rows of 32, so the second is 16 further on: the centre, x 8 and y 7,
        // is pixel 232 in the first and 248 in the second.
        for (int y = 4; y < 11; ++y)
            for (int x = 4; x < 12; ++x) {
                pixels[static_cast<std::size_t>(y * 32 + x)] = 0xFF0000;
                pixels[static_cast<std::size_t>(y * 32 + 16 + x)] = 0x0000FF;
            }
        // Written before the compile, since the script refers to bar.bmp by name.
        module_.Write("bar.bmp", gdi_test::BmpFile(32, 15, 24, pixels));
        HMODULE m = module_.Compile(R"(
1 TOOLBAR 16, 15
BEGIN
    BUTTON 100
    SEPARATOR
    BUTTON 101
END
1 BITMAP "bar.bmp"
STRINGTABLE
BEGIN
    100 "Opens a file\nOpen"
    101 "Saves the file\nSave"
END
)");
        previous_ = AfxGetResourceHandle();
        AfxSetResourceHandle(m);
        ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                                    nullptr, nullptr));
        // The last two styles are needed by the mouse test: CBRS_TOOLTIPS for tips and CBRS_FLYBY
        // for prompts while the mouse is merely over a button.
        ASSERT_TRUE(bar_.Create(&owner_, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        // Loads the TOOLBAR and the BITMAP resource that share ID 1, so the resource handle must
        // already be set.
        ASSERT_TRUE(bar_.LoadToolBar(1));
        // The last argument is 0 because no child takes the remaining room; the call just gives
        // the bar its place and width.
        owner_.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    }
    void TearDown() override {
        // Takes the mouse off the buttons before the window goes, so the next test starts with it
        // elsewhere.
        platform::SimulateMouseMove(POINT{-1000, -1000});
        owner_.DestroyWindow();
        AfxSetResourceHandle(previous_);
    }
    void Pump() { test::PumpMessages(); }
    // Gives a button's centre in screen coordinates, which the simulated mouse takes; GetItemRect
    // answers in the bar's own. The index counts the separator: 0 is Open, 1 the separator, 2
    // Save.
    POINT ScreenCentre(int index) {
        CRect r;
        bar_.GetItemRect(index, &r);
        POINT p = r.CenterPoint();
        bar_.ClientToScreen(&p);
        return p;
    }
    void Click(int index) {
        POINT p = ScreenCentre(index);
        // The mouse is moved there first, as a real one would be, and the queue is emptied after
        // the release so that the command has been handled on return.
        platform::SimulateMouseMove(p);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, p);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, p);
        Pump();
    }

    gdi_test::ResourceModule module_;
    HINSTANCE previous_ = nullptr;
    COwner owner_;
    CToolBar bar_;
};

TEST_F(ToolBars, TheResourceGivesTheButtonsAndTheirImages) {
    // The separator counts as a button, which is why Save has index 2 but image 1.
    EXPECT_EQ(bar_.SendMessage(TB_BUTTONCOUNT), 3);
    EXPECT_EQ(bar_.SendMessage(TB_COMMANDTOINDEX, kSave), 2);
    EXPECT_EQ(bar_.GetButtonStyle(1) & TBBS_SEPARATOR, TBBS_SEPARATOR);
    TBBUTTON save{};
    ASSERT_TRUE(bar_.SendMessage(TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&save)));
    EXPECT_EQ(save.idCommand, static_cast<int>(kSave));
    EXPECT_EQ(save.iBitmap, 1);  // the separator takes no image

    // Each button shows its image; the button face stays the bar's colour.
    bar_.UpdateWindow();
    CRect open, second;
    bar_.GetItemRect(0, &open);
    bar_.GetItemRect(2, &second);
    EXPECT_EQ(platform::GetWindowPixel(bar_, open.CenterPoint().x, open.CenterPoint().y), RGB(255, 0, 0));
    EXPECT_EQ(platform::GetWindowPixel(bar_, second.CenterPoint().x, second.CenterPoint().y), RGB(0, 0, 255));
    // A point near the corner, outside the coloured block. The bitmap's grey is expected to appear
    // as the system's button face colour.
    EXPECT_EQ(platform::GetWindowPixel(bar_, open.left + 4, open.top + 4), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(ToolBars, IdleUpdatesCheckAndDisableButtonsAndClicksReachTheOwner) {
    // TRUE disables commands without a handler, so one message both checks Open, through
    // OnUpdateOpen, and disables Save.
    bar_.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar_.SendMessage(TB_ISBUTTONCHECKED, kOpen));
    EXPECT_FALSE(bar_.SendMessage(TB_ISBUTTONENABLED, kSave));  // no handler
    Click(0);
    Click(2);
    // OnOpen is the one place that fills this list, so a single entry means the click on Open
    // arrived exactly once.
    EXPECT_EQ(owner_.commands, std::vector<UINT>{kOpen});
    // Enabled by message, the button sends its command (which nobody handles).
    bar_.SendMessage(TB_ENABLEBUTTON, kSave, TRUE);
    EXPECT_TRUE(bar_.SendMessage(TB_ISBUTTONENABLED, kSave));
}

TEST_F(ToolBars, TheMouseOnAButtonAsksForItsPromptAndItsTip) {
    platform::SimulateMouseMove(ScreenCentre(2));
    Pump();
    ASSERT_FALSE(owner_.prompts.empty());
    EXPECT_EQ(owner_.prompts.back(), kSave);
    CRect open;
    bar_.GetItemRect(0, &open);
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    // On a hit the return value is the button's command ID and info receives the tip's text.
    EXPECT_EQ(bar_.OnToolHitTest(open.CenterPoint(), &info), static_cast<INT_PTR>(kOpen));
    ASSERT_NE(info.lpszText, nullptr);
    // The tip is the part of the string after the line break: "Opens a file\nOpen" gives "Open".
    // The part before it is the prompt.
    EXPECT_EQ(std::wstring(info.lpszText), L"Open");
    // The text was allocated with malloc for the caller, who has to free it.
    std::free(info.lpszText);
    // Off the buttons the owner goes back to its idle prompt.
    CRect client;
    bar_.GetClientRect(&client);
    // The bar spans the owner's width of 300, so a point 5 pixels from its right end is on the bar
    // but well past the three items.
    POINT empty{client.right - 5, client.top + 5};
    bar_.ClientToScreen(&empty);
    platform::SimulateMouseMove(empty);
    Pump();
    EXPECT_EQ(owner_.prompts.back(), AFX_IDS_IDLEMESSAGE);
}

}  // namespace

}  // namespace platform_tool_bar_test
