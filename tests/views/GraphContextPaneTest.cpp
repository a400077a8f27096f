// The graph context over an open document in a pane: notifications reach the
// document's views and the tool boxes, the row scroll bar measures the
// signal rows, and the time bar's mode button opens the "Scroll &Range"
// pop-up for the pane and lets the bar go when the pop-up returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/user/popupmenu.h"
#include "resources/resource.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "tests/views/PaneTestSupport.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/VertScrollBarPanel.h"

namespace pane_test {
namespace {

using views_test::FakePanelOwner;
using vis::graph::GraphContext;
using vis::graph::HorzScrollBarPanel;
using vis::layout::PointI;
using vis::layout::RectI;
using vis::layout::ScrollBarPanel;

class GraphPaneTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        context = std::make_unique<GraphContext>(nullptr, pane, renderer, document);
        context->SetOwner(&owner);
        context->BuildPanels(true, true);
        context->SetRect(RectI{0, 0, 1000, 600});
        view.hints.clear();
        hub.Clear();
    }
    void TearDown() override {
        context.reset();
        PaneTest::TearDown();
    }

    test::RecordingRenderer renderer{16, 16};
    FakePanelOwner owner;
    std::unique_ptr<GraphContext> context;
};

TEST_F(GraphPaneTest, NotificationsUpdateTheViewsAndTellTheToolBoxesByHint) {
    document->SetCurrentIndex(0);
    const int sender = 0;  // some other notifier
    struct Case {
        LPARAM hint;
        std::intptr_t argument;
        std::vector<LPARAM> viewHints;  // NotifyPanels only
        std::vector<test::RecordingToolBoxHub::Notification> toolBoxes;
    };
    const Case cases[] = {
        {0, 0, {0}, {}},
        {3, 0, {3}, {}},
        {5, 0, {5}, {}},
        {6, 0, {6}, {{kSignalsToolBox, &sender, false}}},  // the Signals box follows the new order
        {8, 1, {8}, {{kMeasureToolBox, pane, false}}},
        // The current signal made current again with the pane as sender.
        {8, 2, {8, 8}, {{kMeasureToolBox, pane, false}}},
        {9, 0, {9}, {{kFlagsToolBox, &sender, false}}},
        {12, 0, {12}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << c.hint << " argument " << c.argument);
        view.hints.clear();
        hub.Clear();
        context->NotifyPanels(&sender, c.hint, reinterpret_cast<CObject*>(c.argument));
        EXPECT_EQ(view.hints, c.viewHints);
        EXPECT_EQ(hub.notifications, c.toolBoxes);
        EXPECT_EQ(document->GetCurrentIndex(), 0);

        view.hints.clear();
        hub.Clear();
        context->RefreshToolBoxes(&sender, c.hint, reinterpret_cast<CObject*>(c.argument));
        if (c.argument == 2)
            EXPECT_EQ(view.hints, (std::vector<LPARAM>{8}));  // only through making it current again
        else
            EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(hub.notifications, c.toolBoxes);
    }
}

TEST_F(GraphPaneTest, TheCurrentSignalReachesTheSignalsAndVideoBoxesThatAreWindows) {
    test::RecordingToolBoxes boxes(hub);
    context->RefreshToolBoxes(nullptr, kHintCurrentSignal, nullptr);
    EXPECT_TRUE(boxes.signals.mirrored.empty());
    EXPECT_TRUE(boxes.video.selected.empty());

    ASSERT_TRUE(boxes.MakeWindows());
    for (LPARAM hint : {3, 5, 8, 9})
        context->RefreshToolBoxes(nullptr, hint, nullptr);
    EXPECT_EQ(boxes.signals.mirrored, (std::vector<COrvalenDoc*>{document}));
    EXPECT_EQ(boxes.video.selected, (std::vector<COrvalenDoc*>{document}));
}

TEST_F(GraphPaneTest, CommandsFocusAndTheContextFlagGoThroughThePane) {
    EXPECT_TRUE(context->IsGraphFocused());
    parent.SetFocus();
    Pump();
    EXPECT_FALSE(context->IsGraphFocused());

    context->SendCommand(COrvalenVisWnd::kCmdSelectAll);
    EXPECT_EQ(Selection(), "sssss");

    doc::Flag* flag = AddFlag(L"context");
    context->SetContextFlag(flag);
    EXPECT_EQ(pane->GetContextFlag(), flag);

    // Without a window a command goes nowhere.
    GraphContext alone(nullptr, nullptr, renderer, document);
    EXPECT_EQ(alone.SendCommand(COrvalenVisWnd::kCmdSelectAll), 0);
    EXPECT_FALSE(alone.IsGraphFocused());
}

