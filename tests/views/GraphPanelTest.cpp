// The curve panel in a graph tree hosted by a fake window, painted on a
// recording renderer: which bitmaps it keeps, which render tasks it queues
// and removes, where it copies the bitmaps, the row look-ups and the middle
// drag. The signals draw through a data type that only counts its steps (and
// can hold a step in flight), so the tests see the tasks without pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

#include "controls/CFloatProperty.h"
#include "controls/CIntProperty.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/PluginContext.h"
#include "datatypes/ValueMapping.h"
#include "document/CGuiSignal.h"
#include "document/Document.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TraceFileWriter.h"
#include "tests/views/FakePanelOwner.h"
#include "tests/views/GraphContextSupport.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/RenderTask.h"
#include "views/util/ThreadPool.h"

namespace views_test {
namespace {

using common::renderer::Color;
using vis::graph::GraphContext;
using vis::graph::GraphPanel;
using vis::util::ThreadPool;

constexpr std::uint32_t kStepType = 8;  // DINT (BCD): a type no other views test draws
constexpr std::int64_t kPeriod = 100'000'000;  // ns between samples (the document lasts 40 s)
constexpr int kBlocks = 4;
constexpr int kBlockSamples = 100;

// Holds the steps of every StepPlugin while a test sets it.
std::counting_semaphore<1000>* g_gate = nullptr;
std::counting_semaphore<1000>* g_entered = nullptr;

// A data type that draws nothing: it counts its steps and the drawings begun
// (with their start times) and ended, moves on block by block and is done
// when no block comes. Its value range, 0 to 100 at first, fills its row.
class StepPlugin : public CSignalTypePlugin {
public:
    explicit StepPlugin(PluginContext* context)
        : CSignalTypePlugin(context),
          height(L"Height", L"", 40, false),
          minimum(L"Min", L"", 0, false),
          maximum(L"Max", L"", 100, false) {}

    CIntProperty* GetHeightProperty() override { return &height; }
    int GetMinHeight() override { return 10; }
    int GetMaxHeight() override { return 400; }
    CFloatProperty* GetMinProperty() override { return &minimum; }
    CFloatProperty* GetMaxProperty() override { return &maximum; }
    bool PixelToValue(const common::renderer::RectI& area, int y, double* value) override {
        return MapPixelToValue(area, 0, minimum.GetValue(), maximum.GetValue(), y, value);
    }

    void* BeginDrawing(common::renderer::Renderer*, common::renderer::Renderer*, const common::renderer::RectI&,
                       double, std::int64_t startTime, double, bool, const wchar_t*, DM::XmlString*) override {
        std::lock_guard lock(mutex);
        starts.push_back(startTime);
        return new int(0);
    }
    int DrawSamples(common::renderer::Renderer*, common::renderer::Renderer*, void*, int, const void*,
                    const std::int64_t*, int count) override {
        if (g_entered != nullptr)
            g_entered->release();
        if (g_gate != nullptr)
            g_gate->acquire();
        ++steps;
        return count == 0 ? 3 : 1;
    }
    void EndDrawing(void* state) override {
        delete static_cast<int*>(state);
        ++ended;
    }

    std::vector<std::int64_t> Starts() {
        std::lock_guard lock(mutex);
        return starts;
    }

    CIntProperty height;
    CFloatProperty minimum;
    CFloatProperty maximum;
    std::atomic<int> steps{0};
    std::atomic<int> ended{0};
    std::mutex mutex;
    std::vector<std::int64_t> starts;  // of each drawing begun
};

CPluginInfo* StepPluginInfo(int, CPluginDllInfo* container) {
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    info->m_dataTypeId = kStepType;
    info->m_factory = [](void* context) -> CSignalTypePlugin* {
        return new StepPlugin(static_cast<PluginContext*>(context));
    };
    return info;
}

void RegisterStepPlugin() {
    static CPluginDllInfo container(nullptr, nullptr, 1, StepPluginInfo);
    static const int registered = GetPluginManager()->RegisterPlugins(&container);
    EXPECT_EQ(registered, 1);
}

// The paint's wait on a clock that only the sleeps move.
struct FakeClock {
    std::int64_t now = 0;
    int sleeps = 0;
    GraphPanel::WaitClock Clock() {
        return GraphPanel::WaitClock{[this] { return now; },
                                     [this](unsigned milliseconds) {
                                         ++sleeps;
                                         now += std::int64_t{milliseconds} * 1'000'000;
                                     }};
    }
};

// What the pool holds for a panel: the signal of every queued task, in order.
std::vector<const doc::Signal*> QueuedSignals(const GraphPanel& panel) {
    std::vector<const doc::Signal*> signals;
    ThreadPool::Global().RemoveIf([&](ThreadPool::Task* task, bool& remove, bool&) {
        remove = false;
        const auto* render = dynamic_cast<const vis::graph::RenderTask*>(task);
        if (render != nullptr && render->GetPanel() == static_cast<const vis::graph::RenderTaskOwner*>(&panel))
            signals.push_back(render->GetSignal());
    });
    return signals;
}

// A graph over signals of a written trace: each signal has kBlocks blocks of
// kBlockSamples samples, kPeriod apart from time 0.
class CurvePanel : public test::TraceFolder {
protected:
    void SetUp() override {
        test::TraceFolder::SetUp();
        RegisterStepPlugin();
    }
    void TearDown() override {
        if (m_paused)
            ThreadPool::Global().Resume();
        m_context.reset();
        m_document.reset();
        m_signals.clear();
        m_trace.Close();
        test::TraceFolder::TearDown();
    }

public:  // for the tables of changes
    // count signals; the graph laid out at width x height.
    void Build(int count, int width = 900, int height = 400) {
        test::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(PathOf("steps.ovtrace")), DM::StorageResult::Ok);
        writer.AddSource(0, L"Logger", L"Bus");
        for (int s = 0; s < count; ++s) {
            const std::size_t signal = writer.AddSignal(0, static_cast<std::uint16_t>(s), L"Steps", kStepType, 4);
            for (int block = 0; block < kBlocks; ++block) {
                std::vector<std::int64_t> stamps;
                std::vector<std::int32_t> values;
                for (int i = 0; i < kBlockSamples; ++i) {
                    stamps.push_back((block * kBlockSamples + i) * kPeriod);
                    values.push_back(i);
                }
                ASSERT_EQ(writer.AppendBlock(signal, stamps, test::EncodeFixedSamples(values)), DM::StorageResult::Ok);
            }
        }
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        ASSERT_EQ(m_trace.Open(PathOf("steps.ovtrace").c_str(), false, true), DM::StorageResult::Ok);

