// The time axis row of the graph: the axis's steps before and after a paint
// and the time bar's keys that move by them, the range bar of a scroll range
// and the row height that follows it, the two static caption cells, and the
// pop-ups of the axis and its caption.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/user/popupmenu.h"
#include "platform/user/menu.h"
#include "tests/views/GraphContextSupport.h"
#include "tests/views/PaneTestSupport.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/StaticHeaderPanel.h"
#include "views/graph/TimeAxisHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace views_test {
namespace {

using test::RecordedCall;
using test::RecordingRenderer;
using vis::graph::HorzScrollBarPanel;

// The Windows virtual-key code of the right arrow key.
constexpr unsigned kKeyRight = 0x27;
// Two text rows and 8 pixels, the height of the row as long as no range bar is shown.
constexpr int kAxisHeight = 2 * RecordingRenderer::kNormalFontHeight + 8;

// Works on the context that Build sets up. The tests paint the axis first wherever they need its
// steps or its row height, because a paint brings both up to date.
class TimeAxisRow : public GraphContextTest {
protected:
    void SetUp() override { Build(); }

    // The canvas is thrown away; what counts is what the paint leaves in the panel, namely its
    // steps and the height of its row.
    void PaintAxis() {
        RecordingRenderer canvas(1280, 800);
        context->timeAxis->Paint(canvas, context->timeAxis->GetRect());
    }
    // Reads the rectangle anew on each call, so it shows a height that changed with the last
    // paint.
    int BottomRowHeight() const { return context->timeAxis->GetRect().Height(); }
};

// The time bar takes its key steps from the axis. The same key is therefore pressed before the
// first paint, when the steps are 0 and the position must stay, and again afterwards.
TEST_F(TimeAxisRow, StepsAreZeroBeforeTheFirstPaintAndThenDriveTheTimeBarsKeys) {
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    EXPECT_EQ(context->timeAxis->GetMinorStep(), 0);
    EXPECT_EQ(context->timeAxis->GetMajorStep(), 0);
    // Stays the reference point for the whole test; the later distances add up from here and not
    // from the previous key press.
    const std::int64_t before = bar.GetPosition();
    bar.OnKeyDown(kKeyRight, 0);
    EXPECT_EQ(bar.GetPosition(), before);

    PaintAxis();
    const std::int64_t minor = context->timeAxis->GetMinorStep();
    const std::int64_t major = context->timeAxis->GetMajorStep();
    ASSERT_GT(minor, 0);
    // Labelled ticks have to fall on minor ticks, so the major step is a whole multiple of the
    // minor one.
    EXPECT_EQ(major % minor, 0);
    EXPECT_GT(major, minor);
    // Each step rounded to whole pixels, so that the curves move by whole pixels.
    const double scale = bar.GetScale();
    // Counts the whole pixel columns between the starting position and the current one; it reads
    // the bar on each call, so it can be used after every key.
    const auto columns = [&] { return HorzScrollBarPanel::GridColumns(bar.GetPosition(), before, scale); };
    bar.OnKeyDown(kKeyRight, 0);
    EXPECT_EQ(columns(), std::llround(minor * scale));
    // Rounding to a whole column shifts the position by at most half a pixel, which is 0.5 / scale
    // in nanoseconds; the 1 allows for rounding to whole nanoseconds.
    EXPECT_LE(std::abs(bar.GetPosition() - before - minor), std::llround(0.5 / scale) + 1);
    // With Shift the key moves by the major step. Both moves are rounded separately: steps of 10.4
    // and 50.4 pixels give 10 + 50 = 60 columns, whereas their rounded sum would be 61. The
    // tolerance below is a whole pixel because two roundings add up.
    bar.OnKeyDown(kKeyRight, vis::layout::kShiftKey);
    EXPECT_EQ(columns(), std::llround(minor * scale) + std::llround(major * scale));
    EXPECT_LE(std::abs(bar.GetPosition() - before - minor - major), std::llround(1.0 / scale) + 1);
}

// Goes from the whole document to a one-hour range and back, painting after each change before the
// height is read. The caption cell has to keep the same height as the axis beside it.
TEST_F(TimeAxisRow, AScrollRangeAddsTheRangeBarAndItsHeightToTheBottomRow) {
    PaintAxis();
    EXPECT_EQ(BottomRowHeight(), kAxisHeight);
    EXPECT_EQ(context->timeAxisHeader->GetRect().Height(), kAxisHeight);

    ASSERT_TRUE(context->horzScrollBar->SetMode(HorzScrollBarPanel::kOneHour));
    RecordingRenderer canvas(1280, 800);
    // A copy from before the paint. The pixel checked below is counted from its top, so it lies 6
    // pixels under the plain axis height, inside the added band.
    const RectI axis = context->timeAxis->GetRect();
    context->timeAxis->Paint(canvas, axis);
    EXPECT_EQ(BottomRowHeight(), kAxisHeight + context->metrics.rangeBarHeight);
    EXPECT_EQ(context->timeAxisHeader->GetRect().Height(), kAxisHeight + context->metrics.rangeBarHeight);
    // The range bar's background fills the band under the axis.
    EXPECT_EQ(canvas.PixelAt(axis.left + 1, axis.top + kAxisHeight + 6), context->timeAxisColors[3]);

    // Leaving the range has to take the extra height away again, not just stop drawing the bar.
    ASSERT_TRUE(context->horzScrollBar->SetMode(HorzScrollBarPanel::kWholeDocument));
    PaintAxis();
    EXPECT_EQ(BottomRowHeight(), kAxisHeight);
}

// Both cells get the same rectangle, so only their inset flags make a difference. With a margin of
// 4, for example, both would start at x = 14, and the timeline cell would end at y = 136 instead
// of 140.
TEST_F(TimeAxisRow, CaptionCellsShowTheirTextsInsetByTheLeftMargin) {
    struct Case {
        const vis::graph::StaticHeaderPanel* panel;
        const wchar_t* text;
        bool insetTop;
        bool insetBottom;
    };
    const Case cases[] = {
        {context->staticHeader.get(), L"Time Measurement", false, false},
        {context->timeAxisHeader.get(), L"Timeline", false, true},
    };
    for (const Case& c : cases) {
        // The table holds const pointers, but SetRect and Paint change the panel or need it
        // non-const.
        auto* panel = const_cast<vis::graph::StaticHeaderPanel*>(c.panel);
        panel->SetRect(RectI{10, 100, 160, 140});
        RecordingRenderer canvas(1280, 800);
        panel->Paint(canvas, panel->GetRect());
        const int margin = context->metrics.leftMargin;
        const RectI cell = panel->GetCellRect();
        // Compared as text so that a failure prints the coordinates of both rectangles.
        EXPECT_EQ(ToText(cell), ToText(RectI{10 + margin, 100 + (c.insetTop ? margin : 0), 160,
                                             140 - (c.insetBottom ? margin : 0)}))
            << c.text;
        // Empty strings are left out, so the comparison demands that the caption is drawn exactly
        // once and no other visible text with it.
        std::vector<std::wstring> texts;
        for (const RecordedCall& call : canvas.Calls("DrawTextAt"))
            if (!call.text.empty())
                texts.push_back(call.text);
        EXPECT_EQ(texts, std::vector<std::wstring>{c.text});
        // The cell in the static header's style: its gradient fills the cell less 2 pixels.
        const std::vector<RecordedCall> gradients = canvas.Calls("FillGradientRect");
        // Guards the access to the first gradient below, which is taken to be the cell's own.
        ASSERT_FALSE(gradients.empty()) << c.text;
        EXPECT_EQ(gradients[0].numbers[0], cell.left + 2) << c.text;
        EXPECT_EQ(gradients[0].numbers[1], cell.top + 2) << c.text;
        EXPECT_EQ(gradients[0].colors[0], context->rowStyles[vis::graph::kStaticHeaderStyle][0]) << c.text;
        EXPECT_EQ(gradients[0].colors[1], context->rowStyles[vis::graph::kStaticHeaderStyle][1]) << c.text;
    }
}

// The texts of a pop-up's items, separators as "-".
std::vector<std::wstring> ItemTexts(HMENU menu) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Zeroed for each item, so a separator, which has no string, leaves it empty and becomes
        // "-". Texts are cut at 127 characters.
        wchar_t text[128] = {};
        // Asks by position because separators have no command id of their own to look them up by.
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        texts.push_back(text[0] != 0 ? text : L"-");
    }
    return texts;
}

