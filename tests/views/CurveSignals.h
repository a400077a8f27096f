// Signals for the render-task tests: a data-type plug-in for 32-bit integers
// (type 5, read as signed) that records every drawing call and either answers
// from a script or draws its samples as a line in its own colour, and a
// fixture that writes a trace, opens it and makes the signals the document
// would show.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <string>
#include <vector>

#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/Renderer.h"
#include "storage/common/BlockReadIntent.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/TestPlugins.h"
#include "tests/support/TraceFileWriter.h"

namespace views_test {

constexpr std::uint32_t kCurveType = 5;  // DWORD (the document tests' plug-ins take 9 and 13)
constexpr std::int32_t kCurveValueRange = 1000;  // samples lie in -1000 .. 1000

struct DrawCall {
    int pass;
    std::int64_t firstTime;  // -1 when no block came
    int count;
    bool operator==(const DrawCall&) const = default;
};

inline void PrintTo(const DrawCall& call, std::ostream* os) {
    *os << "{pass " << call.pass << ", t " << call.firstTime << ", n " << call.count << "}";
}

class CurvePlugin : public CSignalTypePlugin {
public:
    explicit CurvePlugin(PluginContext* context) : CSignalTypePlugin(context) {}

    struct State {
        common::renderer::Renderer* renderer;
        common::renderer::RectI area;
        std::int64_t startTime;
        double scale;
        std::unique_ptr<common::renderer::Pen> pen;
        bool havePoint = false;
        float lastX = 0;
        float lastY = 0;
    };

    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer*,
                       const common::renderer::RectI& area, double, std::int64_t startTime, double scale, bool,
                       const wchar_t*, DM::XmlString*) override {
        std::lock_guard lock(mutex);
        ++begun;
        auto* state = new State{renderer, area, startTime, scale, nullptr};
        state->pen.reset(renderer->CreatePen(common::renderer::Color::FromColorRef(color), common::renderer::PenStyle::Solid, 1));
        return state;
    }

    int DrawSamples(common::renderer::Renderer*, common::renderer::Renderer*, void* state, int pass,
                    const void* samples, const std::int64_t* times, int count) override {
        if (entered != nullptr)
            entered->release();
        if (gate != nullptr)
            gate->acquire();
        std::size_t step = 0;
        {
            std::lock_guard lock(mutex);
            readFor.insert(DM::CurrentBlockReadIntent());
            step = calls.size();
            calls.push_back(DrawCall{pass, count > 0 ? DM::StampTime(times[0]) : -1, count});
        }
        if (throwAt == static_cast<int>(step))
            throw std::runtime_error("drawing failed");
        if (step < script.size())
            return script[step];
        return DrawLine(*static_cast<State*>(state), samples, times, count);
    }

    void EndDrawing(void* state) override {
        {
            std::lock_guard lock(mutex);
            ended.push_back(state != nullptr);
            delete static_cast<State*>(state);
        }
        if (endedLatch != nullptr)
            endedLatch->count_down();
    }

    COLORREF GetCurveColor() override { return color; }

    // The line through the samples; done at the right edge or when no block comes.
    static int DrawLine(State& state, const void* samples, const std::int64_t* times, int count) {
        if (count == 0)
            return 3;
        const auto& area = state.area;
        for (int i = 0; i < count; ++i) {
            std::int32_t value;
            std::memcpy(&value, static_cast<const std::uint8_t*>(samples) + 4 * i, 4);
            const float x = static_cast<float>(state.scale * static_cast<double>(DM::StampTime(times[i]) -
                                                                                 state.startTime));
            const float y = static_cast<float>(area.bottom - 2) -
                            static_cast<float>(value + kCurveValueRange) / (2 * kCurveValueRange) *
                                static_cast<float>(area.bottom - area.top - 3);
            if (state.havePoint)
                state.renderer->DrawLine(state.lastX, state.lastY, x, y, state.pen.get());
            state.havePoint = true;
            state.lastX = x;
            state.lastY = y;
            if (x > static_cast<float>(area.right))
                return 3;
        }
        return 1;
    }

