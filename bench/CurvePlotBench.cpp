// A DINT signal of 10^7 samples in blocks of 8,192 plotted by the drawing
// state's step and linear routines into a 2,000 x 200 GDI+ bitmap, as a
// render task draws a curve: every sample is read, each pixel column reduced
// to at most four points, and the line handed to the renderer after every
// block.
//
// Baseline, in the same run: the polyline that the routine produced (recorded
// once, its segments as they were cut) drawn alone into the same bitmap with
// the same pen. "ratio" is the routine's time over the baseline's: what the
// reduction of 5,000 samples per column costs on top of drawing its result.
// A second baseline, in the same iterations: the same points as one plain
// antialiased QPainter polyline on a 32-bit image of the same size
// ("ratio_qpainter"), with nothing of the drawing layer in between.
// Each iteration times all three, alternating which goes first; "cold" runs the
// routine on a fresh state and bitmap each time (the marker-free first pass
// of a new curve), which is also the only form a render task knows.
//
// "summarized" 1: each block drawn with its min/max summary, as the document
// hands it once the block was drawn before (made once, before the timed
// iterations; "summarize_ms" is what making all of them took, a plain
// min/max pass over the samples and stamps; "summary_bytes" what they hold).
//
// BM_StringRow: a string signal of as many samples, every one a new text of
// 40 to 50 characters, drawn as the text row draws it (one box per run of
// equal texts, a flag per column) into a 2,000 x 28 row, each block with its
// change summary as the document keeps it; against the DINT signal's steps
// with its min/max summaries into a row of the same size, in the same
// iterations ("ratio_numeric": the string row's time over the numeric row's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "datatypes/CDrawingState.h"
#include "datatypes/StringRowDrawing.h"
#include "datatypes/TextChangeSummary.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "platform/bench/QPainterPolyline.h"

namespace {

using namespace common::renderer;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 2000;
constexpr int kHeight = 200;
constexpr int kSamples = 10'000'000;
constexpr int kBlock = 8192;
constexpr Color kBackground(0xFFFFFF);

struct Signal {
    std::vector<std::int32_t> samples;
    std::vector<std::int64_t> times;  // kSamples + 1: the last is the end time
};

// A noisy sine over the DINT range, one sample per nanosecond.
const Signal& DintSignal() {
    static const Signal signal = [] {
        Signal s;
        s.samples.reserve(kSamples);
        s.times.reserve(kSamples + 1);
        std::mt19937 random(44);
        std::normal_distribution<double> noise(0.0, 2.0e7);
        for (int i = 0; i < kSamples; ++i) {
            s.samples.push_back(static_cast<std::int32_t>(1.5e9 * std::sin(i / 4.0e5) + noise(random)));
            s.times.push_back(i);
        }
        s.times.push_back(kSamples);
        return s;
    }();
    return signal;
}

enum class Routine { Steps, Linear };

std::unique_ptr<CDrawingState<std::int32_t>> MakeState(Renderer& renderer, int height = kHeight) {
    plotting::DrawingSetup setup;
    setup.rect = {0, 0, kWidth, height};
    setup.margin = 4;
    setup.minValue = -2147483648.0;
    setup.maxValue = 2147483647.0;
    setup.xScale = static_cast<double>(kWidth) / kSamples;
    setup.linePen.reset(renderer.CreatePen(Color(0x2060C0), PenStyle::Solid, 1.0f));
    return std::make_unique<CDrawingState<std::int32_t>>(std::move(setup));
}

using Summaries = std::vector<std::unique_ptr<plotting::BlockSummary<std::int32_t>>>;

// The summary of every block.
Summaries Summarize() {
    const Signal& signal = DintSignal();
    Summaries summaries;
    for (int first = 0; first < kSamples; first += kBlock) {
        const int count = std::min(kBlock, kSamples - first);
        summaries.push_back(std::make_unique<plotting::BlockSummary<std::int32_t>>(
            signal.samples.data() + first, signal.times.data() + first, static_cast<std::uint32_t>(count)));
    }
    return summaries;
}

// The whole line pass, block by block (with its summary, when given), closed
// as DrawSamples closes it.
void PlotCurve(Routine routine, CDrawingState<std::int32_t>& state, Renderer& renderer,
               const Summaries* summaries = nullptr) {
    const Signal& signal = DintSignal();
    const auto plot = [&](Renderer* r, const std::int32_t* s, const std::int64_t* t, int n) {
        return routine == Routine::Steps ? state.PlotSteps<plotting::NoopConversion>(r, s, t, n)
                                         : state.PlotLinear<plotting::NoopConversion>(r, s, t, n);
    };
    for (int first = 0; first < kSamples; first += kBlock) {
        const int count = std::min(kBlock, kSamples - first);
        if (summaries != nullptr)
            state.summary = (*summaries)[static_cast<std::size_t>(first / kBlock)].get();
        const bool more = plot(&renderer, signal.samples.data() + first, signal.times.data() + first, count);
        state.summary = nullptr;
        if (!more)
            break;
    }
    state.FinishLine(&renderer, plot);
}

// A polyline that keeps the points added to it and makes no segments.
class PointRecorder : public common::renderer::Polyline {
public:
    explicit PointRecorder(std::vector<std::vector<PointF>>& lines)
        : common::renderer::Polyline([](double) -> Segment* { return nullptr; }, 0, 0, 0, 0), m_lines(lines) {
        m_lines.emplace_back();
    }
    double AddPoint(float x, float y) override {
        m_lines.back().push_back({x, y});
        return 0;
    }

private:
    std::vector<std::vector<PointF>>& m_lines;
};

// A GDI+ renderer on no image whose polylines record their points: one list
// per polyline the routine made (a gap starts a new one).
class LineRecorder : public GdiPlusRenderer {
public:
    LineRecorder() : GdiPlusRenderer(static_cast<Gdiplus::GpImage*>(nullptr)) {}
    common::renderer::Polyline* CreatePolyline() override { return new PointRecorder(lines); }
    void DrawPolylineSegments(common::renderer::Polyline*, Pen*) override {}
    void DrawPolyline(common::renderer::Polyline*, Pen*) override {}

