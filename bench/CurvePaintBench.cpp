// The graph's curve paint over a generated trace of 16 numeric signals, an
// ALARM signal and the string signal (10^7 samples each, the string 1 in
// 16): a 1920-pixel frame of one row per signal showing 1.07 x 10^8 of them
// (a string, a bool, an enumeration and a marker row among them), driven
// through the render pool, the curve bitmap cache and render tasks as the
// curve panel paints (pause, look up or queue one task per row, resume, wait
// at most 50 ms checking every 10 ms, copy every row's bitmap, free the
// unused ones, resume).
//
// Measured: the first render until every curve is complete (cold: the trace
// just opened, its blocks still compressed in the file, which is in the page
// cache; warm: every block decompressed in the block cache), and after a
// scroll by a tenth of the span the paint's own time and the time until the
// curves are complete again. Completion is also given as a ratio to the
// floor: one plain min/max pass over the same samples on one thread (every
// value's bytes and every stamp read) through AccessSamplesByTime, in the
// same cache state; in wall time and in CPU time (the render's over all
// threads). The warm first render gives its first iteration apart (the
// blocks' min/max summaries made as they are drawn) from the later ones,
// which draw from the kept summaries (first_cpu_ms, kept_cpu_ms,
// ratio_cpu_kept), and against a second baseline: one plain min/max pass
// over the frame's values copied into plain arrays beforehand, which reads no
// storage (plain_cpu_ms, ratio_cpu_plain).
//
// The numeric signals draw through the program's data types (their line
// pass; no markers, as the document's default marker style is none), the
// DINT signal with an enumeration selected, the ALARM signal as a row of
// markers, the string signal as its row of text boxes.
//
// The graph window itself: the same trace opened as a document (which keeps
// its display settings in the trace when it closes), shown by a
// COrvalenView in a frame whose graph window is 1920 pixels wide with every
// panel, each signal a 28-pixel row. Measured: a warm redraw (every curve
// bitmap cached: invalidate, UpdateWindow) against a plain blit of the
// finished window surface and against the cache-only paint above; the
// window's paint after a scroll into data not drawn before (its blocks in
// the page cache, not yet decoded) and after the scroll back, until every
// render task is done, with the interface thread's CPU time; the same after
// a zoom step in and out; and an idle document: its once-a-second update,
// which must queue no curve, and the process's CPU per second over 30 s.
//
// The document keeps the rows, heights and the enumeration in the trace
// when it closes, so the program opened on the same trace afterwards shows
// the same rows (see drive_graph.py).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "bench/ProcessMemory.h"
#include "bench/StorageBenchFiles.h"
#include "bench/WindowBenchmarks.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "controls/CEnumTypeProperty.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/messagebox.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/BitmapCache.h"
#include "views/graph/RenderTask.h"
#include "views/util/ThreadPool.h"
#include "tests/support/TestPlugins.h"

namespace {

using Clock = std::chrono::steady_clock;
using common::renderer::Color;

constexpr int kSignals = 16;  // numeric
constexpr int kAlarms = 1;
constexpr int kRows = kSignals + kAlarms + 1;  // and the string signal
// Room for the frame and six scrolls by a tenth into data not drawn before.
constexpr std::int64_t kSamplesPerSignal = 10'000'000;
constexpr std::int64_t kShownPerSignal = 6'250'000;  // 1.07 x 10^8 in the frame, over all rows
constexpr std::int64_t kPeriod = 1'000'000;            // ns
constexpr int kWidth = 1920;
constexpr int kRowHeight = 28;
constexpr std::uint64_t kBlockCacheBytes = 4ull << 30;
constexpr auto kPaintWait = std::chrono::milliseconds(50);
constexpr auto kPaintCheck = std::chrono::milliseconds(10);

// --- Curves ending: every finished (or removed) task ends its drawing.
std::mutex g_endedMutex;
std::condition_variable g_endedChanged;
int g_ended = 0;

void CountEnded() {
    {
        std::lock_guard lock(g_endedMutex);
        ++g_ended;
    }
    g_endedChanged.notify_all();
}

void WaitForEnded(int count) {
    std::unique_lock lock(g_endedMutex);
    g_endedChanged.wait(lock, [count] { return g_ended >= count; });
}

int Ended() {
    std::lock_guard lock(g_endedMutex);
    return g_ended;
}

void RegisterNumericPlugins() {
    static const int registered = test::UseNumericPlugins();
    (void)registered;
}

// A render task that counts itself out when it ends.
class CountedRenderTask : public vis::graph::RenderTask {
public:
    using RenderTask::RenderTask;
    ~CountedRenderTask() override { CountEnded(); }
};

// --- The trace, generated once into the benchmark data folder.
const std::wstring& TracePath() {
    static const std::wstring path = [] {
        const std::filesystem::path file = bench::DataFolder() / "curve-paint.ovtrace";
        tools::TraceGeneratorOptions options;
        options.seed = 7;
        options.sources = 2;
        options.numericSignals = kSignals;
        options.alarmSignals = kAlarms;
        options.samplesPerSignal = kSamplesPerSignal;
        options.samplePeriod = kPeriod;
        std::ostringstream madeWith;
        madeWith << "seed " << options.seed << " sources " << options.sources << " signals "
                 << options.numericSignals << " alarms " << options.alarmSignals << " samples " << options.samplesPerSignal << " period "
                 << options.samplePeriod;
        const std::filesystem::path note = file.string() + ".made-with";
        std::string previous;
        if (std::ifstream in(note); in)
            std::getline(in, previous);
        if (!std::filesystem::exists(file) || previous != madeWith.str()) {
            std::filesystem::remove(note);
            if (tools::GenerateTrace(file.wstring(), options) != DM::StorageResult::Ok)
                return std::wstring();
            std::ofstream(note) << madeWith.str() << "\n";
        }
        return file.wstring();
    }();
    return path;
}

// The enumeration the DINT signal shows: its range in four named steps.
constexpr const char* kEnumerationStore = R"(<Document><EnumTypeDefinitionStore>
<EnumTypeDefinition><Name>Quarters</Name><Mapping>
<Entry><Min>-2147483648</Min><Max>-1073741825</Max><Text>low</Text><A>0</A><B>0</B></Entry>
<Entry><Min>-1073741824</Min><Max>-1</Max><Text>below</Text><A>0</A><B>1</B></Entry>
<Entry><Min>0</Min><Max>1073741823</Max><Text>above</Text><A>0</A><B>2</B></Entry>
<Entry><Min>1073741824</Min><Max>2147483647</Max><Text>high</Text><A>0</A><B>3</B></Entry>
</Mapping></EnumTypeDefinition></EnumTypeDefinitionStore></Document>)";
constexpr std::uint32_t kDintTypeId = 9;

