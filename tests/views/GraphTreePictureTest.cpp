// Painting a panel tree: children from the last to the first, each clipped to
// its rect; and the graph window's tree shape built from coloured test panels,
// painted through the hybrid renderer after a grip drag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/PictureFile.h"
#include "tests/views/FakePanelOwner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/GripPanel.h"
#include "views/layout/Layout.h"

namespace views_test {
namespace {

using common::renderer::Color;
using vis::layout::ContainerPanel;
using vis::layout::GripPanel;
using vis::layout::HorzLayout;
using vis::layout::LayeredLayout;
using vis::layout::PanelList;
using vis::layout::VertLayout;
using namespace vis::layout;

// Far beyond the 1280 by 800 tree below, so no panel given this limit reaches its maximum here.
constexpr SizeI kNoMaximum{30000, 30000};

// The minimum is fixed at nothing, so a container puts no floor of its own under a layout. A
// column that shall keep its preferred width is built with priority 1; containers that share out
// the remaining room stay at 0.
std::shared_ptr<ContainerPanel> Container(std::shared_ptr<Layout> layout, int priority = 0,
                                          SizeI preferred = {100, 100}) {
    return std::make_shared<ContainerPanel>(std::move(layout), priority, preferred, SizeI{0, 0}, kNoMaximum);
}

TEST(LayoutPaint, ChildrenPaintFromTheLastSoTheFirstLiesOnTopEachWithinItsRect) {
    auto layered = Container(std::make_shared<LayeredLayout>());
    auto top = std::make_shared<ProbePanel>("top", nullptr, PanelLimits{}, Color(0xFF0000));
    auto below = std::make_shared<ProbePanel>("below", nullptr, PanelLimits{}, Color(0x0000FF));
    layered->AddPanels({top, below});
    auto row = Container(std::make_shared<HorzLayout>());
    auto spilling = std::make_shared<ProbePanel>("spilling", nullptr, PanelLimits{}, Color(0x00FF00));
    // Makes the probe paint beyond its rect, so that the clip set by the container has something
    // to cut off.
    spilling->spills = true;
    row->AddPanels({layered, spilling});
    row->SetRect(RectI{0, 0, 40, 10});  // layered [0, 20), spilling [20, 40)

    struct Case {
        RectI update;
        const char* pixels;  // one character per pixel of row 5: r, b, g or . for untouched
    };
    // The update rect picks the panels but does not cut them: in the third case one column of it,
    // x = 20, falls into the right panel and all 20 pixels of that panel are painted. That case
    // also shows the clip, since nothing paints over the left half there and it stays untouched.
    // The fourth starts at y = 10, where the rects end, so nothing is painted.
    const Case cases[] = {
        {{0, 0, 40, 10}, "rrrrrrrrrrrrrrrrrrrrgggggggggggggggggggg.."},
        {{0, 0, 20, 10}, "rrrrrrrrrrrrrrrrrrrr......................"},  // touching is not overlapping
        {{20, 0, 21, 10}, "....................gggggggggggggggggggg.."},
        {{0, 10, 40, 20}, ".........................................."},
    };
    for (const Case& c : cases) {
        // A new white picture for each case, so nothing carries over. It is two pixels wider than
        // the row: these would turn green if the spilling panel were not clipped on the right.
        test::RecordingRenderer renderer(42, 10, Color(0xFFFFFF));
        row->Paint(renderer, c.update);
        std::string pixels;
        for (int x = 0; x < 42; ++x) {
            const std::uint32_t v = renderer.PixelAt(x, 5).GetValue();
            pixels += v == 0xFF0000 ? 'r' : v == 0x0000FF ? 'b' : v == 0x00FF00 ? 'g' : '.';
        }
        EXPECT_EQ(pixels, c.pixels);
    }
}

// The graph window's tree from coloured panels: what each column and row of
// the window shows, with the sizes the graph starts with.
class GraphTreeShape : public testing::Test {
protected:
    // The grip size, the top row and the time-axis row each serve several panels, and the expected
    // rects are computed from the same constants. A changed value therefore moves the tree and the
    // expectation together.
    static constexpr int kGrip = 7;
    static constexpr int kHeaderWidth = 150;
    static constexpr int kAxisWidth = 46;
    static constexpr int kSampleBarWidth = 143;
    static constexpr int kScrollBar = 16;
    static constexpr int kTopRow = 24;
    static constexpr int kTimeAxisRow = 32;

