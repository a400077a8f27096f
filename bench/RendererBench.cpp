// A curve of 10^6 points drawn as one polyline into a 1920 x 200 bitmap
// through each renderer back-end: GDI (whole pixels), GDI+ (antialiased) and
// the hybrid (GDI+ shapes on a device context). Adding the points (clipping,
// cutting into segments) is part of the measured work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "foundation/renderer/GdiBitmap.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "foundation/renderer/GdiRenderer.h"

namespace {

using namespace common::renderer;

constexpr int kWidth = 1920;
constexpr int kHeight = 200;
constexpr int kPoints = 1'000'000;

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

void DrawCurve(benchmark::State& state, Renderer& renderer) {
    const std::vector<PointF>& curve = Curve();
    std::unique_ptr<Pen> pen(renderer.CreatePen(Color(0x2060C0), PenStyle::Solid, 1));
    for (auto _ : state) {
        std::unique_ptr<common::renderer::Polyline> polyline(renderer.CreatePolyline());
        for (const PointF& point : curve)
            polyline->AddPoint(point.x, point.y);
        renderer.DrawPolyline(polyline.get(), pen.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PolylineGdi(benchmark::State& state) {
    GdiRenderer screen(nullptr);
    std::unique_ptr<Bitmap> bitmap(screen.CreateBitmap(kWidth, kHeight, Color(0xFFFFFF), BitmapMode::Opaque));
    DrawCurve(state, *bitmap->GetRenderer());
}

void BM_PolylineGdiPlus(benchmark::State& state) {
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, kHeight, Color(0xFFFFFF), BitmapMode::Opaque));
    DrawCurve(state, *bitmap->GetRenderer());
}

void BM_PolylineHybrid(benchmark::State& state) {
    // The graph's back buffer: a bitmap selected into a memory device context.
    GdiRenderer screen(nullptr);
    std::unique_ptr<Bitmap> backBuffer(screen.CreateBitmap(kWidth, kHeight, Color(0xFFFFFF), BitmapMode::Opaque));
    GdiHybridRenderer hybrid(static_cast<GdiBitmap&>(*backBuffer).GetMemoryDc());
    DrawCurve(state, hybrid);
}

BENCHMARK(BM_PolylineGdi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineGdiPlus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineHybrid)->Unit(benchmark::kMillisecond);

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
