// A generated document opened in a test frame shows its curves: the graph
// window's curve panel queues render tasks over the program's numeric data
// types, the tasks' repaint requests bring the rest in, and the window's
// surface is read back pixel by pixel and saved as PNG. The middle drag is
// driven through the simulated mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "document/CGuiSignal.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/OrvalenViewSupport.h"
#include "tests/views/PictureFile.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/util/ThreadPool.h"

namespace views_test {
namespace {

using vis::layout::RectI;

// Types that other views tests give their own data types in the same
// process; the program's data types serve all others here.
bool IsTestType(std::int32_t type) { return type == 5 || type == 8 || type == 9 || type == 13; }

CPluginInfo* ProgramTypeInfo(int index, CPluginDllInfo* container) {
    static const std::vector<int> rows = [] {
        std::vector<int> found;
        for (int row = 0;; ++row) {
            CPluginInfo* info = CreateBuiltinTypePluginInfo(row, nullptr);
            if (info == nullptr)
                break;
            if (!IsTestType(static_cast<std::int32_t>(info->m_dataTypeId)))
                found.push_back(row);
            delete info;
        }
        return found;
    }();
    return index < static_cast<int>(rows.size()) ? CreateBuiltinTypePluginInfo(rows[index], container) : nullptr;
}

void RegisterProgramTypes() {
    static CPluginDllInfo container(nullptr, nullptr, 32, ProgramTypeInfo);
    CPluginDllInfo* numeric = nullptr;
    GetNumericPluginContainerDllInfo(&numeric);  // sets up the marker images the types draw with
    test::UsePlugins(container);
}

// Whether pixel (COLORREF) is background mixed with colour (0x00RRGGBB) by a
// share of at least minShare: the antialiased edges of a line.
bool IsMixOf(COLORREF pixel, std::uint32_t colour, COLORREF background, double minShare) {
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int c[3] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                      static_cast<int>(colour & 0xFF)};
    const int b[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(b[i] - c[i]) > std::abs(b[widest] - c[widest]))
            widest = i;
    if (b[widest] == c[widest])
        return false;
    const double share = static_cast<double>(p[widest] - b[widest]) / (c[widest] - b[widest]);
    if (share < minShare || share > 1.02)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(b[i] + share * (c[i] - b[i]) - p[i]) > 12)
            return false;
    return true;
}

// Eight numeric signals (12 generated, those of the test types and the
// string signal hidden), 20,000 samples each; the third to fifth visible
// ones stacked.
class GraphCurves : public view_test::ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        RegisterProgramTypes();
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 12;
        options.samplesPerSignal = 20'000;
        options.samplesPerBlock = 2'000;
        document = Open(Generate("curves.ovtrace", options));
        ASSERT_NE(document, nullptr);
        for (doc::Signal* signal : document->GetSignals()) {
            const std::int32_t type = signal->GetGuiSignal()->GetTypeId();
            signal->SetVisible(!IsTestType(type) && type != tools::kStringTypeId && type != 0);
            signal->SetStackIndex(-1);
            if (signal->IsVisible()) {
                signal->SetHeight(60);  // every row within the curve area
                visible.push_back(signal);
            }
        }
        ASSERT_EQ(visible.size(), 8u);
        for (std::size_t i = 2; i < 5; ++i)
            visible[i]->SetStackIndex(0);
        document->UpdateBackgroundFlags(nullptr);
        MakeFrame();
    }

    vis::graph::GraphPanel& Curves() { return *Context().graph; }

    // Paints until no render task is left: each finished piece asks for a
    // repaint, which the pumped messages bring in.
    void PaintUntilDrawn() {
        vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            ::UpdateWindow(graph->m_hWnd);
            Pump();
            pool.Pause();  // no step running: a task is either queued or gone
            const bool done = pool.GetQueuedCount() == 0;
            pool.Resume();
            if (done || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Pump();
        ::RedrawWindow(graph->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        ASSERT_EQ(pool.GetQueuedCount(), 0u);
    }

    // The second quarter of the document, every curve drawn.
    void ShowSecondQuarter() {
        PaintUntilDrawn();
        const std::int64_t start = document->GetStartTime();
        const std::int64_t end = document->GetEndTime();
        graph->SetVisibleRange(start + (end - start) / 4, start + (end - start) / 2);
        PaintUntilDrawn();
    }

    std::vector<doc::Signal*> visible;  // display order
};

TEST_F(GraphCurves, EachCurveAppearsOnlyInItsOwnRowAndTheStackSharesOne) {
    PaintUntilDrawn();
    CRect client;
    graph->GetClientRect(&client);
    views_test::WindowPicture picture(*graph);
    CDC& memory = picture.memory;
    SavePicture(memory, "graph-curves.png");

    const COLORREF background = Context().backgroundColor.ToColorRef();
    std::vector<std::uint32_t> colours;
    std::vector<RectI> rows;
    for (doc::Signal* signal : visible) {
        std::uint32_t colour = 0;
        signal->GetCurveColor(colour);
        colours.push_back(colour);
        rows.push_back(Curves().FindSignalRow(signal).second);
    }
    ASSERT_EQ(std::set<std::uint32_t>(colours.begin(), colours.end()).size(), colours.size()) << "distinct colours";
    EXPECT_EQ(rows[2].top, rows[3].top);
    EXPECT_EQ(rows[3].bottom, rows[4].bottom);
    EXPECT_NE(rows[1].top, rows[2].top);
    EXPECT_LE(rows.back().bottom, Curves().GetRect().bottom);

    // Every pixel of the curve area that shows a curve colour lies in the
    // row of that colour's signal; every row holds its curve.
    // The flag strip's dotted document-end line crosses every row: left out.
    const RectI area = Curves().GetRect();
    const int documentEndX = Context().TimeToX(document->GetEndTime());
    std::vector<int> inside(visible.size(), 0);
    std::vector<int> outside(visible.size(), 0);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF pixel = memory.GetPixel(x, y);
            if (pixel == background || x == documentEndX)
                continue;
            for (std::size_t k = 0; k < visible.size(); ++k) {
                if (!IsMixOf(pixel, colours[k], background, 0.5))
                    continue;
                const RectI& row = rows[k];
                const bool in = x >= area.left && x < area.right && y >= row.top && y < row.bottom;
                ++(in ? inside : outside)[k];
            }
        }
    }
    for (std::size_t k = 0; k < visible.size(); ++k) {
        EXPECT_EQ(outside[k], 0) << "signal " << k;
        EXPECT_GT(inside[k], area.Width() / 2) << "signal " << k;
    }
}

