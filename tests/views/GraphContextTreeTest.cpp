// The graph's panel tree as the context builds it: its shape, the panels'
// names, priorities and places, the column widths, the sample bar switched
// off and on, and the rows above and below the curves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using vis::layout::kHorizontal;

// The tree as text: each panel's name and priority, containers with their
// children in brackets.
std::string Shape(const Panel& panel) {
    std::string text = std::string(panel.GetName()) + ":" + std::to_string(panel.GetPriority());
    if (const auto* container = dynamic_cast<const ContainerPanel*>(&panel)) {
        text += "[";
        bool first = true;
        for (const auto& child : container->GetChildren()) {
            text += (first ? "" : " ") + Shape(*child);
            first = false;
        }
        text += "]";
    }
    return text;
}

TEST_F(GraphContextTest, TreeHasTheGraphsShapeWithPrioritiesStretchingOnlyTheMiddle) {
    Build();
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
    EXPECT_EQ(context->headerColumn->GetChildren()[2], context->timeAxisHeader);
}

TEST_F(GraphContextTest, WithoutFlagPanelTheOverlayHoldsTheMouseZoomAndTheCurves) {
    Build({.withFlagPanel = false});
    EXPECT_EQ(context->flagPanel, nullptr);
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

}  // namespace
}  // namespace views_test