        m_document = std::make_unique<doc::Document>();
        for (int s = 0; s < count; ++s) {
            m_signals.push_back(std::make_unique<CGuiSignal>(m_trace.GetSource(0)->GetSignal(s), nullptr, nullptr,
                                                             &m_pluginContext));
            doc::Signal* signal = m_signals.back().get();
            signal->SetVisible(true);
            m_document->GetSignals().push_back(signal);
        }
        m_document->SetStartTime(0);
        m_document->SetEndTime(kBlocks * kBlockSamples * kPeriod);

        m_context = std::make_unique<GraphContext>(nullptr, nullptr, m_screen, m_document.get());
        m_context->BuildPanels(true, false);
        m_context->SetOwner(&m_owner);
        m_context->SetRect(vis::layout::RectI{0, 0, width, height});
        m_context->OnDocumentChange(1, nullptr);  // opened: the time bar at the start
        m_context->graph->SetWaitClock(m_clock.Clock());
    }

    GraphPanel& Graph() { return *m_context->graph; }
    doc::Signal* SignalAt(int index) { return m_document->GetSignals()[static_cast<std::size_t>(index)]; }
    static StepPlugin& PluginOf(doc::Signal* signal) {
        auto* plugin = dynamic_cast<StepPlugin*>(signal->GetGuiSignal()->GetCurrentPlugin());
        EXPECT_NE(plugin, nullptr);
        return *plugin;
    }

    // Keeps the workers from taking tasks, so that the queue can be read.
    void HoldWorkers() {
        ThreadPool::Global().Pause();
        m_paused = true;
    }
    void ReleaseWorkers() {
        ThreadPool::Global().Resume();
        m_paused = false;
    }

    // Paints the curve panel on a fresh recording renderer.
    std::unique_ptr<test::RecordingRenderer> Paint() {
        const auto rect = Graph().GetRect();
        auto renderer = std::make_unique<test::RecordingRenderer>(rect.right + 10, rect.bottom + 10);
        renderer->IntersectClip(rect.left, rect.top, rect.right, rect.bottom);
        Graph().Paint(*renderer, rect);
        return renderer;
    }

    test::RecordingRenderer m_screen;
    FakePanelOwner m_owner;
    FakeClock m_clock;
    DM::Trace m_trace;
    PluginContext m_pluginContext;
    std::vector<std::unique_ptr<CGuiSignal>> m_signals;
    std::unique_ptr<doc::Document> m_document;
    std::unique_ptr<GraphContext> m_context;
    bool m_paused = false;
};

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


// Waits until every plug-in of the document ended as many drawings as given.
void WaitForEnded(const std::vector<StepPlugin*>& plugins, const std::vector<int>& ended) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        while (plugins[i]->ended.load() < ended[i] && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(plugins[i]->ended.load(), ended[i]) << "signal " << i;
    }
}

TEST_F(CurvePanel, AChangeOfOffsetOrScaleDropsEveryCurveAndQueuesOneTaskPerRow) {
    Build(3);
    const std::vector<const doc::Signal*> all{SignalAt(0), SignalAt(1), SignalAt(2)};
    std::vector<StepPlugin*> plugins;
    for (int i = 0; i < 3; ++i)
        plugins.push_back(&PluginOf(SignalAt(i)));
    vis::graph::HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    bar.SetVisibleRange(0, kBlocks * kBlockSamples * kPeriod / 4);
    ASSERT_GT(bar.GetRange().second - bar.GetPage(), 2 * kPeriod) << "the view must scroll";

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
        {"scrolled by a sample", [&] { bar.SetPosition(bar.GetPosition() + kPeriod); }},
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
    const std::int64_t total = kBlocks * kBlockSamples * kPeriod;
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

    // 100 pixels to the left: the curves follow, the view moves later in time.
    const std::int64_t before = bar.GetPosition();
    const std::int64_t moved = m_context->XToTime(start.x) - m_context->XToTime(start.x - 100);
    EXPECT_TRUE(Graph().HandleMouse(kMouseMove, {start.x - 100, start.y}, 0, 0));
    EXPECT_EQ(bar.GetPosition(), before + moved);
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