    void SetUp() override {
        GraphEx_Init();
        const GripPanel::Colors gripColors{Color(0xFFFFFF), Color(0xC8C8C8), Color(0xA0A0A0), Color(0xFFFFFF)};
        auto coloured = [](const char* name, int priority, SizeI preferred, std::uint32_t color) {
            return std::make_shared<ProbePanel>(name, nullptr, PanelLimits{priority, preferred}, Color(color));
        };
        // Fixes the height and leaves the width free: the same helper makes fillers that end up 46
        // wide in the axis column and 200 wide in the header column after the drag. Equal fixed
        // heights at top and bottom are what line the rows up across columns that are laid out
        // separately.
        auto fixedHeight = [&](const char* name, int height, std::uint32_t color) {
            auto panel = coloured(name, 1, {100, height}, color);
            panel->SetFixedSize(height, 1);
            return panel;
        };
        staticHeader = fixedHeight("static header", kTopRow, 0xE0E0E0);
        signalHeader = coloured("signal header", 0, {100, 100}, 0xF3F3F3);
        signalHeader->SetMinSize(50, 0);
        timeAxisHeader = fixedHeight("time-axis header", kTimeAxisRow, 0xD0D0D0);
        axisTopFiller = fixedHeight("axis top filler", kTopRow, 0xE0E0E0);
        signalAxis = coloured("signal axis", 0, {100, 100}, 0xC0D8F0);
        axisBottomFiller = fixedHeight("axis bottom filler", kTimeAxisRow, 0xD0D0D0);
        graphTopFiller = fixedHeight("graph top filler", kTopRow, 0xE0E0E0);
        graph = coloured("curves", 0, {100, 100}, 0x203040);
        // The drags in the test stay clear of this: they leave the curves 754 pixels, from 260 to
        // 1014.
        graph->SetMinSize(200, 0);
        timeAxis = fixedHeight("time axis", kTimeAxisRow, 0x406080);
        sampleBar = coloured("sample bar", 1, {kSampleBarWidth, 100}, 0xFFF0C0);
        vertScrollBar = coloured("vertical scroll bar", 1, {kScrollBar, 0}, 0x909090);
        horzScrollBar = coloured("time scroll bar", 1, {0, kScrollBar}, 0x707070);
        headerGrip = std::make_shared<GripPanel>(0, SizeI{kGrip, kGrip}, gripColors);
        axisGrip = std::make_shared<GripPanel>(0, SizeI{kGrip, kGrip}, gripColors);
        sampleBarGrip = std::make_shared<GripPanel>(0, SizeI{kGrip, kGrip}, gripColors);

        // These widths are the columns' own preferred sizes; the panels inside them ask for 100
        // and take the width the column gets.
        headerColumn = Container(std::make_shared<VertLayout>(), 1, {kHeaderWidth, 100});
        axisColumn = Container(std::make_shared<VertLayout>(), 1, {kAxisWidth, 100});
        auto mainRow = Container(std::make_shared<HorzLayout>());
        auto rightPart = Container(std::make_shared<HorzLayout>());
        auto overlay = Container(std::make_shared<LayeredLayout>());
        auto curveBlock = Container(std::make_shared<VertLayout>());
        auto curveRow = Container(std::make_shared<HorzLayout>());
        auto curveColumn = Container(std::make_shared<VertLayout>());
        // The mouse zoom and the flag strip cover the curve block and draw nothing here.
        auto mouseZoom = std::make_shared<Panel>("mouse zoom", 0, SizeI{100, 100}, SizeI{0, 0}, kNoMaximum);
        auto flagPanel = std::make_shared<Panel>("flags", 0, SizeI{100, 100}, SizeI{0, 0}, kNoMaximum);

        root = Container(std::make_shared<VertLayout>());
        root->SetOwner(&owner);
        headerColumn->AddPanels({staticHeader, signalHeader, timeAxisHeader});
        axisColumn->AddPanels({axisTopFiller, signalAxis, axisBottomFiller});
        curveColumn->AddPanels({graphTopFiller, graph});
        curveRow->AddPanels({curveColumn, sampleBarGrip, sampleBar, vertScrollBar});
        curveBlock->AddPanels({curveRow, timeAxis});
        // The first panel of a layered layout lies on top, so the two panels that draw nothing
        // come before the curve block. They get the same rect as the block, and its picture shows
        // through them.
        overlay->AddPanels({mouseZoom, flagPanel, curveBlock});
        rightPart->AddPanels({axisColumn, axisGrip, overlay});
        mainRow->AddPanels({headerColumn, headerGrip, rightPart});
        root->AddPanels({mainRow, horzScrollBar});
        // Lays out the whole tree for the first time. The grips have no position before this, and
        // Drag reads theirs.
        root->SetRect(RectI{0, 0, 1280, 800});
    }
    void TearDown() override { GraphEx_Exit(); }

