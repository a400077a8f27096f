// Tool bars that dock: their shapes for each size question, the gripper,
// their image lists, and their commands from a floating frame.
#include "platform/tests/docking/DockingFixture.h"

#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace docked_tool_bar_test {
namespace {

using docking_test::DockingFrame;

constexpr UINT kBarId = 401;
// Six 23 x 22 buttons with a separator (8 pixels) after the second: 146 pixels in one row.
constexpr UINT kButtons[] = {1, 2, ID_SEPARATOR, 3, 4, 5, 6};

// A frame that takes the bar's commands and enables all but command 4.
class CCommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;

protected:
    afx_msg void OnButton(UINT id) { commands.push_back(id); }
    afx_msg void OnUpdateButton(CCmdUI* ui) { ui->Enable(ui->m_nID != 4); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandFrame, CFrameWnd)
    ON_COMMAND_RANGE(1, 6, OnButton)
    ON_UPDATE_COMMAND_UI_RANGE(1, 6, OnUpdateButton)
END_MESSAGE_MAP()

class DockedToolBar : public DockingFrame {
protected:
    CFrameWnd* MakeFrame() override { return new CCommandFrame; }
    void SetUp() override {
        DockingFrame::SetUp();
        ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT,
                                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC,
                                 CRect(4, 4, 4, 4), kBarId));
        ASSERT_TRUE(bar.SetButtons(kButtons, 7));
        bar.SetSizes(SIZE{23, 22}, SIZE{16, 15});
        context = docking_test::EnableRecordedDocking(bar);
    }
    void TearDown() override {
        platform::SimulateMouseMove(POINT{-1000, -1000}, time += 1000);
        DockingFrame::TearDown();
    }
    void Click(POINT at) { docking_test::Click(at, time += 1000); }
    std::vector<int> Wrapped() const {
        std::vector<int> wrapped;
        for (int i = 0; i < bar.GetCount(); ++i)
            if (bar.GetButtonStyle(i) & TBBS_WRAPPED)
                wrapped.push_back(i);
        return wrapped;
    }
    POINT ButtonCentre(int index) {
        CRect r;
        bar.GetItemRect(index, &r);
        POINT p = r.CenterPoint();
        bar.ClientToScreen(&p);
        return p;
    }
    CCommandFrame& Frame() { return *static_cast<CCommandFrame*>(frame); }

    CToolBar bar;
    docking_test::CRecordingDockContext* context = nullptr;
    DWORD time = 200000;
};

TEST_F(DockedToolBar, EachSizeQuestionGetsItsShape) {
    // Docked along the top: one row, with the gripper (7), the margins (4 each) and the bottom border (2).
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), CSize(146 + 7 + 8, 22 + 8 + 2));
    // Along a side: one column, the separator a gap between the second and third button.
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_VERTDOCK), CSize(23 + 8, 6 * 22 + 8 + 7 + 8 + 2));
    EXPECT_EQ(Wrapped(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Floating, 80 pixels wide (72 inside the margins): the separator ends the
    // first row as a gap, three buttons in the second, the last alone.
    EXPECT_EQ(bar.CalcDynamicLayout(80, LM_HORZ), CSize(69 + 8, 22 + 8 + 22 + 22 + 8));
    // Floating, at most 60 pixels high: the narrowest shape of two rows.
    EXPECT_EQ(bar.CalcDynamicLayout(60, LM_HORZ | LM_LENGTHY), CSize(77 + 8, 2 * 22 + 8));
    // Only a committed answer gives the buttons their shape and is the width used next.
    EXPECT_EQ(Wrapped(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bar.CalcDynamicLayout(80, LM_HORZ | LM_COMMIT), CSize(77, 82));
    EXPECT_EQ(Wrapped(), (std::vector<int>{2, 5}));
    EXPECT_EQ(bar.m_nMRUWidth, 77u);
    EXPECT_TRUE(bar.m_bDelayedButtonLayout);
    CRect last;
    bar.GetItemRect(6, &last);
    EXPECT_EQ(last, CRect(0, 52, 23, 74));
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH), CSize(77, 82));
    // Docked again, the buttons stand in one row.
    EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), CSize(161, 32));
    EXPECT_TRUE(Wrapped().empty());
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, 32767);
}

