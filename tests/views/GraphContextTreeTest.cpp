// The graph's panel tree as the context builds it: its shape, the panels'
// names, priorities and places, the column widths, the sample bar switched
// off and on, and the rows above and below the curves.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/Flag.h"

#include "tests/views/GraphContextSupport.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/MouseZoomPanel.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/StaticHeaderPanel.h"
#include "views/graph/TimeAxisHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"
#include "views/graph/VertScrollBarPanel.h"

namespace views_test {
namespace {

using vis::layout::ContainerPanel;
using common::renderer::Color;
using vis::layout::kHorizontal;
using vis::layout::kVertical;

// The tree as text: each panel's name and priority, containers with their
// children in brackets.
std::string Shape(const Panel& panel) {
    // Name and priority joined by a colon, as in "GripPanel:1". A panel that is no container ends
    // here, so brackets in the result always mark a container, even one without children, which
    // would read "[]".
    std::string text = std::string(panel.GetName()) + ":" + std::to_string(panel.GetPriority());
    if (const auto* container = dynamic_cast<const ContainerPanel*>(&panel)) {
        text += "[";
        bool first = true;
        for (const auto& child : container->GetChildren()) {
            // The recursion writes the children depth first in the order the container holds them,
            // so a changed order fails the comparison just as a missing panel does. The space goes
            // before each child but the first, which leaves none ahead of a closing bracket.
            text += (first ? "" : " ") + Shape(*child);
            first = false;
        }
        text += "]";
    }
    return text;
}

TEST_F(GraphContextTest, TreeHasTheGraphsShapeWithPrioritiesStretchingOnlyTheMiddle) {
    Build();
    // Priority 0 marks what stretches along the container's direction and 1 what keeps its own
    // size. The header and axis columns and the grips therefore carry 1, while the path down to
    // GraphPanel is 0 all the way.
    EXPECT_EQ(Shape(*context),
              "ContainerPanel:0["
              "ContainerPanel:0["
              "ContainerPanel:1[StaticHeaderPanel:1 SignalHeaderPanel:0 StaticHeaderPanel:1] "
              "GripPanel:1 "
              "ContainerPanel:0["
              "ContainerPanel:1[EmptyPanel:1 SignalAxisPanel:0 EmptyPanel:1] "
              "GripPanel:1 "
              "ContainerPanel:0[MouseZoomPanel:0 FlagPanel:0 "
              "ContainerPanel:0["
              "ContainerPanel:0[ContainerPanel:0[EmptyPanel:1 GraphPanel:0] GripPanel:1 SampleBarPanel:1 "
              "ScrollBarPanel:1] "
              "TimeAxisPanel:1]]]] "
              "ScrollBarPanel:1]");
    // The text shows two children named StaticHeaderPanel with the same priority, so it cannot
    // tell them apart. Comparing the pointer proves that the one below the signal header is the
    // time-axis header.
    EXPECT_EQ(context->headerColumn->GetChildren()[2], context->timeAxisHeader);
}

TEST_F(GraphContextTest, WithoutFlagPanelTheOverlayHoldsTheMouseZoomAndTheCurves) {
    Build({.withFlagPanel = false});
    EXPECT_EQ(context->flagPanel, nullptr);
    // The overlay has no member of its own that the test could ask for, so it is reached as the
    // parent of the mouse zoom panel.
    const auto* overlay = context->mouseZoom->GetParent();
    ASSERT_EQ(overlay->GetChildren().size(), 2u);
    EXPECT_EQ(overlay->GetChildren()[0], context->mouseZoom);
}

// Where every main panel lies in a 1280 x 800 window with the initial widths:
// header 150, grips 7, axes 46, sample bar 143, time bar 16 high, no rows
// to scroll (row bar 0 wide), no chain lanes, the time axis at its first
// fixed height of 100.
TEST_F(GraphContextTest, MainPanelsLieWhereTheInitialWidthsPutThem) {
    Build();
    struct Case {
        const char* name;
        const Panel* panel;
        RectI rect;
    };
    // The edges add up from the widths: 150 + 7 = 157 starts the axes, 157 + 46 = 203 ends them,
    // and another grip puts the curves at 210. From the right, 1280 - 143 = 1137 and 1137 - 7 =
    // 1130 leave the curves 920 pixels. Downwards, 800 - 16 = 784 is the top of the time bar and
    // 784 - 100 = 684 that of the time axis. Mouse zoom and flag panel share one rectangle over
    // curves, sample bar and time axis.
    const Case cases[] = {
        {"static header", context->staticHeader.get(), {0, 0, 150, 0}},
        {"signal header", context->signalHeader.get(), {0, 0, 150, 684}},
        {"time-axis header", context->timeAxisHeader.get(), {0, 684, 150, 784}},
        {"axis top filler", context->axisTopFiller.get(), {157, 0, 203, 0}},
        {"signal axis", context->signalAxis.get(), {157, 0, 203, 684}},
        {"axis bottom filler", context->axisBottomFiller.get(), {157, 684, 203, 784}},
        {"graph top filler", context->graphTopFiller.get(), {210, 0, 1130, 0}},
        {"graph", context->graph.get(), {210, 0, 1130, 684}},
        {"sample-bar grip", context->sampleBarGrip.get(), {1130, 0, 1137, 684}},
        {"sample bar", context->sampleBar.get(), {1137, 0, 1280, 684}},
        {"row bar", context->vertScrollBar.get(), {1280, 0, 1280, 684}},
        {"time axis", context->timeAxis.get(), {210, 684, 1280, 784}},
        {"mouse zoom", context->mouseZoom.get(), {210, 0, 1280, 784}},
        {"flag panel", context->flagPanel.get(), {210, 0, 1280, 784}},
        {"time bar", context->horzScrollBar.get(), {0, 784, 1280, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToText(c.panel->GetRect()), ToText(c.rect));
    }
}

TEST_F(GraphContextTest, ColumnWidthsMoveTheColumnsAndTheCurvesTakeTheRest) {
    Build();
    // With grips of 7 the axes move to 180 + 7 = 187 and the curves to 187 + 60 + 7 = 254. On the
    // right the sample bar starts at 1280 - 200 = 1080 and its grip at 1073, so the curves shrink
    // from 920 to 819 pixels.
    context->SetHeaderWidth(180);
    context->SetAxisWidth(60);
    context->SetSampleBarWidth(200);
    EXPECT_EQ(ToText(context->signalHeader->GetRect()), ToText({0, 0, 180, 684}));
    EXPECT_EQ(ToText(context->signalAxis->GetRect()), ToText({187, 0, 247, 684}));
    EXPECT_EQ(ToText(context->graph->GetRect()), ToText({254, 0, 1073, 684}));
    EXPECT_EQ(ToText(context->sampleBar->GetRect()), ToText({1080, 0, 1280, 684}));
    // The preferred size must follow the size that was set, or the next layout would bring the old
    // width back. The casts give the list one element type, which the range-for needs to deduce
    // it.
    for (const Panel* column : {static_cast<const Panel*>(context->headerColumn.get()),
                                static_cast<const Panel*>(context->axisColumn.get()),
                                static_cast<const Panel*>(context->sampleBar.get())})
        EXPECT_EQ(column->GetPreferredSize(kHorizontal), column->GetSize(kHorizontal));
}

TEST_F(GraphContextTest, SampleBarHiddenTakesNoRoomAndComesBackAtItsOldWidth) {
    Build();
    context->SetSampleBarWidth(170);
    context->ShowSampleBar(false);
    EXPECT_FALSE(GraphContext::IsSampleBarShown());
    EXPECT_EQ(context->sampleBar->GetSize(kHorizontal), 0);
    // The grip has to vanish with the bar. If it stayed, the curves would end at 1273 instead of
    // reaching the window's edge at 1280.
    EXPECT_EQ(context->sampleBarGrip->GetSize(kHorizontal), 0);
    EXPECT_EQ(context->graph->GetRect().right, 1280);
    // Hiding leaves the preferred width alone; this is where the 170 survives until the bar is
    // shown again.
    EXPECT_EQ(context->sampleBar->GetPreferredSize(kHorizontal), 170);

    context->ShowSampleBar(true);
    EXPECT_TRUE(GraphContext::IsSampleBarShown());
    // Back from the right edge: 1280 - 170 = 1110 for the bar and 7 less, 1103, for its grip.
    EXPECT_EQ(ToText(context->sampleBarGrip->GetRect()), ToText({1103, 0, 1110, 684}));
    EXPECT_EQ(ToText(context->sampleBar->GetRect()), ToText({1110, 0, 1280, 684}));

    // Built without a value, the tree follows the program-wide switch.
    context->ShowSampleBar(false);
    // Destroyed before the new one is made; assignment alone would construct the second context
    // while the first still lives over the same document.
    context.reset();
    context = std::make_unique<GraphContext>(nullptr, nullptr, renderer, &document);
    context->SetOwner(&owner);
    context->BuildPanels(true);
    EXPECT_EQ(context->sampleBar->GetSize(kHorizontal), 0);
    // The switch outlives the context, so it is turned on again for the tests that run after this
    // one in the same process.
    context->ShowSampleBar(true);
}

// Three chains whose lanes overlap in time: a flag of each, then a second
// flag of each, so that all three are open at once.
void AddOverlappingChains(doc::FlagList& flags, int count) {
    // Chain n spans the seconds n + 1 to n + 10. Three chains give 1 to 10, 2 to 11 and 3 to 12,
    // so from second 3 to second 10 all of them are open and none can share a lane.
    for (int chain = 0; chain < count; ++chain) {
        std::vector<doc::Flag*> ends;
        for (std::int64_t t : {chain + 1, chain + 10}) {
            auto* flag = new doc::Flag(L"f", kDocumentStart + t * kSecond, 0x00FF00, doc::FlagKind::Flag, true, L"");
            // A failed ASSERT leaves only this helper, not the test that called it, which is why
            // the caller checks the chain count itself.
            ASSERT_TRUE(flags.Add(flag));
            // CreateChainDimensioning takes no arguments; the selection is what names the two
            // flags to join.
            flag->SetSelected(true);
            ends.push_back(flag);
        }
        ASSERT_NE(flags.CreateChainDimensioning(), nullptr);
        // Deselected again, so that the next round's chain is made of its own two flags only.
        for (doc::Flag* flag : ends)
            flag->SetSelected(false);
    }
}

TEST_F(GraphContextTest, TopRowHoldsOneLanePerOpenChainAndShrinksOnTheFlagsHint) {
    Build();
    EXPECT_EQ(context->graphTopFiller->GetSize(kVertical), 0);
    AddOverlappingChains(document.GetFlagList(), 3);
    ASSERT_EQ(document.GetFlagList().GetChainCount(), 3);
    // The lanes are measured when the hint arrives. Three lanes make the row 96 high, 32 for each,
    // in all three columns alike.
    context->OnDocumentChange(9, nullptr);  // flags
    for (const Panel* cell : {static_cast<const Panel*>(context->staticHeader.get()),
                              static_cast<const Panel*>(context->axisTopFiller.get()),
                              static_cast<const Panel*>(context->graphTopFiller.get())})
        EXPECT_EQ(cell->GetSize(kVertical), 96);
    EXPECT_EQ(context->graph->GetRect().top, 96);
    EXPECT_EQ(context->signalHeader->GetRect().top, 96);

    // Deleting the chains' flags and telling the tree.
    doc::FlagList& flags = document.GetFlagList();
    // Also renumbers the chains, so the list holds neither flags nor chains when the hint makes
    // the tree measure again.
    ClearFlags();
    context->OnDocumentChange(9, nullptr);
    EXPECT_EQ(context->graphTopFiller->GetSize(kVertical), 0);

    // Without a flag panel the lanes stay hidden.
    AddOverlappingChains(flags, 1);
    // Build replaces the context but keeps the document, so the chain just added is present while
    // the new tree is laid out and the height of 0 comes from the missing flag panel alone.
    Build({.withFlagPanel = false});
    EXPECT_EQ(context->graphTopFiller->GetSize(kVertical), 0);
}

TEST_F(GraphContextTest, TimeAxisHeightSetsTheBottomRowAcrossTheColumns) {
    Build();
    context->SetTimeAxisHeight(41);
    // Only top and bottom matter here, so left and right are written as 0 on both sides. The row
    // ends at the time bar, 784, and starts at 784 - 41 = 743.
    for (const Panel* cell : {static_cast<const Panel*>(context->timeAxisHeader.get()),
                              static_cast<const Panel*>(context->axisBottomFiller.get()),
                              static_cast<const Panel*>(context->timeAxis.get())})
        EXPECT_EQ(ToText({0, cell->GetRect().top, 0, cell->GetRect().bottom}), ToText({0, 743, 0, 784}));
    EXPECT_EQ(context->graph->GetRect().bottom, 743);
}

// The curve area is x 210 ... 1129; the view starts at the document start
// with 2^-27 pixels per ns (about 134 ms per pixel).
TEST_F(GraphContextTest, TimeAndXConvertWithinTheirLimits) {
    Build();
    const double scale = context->horzScrollBar->GetScale();
    // The scale is a power of two, so its reciprocal is exactly 134,217,728 ns and the cast loses
    // nothing.
    const std::int64_t perPixel = static_cast<std::int64_t>(1 / scale);
    struct XCase {
        int x;
        std::int64_t time;
    };
    // The last column is 1129 - 210 = 919 pixels from the left edge. Positions outside the area
    // give the time of the nearest edge column.
    const XCase xs[] = {
        {210, kDocumentStart},
        {-500, kDocumentStart},  // left of the area: its left edge
        {211, kDocumentStart + perPixel},
        {1129, kDocumentStart + static_cast<std::int64_t>(919 / scale)},
        {1130, kDocumentStart + static_cast<std::int64_t>(919 / scale)},  // right of it: the last column
        {40000, kDocumentStart + static_cast<std::int64_t>(919 / scale)},
    };
    for (const XCase& c : xs)
        EXPECT_EQ(context->XToTime(c.x), c.time) << c.x;

    struct TimeCase {
        std::int64_t time;
        int x;
    };
    // Unlike XToTime, this direction does not stop at the curve area: x may lie outside it, up to
    // 30000 either way. Two days are about 1.29 million pixels and hit that limit. The extreme
    // times are halved so that their distance from the document start still fits into 64 bits.
    const TimeCase times[] = {
        {kDocumentStart, 210},
        {kDocumentStart + 100 * perPixel, 310},
        {kDocumentStart - 1000 * perPixel, -789},  // -790 + 0.5, truncated toward zero
        {kDocumentStart + 2 * kDay, 30000},              // far right: clamped
        {kDocumentStart - 2 * kDay, -30000},             // far left
        {std::numeric_limits<std::int64_t>::max() / 2, 30000},
        {std::numeric_limits<std::int64_t>::min() / 2, -30000},
    };
    for (const TimeCase& c : times)
        EXPECT_EQ(context->TimeToX(c.time), c.x) << c.time;
}

TEST_F(GraphContextTest, MetricsAndColoursComeFromTheFontAndTheSystemColours) {
    Build();
    // Measured with the renderer the context was built with, so the expected heights follow the
    // font instead of being fixed numbers.
    const int bold = renderer.GetFontMetricsI(renderer.GetStockFont(common::renderer::StockFont::Bold)).height;
    EXPECT_EQ(context->metrics.stackLineHeight, bold);
    EXPECT_EQ(context->metrics.rowMinHeight, bold + 5);
    EXPECT_EQ(context->rowStyles[vis::graph::kSelectedFocusedStyle][0].GetValue(), 0xADD8FBu);

    // The face colour blended towards itself from black: 4 times ~15/16, once 1/2.
    const Color face = Color::FromColorRef(GetSysColor(COLOR_3DFACE));
    // Cuts one 8-bit channel out of the face colour. System colours differ between machines, so
    // the expected values are computed from the current ones.
    auto part = [&](int shift) { return (face.GetValue() >> shift) & 0xFF; };
    auto blended = [&](int times) {
        std::uint32_t value = 0;
        for (int shift : {16, 8, 0}) {
            std::uint32_t c = 0;
            // Both halves are rounded down before they are added, and the expected value must
            // round the same way. A channel of 240 goes 120, 180, 210, 225; one of 255 goes 127,
            // 190, 222, 238, where 15/16 in one step would give 239.
            for (int i = 0; i < times; ++i)
                c = part(shift) / 2 + c / 2;
            value |= c << shift;
        }
        return value;
    };
    EXPECT_EQ(context->gripColors.hover.GetValue(), blended(4));
    EXPECT_EQ(context->gripColors.dragging.GetValue(), blended(1));
    // The sample bar's grip rests in the colour that the other grips take only under the mouse.
    EXPECT_EQ(context->sampleBarGripColors.normal.GetValue(), blended(4));
    // At rest the other grips have the same colour as the background, so they do not stand out
    // until hovered or dragged.
    EXPECT_EQ(context->gripColors.normal, Color::FromColorRef(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(context->backgroundColor, Color::FromColorRef(GetSysColor(COLOR_WINDOW)));
}

}  // namespace
}  // namespace views_test
