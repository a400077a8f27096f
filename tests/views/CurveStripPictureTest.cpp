// A scroll along the time bar's pixel grid moves each curve bitmap by whole
// pixels and draws only the strip that came into view: the window's curve
// area then shows, pixel for pixel, what a whole redraw at that place shows,
// both on the same grid and on a grid started at the new offset. Generated
// numeric signals drawn by the program's data types in a test frame, at a
// table of places, scales, scroll runs, line widths and value ranges; a move
// off the grid draws whole curves again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CPropertyGroup.h"
#include "controls/CPropertyTree.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "document/CSignalAxis.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/OrvalenViewSupport.h"
#include "tests/views/PictureFile.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/RenderTask.h"
#include "views/util/ThreadPool.h"

namespace curve_strip_picture_test {
namespace {

using vis::layout::RectI;

// Types that other views tests give their own data types in the same process.
bool IsTestType(std::int32_t type) { return type == 5 || type == 8 || type == 9 || type == 13; }

// The curve area's pixels, row by row.
std::vector<COLORREF> AreaPixels(CWnd& window, const RectI& area) {
    views_test::WindowPicture picture(window);
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(picture.memory.GetPixel(x, y));
    return pixels;
}

// The same, read in one go: for pictures taken often.
std::vector<COLORREF> QuickAreaPixels(CWnd& window, const RectI& area) {
    CRect client;
    window.GetClientRect(&client);
    CClientDC source(&window);
    CDC memory;
    memory.CreateCompatibleDC(&source);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&source, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.BitBlt(0, 0, client.Width(), client.Height(), &source, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.Width();
    info.bmiHeader.biHeight = -client.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> all(static_cast<std::size_t>(client.Width()) * static_cast<std::size_t>(client.Height()));
    ::GetDIBits(memory.m_hDC, static_cast<HBITMAP>(bitmap.m_hObject), 0, static_cast<UINT>(client.Height()), all.data(),
                &info, DIB_RGB_COLORS);
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(all[static_cast<std::size_t>(y) * static_cast<std::size_t>(client.Width()) +
                                 static_cast<std::size_t>(x)]);
    return pixels;
}

// Where two pictures of the area differ: how many pixels, and the first.
std::string Difference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, const RectI& area) {
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && count++ == 0)
            first = i;
    }
    if (count == 0)
        return "";
    const int width = area.Width();
    return std::to_string(count) + " pixels, the first at x " +
           std::to_string(area.left + static_cast<int>(first) % width) + ", y " +
           std::to_string(area.top + static_cast<int>(first) / width);
}

template <class Property>
Property* FindProperty(CSignalTypePlugin& plugin, const wchar_t* name) {
    CPropertyTree* tree = plugin.GetPropertyTree();
    if (tree == nullptr)
        return nullptr;
    for (POSITION group = tree->GetHeadPosition(); group != nullptr;) {
        if (auto* found = dynamic_cast<Property*>(tree->GetNextGroup(group)->FindProperty(name)))
            return found;
    }
    return nullptr;
}

