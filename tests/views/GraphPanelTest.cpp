// The curve panel in a graph tree hosted by a fake window, painted on a
// recording renderer: which bitmaps it keeps, which render tasks it queues
// and removes, where it copies the bitmaps, the row look-ups and the middle
// drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

#include "tests/views/CurvePanelSupport.h"
#include "tests/views/GraphContextSupport.h"
#include "views/graph/HorzScrollBarPanel.h"

namespace views_test {
namespace {

TEST_F(CurvePanel, APaintWithoutVisibleRowsQueuesNothingWaitsForNothingAndFillsTheBackground) {
    Build(2);
    for (doc::Signal* signal : m_document->GetSignals())
        signal->SetVisible(false);
    HoldWorkers();
    const auto renderer = Paint();
    EXPECT_TRUE(QueuedSignals(Graph()).empty());
    EXPECT_EQ(m_clock.sleeps, 0);
    EXPECT_TRUE(renderer->Calls("DrawBitmap").empty());
    EXPECT_EQ(Graph().GetBitmapCache().GetInUseCount(), 0u);
    const auto rect = Graph().GetRect();
    for (int y = rect.top; y < rect.bottom; y += 7)
        for (int x = rect.left; x < rect.right; x += 13)
            ASSERT_EQ(renderer->PixelAt(x, y), m_context->backgroundColor) << x << ", " << y;
}


TEST_F(CurvePanel, AChangeOfOffsetOrScaleDropsEveryCurveAndQueuesOneTaskPerRow) {
    Build(3);
    const std::vector<const doc::Signal*> all{SignalAt(0), SignalAt(1), SignalAt(2)};
    std::vector<StepPlugin*> plugins;
    for (int i = 0; i < 3; ++i)
        plugins.push_back(&PluginOf(SignalAt(i)));
    vis::graph::HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    bar.SetVisibleRange(0, kStepBlocks * kStepBlockSamples * kStepPeriod / 4);
    ASSERT_GT(bar.GetRange().second - bar.GetPage(), 2 * kStepPeriod) << "the view must scroll";

    HoldWorkers();
    Paint();
    EXPECT_EQ(QueuedSignals(Graph()), all);
    EXPECT_EQ(m_clock.sleeps, 5) << "waited its 50 ms for workers that could not run";
    EXPECT_EQ(Graph().GetBitmapCache().GetInUseCount(), 3u);

    // A repaint without a change queues nothing, waits for nothing and copies
    // the three bitmaps again.
    m_clock.sleeps = 0;
    EXPECT_EQ(Paint()->Calls("DrawBitmap").size(), 3u);
    EXPECT_EQ(QueuedSignals(Graph()), all);
    EXPECT_EQ(m_clock.sleeps, 0);

    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"scrolled by one ns", [&] { bar.SetPosition(bar.GetPosition() + 1); }},
        {"scrolled by a sample", [&] { bar.SetPosition(bar.GetPosition() + kStepPeriod); }},
        {"zoomed out", [&] { bar.ZoomOut(); }},
    };
    int round = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        ++round;
        c.apply();
        Paint();
        // The tasks before were removed (ended without drawing) and one new
        // task per row queued.
        EXPECT_EQ(QueuedSignals(Graph()), all);
        for (StepPlugin* plugin : plugins)
            EXPECT_EQ(plugin->ended.load(), round);
        EXPECT_EQ(Graph().GetBitmapCache().GetInUseCount(), 3u);
        EXPECT_EQ(Graph().GetBitmapCache().GetFreeCount(), 0u) << "the paint frees what it did not reuse";
    }

    // Only the last tasks draw, from the offset they were queued for.
    const std::int64_t offset = bar.GetPosition();
    ReleaseWorkers();
    WaitForEnded(plugins, {round + 1, round + 1, round + 1});
    for (StepPlugin* plugin : plugins)
        EXPECT_EQ(plugin->Starts(), std::vector<std::int64_t>{offset});
    // Every curve complete: a repaint queues nothing.
    HoldWorkers();
    Paint();
    EXPECT_TRUE(QueuedSignals(Graph()).empty());
}