    // Grabs the 7 pixel wide grip at its middle column, at a height where all three grips reach.
    // The pointer goes to half the way first and then to the full distance, so the result shows
    // that movement is measured from the start of the drag: moves of 25 and 50 must widen by 50,
    // not by 75. All messages enter at the root, which has to keep sending them to the grip that
    // was pressed.
    void Drag(const std::shared_ptr<GripPanel>& grip, int by) {
        const PointI from{grip->GetRect().left + 3, 300};
        root->HandleMouse(kLButtonDown, from, 0, 0);
        root->HandleMouse(kMouseMove, {from.x + by / 2, 300}, 0, 0);
        root->HandleMouse(kMouseMove, {from.x + by, 300}, 0, 0);
        root->HandleMouse(kLButtonUp, {from.x + by, 300}, 0, 0);
    }

    // Declared before the root, so it is destroyed after the tree that was given its address.
    FakePanelOwner owner;
    std::shared_ptr<ContainerPanel> root, headerColumn, axisColumn;
    std::shared_ptr<ProbePanel> staticHeader, signalHeader, timeAxisHeader, axisTopFiller, signalAxis,
        axisBottomFiller, graphTopFiller, graph, timeAxis, sampleBar, vertScrollBar, horzScrollBar;
    std::shared_ptr<GripPanel> headerGrip, axisGrip, sampleBarGrip;
};

TEST_F(GraphTreeShape, ColumnBordersLieWhereTheWidthsSayAfterAGripDrag) {
    Drag(headerGrip, 50);
    // The sample bar lies to the right of its grip, so moving the grip left by 100 widens the bar
    // from 143 to 243.
    Drag(sampleBarGrip, -100);
    // A relayout of the whole window keeps the dragged widths.
    root->SetRect(RectI{0, 0, 1280, 800});

    // With the numbers put in: the header ends at 150 + 50 = 200, the axis starts at 207 and the
    // curves at 207 + 46 + 7 = 260.
    const int header = kHeaderWidth + 50;
    const int axisLeft = header + kGrip;
    const int curvesLeft = axisLeft + kAxisWidth + kGrip;
    // Counted from the right edge, since the curves take up the slack between the two sides: 1280
    // - 16 - 143 - 100 = 1021.
    const int sampleBarLeft = 1280 - kScrollBar - kSampleBarWidth - 100;
    const int bottom = 800 - kScrollBar;
    struct Expected {
        const char* what;
        std::shared_ptr<Panel> panel;
        RectI rect;
    };
    // The time axis lies under the curves, the sample bar and the vertical scroll bar, so these
    // end at 752, while the header and axis grips run down to 784. Right and bottom are exclusive:
    // a panel's right edge equals the left edge of its neighbour.
    const Expected expected[] = {
        {"static header", staticHeader, {0, 0, header, kTopRow}},
        {"signal header", signalHeader, {0, kTopRow, header, bottom - kTimeAxisRow}},
        {"time-axis header", timeAxisHeader, {0, bottom - kTimeAxisRow, header, bottom}},
        {"header grip", headerGrip, {header, 0, axisLeft, bottom}},
        {"signal axis", signalAxis, {axisLeft, kTopRow, axisLeft + kAxisWidth, bottom - kTimeAxisRow}},
        {"axis grip", axisGrip, {axisLeft + kAxisWidth, 0, curvesLeft, bottom}},
        {"graph top filler", graphTopFiller, {curvesLeft, 0, sampleBarLeft - kGrip, kTopRow}},
        {"curves", graph, {curvesLeft, kTopRow, sampleBarLeft - kGrip, bottom - kTimeAxisRow}},
        {"sample-bar grip", sampleBarGrip, {sampleBarLeft - kGrip, 0, sampleBarLeft, bottom - kTimeAxisRow}},
        {"sample bar", sampleBar, {sampleBarLeft, 0, 1280 - kScrollBar, bottom - kTimeAxisRow}},
        {"vertical scroll bar", vertScrollBar, {1280 - kScrollBar, 0, 1280, bottom - kTimeAxisRow}},
        {"time axis", timeAxis, {curvesLeft, bottom - kTimeAxisRow, 1280, bottom}},
        {"time scroll bar", horzScrollBar, {0, bottom, 1280, 800}},
    };
    for (const Expected& e : expected) {
        const RectI& r = e.panel->GetRect();
        // Compared as vectors of four numbers, so that a failure prints the coordinates.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{e.rect.left, e.rect.top, e.rect.right, e.rect.bottom}))
            << e.what;
    }

    // Painted through the hybrid renderer, every coloured panel fills its rect
    // and the grips draw their edges at their borders.
    renderer_test::DibCanvas canvas(1280, 800, RGB(255, 0, 255));
    {
        // The inner scope destroys the renderer before the canvas is saved and its pixels are
        // read.
        common::renderer::GdiHybridRenderer renderer(&canvas.dc);
        root->Paint(renderer, RectI{0, 0, 1280, 800});
    }
    // Saved as PNG: kept in ORVALEN_PICTURE_DIR when that is set, for a person to look at.
    views_test::SavePicture(canvas.dc, "graph-tree.png");
    for (const Expected& e : expected) {
        const RectI& r = e.rect;
        const bool isGrip = dynamic_cast<GripPanel*>(e.panel.get()) != nullptr;
        // The centre gives the reference colour of a plain panel. Its first and last column are
        // compared with it at the top, middle and bottom row, which shows that the fill reaches
        // the borders and that no neighbour paints over them.
        const COLORREF inside = canvas.Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (int y : {r.top, (r.top + r.bottom) / 2, r.bottom - 1}) {
            if (isGrip) {
                EXPECT_EQ(canvas.Pixel(r.left, y), RGB(255, 255, 255)) << e.what;  // edge
                EXPECT_EQ(canvas.Pixel(r.left + 1, y), RGB(255, 255, 255)) << e.what;  // not hovered
            } else {
                EXPECT_EQ(canvas.Pixel(r.left, y), inside) << e.what << " at y " << y;
                EXPECT_EQ(canvas.Pixel(r.right - 1, y), inside) << e.what << " at y " << y;
            }
        }
        if (!isGrip) {
            EXPECT_NE(inside, RGB(255, 0, 255)) << e.what << " was not painted";
        }
    }
    // The panel colours are written as 0xRRGGBB, while a COLORREF keeps red in its lowest byte,
    // hence RGB() with the parts spelled out. Each point lies directly at a column border, so a
    // border one pixel off would show the neighbour's colour. The row at 400 crosses the signal
    // rows, between 24 and 752.
    EXPECT_EQ(canvas.Pixel(header - 1, 400), RGB(0xF3, 0xF3, 0xF3));
    EXPECT_EQ(canvas.Pixel(axisLeft, 400), RGB(0xC0, 0xD8, 0xF0));
    EXPECT_EQ(canvas.Pixel(curvesLeft, 400), RGB(0x20, 0x30, 0x40));
    EXPECT_EQ(canvas.Pixel(sampleBarLeft, 400), RGB(0xFF, 0xF0, 0xC0));
}

}  // namespace
}  // namespace views_test