TEST_F(GraphPaneTest, RowBarMeasuresTheRowsAndShowsItselfOnlyWhenTheyDoNotFit) {
    ScrollBarPanel& bar = *context->vertScrollBar;
    const int row = At(0).GetHeight();
    auto area = [&] { return context->signalHeader->GetRect().Height() - 2 * context->metrics.rowMargin; };
    // Five rows with margins of 5 between them fit into the row area (the
    // header's height without a margin at its top and bottom).
    EXPECT_EQ(bar.GetRange().second, 5 * row + 4 * 5);
    EXPECT_EQ(bar.GetPage(), area());
    EXPECT_GT(area(), 5 * row + 4 * 5);
    EXPECT_EQ(bar.GetSize(vis::layout::kHorizontal), 0);

    // In a lower window they do not: the bar takes its width from the curves.
    context->SetRect(RectI{0, 0, 1000, 350});
    ASSERT_LT(area(), 5 * row + 4 * 5);
    EXPECT_EQ(bar.GetPage(), area());
    EXPECT_EQ(bar.GetSize(vis::layout::kHorizontal), context->metrics.vertScrollBarWidth);
    EXPECT_EQ(context->sampleBar->GetRect().right, bar.GetRect().left);
    EXPECT_EQ(bar.GetRect().right, 1000);

    // Three signals stacked into one row fit again.
    SetBackground("bb...");
    context->OnDocumentChange(5, nullptr);  // row layout
    EXPECT_EQ(bar.GetRange().second, 3 * row + 2 * 5 + 2 * context->metrics.stackLineHeight);
    EXPECT_EQ(bar.GetSize(vis::layout::kHorizontal), 0);

    // Five rows in a window lower still.
    SetBackground(".....");
    context->SetRect(RectI{0, 0, 1000, 250});
    context->OnDocumentChange(5, nullptr);
    const std::int64_t last = bar.GetRange().second - bar.GetPage();
    ASSERT_GT(last, 120);
    // The wheel moves three lines of 20 pixels per notch, whatever the delta.
    const PointI inside{bar.GetRect().left + 2, 50};
    bar.HandleMouse(vis::layout::kMouseWheel, inside, 0, -120);
    EXPECT_EQ(bar.GetPosition(), 60);
    bar.HandleMouse(vis::layout::kMouseWheel, inside, 0, -360);
    EXPECT_EQ(bar.GetPosition(), 120);
    bar.HandleMouse(vis::layout::kMouseWheel, inside, 0, 1);
    EXPECT_EQ(bar.GetPosition(), 60);
    // Page Down and Up by the row area; Ctrl leaves the keys to others.
    EXPECT_TRUE(bar.OnKeyDown(34, 0));
    EXPECT_EQ(bar.GetPosition(), std::min<std::int64_t>(60 + area(), last));
    EXPECT_FALSE(bar.OnKeyDown(33, vis::layout::kCtrlKey));
    EXPECT_TRUE(bar.OnKeyDown(33, 0));
    EXPECT_EQ(bar.GetPosition(), std::max<std::int64_t>(std::min<std::int64_t>(60 + area(), last) - area(), 0));
}

TEST_F(GraphPaneTest, ModeButtonShowsTheScrollRangePopupAndReleasesTheBarWhenItReturns) {
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    bar.SetMode(HorzScrollBarPanel::kOneDay);
    const ScrollBarPanel::Part& button = bar.GetPart(HorzScrollBarPanel::kModeButton);
    bar.Layout();
    const PointI on{button.rect.left + 20, button.rect.top + 5};

    std::vector<std::wstring> items;
    std::vector<bool> checked;
    platform::PopupMenuRequest seen{};
    auto previous = platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        seen = request;
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            items.push_back(text);
            checked.push_back((GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
        }
        return ID_SCROLL_RANGE_HOUR;  // "One &Hour"
    });
    owner.timers.clear();  // the layout's hover updates
    bar.HandleMouse(vis::layout::kMouseMove, on, 0, 0);
    bar.HandleMouse(vis::layout::kLButtonDown, on, 0, 0);
    EXPECT_TRUE(bar.GetPart(HorzScrollBarPanel::kModeButton).pressed);
    ASSERT_EQ(owner.timers.size(), 1u);
    EXPECT_EQ(owner.timers.begin()->second.milliseconds, 20u);
    const unsigned timer = owner.timers.begin()->first;
    owner.Fire(timer);  // tick 0: the button's action
    platform::SetPopupMenuAnswerer(previous);

    EXPECT_EQ(items, (std::vector<std::wstring>{L"&Whole Document", L"One &Day", L"One &Hour", L"One &Minute",
                                                L"One Se&cond"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(seen.owner, pane->m_hWnd);
    POINT corner{bar.GetRect().left, bar.GetRect().bottom};
    ::ClientToScreen(pane->m_hWnd, &corner);
    EXPECT_EQ(seen.at.x, corner.x);
    EXPECT_EQ(seen.at.y, corner.y);
    // The choice goes to the pane as a command.
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, pane->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(message.wParam), ID_SCROLL_RANGE_HOUR);

    // The pop-up took the button-up: the button is released all the same,
    // hover works again, and the timer ends once the fades are over.
    EXPECT_FALSE(owner.hasCapture);
    for (int i = 0; i < bar.GetPartCount(); ++i) {
        EXPECT_FALSE(bar.GetPart(i).pressed) << i;
        EXPECT_FALSE(bar.GetPart(i).hot) << i;
    }
    for (int tick = 0; tick < 25 && !owner.timers.empty(); ++tick)
        owner.Fire(timer);
    EXPECT_TRUE(owner.timers.empty());
    bar.HandleMouse(vis::layout::kMouseMove, on, 0, 0);
    EXPECT_TRUE(bar.GetPart(HorzScrollBarPanel::kModeButton).hot);
}

}  // namespace
}  // namespace pane_test