// The axis's pop-up goes to the graph window, the caption's to the main
// window's active frame.
TEST(TimeAxisPopups, RightClicksOfferTheTimelinePopupOnTheAxisAndTheTimeDisplayOnItsCaption) {
    CWinApp application(L"Time Axis Test");
    auto* frame = new CFrameWnd;  // deletes itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW));
    // The caption's pop-up finds its owner through the application's main window, so this must be
    // set before the right click.
    application.m_pMainWnd = frame;
    // A child of the frame with its own window handle, which lets the test tell the two pop-up
    // owners apart.
    pane_test::RowPane pane(nullptr);
    ASSERT_TRUE(pane.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 800), frame, 1));
    doc::Document document;
    document.SetStartTime(kDocumentStart);
    document.SetEndTime(kDocumentStart + kDay);
    RecordingRenderer measuring(16, 16);
    FakePanelOwner owner;
    GraphContext context(nullptr, &pane, measuring, &document);
    context.SetOwner(&owner);
    context.BuildPanels(true, true);
    context.SetRect(RectI{0, 0, 1280, 800});

    // Keeps the item texts instead of the menu handle, since the menu need not outlive the
    // request.
    struct Shown {
        std::vector<std::wstring> items;
        HWND owner;
    };
    std::vector<Shown> shown;
    // Stands in for the user: it records the request and answers 0, meaning no item was chosen, so
    // no command follows.
    auto previous = platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        shown.push_back({ItemTexts(request.menu), request.owner});
        return 0;
    });
    const RectI axis = context.timeAxis->GetRect();
    // The point lies a little inside the panel's top left corner, and true means that the panel
    // handled the click.
    EXPECT_TRUE(context.timeAxis->OnRButtonUp({axis.left + 20, axis.top + 5}, 0));
    const RectI caption = context.timeAxisHeader->GetRect();
    EXPECT_TRUE(context.timeAxisHeader->OnRButtonUp({caption.left + 20, caption.top + 5}, 0));
    // The answerer refers to the local vector, so it has to be replaced before the test ends. Only
    // EXPECT checks stand before this line, so a failure cannot skip it.
    platform::SetPopupMenuAnswerer(previous);

    // Fixes the order for the indexes below: entry 0 is the axis, entry 1 its caption.
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<std::wstring> timeline{L"Place Cursor &R", L"Place Cursor &B", L"Place New &Flag", L"-",
                                             L"&Table View", L"-", L"Abs&olute Time", L"Relati&ve Measurement Time",
                                             L"Adjust Time For&mat..."};
    EXPECT_EQ(shown[0].items, timeline);
    EXPECT_EQ(shown[0].owner, pane.m_hWnd);
    // Only the first and last items of the caption's menu are checked, so items between them can
    // change without touching this test.
    EXPECT_EQ(shown[1].items.front(), L"Abs&olute Time");
    EXPECT_EQ(shown[1].items.back(), L"Adjust &Time Format...");
    EXPECT_EQ(shown[1].owner, frame->m_hWnd);
    // The application must not keep a pointer to the frame, which deletes itself in DestroyWindow.
    // The pane, a local object, is destroyed before its parent window.
    application.m_pMainWnd = nullptr;
    pane.DestroyWindow();
    frame->DestroyWindow();
}

}  // namespace
}  // namespace views_test