TEST_F(CurvePanel, AFinishedCurveStaysOnShowMovedByWholePixelsUntilItsRowsNewCurveIsComplete) {
    Build(2);
    const std::vector<StepPlugin*> plugins{&PluginOf(SignalAt(0)), &PluginOf(SignalAt(1))};
    vis::graph::HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    bar.SetVisibleRange(kStepBlocks * kStepBlockSamples * kStepPeriod / 4,
                        kStepBlocks * kStepBlockSamples * kStepPeriod / 2);
    const vis::graph::BitmapCache& cache = Graph().GetBitmapCache();
    int drawings = 0;
    // Paints until both curves are complete; the workers are held after it.
    const auto complete = [&] {
        if (m_paused)
            ReleaseWorkers();
        Paint();
        ++drawings;
        WaitForEnded(plugins, {drawings, drawings});
        HoldWorkers();
    };
    // The x of each copy of the last paint.
    const auto copiedAt = [&] {
        std::vector<int> xs;
        for (const auto& copy : Paint()->Calls("DrawBitmap"))
            xs.push_back(static_cast<int>(copy.numbers[0]));
        return xs;
    };
    complete();
    const std::vector<int> atRest = copiedAt();
    ASSERT_EQ(atRest.size(), 2u);
    const int left = atRest[0];  // the rows' left edge
    EXPECT_EQ(atRest, (std::vector<int>{left, left}));

    const struct {
        const char* change;
        std::vector<std::int64_t> scrolls;  // ns, each painted before the next
        bool zoom;
    } cases[] = {
        {"scrolled right by three samples", {3 * kStepPeriod}, false},
        {"scrolled left by a sample and a third", {-kStepPeriod - kStepPeriod / 3}, false},
        {"scrolled twice before the new curves were drawn", {2 * kStepPeriod, 5 * kStepPeriod}, false},
        {"zoomed out", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::int64_t origin = bar.GetPosition();
        for (std::int64_t scroll : c.scrolls) {
            const std::int64_t before = bar.GetPosition();
            bar.SetPosition(before + scroll);
            ASSERT_EQ(bar.GetPosition(), before + scroll);
            // The old curves, moved by the scroll rounded to whole pixels,
            // while new tasks draw the new ones.
            const double shift = static_cast<double>(origin - bar.GetPosition()) * bar.GetScale();
            const int x = left + static_cast<int>(std::lround(shift));
            ASSERT_NE(x, left);
            m_clock.sleeps = 0;
            EXPECT_EQ(copiedAt(), (std::vector<int>{x, x}));
            EXPECT_EQ(m_clock.sleeps, 0) << "no row was blank: the paint did not wait";
            EXPECT_EQ(cache.GetKeptCount(), 2u);
            EXPECT_EQ(QueuedSignals(Graph()), (std::vector<const doc::Signal*>{SignalAt(0), SignalAt(1)}));
        }
        if (c.zoom) {
            bar.ZoomOut();
            // Nothing kept: the new curves as far as they are drawn.
            EXPECT_EQ(copiedAt(), (std::vector<int>{left, left}));
            EXPECT_EQ(cache.GetKeptCount(), 0u);
        }
        // Each scroll but the last queued tasks that the next one removed.
        if (!c.scrolls.empty())
            drawings += static_cast<int>(c.scrolls.size()) - 1;
        complete();
        EXPECT_EQ(copiedAt(), (std::vector<int>{left, left}));
        EXPECT_EQ(cache.GetKeptCount(), 0u);
        EXPECT_EQ(plugins[0]->Starts().back(), bar.GetPosition());
    }
}

TEST_F(CurvePanel, ARowThatGrewTallerOrWiderGetsANewBitmapAndTaskAfterItsOldTaskWasRemoved) {
    const int wide = vis::graph::WidestMonitorWidth() + 900;
    const struct {
        const char* change;
        std::function<void(CurvePanel&)> apply;
        std::vector<int> endedAfter;  // per signal: tasks removed
    } cases[] = {
        {"second row taller", [](CurvePanel& t) { t.SignalAt(1)->SetHeight(70); }, {0, 1}},
        {"second row shorter", [](CurvePanel& t) { t.SignalAt(1)->SetHeight(20); }, {0, 1}},
        {"wider than the bitmaps",
         [wide](CurvePanel& t) { t.m_context->SetRect(vis::layout::RectI{0, 0, wide, 400}); }, {1, 1}},
        {"narrower", [](CurvePanel& t) { t.m_context->SetRect(vis::layout::RectI{0, 0, 700, 400}); }, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TearDown();
        SetUp();
        Build(2);
        HoldWorkers();
        Paint();
        ASSERT_EQ(QueuedSignals(Graph()).size(), 2u);
        c.apply(*this);
        const auto renderer = Paint();
        std::vector<const doc::Signal*> queued{SignalAt(0), SignalAt(1)};
        EXPECT_EQ(QueuedSignals(Graph()), queued);
        EXPECT_EQ(PluginOf(SignalAt(0)).ended.load(), c.endedAfter[0]);
        EXPECT_EQ(PluginOf(SignalAt(1)).ended.load(), c.endedAfter[1]);
        EXPECT_EQ(renderer->Calls("DrawBitmap").size(), 2u);
        ReleaseWorkers();
    }
}

TEST_F(CurvePanel, AStackOfThreeGivesThreeBitmapsTasksAndCopiesInOnePlace) {
    Build(4);
    for (int i = 1; i < 4; ++i)
        SignalAt(i)->SetStackIndex(0);
    m_document->UpdateBackgroundFlags(nullptr);
    ASSERT_TRUE(SignalAt(1)->IsBackground());
    ASSERT_TRUE(SignalAt(2)->IsBackground());
    HoldWorkers();
    const auto renderer = Paint();
    EXPECT_EQ(QueuedSignals(Graph()),
              (std::vector<const doc::Signal*>{SignalAt(0), SignalAt(1), SignalAt(2), SignalAt(3)}));
    EXPECT_EQ(Graph().GetBitmapCache().GetInUseCount(), 4u);
    const auto copies = renderer->Calls("DrawBitmap");
    ASSERT_EQ(copies.size(), 4u);
    std::set<int> bitmaps;
    for (const auto& copy : copies)
        bitmaps.insert(copy.bitmap);
    EXPECT_EQ(bitmaps.size(), 4u);
    const auto stackRow = Graph().FindSignalRow(SignalAt(1)).second;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(copies[i].numbers, copies[1].numbers) << "copy " << i;
    }
    EXPECT_EQ(copies[1].numbers[1], stackRow.top);
    EXPECT_LT(copies[0].numbers[1], stackRow.top);
}

TEST_F(CurvePanel, AGraphDestroyedWithQueuedAndRunningTasksRemovesThemBeforeItsBitmapsGo) {
    Build(12, 900, 1000);  // room for every row: twelve tasks, more than the workers
    std::counting_semaphore<1000> gate(0);
    std::counting_semaphore<1000> entered(0);
    // Queued while the workers are held (the paint's own pause after its
    // wait would wait for a step held at the gate).
    HoldWorkers();
    Paint();
    g_gate = &gate;
    g_entered = &entered;
    ReleaseWorkers();
    entered.acquire();  // a worker is inside a step and waits at the gate
    std::vector<StepPlugin*> plugins;
    for (int i = 0; i < 12; ++i)
        plugins.push_back(&PluginOf(SignalAt(i)));
    // The gate opens once the destruction waits for the running steps.
    std::thread opener([&gate] {
        while (ThreadPool::Global().GetPauseCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.release(1000);
    });
    m_context.reset();
    opener.join();
    g_gate = nullptr;
    g_entered = nullptr;
    int begun = 0;
    int ended = 0;
    for (StepPlugin* plugin : plugins) {
        begun += static_cast<int>(plugin->Starts().size());
        ended += plugin->ended.load();
    }
    EXPECT_EQ(ended, 12) << "every task removed, running or queued";
    EXPECT_GE(begun, 1);
    EXPECT_EQ(ThreadPool::Global().GetQueuedCount(), 0u);
}

TEST_F(CurvePanel, RowLookUpsWalkTheVisibleSignalsStacksCountingEachMember) {
    // 0 single (40), 1 hidden, 2-4 a stack (4 the last, 30 high), 5 hidden in
    // the middle of nothing, 6 single (25).
    Build(7);
    SignalAt(0)->SetHeight(40);
    SignalAt(1)->SetVisible(false);
    for (int i = 2; i < 5; ++i)
        SignalAt(i)->SetStackIndex(0);
    SignalAt(4)->SetHeight(30);
    SignalAt(5)->SetVisible(false);
    SignalAt(6)->SetHeight(25);
    m_document->UpdateBackgroundFlags(nullptr);

    const auto& metrics = m_context->metrics;
    const auto graph = Graph().GetRect();
    const int left = graph.left + metrics.leftMargin;
    const int top0 = graph.top + metrics.rowMargin;
    const int stackTop = top0 + 40 + metrics.rowMargin;
    const int stackBottom = stackTop + std::max(30, metrics.rowMinHeight) + 2 * metrics.stackLineHeight;
    const int top6 = stackBottom + metrics.rowMargin;
    const vis::layout::RectI row0{left, top0, graph.right, top0 + 40};
    const vis::layout::RectI stack{left, stackTop, graph.right, stackBottom};
    const vis::layout::RectI row6{left, top6, graph.right, top6 + 25};

    const struct {
        int signal;
        int entry;
        vis::layout::RectI row;
    } finds[] = {{0, 0, row0}, {1, -1, {}}, {2, 1, stack}, {3, 2, stack}, {4, 3, stack}, {5, -1, {}}, {6, 4, row6}};
    for (const auto& f : finds) {
        const auto [entry, row] = Graph().FindSignalRow(SignalAt(f.signal));
        EXPECT_EQ(entry, f.entry) << "signal " << f.signal;
        EXPECT_EQ(ToText(row), ToText(f.row)) << "signal " << f.signal;
    }

    using Signals = std::vector<doc::Signal*>;
    const struct {
        const char* where;
        vis::layout::PointI point;
        Signals signals;
        vis::layout::RectI row;
    } hits[] = {
        {"first row, top left corner", {left, top0}, {SignalAt(0)}, row0},
        {"left of the row area", {left - 1, top0 + 5}, {}, {}},
        {"first row's last line", {graph.right - 1, top0 + 39}, {SignalAt(0)}, row0},
        {"the gap under it", {left + 10, top0 + 40}, {}, {}},
        {"the stack's first line", {left + 10, stackTop + 1}, {SignalAt(2), SignalAt(3), SignalAt(4)}, stack},
        {"the stack's last card", {left + 10, stackBottom - 1}, {SignalAt(2), SignalAt(3), SignalAt(4)}, stack},
        {"the last row", {left + 10, top6 + 10}, {SignalAt(6)}, row6},
        {"below every row", {left + 10, top6 + 25}, {}, {}},
        {"right of the panel", {graph.right, top0 + 5}, {}, {}},
    };
    for (const auto& h : hits) {
        const auto [signals, row] = Graph().GetRowSignalsAt(h.point);
        EXPECT_EQ(signals, h.signals) << h.where;
        EXPECT_EQ(ToText(row), ToText(h.row)) << h.where;
    }
}

TEST_F(CurvePanel, AMiddleDragOverARowPansTheTimeAndStopsWhereTheTimeBarClamps) {
    using namespace vis::layout;
    Build(2);
    vis::graph::HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    const std::int64_t total = kStepBlocks * kStepBlockSamples * kStepPeriod;
    bar.SetVisibleRange(total / 4, total / 2);
    const RectI row = Graph().FindSignalRow(SignalAt(0)).second;
    const PointI start{row.left + 200, row.top + 10};

    // A press in the gap under a row is not handled and starts nothing.
    EXPECT_FALSE(Graph().HandleMouse(kMButtonDown, {start.x, row.bottom}, 0, 0));
    EXPECT_FALSE(Graph().IsDragging());
    EXPECT_EQ(m_owner.captures, 0);

    EXPECT_TRUE(Graph().HandleMouse(kMButtonDown, start, 0, 0));
    EXPECT_TRUE(Graph().IsDragging());
    EXPECT_EQ(m_owner.captures, 1);
    EXPECT_EQ(m_owner.cursor, GraphPanel::kDragCursor);

    // 100 pixels to the left: the curves follow, the view moves later in
    // time by 100 whole pixels.
    const std::int64_t before = bar.GetPosition();
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x - 100, start.y}, 0, 0));
    const std::int64_t moved = bar.GetPosition() - before;
    EXPECT_EQ(vis::graph::HorzScrollBarPanel::GridColumns(before + moved, before, bar.GetScale()), 100);
    // Shift pressed during the drag changes nothing of its kind.
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x - 100, start.y + 20}, kShiftKey, 0));
    EXPECT_EQ(m_owner.cursor, GraphPanel::kDragCursor);
    EXPECT_EQ(bar.GetPosition(), before + moved);

    EXPECT_TRUE(Graph().HandleMouse(kMButtonUp, {start.x - 100, start.y}, 0, 0));
    EXPECT_FALSE(Graph().IsDragging());
    EXPECT_EQ(m_owner.releases, 1);
    // Moves after the release pan no more.
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x, start.y}, 0, 0));
    EXPECT_EQ(bar.GetPosition(), before + moved);

    // Three drags across the whole row to the right, more than the time
    // before the view: the bar stops at the document's start.
    for (int drag = 0; drag < 3; ++drag) {
        EXPECT_TRUE(Graph().HandleMouse(kMButtonDown, {row.left, start.y}, 0, 0));
        EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {row.right + 50, start.y}, 0, 0));
        EXPECT_TRUE(Graph().HandleMouse(kMButtonUp, {row.right + 50, start.y}, 0, 0));
    }
    EXPECT_EQ(bar.GetPosition(), bar.GetRange().first);
    EXPECT_EQ(bar.GetRange().first, 0);
    // Without Shift at the press no value range moved.
    for (int s : {0, 1})
        EXPECT_EQ(SignalAt(s)->GetAxis().GetRange(), (std::vector<double>{0, 100}));
}