// Loads the enumeration into store.
bool LoadEnumeration(EnumTypeDefinitionStore& store) {
    DM::XmlString reader = DM::XmlString::XmlStringFromText(kEnumerationStore, true);
    return reader.FindElement("Document", false, true) && reader.EnterElement(reader, true) && store.Load(reader) &&
           !store.GetEnumTypeDefinitions().empty();
}

// The first DINT signal shows the enumeration of providers; false without one.
bool SelectEnumeration(const std::vector<CGuiSignal*>& signals, const std::vector<IEnumTypeDefinitionProvider*>& providers) {
    for (CGuiSignal* signal : signals) {
        if (signal->GetTypeId() != static_cast<std::int32_t>(kDintTypeId))
            continue;
        CEnumTypeProperty* enumeration = signal->GetEnumProperty();
        if (enumeration == nullptr)
            return false;
        enumeration->SetEnumTypes(providers);
        enumeration->SelectByText(L"Quarters");
        signal->GetCurrentPlugin()->UpdateProperties();
        return enumeration->GetSelectedEntry() != nullptr;
    }
    return false;
}

// An open trace with every signal a document would show, the DINT one as an
// enumeration.
struct Scene {
    Scene() {
        context.UseViewSettings(viewSettings);
        context.enumTypeProviders.push_back(&enumTypes);
    }

    DataTypeViewSettings viewSettings;  // the program's defaults
    EnumTypeDefinitionStore enumTypes;
    DM::Trace trace;
    PluginContext context;
    std::vector<std::unique_ptr<CGuiSignal>> signals;
    std::int64_t start = 0;  // the earliest first sample

    bool Open() {
        if (TracePath().empty() || trace.Open(TracePath().c_str(), false, true) != DM::StorageResult::Ok)
            return false;
        trace.SetMemoryLimit(kBlockCacheBytes);
        if (!LoadEnumeration(enumTypes))
            return false;
        start = std::numeric_limits<std::int64_t>::max();
        std::vector<CGuiSignal*> made;
        for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
            DM::Source* source = trace.GetSource(slot);
            for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalCount(); ++i) {
                DM::Signal* stored = source->GetSignal(i);
                if (stored == nullptr)
                    continue;
                signals.push_back(std::make_unique<CGuiSignal>(stored, nullptr, nullptr, &context));
                made.push_back(signals.back().get());
                if (stored->GetType() != tools::kStringTypeId)
                    start = std::min(start, signals.back()->GetStartTime());
            }
        }
        return signals.size() == kRows && SelectEnumeration(made, context.enumTypeProviders);
    }
    ~Scene() {
        signals.clear();
        trace.Close();
    }
};

// CPU seconds of this process (all threads).
double ProcessCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The smallest and largest of count raw samples of W bytes, compared as
// unsigned numbers: the work of a plain min/max pass over them (every byte
// read, one comparison pair per sample), whatever their type.
template <class W>
std::uint64_t MinMaxOf(const std::uint8_t* data, std::uint32_t count) {
    W low = std::numeric_limits<W>::max();
    W high = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        W value;
        std::memcpy(&value, data + std::size_t{i} * sizeof(W), sizeof(W));
        low = value < low ? value : low;
        high = high < value ? value : high;
    }
    return static_cast<std::uint64_t>(low) ^ static_cast<std::uint64_t>(high);
}

// Calls block(size, data, stamps, count) for every block of every signal
// that holds samples of [from, to), on this thread; size 0 for samples of
// varying size. The samples in the frame.
template <class Block>
std::int64_t ForEachBlock(Scene& scene, std::int64_t from, std::int64_t to, Block&& block) {
    std::int64_t samples = 0;
    for (auto& signal : scene.signals) {
        DM::Signal* stored = signal->GetDataSignal();
        const std::uint32_t size = stored->GetSampleSize();
        for (std::int64_t time = from; time < to;) {
            std::int64_t t = time, first = 0;
            const std::uint8_t* data = nullptr;
            DM::StampArray stamps;
            std::uint32_t count = 0;
            if (stored->AccessSamplesByTime(t, data, stamps, first, count) != DM::StorageResult::Ok || count == 0)
                break;
            block(size, data, stamps, count);
            samples += count;
            const std::int64_t end = DM::StampTime(stamps[count]);
            if (end <= time)
                break;
            time = end;
        }
        stored->ReleaseSamples();
    }
    return samples;
}