TEST_F(DockedToolBar, TheGripperDragsTheBarAndAButtonSendsItsCommand) {
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    Idle();
    CRect window;
    bar.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(161, 32));
    // Its non-client area: the raised gripper strip 2 pixels in, 3 wide, inside
    // the top and bottom margins, and the etched bottom border.
    auto nonClient = [&](int x, int y) { return platform::GetWindowPixel(bar, x, y, true); };
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = ::GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(nonClient(1, 15), face);
    EXPECT_EQ(nonClient(2, 15), light);
    EXPECT_EQ(nonClient(4, 15), shadow);
    EXPECT_EQ(nonClient(3, 4), light);
    EXPECT_EQ(nonClient(3, 25), shadow);
    EXPECT_EQ(nonClient(3, 3), face);
    EXPECT_EQ(nonClient(80, 30), shadow);
    EXPECT_EQ(nonClient(80, 31), light);
    EXPECT_EQ(nonClient(80, 29), face);
    // The gripper lies in the non-client area left of the buttons; the dock bar hides the bar's first 2 pixels.
    const POINT gripper{window.left + 5, window.CenterPoint().y};
    Click(gripper);
    ASSERT_EQ(context->drags.size(), 1u);
    EXPECT_EQ(context->drags[0], CPoint(gripper));
    Click(ButtonCentre(0));
    EXPECT_EQ(context->drags.size(), 1u);
    EXPECT_EQ(Frame().commands, std::vector<UINT>{1});
    // The frame's update handler reached the docked bar: command 4 is disabled.
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(4)) & TBBS_DISABLED);
}

TEST_F(DockedToolBar, AFloatingBarsCommandsAndUpdatesStillComeFromItsFrame) {
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->FloatControlBar(&bar, CPoint(500, 300));
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetOwner(), frame);
    // The floating frame's idle update comes through the dock site.
    bar.SetButtonStyle(bar.CommandToIndex(4), bar.GetButtonStyle(bar.CommandToIndex(4)) & ~TBBS_DISABLED);
    Idle();
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(4)) & TBBS_DISABLED);
    Click(ButtonCentre(3));
    EXPECT_EQ(Frame().commands, std::vector<UINT>{3});
    // Floating it committed its most recent width: one row.
    EXPECT_TRUE(Wrapped().empty());
    CRect client;
    bar.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(146, 22));
}

// An image list of solid 16 x 15 images, one per colour.
HIMAGELIST SolidImages(std::initializer_list<COLORREF> colours) {
    HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR32, static_cast<int>(colours.size()), 1);
    CClientDC screen(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 16 * static_cast<int>(colours.size()), 15);
    CBitmap* old = memory.SelectObject(&bitmap);
    int x = 0;
    for (COLORREF colour : colours)
        memory.FillSolidRect(x, 0, 16, 15, colour), x += 16;
    memory.SelectObject(old);
    ImageList_Add(list, static_cast<HBITMAP>(bitmap.m_hObject), nullptr);
    return list;
}

TEST_F(DockedToolBar, EnabledAndDisabledButtonsDrawFromTheirImageListsAndFlatSeparatorsAreLines) {
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    const COLORREF red = RGB(220, 0, 0), grey = RGB(90, 90, 90);
    HIMAGELIST normal = SolidImages({red, red, red, red, red, red});
    HIMAGELIST disabled = SolidImages({grey, grey, grey, grey, grey, grey});
    EXPECT_EQ(bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal)), 0);
    EXPECT_EQ(bar.SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled)), 0);
    EXPECT_EQ(bar.SendMessage(TB_GETIMAGELIST), reinterpret_cast<LRESULT>(normal));
    EXPECT_EQ(bar.SendMessage(TB_GETDISABLEDIMAGELIST), reinterpret_cast<LRESULT>(disabled));
    bar.SendMessage(TB_ENABLEBUTTON, 2, FALSE);
    bar.UpdateWindow();
    auto centre = [&](int index) {
        CRect r;
        bar.GetItemRect(index, &r);
        return platform::GetWindowPixel(bar, r.CenterPoint().x, r.CenterPoint().y);
    };
    EXPECT_EQ(centre(0), red);
    EXPECT_EQ(centre(1), grey);
    CRect separator;
    bar.GetItemRect(2, &separator);
    const int middle = separator.left + separator.Width() / 2 - 1;
    EXPECT_EQ(platform::GetWindowPixel(bar, middle, separator.CenterPoint().y), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(platform::GetWindowPixel(bar, middle + 1, separator.CenterPoint().y), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // Without the flat style a separator is a plain gap.
    bar.ModifyStyle(TBSTYLE_FLAT, 0);
    bar.Invalidate();
    bar.UpdateWindow();
    EXPECT_EQ(platform::GetWindowPixel(bar, middle, separator.CenterPoint().y), ::GetSysColor(COLOR_BTNFACE));
    // Replaced lists are the caller's: the bar hands back the one it had.
    EXPECT_EQ(bar.SendMessage(TB_SETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(normal));
    EXPECT_EQ(bar.SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(disabled));
    ImageList_Destroy(normal);
    ImageList_Destroy(disabled);
}

}  // namespace
}  // namespace docked_tool_bar_test
