// Control bars laid out by RepositionBars, and the status bar's panes:
// indicators from the string table, updated by their owner's handlers.
#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/statusbar.h"
#include "platform/mfc/resource_handle.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/simulate.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform_status_bar_test {

namespace {

// A frame-like owner: it handles the Caps indicator's update and records the
// commands that reach it.
class COwnerWindow : public CWnd {
public:
    bool capsOn = true;
    std::vector<UINT> commands;

protected:
    // For a status bar pane, enabling clears SBPS_DISABLED, which makes the indicator's text show;
    // disabling sets it.
    afx_msg void OnUpdateCaps(CCmdUI* ui) { ui->Enable(capsOn); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the command ID. It is recorded before the base class looks for
        // a handler, so commands that nobody handles are listed too.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// NUM is left out on purpose: the tests need one indicator with a handler and one without.
BEGIN_MESSAGE_MAP(COwnerWindow, CWnd)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateCaps)
END_MESSAGE_MAP()

class StatusBars : public ::testing::Test {
protected:
    void SetUp() override {
        HMODULE m = module_.Compile(R"(
STRINGTABLE
BEGIN
    0xE701 "CAP"
    0xE702 "NUM"
END
)");
        previous_ = AfxGetResourceHandle();
        // Must come before SetIndicators, which loads each pane's text from the string table by
        // the indicator's ID.
        AfxSetResourceHandle(m);
        ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                    300, nullptr, nullptr));
        // The ID is what makes this the view: RepositionBars is told to give the room left over to
        // AFX_IDW_PANE_FIRST. The size given here is replaced by the first layout.
        view_.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &owner_,
                     AFX_IDW_PANE_FIRST);
        ASSERT_TRUE(bar_.Create(&owner_));
        ASSERT_TRUE(bar_.SetIndicators(kIndicators, 3));
    }
    void TearDown() override {
        // Destroying the owner destroys its child windows, view and bar, as well. The resource
        // handle is put back after that, for the tests that follow.
        owner_.DestroyWindow();
        AfxSetResourceHandle(previous_);
    }

    // The order gives the pane indexes used below: 0 the message pane, 1 CAPS, 2 NUM. The count
    // passed to SetIndicators has to match.
    static constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    gdi_test::ResourceModule module_;
    HINSTANCE previous_ = nullptr;
    COwnerWindow owner_;
    CWnd view_;
    CStatusBar bar_;
};

TEST_F(StatusBars, RepositionBarsPutsTheBarAtTheBottomAndTheViewInTheRest) {
    CRect client;
    owner_.GetClientRect(&client);
    CRect rest;
    // reposQuery works out the rectangle left for the view and moves nothing, so the real layout
    // below can be checked against it.
    owner_.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, CWnd::reposQuery,
                          &rest);
    int height = bar_.CalcFixedLayout(TRUE, TRUE).cy;
    // With a client area of 380 by 260 and a bar 20 high, the rest is (0, 0, 380, 240) and the bar
    // takes (0, 240, 380, 260).
    EXPECT_EQ(rest, CRect(0, 0, client.right, client.bottom - height));

    owner_.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    CRect barRect, viewRect;
    bar_.GetWindowRect(&barRect);
    // GetWindowRect answers in screen coordinates, while the expected rectangles are in the
    // owner's client coordinates.
    owner_.ScreenToClient(&barRect);
    view_.GetWindowRect(&viewRect);
    owner_.ScreenToClient(&viewRect);
    EXPECT_EQ(barRect, CRect(0, client.bottom - height, client.right, client.bottom));
    EXPECT_EQ(viewRect, rest);

    // A hidden bar gives its room to the view.
    bar_.ShowWindow(SW_HIDE);
    owner_.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    view_.GetWindowRect(&viewRect);
    owner_.ScreenToClient(&viewRect);
    EXPECT_EQ(viewRect, client);
}