// The smallest and largest of count samples of size bytes (0: of varying
// size, which holds no number and is left out).
std::uint64_t MinMaxOfSize(std::uint32_t size, const std::uint8_t* data, std::uint32_t count) {
    switch (size) {
    case 0: return 0;
    case 1: return MinMaxOf<std::uint8_t>(data, count);
    case 2: return MinMaxOf<std::uint16_t>(data, count);
    case 4: return MinMaxOf<std::uint32_t>(data, count);
    default: return MinMaxOf<std::uint64_t>(data, count);
    }
}

// The samples of [from, to) of every signal read once on this thread: one
// plain min/max pass over every value and an or of every stamp (where a
// curve looks for gaps).
std::int64_t ReadSpan(Scene& scene, std::int64_t from, std::int64_t to) {
    std::uint64_t checksum = 0;
    const std::int64_t samples =
        ForEachBlock(scene, from, to,
                     [&](std::uint32_t size, const std::uint8_t* data, const DM::StampArray& stamps, std::uint32_t count) {
                         std::int64_t gaps = 0;
                         for (std::uint32_t i = 0; i < count; ++i)
                             gaps |= stamps[i];
                         checksum += static_cast<std::uint64_t>(gaps) + MinMaxOfSize(size, data, count);
                     });
    benchmark::DoNotOptimize(checksum);
    return samples;
}

// The values of the frame's samples of every signal of numbers, copied into
// plain arrays once (one per sample size): what a plain min/max pass reads
// without the storage.
struct PlainValues {
    static constexpr std::uint32_t kSizes[] = {1, 2, 4, 8};
    std::vector<std::uint8_t> bytes[std::size(kSizes)];

    PlainValues(Scene& scene, std::int64_t from, std::int64_t to) {
        ForEachBlock(scene, from, to,
                     [&](std::uint32_t size, const std::uint8_t* data, const DM::StampArray&, std::uint32_t count) {
                         for (std::size_t k = 0; k < std::size(kSizes); ++k)
                             if (size == kSizes[k])
                                 bytes[k].insert(bytes[k].end(), data, data + std::size_t{size} * count);
                     });
    }

    // One plain min/max pass over every value.
    std::uint64_t Pass() const {
        std::uint64_t checksum = 0;
        for (std::size_t k = 0; k < std::size(kSizes); ++k)
            checksum += MinMaxOfSize(kSizes[k], bytes[k].data(),
                                     static_cast<std::uint32_t>(bytes[k].size() / kSizes[k]));
        return checksum;
    }
};

// The back buffer a paint draws into, with the hybrid renderer the graph
// paints through.
struct Frame {
    Frame() : buffer(kWidth, kRows * kRowHeight), renderer(&buffer.dc) {}
    renderer_test::DibCanvas buffer;
    common::renderer::GdiHybridRenderer renderer;
};

// The curve panel's paint, without the panel tree around it.
class CurvePanel : public vis::graph::RenderTaskOwner {
public:
    CurvePanel(vis::util::ThreadPool& pool, Scene& scene) : m_pool(pool) {
        for (auto& signal : scene.signals)
            m_rows.push_back(signal.get());
    }
    // Over signals shown elsewhere (a document's), one row each.
    CurvePanel(vis::util::ThreadPool& pool, std::vector<doc::Signal*> rows) : m_pool(pool), m_rows(std::move(rows)) {}
    ~CurvePanel() override {
        m_pool.RemoveIf([this](vis::util::ThreadPool::Task* task, bool& remove, bool&) {
            remove = static_cast<vis::graph::RenderTask*>(task)->GetPanel() == this;
        });
    }

    bool OnChunkRendered() override { return (m_steps.fetch_add(1) + 1) % 100 == 0; }
    void RequestRepaint() override {}

    struct PaintTimes {
        double paint = 0;  // s, the whole paint
        double wait = 0;   // s, of it waiting for the workers
        double pauses = 0;  // s, of it in Pause, for the steps that were running
        double copy = 0;    // s, of it copying the bitmaps
        int queued = 0;
    };