class CurveStrips : public view_test::ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        test::UseNumericPlugins();
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 8;
        options.samplesPerSignal = 20'000;
        options.samplesPerBlock = 1'000;
        document = Open(Generate("strips.ovtrace", options));
        ASSERT_NE(document, nullptr);
        for (doc::Signal* signal : document->GetSignals()) {
            const std::int32_t type = signal->GetGuiSignal()->GetTypeId();
            signal->SetVisible(!IsTestType(type) && type != tools::kStringTypeId && type != 0 &&
                               signal->IsNumericType() && visible.size() < 4);
            signal->SetStackIndex(-1);
            if (signal->IsVisible()) {
                signal->SetHeight(50);
                visible.push_back(signal);
            }
        }
        ASSERT_EQ(visible.size(), 4u);
        // The last two share a row: curves drawn over each other move together.
        visible[2]->SetStackIndex(0);
        visible[3]->SetStackIndex(0);
        document->UpdateBackgroundFlags(nullptr);
        MakeFrame();
        // Every block read once: the value ranges seen are the document's.
        graph->SetVisibleRange(document->GetStartTime(), document->GetEndTime());
        PaintUntilDrawn();
        for (doc::Signal* signal : visible)
            ranges.push_back({signal->GetGuiSignal()->GetMin(), signal->GetGuiSignal()->GetMax()});
    }

    // Fixed value ranges, so that no update of a range seen redraws a curve
    // meanwhile: the document's, or its middle third where cut.
    void SetRanges(bool cut) {
        for (std::size_t i = 0; i < visible.size(); ++i) {
            CSignalTypePlugin& plugin = *visible[i]->GetGuiSignal()->GetCurrentPlugin();
            ASSERT_NE(plugin.GetMinProperty(), nullptr);
            ASSERT_NE(plugin.GetMaxProperty(), nullptr);
            if (CBooleanProperty* autoRange = plugin.GetAutoRangeProperty())
                autoRange->SetValue(false);
            const auto [low, high] = ranges[i];
            plugin.GetMinProperty()->SetValue(cut ? low + (high - low) / 3 : low);
            plugin.GetMaxProperty()->SetValue(cut ? high - (high - low) / 3 : high);
        }
    }

    vis::graph::GraphPanel& Curves() { return *Context().graph; }
    vis::graph::HorzScrollBarPanel& Bar() { return *Context().horzScrollBar; }

    // Paints until no render task is left.
    void PaintUntilDrawn() {
        vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            ::UpdateWindow(graph->m_hWnd);
            Pump();
            pool.Pause();
            const bool done = pool.GetQueuedCount() == 0;
            pool.Resume();
            if (done || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::RedrawWindow(graph->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        ASSERT_EQ(pool.GetQueuedCount(), 0u);
    }

    // Applies move to the time bar and paints once with the workers held:
    // the number of curves that stayed in their bitmaps to be moved (none
    // kept aside for showing while whole curves are drawn).
    template <class Move>
    std::size_t MoveAndCountMoved(Move&& move) {
        vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
        pool.Pause();
        move();
        ::UpdateWindow(graph->m_hWnd);
        const vis::graph::BitmapCache& cache = Curves().GetBitmapCache();
        const std::size_t moved = cache.GetKeptCount() == 0 ? cache.GetInUseCount() : 0;
        pool.Resume();
        return moved;
    }

    // The picture drawn whole at the bar's offset: on the same grid, then on
    // a grid started at the offset (the bar moved off its grid and back).
    void ExpectWholeRedrawsShow(const std::vector<COLORREF>& moved, const RectI& area) {
        Curves().DiscardCurves();
        PaintUntilDrawn();
        EXPECT_EQ(Difference(moved, AreaPixels(*graph, area), area), "") << "whole, same grid";
        const std::int64_t offset = Bar().GetPosition();
        const auto halfPixel = static_cast<std::int64_t>(std::llround(0.5 / Bar().GetScale()));
        Bar().SetPosition(offset + halfPixel);
        Bar().SetPosition(offset);
        ASSERT_EQ(Bar().GetPosition(), offset);
        ASSERT_EQ(Bar().GetGridOrigin(), offset);
        Curves().DiscardCurves();
        PaintUntilDrawn();
        EXPECT_EQ(Difference(moved, AreaPixels(*graph, area), area), "") << "whole, grid at the offset";
    }

    std::vector<doc::Signal*> visible;  // display order
    std::vector<std::pair<double, double>> ranges;  // of each, over the whole document
};

TEST_F(CurveStrips, AScrollByWholePixelsShowsWhatAWholeRedrawShows) {
    const std::int64_t start = document->GetStartTime();
    const std::int64_t length = document->GetEndTime() - start;
    const struct {
        const char* name;
        double from;  // of the document's length
        double span;
        std::vector<int> scrolls;  // pixels, later in time when positive
        bool waitBetween;          // each scroll's curves complete before the next
        float lineWidth;           // 0: the type's own
        bool cutRange;             // value ranges that cut the curves off at the row's edges
    } cases[] = {
        {"right by 10 px, dense", 0.25, 0.25, {10}, true, 0, false},
        {"left by 1 px", 0.25, 0.25, {-1}, true, 0, false},
        {"right, left, right, large and small", 0.30, 0.20, {150, -37, 400}, true, 0, false},
        {"three before any completes", 0.30, 0.20, {60, 61, -200}, false, 0, false},
        {"sparse: a line crosses each strip edge", 0.40, 0.0015, {25, -70, 3}, true, 0, false},
        {"thick line over cut value ranges", 0.40, 0.0040, {33, -90}, true, 7, true},
        {"a tenth of the width, twice", 0.10, 0.50, {90, 90}, true, 0, false},
    };
    const RectI area = Curves().GetRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRanges(c.cutRange);
        for (doc::Signal* signal : visible) {
            CSignalTypePlugin& plugin = *signal->GetGuiSignal()->GetCurrentPlugin();
            if (c.lineWidth > 0) {
                auto* width = FindProperty<CFloatProperty>(plugin, L"Line Width");
                ASSERT_NE(width, nullptr);
                width->SetValue(c.lineWidth);
            }
            plugin.UpdateProperties();
        }
        Curves().DiscardCurves();
        graph->SetVisibleRange(start + static_cast<std::int64_t>(length * c.from),
                               start + static_cast<std::int64_t>(length * (c.from + c.span)));
        PaintUntilDrawn();
        for (int pixels : c.scrolls) {
            const std::int64_t before = Bar().GetPosition();
            EXPECT_EQ(MoveAndCountMoved([&] { Bar().ScrollByPixels(pixels); }), visible.size()) << pixels;
            EXPECT_EQ(vis::graph::HorzScrollBarPanel::GridColumns(Bar().GetPosition(), before, Bar().GetScale()),
                      pixels);
            if (c.waitBetween)
                PaintUntilDrawn();
        }
        PaintUntilDrawn();
        const std::vector<COLORREF> moved = AreaPixels(*graph, area);
        ExpectWholeRedrawsShow(moved, area);
    }
    views_test::SaveWindowPicture(*graph, "curve-strips.png");
}