TEST_F(GraphCurves, AMiddleDragPansTheCurvesUntilTheTimeBarClampsAndAPressBesideTheRowsDoesNothing) {
    ShowSecondQuarter();
    vis::graph::HorzScrollBarPanel& bar = *Context().horzScrollBar;
    const std::int64_t start = document->GetStartTime();
    const RectI row = Curves().FindSignalRow(visible[0]).second;
    const auto screen = [this](int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(graph->m_hWnd, &point);
        return point;
    };
    const auto drag = [&](int fromX, int toX, int y) {
        platform::SimulateMouseMove(screen(fromX, y));
        platform::SimulateMouseButton(platform::MouseButton::Middle, true, screen(fromX, y));
        Pump();
        platform::SimulateMouseMove(screen(toX, y));
        Pump();
        platform::SimulateMouseButton(platform::MouseButton::Middle, false, screen(toX, y));
        Pump();
    };

    // In the gap under the first row nothing moves.
    const std::int64_t before = bar.GetPosition();
    platform::SimulateMouseButton(platform::MouseButton::Middle, true, screen(row.left + 300, row.bottom + 1));
    Pump();
    EXPECT_FALSE(Curves().IsDragging());
    platform::SimulateMouseMove(screen(row.left + 100, row.bottom + 1));
    platform::SimulateMouseButton(platform::MouseButton::Middle, false, screen(row.left + 100, row.bottom + 1));
    Pump();
    EXPECT_EQ(bar.GetPosition(), before);

    // 200 pixels to the left: the view moves later by 200 whole pixels.
    drag(row.left + 300, row.left + 100, row.top + 5);
    EXPECT_EQ(vis::graph::HorzScrollBarPanel::GridColumns(bar.GetPosition(), before, bar.GetScale()), 200);
    EXPECT_FALSE(Curves().IsDragging());

    // The curves drawn for the new place arrive through the tasks again.
    PaintUntilDrawn();
    for (int i = 0; i < 3; ++i)
        drag(row.left, row.right - 1, row.top + 5);
    EXPECT_EQ(bar.GetPosition(), bar.GetRange().first);
    EXPECT_EQ(bar.GetPosition(), start);
}

// A scroll or zoom step leaves the next paint to the curve block: the time
// bar, which runs on under the header and value-axis columns, is painted at
// once, and nothing it asked for widens the window's update region to them.
TEST_F(GraphCurves, AScrollOrZoomStepLeavesOnlyTheCurveBlockToPaint) {
    ShowSecondQuarter();
    vis::graph::HorzScrollBarPanel& bar = *Context().horzScrollBar;
    const std::int64_t start = document->GetStartTime();
    const std::int64_t end = document->GetEndTime();
    const RectI block = Context().mouseZoom->GetRect();
    ASSERT_GT(block.left, 0);  // the header and value-axis columns lie left of it
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"scroll by pixels", [&] { bar.ScrollByPixels(-40); }},
        {"position", [&] { bar.SetPosition(bar.GetPosition() + (end - start) / 20); }},
        {"zoom in", [&] { bar.ZoomIn(); }},
        {"zoom out", [&] { bar.ZoomOut(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const std::int64_t position = bar.GetPosition();
        const double scale = bar.GetScale();
        s.step();
        ASSERT_TRUE(bar.GetPosition() != position || bar.GetScale() != scale);
        RECT update{};
        ASSERT_TRUE(::GetUpdateRect(graph->m_hWnd, &update, FALSE));
        EXPECT_GE(update.left, block.left);
        EXPECT_LE(update.right, block.right);
        EXPECT_LE(update.bottom, block.bottom);
        PaintUntilDrawn();
    }
}

}  // namespace
}  // namespace views_test
