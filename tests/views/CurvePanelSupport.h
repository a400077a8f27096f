// The curve panel in a graph tree hosted by a fake window over signals of a
// written trace, painted on a recording renderer. The signals draw through a
// data type that only counts its steps and the drawings it began (with their
// start times) and ended, and that can hold a step in flight, so that tests
// see the render tasks without pictures. The paint's wait runs on a clock
// that only its sleeps move.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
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
#include "tests/support/TestPlugins.h"
#include "tests/support/TraceFileWriter.h"
#include "tests/views/FakePanelOwner.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/RenderTask.h"
#include "views/util/ThreadPool.h"

namespace views_test {


using vis::graph::GraphContext;
using vis::graph::GraphPanel;
using vis::util::ThreadPool;

constexpr std::uint32_t kStepType = 8;  // DINT (BCD): a type no other views test draws
constexpr std::int64_t kStepPeriod = 100'000'000;  // ns between samples (the document lasts 40 s)
constexpr int kStepBlocks = 4;
constexpr int kStepBlockSamples = 100;

// Holds the steps of every StepPlugin while a test sets it.
inline std::counting_semaphore<1000>* g_gate = nullptr;
inline std::counting_semaphore<1000>* g_entered = nullptr;

// A data type that draws nothing: it counts its steps and the drawings begun
// (with their start times) and ended, moves on block by block and is done
// when no block comes.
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
    // The value range, 0 to 100 at first, fills the row.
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

inline CPluginInfo* StepPluginInfo(int, CPluginDllInfo* container) {
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    info->m_dataTypeId = kStepType;
    info->m_factory = [](void* context) -> CSignalTypePlugin* {
        return new StepPlugin(static_cast<PluginContext*>(context));
    };
    return info;
}

inline void RegisterStepPlugin() {
    static CPluginDllInfo container(nullptr, nullptr, 1, StepPluginInfo);
    EXPECT_EQ(test::UsePlugins(container), 1);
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
inline std::vector<const doc::Signal*> QueuedSignals(const GraphPanel& panel) {
    std::vector<const doc::Signal*> signals;
    ThreadPool::Global().RemoveIf([&](ThreadPool::Task* task, bool& remove, bool&) {
        remove = false;
        const auto* render = dynamic_cast<const vis::graph::RenderTask*>(task);
        if (render != nullptr && render->GetPanel() == static_cast<const vis::graph::RenderTaskOwner*>(&panel))
            signals.push_back(render->GetSignal());
    });
    return signals;
}

// A graph over signals of a written trace: each signal has kStepBlocks blocks of
// kStepBlockSamples samples, kStepPeriod apart from time 0.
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
            for (int block = 0; block < kStepBlocks; ++block) {
                std::vector<std::int64_t> stamps;
                std::vector<std::int32_t> values;
                for (int i = 0; i < kStepBlockSamples; ++i) {
                    stamps.push_back((block * kStepBlockSamples + i) * kStepPeriod);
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
        m_document->SetEndTime(kStepBlocks * kStepBlockSamples * kStepPeriod);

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

// Waits until every plug-in of the document ended as many drawings as given.
inline void WaitForEnded(const std::vector<StepPlugin*>& plugins, const std::vector<int>& ended) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        while (plugins[i]->ended.load() < ended[i] && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(plugins[i]->ended.load(), ended[i]) << "signal " << i;
    }
}

}  // namespace views_test