TEST_F(StatusBars, IndicatorsShowWhileTheirHandlerEnablesThem) {
    EXPECT_EQ(bar_.GetPaneText(1), CString(L"CAP"));
    EXPECT_EQ(bar_.CommandToIndex(ID_INDICATOR_NUM), 2);
    // SCRL was not among the indicators set, so it has no index.
    EXPECT_EQ(bar_.CommandToIndex(ID_INDICATOR_SCRL), -1);
    struct Case {
        bool capsOn;
        // Passed as wParam of WM_IDLEUPDATECMDUI. TRUE disables a pane whose command has no
        // handler, FALSE leaves it enabled. It makes no difference to CAPS, whose handler decides.
        BOOL disableIfNoHandler;
        bool capsDisabled, numDisabled;
    } cases[] = {
        {true, TRUE, false, true},   // NUM has no handler
        {false, TRUE, true, true},
        {true, FALSE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capsOn);
        // Clears the disabled flag left by the case before, so the result comes from this update
        // alone.
        bar_.SetPaneStyle(1, SBPS_NORMAL);
        bar_.SetPaneStyle(2, SBPS_NORMAL);
        owner_.capsOn = c.capsOn;
        bar_.SendMessage(WM_IDLEUPDATECMDUI, c.disableIfNoHandler);
        EXPECT_EQ((bar_.GetPaneStyle(1) & SBPS_DISABLED) != 0, c.capsDisabled);
        EXPECT_EQ((bar_.GetPaneStyle(2) & SBPS_DISABLED) != 0, c.numDisabled);
    }
    // The message pane stretches and takes the window text.
    bar_.SetWindowText(L"Ready");
    EXPECT_EQ(bar_.GetPaneText(0), CString(L"Ready"));
    EXPECT_TRUE(bar_.GetPaneStyle(0) & SBPS_STRETCH);
}

TEST_F(StatusBars, CommandsReachingTheBarGoToItsOwner) {
    // The ID has no handler anywhere in the test. It still appears in commands because OnCommand
    // records it on arrival.
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(32801, 0), 0);
    EXPECT_EQ(owner_.commands, std::vector<UINT>{32801});
}

// A frame's CAP, NUM and SCRL show exactly while their lock is on, also in
// the updates of a modal loop (which enable what has no handler): a message
// box over the frame lights none of them.
TEST(FrameStatusBar, KeyIndicatorsShowWhileTheirLockIsOn) {
    gdi_test::ResourceModule module;
    HMODULE m = module.Compile(R"(
STRINGTABLE
BEGIN
    0xE701 "CAP"
    0xE702 "NUM"
    0xE703 "SCRL"
END
)");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m);
    // On the heap because a CFrameWnd deletes itself once its window is destroyed. DestroyWindow
    // at the end is thus also its delete, and frame must not be used after it.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CStatusBar bar;
    static constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(bar.Create(frame));
    ASSERT_TRUE(bar.SetIndicators(kIndicators, 4));
    // A pane shows its text exactly when the disabled flag is absent.
    auto shown = [&](int pane) { return (bar.GetPaneStyle(pane) & SBPS_DISABLED) == 0; };
    for (int pane : {1, 2, 3})
        EXPECT_FALSE(shown(pane)) << "pane " << pane << " before any update";
    // FALSE is the telling case: it would enable an indicator without a handler, so the panes stay
    // dark only if the frame handles all three.
    for (BOOL disableIfNoHandler : {TRUE, FALSE}) {
        bar.SendMessage(WM_IDLEUPDATECMDUI, disableIfNoHandler);
        for (int pane : {1, 2, 3})
            EXPECT_FALSE(shown(pane)) << "pane " << pane << ", no lock on";
    }
    // Caps Lock pressed once: on; twice: off again.
    frame->SetFocus();
    // Each round is one full press and release, which flips the lock once. The second round also
    // leaves Caps Lock off for later tests.
    for (bool on : {true, false}) {
        platform::SimulateKey(VK_CAPITAL, true);
        platform::SimulateKey(VK_CAPITAL, false);
        MSG msg;
        // The key messages have to be taken from the queue first, as GetKeyState follows the
        // messages a thread has retrieved, not the keyboard itself.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        bar.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
        EXPECT_EQ(shown(1), on);
        EXPECT_FALSE(shown(2));
    }
    // The bar is a local object, so its window is closed before the frame's, while both objects
    // still exist.
    bar.DestroyWindow();
    frame->DestroyWindow();
    AfxSetResourceHandle(previous);
}

}  // namespace

}  // namespace platform_status_bar_test