    std::vector<std::vector<PointF>> lines;
};

// The polylines the routine builds, recorded once.
std::vector<std::vector<PointF>> RecordedLine(Routine routine, const Summaries* summaries = nullptr) {
    LineRecorder recorder;
    auto state = MakeState(recorder);
    PlotCurve(routine, *state, recorder, summaries);
    return recorder.lines;
}

bool SameLines(const std::vector<std::vector<PointF>>& a, const std::vector<std::vector<PointF>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            if (a[i][j].x != b[i][j].x || a[i][j].y != b[i][j].y)
                return false;
        }
    }
    return true;
}

void DrawRecorded(const std::vector<std::vector<PointF>>& segments, Renderer& renderer, Pen& pen) {
    for (const auto& points : segments) {
        std::unique_ptr<common::renderer::Polyline> polyline(renderer.CreatePolyline());
        for (const PointF& p : points)
            polyline->AddPoint(p.x, p.y);
        renderer.DrawPolyline(polyline.get(), &pen);
    }
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void BM_PlotCurve(benchmark::State& state) {
    const Routine routine = state.range(0) == 0 ? Routine::Steps : Routine::Linear;
    DintSignal();
    Summaries summaries;
    if (state.range(1) != 0) {
        const Clock::time_point from = Clock::now();
        summaries = Summarize();
        state.counters["summarize_ms"] = 1e3 * Seconds(from, Clock::now());
        std::size_t bytes = 0;
        for (const auto& summary : summaries)
            bytes += summary->GetBytes();
        state.counters["summary_bytes"] = static_cast<double>(bytes);
    }
    const Summaries* given = summaries.empty() ? nullptr : &summaries;
    const std::vector<std::vector<PointF>> recorded = RecordedLine(routine);
    if (given != nullptr && !SameLines(RecordedLine(routine, given), recorded))
        state.SkipWithError("the summaries changed the line");
    std::size_t points = 0;
    for (const auto& segment : recorded)
        points += segment.size();
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, kHeight, kBackground, BitmapMode::Opaque));
    Renderer& renderer = *bitmap->GetRenderer();
    std::unique_ptr<Pen> pen(renderer.CreatePen(Color(0x2060C0), PenStyle::Solid, 1.0f));
    std::vector<float> xy;
    for (const auto& segment : recorded)
        for (const PointF& p : segment) {
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
    platform::bench::QPainterPolyline painter(kWidth, kHeight, xy.data(), xy.size() / 2);
    double ownSeconds = 0;
    double baselineSeconds = 0;
    double painterSeconds = 0;
    bool baselineFirst = false;
    const auto drawPainter = [&] {
        const Clock::time_point from = Clock::now();
        painter.Draw(true);
        painterSeconds += Seconds(from, Clock::now());
    };
    for (auto _ : state) {
        auto drawing = MakeState(renderer);
        renderer.ResetClip();
        if (baselineFirst)
            drawPainter();
        const Clock::time_point start = Clock::now();
        if (baselineFirst)
            DrawRecorded(recorded, renderer, *pen);
        const Clock::time_point middle = Clock::now();
        PlotCurve(routine, *drawing, renderer, given);
        const Clock::time_point end = Clock::now();
        renderer.ResetClip();
        const Clock::time_point beforeBaseline = Clock::now();
        if (!baselineFirst)
            DrawRecorded(recorded, renderer, *pen);
        const Clock::time_point after = Clock::now();
        if (!baselineFirst)
            drawPainter();
        const double own = Seconds(middle, end);
        ownSeconds += own;
        baselineSeconds += baselineFirst ? Seconds(start, middle) : Seconds(beforeBaseline, after);
        state.SetIterationTime(own);
        baselineFirst = !baselineFirst;
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["ratio"] = ownSeconds / baselineSeconds;
    state.counters["ratio_qpainter"] = ownSeconds / painterSeconds;
    if (painter.CountInk() == 0)
        state.SkipWithError("the QPainter baseline inked nothing");
    state.counters["line_points"] = static_cast<double>(points);
    if (points == 0)
        state.SkipWithError("the routine produced no line");
}

constexpr int kRowHeight = 28;

// The text of string sample i: a new one at every sample.
CString StringSampleText(int i) {
    CString text;
    text.Format(L"Sample %08d of the string signal, state %d", i, i % 977);
    return text;
}

void BM_StringRow(benchmark::State& state) {
    const Signal& signal = DintSignal();
    const Summaries numericSummaries = Summarize();
    std::vector<std::unique_ptr<plotting::TextChangeSummary>> textSummaries;
    for (int first = 0; first < kSamples; first += kBlock) {
        const int count = std::min(kBlock, kSamples - first);
        textSummaries.push_back(std::make_unique<plotting::TextChangeSummary>(
            signal.times.data() + first, static_cast<std::uint32_t>(count), [](std::uint32_t) { return false; }));
    }
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, kRowHeight, kBackground, BitmapMode::Opaque));
    Renderer& renderer = *bitmap->GetRenderer();
    std::int64_t texts = 0;
    const auto drawString = [&] {
        auto row = string_row::Begin(&renderer, {0, 0, kWidth, kRowHeight}, 0.0, 0,
                                     static_cast<double>(kWidth) / kSamples, Color(0xF0F0F0));
        for (int first = 0; first < kSamples; first += kBlock) {
            const int count = std::min(kBlock, kSamples - first);
            const auto textOf = [&](int i) {
                ++texts;
                return StringSampleText(first + i);
            };
            const auto sameBytes = [](int i, int j) { return i == j; };
            if (string_row::DrawSamples(&renderer, *row, signal.times.data() + first, count, textOf, sameBytes,
                                        textSummaries[static_cast<std::size_t>(first / kBlock)].get()) == 3)
                break;
        }
    };
    const auto drawNumeric = [&] {
        auto drawing = MakeState(renderer, kRowHeight);
        PlotCurve(Routine::Steps, *drawing, renderer, &numericSummaries);
        renderer.ResetClip();
    };
    double stringSeconds = 0, numericSeconds = 0;
    bool numericFirst = false;
    for (auto _ : state) {
        if (numericFirst) {
            const Clock::time_point from = Clock::now();
            drawNumeric();
            numericSeconds += Seconds(from, Clock::now());
        }
        const Clock::time_point from = Clock::now();
        drawString();
        const double own = Seconds(from, Clock::now());
        renderer.ResetClip();
        if (!numericFirst) {
            const Clock::time_point before = Clock::now();
            drawNumeric();
            numericSeconds += Seconds(before, Clock::now());
        }
        stringSeconds += own;
        state.SetIterationTime(own);
        numericFirst = !numericFirst;
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["numeric_ms"] = 1e3 * numericSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_numeric"] = stringSeconds / numericSeconds;
    state.counters["texts_per_row"] = static_cast<double>(texts) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_StringRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_PlotCurve)
    ->ArgNames({"linear", "summarized"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