    std::vector<DrawCall> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }

    // Set before drawing starts.
    COLORREF color = RGB(0, 0, 0);
    std::vector<int> script;  // answers of the first calls; then DrawLine
    int throwAt = -1;         // the call that throws
    std::binary_semaphore* entered = nullptr;  // released when a call begins
    std::binary_semaphore* gate = nullptr;     // a call waits for it
    std::latch* endedLatch = nullptr;          // counted down by EndDrawing

    std::mutex mutex;
    int begun = 0;
    std::vector<DrawCall> calls;
    std::vector<bool> ended;  // per EndDrawing: whether it had a state
    std::set<DM::BlockReadIntent> readFor;  // what the drawing thread's block reads meant at each call
};

inline CPluginInfo* CurvePluginInfo(int, CPluginDllInfo* container) {
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    info->m_dataTypeId = kCurveType;
    info->m_factory = [](void* context) -> CSignalTypePlugin* {
        return new CurvePlugin(static_cast<PluginContext*>(context));
    };
    return info;
}

inline void RegisterCurvePlugin() {
    static CPluginDllInfo container(nullptr, nullptr, 1, CurvePluginInfo);
    EXPECT_EQ(test::UsePlugins(container), 1);
}

inline std::vector<std::int64_t> Stamps(std::int64_t first, std::int64_t step, int count) {
    std::vector<std::int64_t> stamps;
    for (int i = 0; i < count; ++i)
        stamps.push_back(first + step * i);
    return stamps;
}

// A 200 x 40 curve bitmap made by the hybrid renderer, as the cache makes them.
struct CurveBitmap {
    CurveBitmap()
        : screen(8, 8),
          renderer(&screen.dc),
          bitmap(renderer.CreateBitmap(200, 40, common::renderer::Color(0xFFFFFF),
                                       common::renderer::BitmapMode::ColorKey)) {}
    renderer_test::DibCanvas screen;
    common::renderer::GdiHybridRenderer renderer;
    std::unique_ptr<common::renderer::Bitmap> bitmap;
};

// Writes a trace with build, opens it read-only and makes CGuiSignals.
class CurveSignalTest : public test::TraceFolder {
protected:
    void SetUp() override {
        test::TraceFolder::SetUp();
        GraphEx_Init();
        // As every document's context does, so that a plug-in that reads the
        // view settings finds them.
        m_context.UseViewSettings(m_viewSettings);
        RegisterCurvePlugin();
    }
    void TearDown() override {
        m_curve.reset();
        m_signals.clear();
        m_trace.Close();
        GraphEx_Exit();
        test::TraceFolder::TearDown();
    }

    // The bitmap of CurveBitmap, made on first use.
    common::renderer::Bitmap* Canvas() {
        if (!m_curve)
            m_curve = std::make_unique<CurveBitmap>();
        return m_curve->bitmap.get();
    }

    void WriteAndOpen(const std::function<void(test::TraceFileWriter&)>& build) {
        const std::wstring path = PathOf("curves.ovtrace");
        test::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
        writer.AddSource(0, L"Logger", L"Bus");
        build(writer);
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        ASSERT_EQ(m_trace.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    }

    CGuiSignal& Make(std::uint32_t index) {
        DM::Signal* storage = m_trace.GetSource(0)->GetSignal(index);
        EXPECT_NE(storage, nullptr);
        m_signals.push_back(std::make_unique<CGuiSignal>(storage, nullptr, nullptr, &m_context));
        return *m_signals.back();
    }

    static CurvePlugin& PluginOf(CGuiSignal& signal) {
        auto* plugin = dynamic_cast<CurvePlugin*>(signal.GetCurrentPlugin());
        EXPECT_NE(plugin, nullptr);
        return *plugin;
    }

    DM::Trace m_trace;
    DataTypeViewSettings m_viewSettings;
    PluginContext m_context;
    std::vector<std::unique_ptr<CGuiSignal>> m_signals;
    std::unique_ptr<CurveBitmap> m_curve;
};

}  // namespace views_test