// The window's pending update after the curve panel took a repaint request
// (empty when none), the progress interval after the last paint or repaint.
RectI RequestedUpdate(CWnd& window, vis::graph::GraphPanel& curves) {
    using vis::graph::GraphPanel;
    static std::int64_t later = 0;
    later += GraphPanel::kProgressRepaintNs;
    GraphPanel::WaitClock clock = GraphPanel::PerformanceCounterClock();
    clock.now = [now = clock.now] { return now() + later; };
    curves.SetWaitClock(clock);
    ::ValidateRect(window.m_hWnd, nullptr);
    curves.OnRepaintCurves();
    RECT update{};
    if (!::GetUpdateRect(window.m_hWnd, &update, FALSE))
        return RectI{};
    return RectI{update.left, update.top, update.right, update.bottom};
}

// Lets the render workers run until every task is done; no paint meanwhile.
void WaitForTasks() {
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    for (bool done = false; !done;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pool.Pause();
        done = pool.GetQueuedCount() == 0;
        pool.Resume();
    }
}

TEST_F(CurveStrips, ARepaintRequestUpdatesOnlyTheColumnsDrawnAndNoKeptRowUntilACurveCompletes) {
    const std::int64_t start = document->GetStartTime();
    const std::int64_t length = document->GetEndTime() - start;
    SetRanges(false);
    Curves().DiscardCurves();
    graph->SetVisibleRange(start + length / 4, start + length / 2);
    PaintUntilDrawn();
    const RectI area = Curves().GetRect();
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();

    const int top = Curves().FindSignalRow(visible.front()).second.top;
    const int bottom = Curves().FindSignalRow(visible.back()).second.bottom;

    // Strips of 40 pixels at the left (the bitmaps reach past the rows'
    // right edge): nothing to repaint before their tasks drew; then their
    // columns and edges only, in every row.
    pool.Pause();
    Bar().ScrollByPixels(-40);
    ::UpdateWindow(graph->m_hWnd);
    const RectI nothing = RequestedUpdate(*graph, Curves());
    EXPECT_TRUE(nothing.right <= nothing.left || nothing.bottom <= nothing.top);
    pool.Resume();
    WaitForTasks();
    const RectI strips = RequestedUpdate(*graph, Curves());
    EXPECT_EQ(strips.left, area.left);
    EXPECT_LE(strips.right, area.left + 40 + vis::graph::RenderTask::kStripEdge);
    EXPECT_EQ(strips.top, top);
    EXPECT_EQ(strips.bottom, bottom);
    PaintUntilDrawn();

    // Off the grid every row shows its kept curve while the whole one is
    // drawn: nothing to repaint until one completes, then those rows.
    pool.Pause();
    Bar().SetPosition(Bar().GetPosition() + std::llround(10.5 / Bar().GetScale()));
    ::UpdateWindow(graph->m_hWnd);
    ASSERT_EQ(Curves().GetBitmapCache().GetKeptCount(), visible.size());
    const RectI none = RequestedUpdate(*graph, Curves());
    EXPECT_TRUE(none.right <= none.left || none.bottom <= none.top);
    Curves().OnCurveFinished();
    const RectI rows = RequestedUpdate(*graph, Curves());
    pool.Resume();
    EXPECT_EQ(rows.left, area.left);
    EXPECT_EQ(rows.right, area.right);
    EXPECT_EQ(rows.top, top);
    EXPECT_EQ(rows.bottom, bottom);
    PaintUntilDrawn();
}