    PaintTimes Paint(common::renderer::Renderer& renderer, std::int64_t offset, double scale) {
        PaintTimes times;
        const auto begin = Clock::now();
        renderer.Clear(Color(0xFFFFFF));
        PauseTimed(times);
        if (offset != m_offset || scale != m_scale) {
            m_pool.RemoveIf([this](vis::util::ThreadPool::Task* task, bool& remove, bool&) {
                remove = static_cast<vis::graph::RenderTask*>(task)->GetPanel() == this;
            });
            m_cache.ReleaseAll();
            m_offset = offset;
            m_scale = scale;
        }
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            doc::Signal* signal = m_rows[row];
            if (m_cache.Find(signal, kWidth, kRowHeight) != nullptr)
                continue;
            m_pool.RemoveIf([this, signal](vis::util::ThreadPool::Task* task, bool& remove, bool& goOn) {
                auto* render = static_cast<vis::graph::RenderTask*>(task);
                remove = render->GetPanel() == this && render->GetSignal() == signal;
                goOn = !remove;
            });
            auto* bitmap = m_cache.Acquire(renderer, Color(0xFFFFFF), signal, kWidth, kRowHeight);
            m_pool.Submit(new CountedRenderTask(this, bitmap, signal, static_cast<int>(row), offset, scale,
                                                     L"curve-paint"));
            m_steps.store(0);
            ++times.queued;
        }
        if (times.queued > 0) {
            m_pool.Resume();
            const auto waitBegin = Clock::now();
            while (m_steps.load() < static_cast<std::uint32_t>(times.queued) &&
                   Clock::now() - waitBegin < kPaintWait)
                std::this_thread::sleep_for(kPaintCheck);
            times.wait = std::chrono::duration<double>(Clock::now() - waitBegin).count();
            PauseTimed(times);
        }
        const auto copyBegin = Clock::now();
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            if (auto* bitmap = m_cache.Find(m_rows[row], kWidth, kRowHeight))
                renderer.DrawBitmap(0, static_cast<int>(row) * kRowHeight, bitmap);
        }
        times.copy = std::chrono::duration<double>(Clock::now() - copyBegin).count();
        m_cache.FreeUnused();
        m_pool.Resume();
        times.paint = std::chrono::duration<double>(Clock::now() - begin).count();
        return times;
    }

private:
    void PauseTimed(PaintTimes& times) {
        const auto begin = Clock::now();
        m_pool.Pause();
        times.pauses += std::chrono::duration<double>(Clock::now() - begin).count();
    }

    vis::util::ThreadPool& m_pool;
    std::vector<doc::Signal*> m_rows;
    vis::graph::BitmapCache m_cache;
    std::int64_t m_offset = -1;
    double m_scale = 0;
    std::atomic<std::uint32_t> m_steps{0};
};

vis::util::ThreadPool& Pool() {
    static bool started = [] { return vis::util::ThreadPool::Global().Start(8); }();
    (void)started;
    return vis::util::ThreadPool::Global();
}

constexpr std::int64_t kSpan = kShownPerSignal * kPeriod;  // ns in the frame
constexpr double kScale = static_cast<double>(kWidth) / kSpan;

// Paints at offset and waits until every queued curve is complete; the
// seconds until then.
double RenderComplete(CurvePanel& panel, common::renderer::Renderer& renderer, std::int64_t offset,
                      CurvePanel::PaintTimes* paint = nullptr) {
    const int ended = Ended();
    const auto begin = Clock::now();
    const CurvePanel::PaintTimes times = panel.Paint(renderer, offset, kScale);
    WaitForEnded(ended + times.queued);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (paint != nullptr)
        *paint = times;
    return seconds;
}