TEST_F(CurvePanel, AShiftMiddleDragAlsoMovesTheValueRangesOfTheRowWhateverTheKeysDoLater) {
    using namespace vis::layout;
    Build(3);
    // Signals 0 and 1 share a row (a stack); signal 2 has its own.
    SignalAt(0)->SetBackground(true);
    const RectI row = Graph().FindSignalRow(SignalAt(0)).second;
    ASSERT_EQ(Graph().FindSignalRow(SignalAt(1)).second.top, row.top);
    const double perPixel = 100.0 / (row.bottom - row.top - 1);  // 0 at the last row, 100 at the first
    const PointI start{row.left + 200, row.top + 10};

    EXPECT_TRUE(Graph().HandleMouse(kMButtonDown, start, kShiftKey, 0));
    EXPECT_EQ(m_owner.cursor, GraphPanel::kShiftDragCursor);
    // Down by 12 pixels, Shift let go: the curves follow the mouse down.
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x, start.y + 12}, 0, 0));
    for (int s : {0, 1}) {
        const std::vector<double> range = SignalAt(s)->GetAxis().GetRange();
        ASSERT_EQ(range.size(), 2u);
        EXPECT_NEAR(range[0], 12 * perPixel, 1e-9) << s;
        EXPECT_NEAR(range[1], 100 + 12 * perPixel, 1e-9) << s;
    }
    EXPECT_EQ(SignalAt(2)->GetAxis().GetRange(), (std::vector<double>{0, 100}));
    EXPECT_TRUE(Graph().HandleMouse(kMButtonUp, {start.x, start.y + 12}, 0, 0));
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x, start.y + 40}, kShiftKey, 0));
    EXPECT_NEAR(SignalAt(0)->GetAxis().GetRange()[0], 12 * perPixel, 1e-9);
}
}  // namespace
}  // namespace views_test