// Holds every render worker in a task of the test's own, queued behind the
// tasks already queued: each of those makes a step first (a stack's
// background member, queued again at the front, may make more) and waits
// behind the holds. The pool can then be paused with them still queued,
// whatever the workers' pace.
class WorkersHeldAfterAStep {
public:
    explicit WorkersHeldAfterAStep(vis::util::ThreadPool& pool)
        : m_pool(pool), m_gate(std::make_shared<Gate>(pool.GetWorkerCount())) {
        for (int i = 0; i < m_gate->workers; ++i)
            pool.Submit(new Hold(m_gate));
    }
    // A test that ends early lets the workers go: the pool's next pause would wait for them.
    ~WorkersHeldAfterAStep() { Open(); }
    WorkersHeldAfterAStep(const WorkersHeldAfterAStep&) = delete;
    WorkersHeldAfterAStep& operator=(const WorkersHeldAfterAStep&) = delete;

    void WaitUntilHeld() { m_gate->held.wait(); }
    // Pauses the pool; the workers go once the pause waits for them, so no
    // task starts between.
    void PauseAndLetGo() {
        std::thread opener([this] {
            while (m_pool.GetPauseCount() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Open();
        });
        m_pool.Pause();
        opener.join();
    }

private:
    struct Gate {
        explicit Gate(int count) : workers(count), held(count) {}
        const int workers;
        std::latch held;
        std::latch open{1};
        std::atomic<bool> opened{false};
    };
    class Hold : public vis::util::ThreadPool::Task {
    public:
        explicit Hold(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
        int Run() override {
            m_gate->held.count_down();
            m_gate->open.wait();
            return kFinished;
        }

    private:
        std::shared_ptr<Gate> m_gate;
    };

    void Open() {
        if (!m_gate->opened.exchange(true))
            m_gate->open.count_down();
    }

    vis::util::ThreadPool& m_pool;
    std::shared_ptr<Gate> m_gate;
};

// While curves are drawn, progress repaints at most once per interval, a
// paint included: a request within it waits for the timer; the request that
// finds every curve complete repaints at once.
TEST_F(CurveStrips, ProgressWithinTheIntervalWaitsForTheTimerAndCompletionRepaintsAtOnce) {
    using vis::graph::GraphPanel;
    const std::int64_t start = document->GetStartTime();
    const std::int64_t length = document->GetEndTime() - start;
    SetRanges(false);
    PaintUntilDrawn();
    std::int64_t now = 0;
    Curves().SetWaitClock(GraphPanel::WaitClock{[&now] { return now; }, [&now](unsigned milliseconds) {
                                                    now += std::int64_t{milliseconds} * 1'000'000;
                                                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                }});
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    const auto pending = [this] {
        RECT update{};
        return ::GetUpdateRect(graph->m_hWnd, &update, FALSE) != FALSE;
    };

    // A zoom: every row drawn anew, nothing kept to show; the workers make
    // a step or a few, far from all.
    pool.Pause();
    graph->SetVisibleRange(start + length / 5, start + length / 2);
    ::UpdateWindow(graph->m_hWnd);
    ::ValidateRect(graph->m_hWnd, nullptr);
    WorkersHeldAfterAStep held(pool);
    pool.Resume();
    held.WaitUntilHeld();
    held.PauseAndLetGo();
    ASSERT_GT(Curves().GetStepsSinceQueued(), 0u);
    ASSERT_GT(pool.GetQueuedCount(), 0u) << "every curve complete before the workers were held";
    now += GraphPanel::kProgressRepaintNs / 2;
    Curves().OnRepaintCurves();
    EXPECT_FALSE(pending()) << "held within the interval after the paint";
    now += GraphPanel::kProgressRepaintNs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (MSG msg{}; !pending() && std::chrono::steady_clock::now() < deadline;) {
        // The timer's message only: a paint would take the update away.
        if (::PeekMessageW(&msg, graph->m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
            ::DispatchMessageW(&msg);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(pending()) << "the timer repaints the progress";

    // Every curve completes right after that repaint: shown at once.
    ::ValidateRect(graph->m_hWnd, nullptr);
    pool.Resume();
    WaitForTasks();
    ::ValidateRect(graph->m_hWnd, nullptr);
    now += 1'000'000;
    Curves().OnRepaintCurves();
    EXPECT_TRUE(pending());
    PaintUntilDrawn();
}

// While curves are drawn, each progress repaint updates only the columns the
// tasks drew since the last one (and the rows of those that do not tell
// it, such as a text row): after it the window shows what a repaint of the
// whole curve area shows, step after step, for a zoom (whole curves, a
// sparse and a dense view) and a scroll (strips), thick lines included.
TEST_F(CurveStrips, ProgressRepaintsShowEveryColumnTheTasksDrew) {
    const std::int64_t start = document->GetStartTime();
    const std::int64_t length = document->GetEndTime() - start;
    SetRanges(false);
    for (doc::Signal* signal : document->GetSignals()) {
        if (signal->GetGuiSignal()->GetTypeId() == tools::kStringTypeId) {
            signal->SetVisible(true);
            signal->SetHeight(30);
        }
    }
    document->UpdateBackgroundFlags(nullptr);
    for (doc::Signal* signal : {visible[0], visible[2]}) {
        CSignalTypePlugin& plugin = *signal->GetGuiSignal()->GetCurrentPlugin();
        auto* width = FindProperty<CFloatProperty>(plugin, L"Line Width");
        ASSERT_NE(width, nullptr);
        width->SetValue(5);
        plugin.UpdateProperties();
    }
    Curves().DiscardCurves();
    graph->SetVisibleRange(start + length / 4, start + length / 2);
    PaintUntilDrawn();
    const RectI area = Curves().GetRect();
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    struct Step {
        const char* what;
        std::function<void()> move;
    };
    const Step steps[] = {
        {"a zoom onto a sparse view",
         [&] { graph->SetVisibleRange(start + length / 3, start + length / 3 + length / 400); }},
        {"a zoom onto a dense view", [&] { graph->SetVisibleRange(start, start + length / 2); }},
        {"a scroll by 120 pixels", [&] { Bar().ScrollByPixels(120); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pool.Pause();
        step.move();
        ::UpdateWindow(graph->m_hWnd);
        for (int look = 0; look < 12 && pool.GetQueuedCount() > 0; ++look) {
            pool.Resume();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            pool.Pause();
            RequestedUpdate(*graph, Curves());
            ::UpdateWindow(graph->m_hWnd);
            const std::vector<COLORREF> shown = QuickAreaPixels(*graph, area);
            const RECT whole{area.left, area.top, area.right, area.bottom};
            ::InvalidateRect(graph->m_hWnd, &whole, FALSE);
            ::UpdateWindow(graph->m_hWnd);
            ASSERT_EQ(Difference(shown, QuickAreaPixels(*graph, area), area), "") << "after look " << look;
        }
        pool.Resume();
        PaintUntilDrawn();
    }
}

TEST_F(CurveStrips, AMoveOffTheGridDrawsWholeCurvesKeepingTheOldOnShow) {
    const std::int64_t start = document->GetStartTime();
    const std::int64_t length = document->GetEndTime() - start;
    SetRanges(false);
    Curves().DiscardCurves();
    graph->SetVisibleRange(start + length / 4, start + length / 2);
    PaintUntilDrawn();
    const std::int64_t offset = Bar().GetPosition();
    const auto third = static_cast<std::int64_t>(std::llround(40.33 / Bar().GetScale()));
    EXPECT_EQ(MoveAndCountMoved([&] { Bar().SetPosition(offset + third); }), 0u);
    EXPECT_EQ(Curves().GetBitmapCache().GetKeptCount(), visible.size());
    EXPECT_EQ(Bar().GetGridOrigin(), offset + third) << "a new grid at the offset";
    PaintUntilDrawn();
    const RectI area = Curves().GetRect();
    ExpectWholeRedrawsShow(AreaPixels(*graph, area), area);
}

}  // namespace
}  // namespace curve_strip_picture_test