void Report(benchmark::State& state, double render, double floor, std::int64_t samples, int iterations,
            double renderCpu = 0, double floorCpu = 0) {
    state.counters["render_ms"] = 1e3 * render / iterations;
    state.counters["floor_ms"] = 1e3 * floor / iterations;
    state.counters["ratio"] = render / floor;
    if (floorCpu > 0) {
        state.counters["render_cpu_ms"] = 1e3 * renderCpu / iterations;
        state.counters["floor_cpu_ms"] = 1e3 * floorCpu / iterations;
        state.counters["ratio_cpu"] = renderCpu / floorCpu;
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["workers"] = Pool().GetWorkerCount();
}

// Opens the trace with every block of the frame and of one scroll step
// decompressed in the block cache: read twice, as blocks read only once keep
// to a share of the cache.
bool OpenWarm(benchmark::State& state, Scene& scene) {
    RegisterNumericPlugins();
    if (!scene.Open()) {
        state.SkipWithError("the generated trace does not open");
        return false;
    }
    for (int pass = 0; pass < 2; ++pass)
        ReadSpan(scene, scene.start, scene.start + kSpan + kSpan / 10);
    return true;
}

// First render, cold: the trace opened anew for every iteration (one opening
// for the floor, another for the render).
void BM_FirstRenderCold(benchmark::State& state) {
    RegisterNumericPlugins();
    Frame frame;
    double render = 0, floor = 0;
    std::int64_t samples = 0;
    int iterations = 0;
    for (auto _ : state) {
        {
            Scene scene;
            if (!scene.Open()) {
                state.SkipWithError("the generated trace does not open");
                return;
            }
            const auto begin = Clock::now();
            samples = ReadSpan(scene, scene.start, scene.start + kSpan);
            floor += std::chrono::duration<double>(Clock::now() - begin).count();
        }
        Scene scene;
        scene.Open();
        CurvePanel panel(Pool(), scene);
        const double seconds = RenderComplete(panel, frame.renderer, scene.start);
        state.SetIterationTime(seconds);
        render += seconds;
        ++iterations;
    }
    Report(state, render, floor, samples, iterations);
}
BENCHMARK(BM_FirstRenderCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// First render, warm: every block already decompressed; the curves dropped
// before each iteration, as a change of scale drops them.
void BM_FirstRenderWarm(benchmark::State& state) {
    Frame frame;
    Scene scene;
    if (!OpenWarm(state, scene))
        return;
    CurvePanel panel(Pool(), scene);
    const PlainValues plain(scene, scene.start, scene.start + kSpan);
    double render = 0, floor = 0, renderCpu = 0, floorCpu = 0, plainCpu = 0;
    double firstCpu = 0, keptCpu = 0, firstWall = 0, keptWall = 0;
    std::int64_t samples = 0;
    int iterations = 0;
    bool odd = false;
    for (auto _ : state) {
        auto begin = Clock::now();
        double cpu = bench::ThreadCpuSeconds();
        samples = ReadSpan(scene, scene.start, scene.start + kSpan);
        floorCpu += bench::ThreadCpuSeconds() - cpu;
        floor += std::chrono::duration<double>(Clock::now() - begin).count();
        cpu = bench::ThreadCpuSeconds();
        benchmark::DoNotOptimize(plain.Pass());
        plainCpu += bench::ThreadCpuSeconds() - cpu;
        // A different offset by one nanosecond drops every curve.
        odd = !odd;
        cpu = ProcessCpu();
        const double seconds = RenderComplete(panel, frame.renderer, scene.start + (odd ? 1 : 0));
        const double used = ProcessCpu() - cpu;
        renderCpu += used;
        // The first render makes the blocks' summaries, the later ones draw
        // from them.
        (iterations == 0 ? firstCpu : keptCpu) += used;
        (iterations == 0 ? firstWall : keptWall) += seconds;
        state.SetIterationTime(seconds);
        render += seconds;
        ++iterations;
    }
    Report(state, render, floor, samples, iterations, renderCpu, floorCpu);
    state.counters["first_cpu_ms"] = 1e3 * firstCpu;
    state.counters["first_ms"] = 1e3 * firstWall;
    if (iterations > 1) {
        state.counters["kept_cpu_ms"] = 1e3 * keptCpu / (iterations - 1);
        state.counters["kept_ms"] = 1e3 * keptWall / (iterations - 1);
        state.counters["ratio_cpu_kept"] = keptCpu / (iterations - 1) / (floorCpu / iterations);
        state.counters["ratio_cpu_plain"] = keptCpu / (iterations - 1) / (plainCpu / iterations);
    }
    state.counters["plain_cpu_ms"] = 1e3 * plainCpu / iterations;
    std::size_t summaryBytes = 0;
    for (const auto& signal : scene.signals)
        summaryBytes += signal->GetSummaryBytes();
    state.counters["summary_bytes"] = static_cast<double>(summaryBytes);
}
BENCHMARK(BM_FirstRenderWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Scrolling by a tenth of the span after the curves were complete: the
// paint's own time and the time until the curves are complete again (warm).
void BM_ScrollRedraw(benchmark::State& state) {
    Frame frame;
    Scene scene;
    if (!OpenWarm(state, scene))
        return;
    const std::int64_t step = kSpan / 10;
    CurvePanel panel(Pool(), scene);
    RenderComplete(panel, frame.renderer, scene.start);
    double render = 0, floor = 0, paint = 0, paintWork = 0, pauses = 0, copy = 0;
    std::int64_t samples = 0;
    int iterations = 0;
    std::int64_t offset = scene.start;
    for (auto _ : state) {
        offset = offset == scene.start ? scene.start + step : scene.start;
        auto begin = Clock::now();
        samples = ReadSpan(scene, offset, offset + kSpan);
        floor += std::chrono::duration<double>(Clock::now() - begin).count();
        CurvePanel::PaintTimes times;
        const double seconds = RenderComplete(panel, frame.renderer, offset, &times);
        state.SetIterationTime(seconds);
        render += seconds;
        paint += times.paint;
        paintWork += times.paint - times.wait;
        pauses += times.pauses;
        copy += times.copy;
        ++iterations;
    }
    Report(state, render, floor, samples, iterations);
    state.counters["paint_ms"] = 1e3 * paint / iterations;
    state.counters["paint_without_wait_ms"] = 1e3 * paintWork / iterations;
    state.counters["paint_pauses_ms"] = 1e3 * pauses / iterations;
    state.counters["paint_copy_ms"] = 1e3 * copy / iterations;
}
BENCHMARK(BM_ScrollRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// --- The graph window itself, over the same trace opened as a document.

// Paints the window until no render task is left (each finished piece asks
// for a repaint, which the pumped messages bring in), then once more for the
// last pieces; the seconds it took. firstPaint gets the first paint's time.
double PaintUntilDrawn(HWND window, double* firstPaint = nullptr) {
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    const auto begin = Clock::now();
    for (bool first = true;; first = false) {
        ::UpdateWindow(window);
        if (first && firstPaint != nullptr)
            *firstPaint = std::chrono::duration<double>(Clock::now() - begin).count();
        bench::PumpMessages();
        pool.Pause();  // no step running: a task is either queued or gone
        const bool done = pool.GetQueuedCount() == 0;
        pool.Resume();
        if (done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bench::PumpMessages();
    ::UpdateWindow(window);
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// A document of the generated trace in a frame, as the document template
// makes it; its graph window 1920 pixels wide.
class WindowScene {
public:
    ~WindowScene() {
        if (m_document != nullptr)
            m_document->OnCloseDocument();  // closes the frame, its view and panes
        bench::PumpMessages();
    }

    bool Open(benchmark::State& state) {
        RegisterNumericPlugins();
        platform::SetMessageBoxAnswerer([](const platform::MessageBoxRequest&) { return IDOK; });
        if (TracePath().empty())
            return Fail(state, "the generated trace is missing");
        // The document keeps its display settings in the trace when it
        // closes (the samples stay as generated; the settings it shows are
        // set again below at every opening).
        m_document = bench::OpenDocument(TracePath());
        if (m_document == nullptr)
            return Fail(state, "the document does not open");
        // Every signal a row of its own; the enumeration is kept in the trace
        // by the first run (loading it again would replace the definitions
        // the signals' properties point at).
        std::vector<CGuiSignal*> signals;
        for (doc::Signal* signal : m_document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetStackIndex(-1);
            signal->SetHeight(kRowHeight);
            rows.push_back(signal);
            signals.push_back(signal->GetGuiSignal());
        }
        if (rows.size() != kRows)
            return Fail(state, "the document shows an unexpected number of signals");
        EnumTypeDefinitionStore& store = *m_document->GetEnumTypeDefinitionStore();
        if (store.GetEnumTypeDefinitions().empty() && !LoadEnumeration(store))
            return Fail(state, "the enumeration does not load");
        if (!SelectEnumeration(signals, {&store}))
            return Fail(state, "the DINT signal shows no enumeration");
        m_document->UpdateBackgroundFlags(nullptr);
        COrvalenView* view = bench::ShowInFrame(*m_document, L"Curve paint", CRect(0, 0, kWidth, 1080));
        if (view == nullptr)
            return Fail(state, "the frame is not created");
        m_frame = view->GetParentFrame();
        m_graph = view->GetGraph();
        if (m_graph == nullptr)
            return Fail(state, "the view has no graph window");
        bench::PumpMessages();
        // Grow the frame until the graph window's client area is 1920 wide.
        CRect client, outer;
        m_graph->GetClientRect(&client);
        m_frame->GetWindowRect(&outer);
        m_frame->MoveWindow(0, 0, outer.Width() + kWidth - client.Width(), outer.Height());
        bench::PumpMessages();
        m_graph->GetClientRect(&client);
        if (client.Width() != kWidth)
            return Fail(state, "the graph window is not 1920 pixels wide");
        start = m_document->GetStartTime();
        return true;
    }

    HWND Window() const { return m_graph->m_hWnd; }
    // The signals whose rows the curve area shows (wholly or in part), the
    // rows the window paints; and the curve area's width.
    std::vector<doc::Signal*> ShownRows() const {
        std::vector<doc::Signal*> shown;
        const vis::graph::GraphPanel& curves = *m_graph->GetContext().graph;
        for (doc::Signal* signal : rows) {
            const auto [index, row] = curves.FindSignalRow(signal);
            if (index >= 0 && row.bottom > curves.GetRect().top && row.top < curves.GetRect().bottom)
                shown.push_back(signal);
        }
        return shown;
    }
    int CurveWidth() const { return m_graph->GetContext().graph->GetRect().Width(); }
    CVisGraphNg& Graph() { return *m_graph; }
    COrvalenDoc& Document() { return *m_document; }
    void Show(std::int64_t from, std::int64_t span = kSpan) { m_graph->SetVisibleRange(from, from + span); }

    std::int64_t start = 0;
    std::vector<doc::Signal*> rows;  // the shown signals

private:
    bool Fail(benchmark::State& state, const char* why) {
        state.SkipWithError(why);
        return false;
    }

    COrvalenDoc* m_document = nullptr;
    CFrameWnd* m_frame = nullptr;  // owned by its window
    CVisGraphNg* m_graph = nullptr;
};

// The finished window surface copied into a bitmap of its size: the plain
// blit a redraw cannot beat.
struct SurfaceCopy {
    explicit SurfaceCopy(CWnd& window) : m_window(window) {
        window.GetClientRect(&m_client);
        CClientDC source(&window);
        m_memory.CreateCompatibleDC(&source);
        m_bitmap.CreateCompatibleBitmap(&source, m_client.Width(), m_client.Height());
        m_old = m_memory.SelectObject(&m_bitmap);
    }
    ~SurfaceCopy() { m_memory.SelectObject(m_old); }
    double Copy() {
        const auto begin = Clock::now();
        CClientDC source(&m_window);
        m_memory.BitBlt(0, 0, m_client.Width(), m_client.Height(), &source, 0, 0, SRCCOPY);
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }
    CRect m_client;

private:
    CWnd& m_window;
    CDC m_memory;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

// Warm redraw of the graph window: every curve bitmap cached; invalidate the
// whole window and UpdateWindow. Against, in the same iteration and
// alternating which goes first, a blit of the finished surface and the
// cache-only paint of the rows the window shows (their cached 1920 x 28
// bitmaps copied into a back buffer).
void BM_WindowWarmRedraw(benchmark::State& state) {
    WindowScene window;
    if (!window.Open(state))
        return;
    window.Show(window.start);
    PaintUntilDrawn(window.Window());
    SurfaceCopy blit(window.Graph());
    Frame frame;
    CurvePanel panel(Pool(), window.ShownRows());
    RenderComplete(panel, frame.renderer, window.start);
    double redraw = 0, copy = 0, cached = 0;
    int iterations = 0;
    for (auto _ : state) {
        const bool redrawFirst = iterations % 2 == 0;
        auto other = [&] {
            copy += blit.Copy();
            cached += panel.Paint(frame.renderer, window.start, kScale).paint;
        };
        if (!redrawFirst)
            other();
        const auto begin = Clock::now();
        ::InvalidateRect(window.Window(), nullptr, FALSE);
        ::UpdateWindow(window.Window());
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (redrawFirst)
            other();
        state.SetIterationTime(seconds);
        redraw += seconds;
        ++iterations;
        bench::PumpMessages();
    }
    if (iterations == 0)
        return;
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    pool.Pause();
    state.counters["tasks_left"] = static_cast<double>(pool.GetQueuedCount());
    pool.Resume();
    state.counters["redraw_ms"] = 1e3 * redraw / iterations;
    state.counters["blit_ms"] = 1e3 * copy / iterations;
    state.counters["cached_paint_ms"] = 1e3 * cached / iterations;
    state.counters["ratio_blit"] = redraw / copy;
    state.counters["ratio_cached"] = redraw / cached;
    state.counters["width"] = blit.m_client.Width();
    state.counters["height"] = blit.m_client.Height();
    state.counters["rows_shown"] = static_cast<double>(window.ShownRows().size());
    state.counters["curve_width"] = window.CurveWidth();
}
BENCHMARK(BM_WindowWarmRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The window's paint after step() until every render task is done and
// painted: wall seconds, the interface thread's CPU seconds, the first
// paint's seconds.
struct StepTimes {
    double complete = 0;
    double interfaceCpu = 0;
    double firstPaint = 0;
};
template <class Step>
StepTimes TimeStep(WindowScene& window, Step&& step) {
    StepTimes times;
    const auto begin = Clock::now();
    const double cpu = bench::ThreadCpuSeconds();
    step();
    PaintUntilDrawn(window.Window(), &times.firstPaint);
    times.interfaceCpu = bench::ThreadCpuSeconds() - cpu;
    times.complete = std::chrono::duration<double>(Clock::now() - begin).count();
    return times;
}

// Sums of StepTimes, reported per step as name_complete_ms,
// name_interface_cpu_ms and name_first_paint_ms.
struct StepSums {
    double complete = 0, interfaceCpu = 0, firstPaint = 0;
    int steps = 0;
    void Add(const StepTimes& times) {
        complete += times.complete;
        interfaceCpu += times.interfaceCpu;
        firstPaint += times.firstPaint;
        ++steps;
    }
    void Report(benchmark::State& state, const std::string& name) const {
        if (steps == 0)
            return;
        state.counters[name + "_complete_ms"] = 1e3 * complete / steps;
        state.counters[name + "_interface_cpu_ms"] = 1e3 * interfaceCpu / steps;
        state.counters[name + "_first_paint_ms"] = 1e3 * firstPaint / steps;
    }
};

// The graph window after a scroll by a tenth of the span, as the program
// scrolls: by whole pixels of the time bar's grid (which moves each curve
// bitmap and draws only the strip that came into view), into data not
// drawn before: its blocks in the page cache, not yet decoded, no summary
// made (the iteration's time); then the scroll back onto data drawn before
// (back_*), and forward again, untimed, where the next iteration starts. Each
// iteration goes a tenth further into the trace.
void BM_WindowScrollPaint(benchmark::State& state) {
    WindowScene window;
    if (!window.Open(state))
        return;
    const std::int64_t step = kSpan / 10;
    window.Show(window.start);
    PaintUntilDrawn(window.Window());
    vis::graph::HorzScrollBarPanel& bar = *window.Graph().GetContext().horzScrollBar;
    const std::int64_t pixels = std::llround(static_cast<double>(step) * bar.GetScale());
    StepSums ahead, back;
    for (auto _ : state) {
        const StepTimes times = TimeStep(window, [&] { bar.ScrollByPixels(pixels); });
        state.SetIterationTime(times.complete);
        ahead.Add(times);
        back.Add(TimeStep(window, [&] { bar.ScrollByPixels(-pixels); }));
        TimeStep(window, [&] { bar.ScrollByPixels(pixels); });
    }
    ahead.Report(state, "new");
    back.Report(state, "back");
    state.counters["rows_shown"] = static_cast<double>(window.ShownRows().size());
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["end_offset_tenths"] =
        static_cast<double>(bar.GetPosition() - window.start) / static_cast<double>(step);
}
BENCHMARK(BM_WindowScrollPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// The graph window after a zoom step out (the scale divided by the square
// root of 2, as the zoom command does) onto the whole frame of 10^8 samples,
// and a step in from there (in_*), the blocks warm: the time until every
// curve is complete and painted, and the interface thread's CPU time
// meanwhile.
void BM_WindowZoomPaint(benchmark::State& state) {
    WindowScene window;
    if (!window.Open(state))
        return;
    const auto narrow = static_cast<std::int64_t>(static_cast<double>(kSpan) / std::sqrt(2.0));
    window.Show(window.start);
    PaintUntilDrawn(window.Window());
    window.Show(window.start, narrow);
    PaintUntilDrawn(window.Window());
    StepSums out, in;
    for (auto _ : state) {
        const StepTimes times = TimeStep(window, [&] { window.Show(window.start); });
        state.SetIterationTime(times.complete);
        out.Add(times);
        in.Add(TimeStep(window, [&] { window.Show(window.start, narrow); }));
    }
    out.Report(state, "out");
    in.Report(state, "in");
    state.counters["rows_shown"] = static_cast<double>(window.ShownRows().size());
}
BENCHMARK(BM_WindowZoomPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// The render tasks the pool holds.
std::size_t QueuedTasks() {
    vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
    pool.Pause();
    const std::size_t queued = pool.GetQueuedCount();
    pool.Resume();
    return queued;
}

// The document's once-a-second update with the window shown and its curves
// complete. First while the value ranges are still being scanned (each call
// scans a slice; a signal whose drawn range grew is drawn again), untimed:
// how many updates queued curves, and how many. Then, every range known and
// the data unchanged, each iteration 30 updates, each followed by the
// window's paint: the curves they queued (the aim: none) and their time.
// Last, 30 s idle as the program idles: the process's CPU per second (the
// aim: under 1 ms) and the curves queued meanwhile.
void BM_WindowIdleUpdate(benchmark::State& state) {
    WindowScene window;
    if (!window.Open(state))
        return;
    window.Show(window.start);
    PaintUntilDrawn(window.Window());
    const auto scanned = [&] {
        for (doc::Signal* signal : window.rows) {
            CGuiSignal* gui = signal->GetGuiSignal();
            if (!gui->GetCurrentPlugin()->IsNumeric())
                continue;  // texts and markers have no value range
            // Bool and alarm types know their range at once and stop one short.
            if (gui->GetMinMaxCache(gui->GetTypeId()).progress < gui->GetSampleCount() - 1)
                return false;
        }
        return true;
    };
    int scanUpdates = 0, scanUpdatesDrawing = 0;
    std::size_t scanTasks = 0;
    while (!scanned() && scanUpdates < 100'000) {
        window.Document().UpdateData(false);
        bench::PumpMessages();
        ::UpdateWindow(window.Window());
        const std::size_t queued = QueuedTasks();
        ++scanUpdates;
        scanTasks += queued;
        scanUpdatesDrawing += queued > 0 ? 1 : 0;
        PaintUntilDrawn(window.Window());
    }
    std::size_t idleTasks = 0;
    double updates = 0;
    int iterations = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (int i = 0; i < 30; ++i) {
            window.Document().UpdateData(false);
            bench::PumpMessages();
            ::UpdateWindow(window.Window());
            idleTasks += QueuedTasks();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        updates += seconds;
        ++iterations;
    }
    if (iterations == 0)
        return;
    // The floor of idling: what the wakes alone cost that the program's
    // periodic jobs need (this thread once a second, a thread waiting on a
    // timed condition twice a second, as the trace's flush thread does),
    // doing nothing else, for 10 s: the CPU of those two threads. On a
    // virtual machine a wake is not free.
    constexpr int kFloorSeconds = 10;
    double floorCpu = -bench::ThreadCpuSeconds();
    {
        std::mutex lock;
        std::condition_variable stop;
        bool stopping = false;
        double halfSecondCpu = 0;
        std::thread halfSecond([&] {
            const double begin = bench::ThreadCpuSeconds();
            std::unique_lock<std::mutex> held(lock);
            while (!stopping)
                stop.wait_for(held, std::chrono::milliseconds(500));
            halfSecondCpu = bench::ThreadCpuSeconds() - begin;
        });
        for (int second = 0; second < kFloorSeconds; ++second)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        floorCpu += bench::ThreadCpuSeconds();
        {
            std::lock_guard<std::mutex> held(lock);
            stopping = true;
        }
        stop.notify_all();
        halfSecond.join();
        floorCpu += halfSecondCpu;
    }
    state.counters["idle_wake_floor_ms_per_s"] = 1e3 * floorCpu / kFloorSeconds;
    // Idle as in the program, whose interface thread wakes for the document
    // window's one-second timer: the update, the messages it posts and a
    // paint once a second, for 30 s; the CPU of every thread of the process.
    constexpr int kIdleSeconds = 30;
    const double idleCpu = ProcessCpu();
    const double idleInterfaceCpu = bench::ThreadCpuSeconds();
    std::size_t idleSecondsTasks = 0;
    for (int second = 0; second < kIdleSeconds; ++second) {
        const auto next = Clock::now() + std::chrono::seconds(1);
        window.Document().UpdateData(false);
        bench::PumpMessages();
        ::UpdateWindow(window.Window());
        idleSecondsTasks += QueuedTasks();
        std::this_thread::sleep_until(next);
    }
    state.counters["idle_cpu_ms_per_s"] = 1e3 * (ProcessCpu() - idleCpu) / kIdleSeconds;
    state.counters["idle_interface_cpu_ms_per_s"] = 1e3 * (bench::ThreadCpuSeconds() - idleInterfaceCpu) / kIdleSeconds;
    state.counters["idle_30s_tasks"] = static_cast<double>(idleSecondsTasks);
    state.counters["scan_updates"] = scanUpdates;
    state.counters["scan_updates_drawing"] = scanUpdatesDrawing;
    state.counters["scan_tasks"] = static_cast<double>(scanTasks);
    state.counters["idle_tasks"] = static_cast<double>(idleTasks);
    state.counters["idle_update_ms"] = 1e3 * updates / (30.0 * iterations);
}
BENCHMARK(BM_WindowIdleUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::RunWindowBenchmarks(argc, argv); }
