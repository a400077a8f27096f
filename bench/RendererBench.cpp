// A curve of 10^6 points drawn as one polyline into a 1920 x 200 bitmap
// through each renderer back-end: GDI (whole pixels), GDI+ (antialiased) and
// the hybrid (GDI+ shapes on a device context). Adding the points (clipping,
// cutting into segments) is part of the measured work.
//
// Baseline, in the same run: the same points drawn by one plain
// QPainter::drawPolyline with a 1-pixel pen on an image of the same size,
// aliased (against GDI) and antialiased (against GDI+ and the hybrid). Each
// back-end's iteration times the curve and its baseline in turn, alternating
// which goes first; "ratio" is the baseline's time over the back-end's, so
// 1.0 means the layer costs nothing on top of Qt. Every benchmark checks that
// its curve left ink ("ink_pixels").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "foundation/renderer/GdiBitmap.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "foundation/renderer/GdiRenderer.h"
#include "platform/bench/QPainterPolyline.h"

namespace {

using namespace common::renderer;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 200;
constexpr int kPoints = 1'000'000;
constexpr Color kBackground(0xFFFFFF);

// A noisy sine wave across the bitmap, some of it beyond the top and bottom
// edges so that the polyline is clipped and cut into segments.
const std::vector<PointF>& Curve() {
    static const std::vector<PointF> points = [] {
        std::vector<PointF> curve;
        curve.reserve(kPoints);
        std::mt19937 random(15);
        std::normal_distribution<float> noise(0.0f, 6.0f);
        for (int i = 0; i < kPoints; ++i) {
            const float x = static_cast<float>(i) * kWidth / kPoints;
            const float y = kHeight / 2.0f + 110.0f * std::sin(x / 60.0f) + noise(random);
            curve.push_back({x, y});
        }
        return curve;
    }();
    return points;
}

std::unique_ptr<platform::bench::QPainterPolyline> MakeBaseline() {
    std::vector<float> xy;
    xy.reserve(2 * Curve().size());
    for (const PointF& point : Curve()) {
        xy.push_back(point.x);
        xy.push_back(point.y);
    }
    return std::make_unique<platform::bench::QPainterPolyline>(kWidth, kHeight, xy.data(), Curve().size());
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Fails the benchmark when nothing was drawn; reports the inked pixels.
void CheckInk(benchmark::State& state, std::size_t ink) {
    state.counters["ink_pixels"] = static_cast<double>(ink);
    if (ink == 0)
        state.SkipWithError("the curve left no ink");
}

std::size_t CountInk(Bitmap& bitmap) {
    std::size_t ink = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            ink += bitmap.GetPixel(x, y) == kBackground ? 0 : 1;
    return ink;
}

void DrawCurve(Renderer& renderer, Pen& pen) {
    std::unique_ptr<common::renderer::Polyline> polyline(renderer.CreatePolyline());
    for (const PointF& point : Curve())
        polyline->AddPoint(point.x, point.y);
    renderer.DrawPolyline(polyline.get(), &pen);
}

// The curve through renderer (drawing on target) against the baseline.
void CompareWithBaseline(benchmark::State& state, Renderer& renderer, Bitmap& target, bool antialiased) {
    std::unique_ptr<Pen> pen(renderer.CreatePen(Color(0x2060C0), PenStyle::Solid, 1));
    std::unique_ptr<platform::bench::QPainterPolyline> baseline = MakeBaseline();
    double oursSeconds = 0;
    double baselineSeconds = 0;
    bool baselineFirst = false;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (baselineFirst)
            baseline->Draw(antialiased);
        const Clock::time_point middle = Clock::now();
        DrawCurve(renderer, *pen);
        const Clock::time_point end = Clock::now();
        if (!baselineFirst)
            baseline->Draw(antialiased);
        const Clock::time_point after = Clock::now();
        const double own = Seconds(middle, end);
        oursSeconds += own;
        baselineSeconds += baselineFirst ? Seconds(start, middle) : Seconds(end, after);
        state.SetIterationTime(own);
        baselineFirst = !baselineFirst;
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["ratio"] = baselineSeconds / oursSeconds;
    CheckInk(state, CountInk(target));
}

void BM_PolylineGdi(benchmark::State& state) {
    GdiRenderer screen(nullptr);
    std::unique_ptr<Bitmap> bitmap(screen.CreateBitmap(kWidth, kHeight, kBackground, BitmapMode::Opaque));
    CompareWithBaseline(state, *bitmap->GetRenderer(), *bitmap, false);
}

void BM_PolylineGdiPlus(benchmark::State& state) {
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, kHeight, kBackground, BitmapMode::Opaque));
    CompareWithBaseline(state, *bitmap->GetRenderer(), *bitmap, true);
}

void BM_PolylineHybrid(benchmark::State& state) {
    // The graph's back buffer: a bitmap selected into a memory device context.
    GdiRenderer screen(nullptr);
    std::unique_ptr<Bitmap> backBuffer(screen.CreateBitmap(kWidth, kHeight, kBackground, BitmapMode::Opaque));
    GdiHybridRenderer hybrid(static_cast<GdiBitmap&>(*backBuffer).GetMemoryDc());
    CompareWithBaseline(state, hybrid, *backBuffer, true);
}

// The baselines alone, for their own times.
void BM_PolylineQPainter(benchmark::State& state) {
    const bool antialiased = state.range(0) != 0;
    std::unique_ptr<platform::bench::QPainterPolyline> baseline = MakeBaseline();
    for (auto _ : state)
        baseline->Draw(antialiased);
    state.SetItemsProcessed(state.iterations() * kPoints);
    CheckInk(state, baseline->CountInk());
}

BENCHMARK(BM_PolylineQPainter)->ArgName("antialiased")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineGdi)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineGdiPlus)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineHybrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // No display is needed: the platform layer draws off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
