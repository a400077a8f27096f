// The drawing state's pixel mapping and its plot routines, on recorded
// renderer calls. The rectangles are chosen so that one nanosecond is one
// pixel column and one value unit one pixel row: rect {0, 0, 100, 101},
// margin 0 and range 0..100 give y = 100 - value.
#include "datatypes/CDrawingState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/StampArray.h"
#include "tests/support/RecordingRenderer.h"

namespace drawing_state_test {

namespace {

using common::renderer::PointF;
using common::renderer::RectI;
using test::RecordingRenderer;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
std::unique_ptr<CDrawingState<T>> MakeState(RecordingRenderer& renderer, RectI rect = {0, 0, 100, 101},
                                            double min = 0.0, double max = 100.0, int markerStyle = 1,
                                            float penWidth = 1.0f, bool fill = false) {
    plotting::DrawingSetup setup;
    setup.rect = rect;
    setup.minValue = min;
    setup.maxValue = max;
    setup.xScale = 1.0;
    setup.markerPainter = std::make_unique<CMarkerPainter>(&renderer, common::renderer::Color(0xFF0000),
                                                           common::renderer::Color(0), markerStyle, 5.0f);
    setup.linePen.reset(renderer.CreatePen(common::renderer::Color(0), common::renderer::PenStyle::Solid, penWidth));
    if (fill)
        setup.fillBrush.reset(renderer.CreateBrush(common::renderer::Color(0x00FF00)));
    renderer.ClearCalls();
    return std::make_unique<CDrawingState<T>>(std::move(setup));
}

// Every point the line calls drew, in order; a point that repeats the one
// before it is left out, as segments drawn in parts repeat their joins.
std::vector<PointF> LinePoints(const RecordingRenderer& renderer) {
    std::vector<PointF> points;
    for (const auto& call : renderer.Calls())
        if (call.operation == "DrawPolyline" || call.operation == "DrawPolylineSegments")
            for (const auto& segment : call.segments)
                for (const PointF& p : segment.points)
                    if (points.empty() || points.back().x != p.x || points.back().y != p.y)
                        points.push_back(p);
    return points;
}

std::string Text(const std::vector<PointF>& points) {
    std::string text;
    for (const PointF& p : points) {
        char point[64];
        std::snprintf(point, sizeof point, "(%.3f,%d)", p.x, static_cast<int>(p.y));
        text += point;
    }
    return text;
}

int PolylineDraws(const RecordingRenderer& renderer) {
    return static_cast<int>(renderer.Calls("DrawPolyline").size());
}

enum class Routine { Linear, Steps };

template <class T, class Conv = plotting::NoopConversion>
bool Plot(Routine routine, CDrawingState<T>& state, RecordingRenderer& renderer, const std::vector<T>& samples,
          const std::vector<std::int64_t>& times) {
    const int count = static_cast<int>(samples.size());
    return routine == Routine::Linear ? state.template PlotLinear<Conv>(&renderer, samples.data(), times.data(), count)
                                      : state.template PlotSteps<Conv>(&renderer, samples.data(), times.data(), count);
}

template <class T, class Conv = plotting::NoopConversion>
void Finish(Routine routine, CDrawingState<T>& state, RecordingRenderer& renderer) {
    state.FinishLine(&renderer, [&](common::renderer::Renderer* r, const T* s, const std::int64_t* t, int n) {
        return routine == Routine::Linear ? state.template PlotLinear<Conv>(r, s, t, n)
                                          : state.template PlotSteps<Conv>(r, s, t, n);
    });
}

TEST(DrawingStateTest, OddValueRangesStillMapEveryValueToAFiniteRow) {
    struct Case {
        double min, max;
    };
    const Case cases[] = {
        {0.0, 0.0},                                   // an enumeration without entries
        {9007199254740993.0, 9007199254740992.0},     // "Min" = "Max" - 1 beyond 2^53
        {kNaN, kNaN},          {kNaN, 5.0},           {-kInf, kInf},
        {kInf, kInf},          {-kInf, 3.0},          {1e-320, 2e-320},  // a span whose inverse overflows
        {-1e308, 1e308},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        auto state = MakeState<std::int32_t>(renderer, {0, 0, 100, 101}, c.min, c.max);
        SCOPED_TRACE(std::to_string(c.min) + " .. " + std::to_string(c.max));
        EXPECT_TRUE(std::isfinite(state->yScale));
        EXPECT_TRUE(std::isfinite(state->minValue));
        for (const double value : {0.0, 1.0, -1.0, 1e300, -1e300, state->minValue})
            EXPECT_FALSE(std::isnan(state->YOf(value))) << value;
        // The line routine turns every sample into points the renderer can take.
        const std::vector<std::int32_t> samples = {0, 7, -7};
        const std::vector<std::int64_t> times = {10, 20, 30, 40};
        EXPECT_TRUE(state->PlotSteps<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 3));
        Finish(Routine::Steps, *state, renderer);
        for (const PointF& p : LinePoints(renderer))
            EXPECT_FALSE(std::isnan(p.y));
    }
}

TEST(DrawingStateTest, MapsTimesAndValuesToPixels) {
    RecordingRenderer renderer;
    auto state = MakeState<std::int32_t>(renderer, {0, 10, 100, 111}, 0.0, 50.0);  // two rows per unit
    state->timeOrigin = 1'000'000'000'000'000'000;
    state->xScale = 0.5;
    EXPECT_EQ(state->YOf(0.0), 110.0f);
    EXPECT_EQ(state->YOf(50.0), 10.0f);
    EXPECT_EQ(state->YOf(-1.0), 111.0f);  // not clamped: -1.5 truncated toward zero
    EXPECT_EQ(state->XOf(state->timeOrigin + 7), 4.0f);
    EXPECT_EQ(state->XOf((state->timeOrigin + 7) | DM::kGapFlag), 4.0f);
    EXPECT_EQ(state->XOf(state->timeOrigin - 7), -3.0f);  // -3.5 + 0.5 truncated toward zero
}

TEST(DrawingStateTest, ColumnsKeepTheirSmallestLargestAndLastValue) {
    // Samples 1 and 5 in column 10, then 3 in column 11; the drawing ends at 12.
    struct Case {
        Routine routine;
        const char* points;
    };
    const Case cases[] = {
        {Routine::Linear, "(10.000,99)(10.000,95)(11.000,97)"},
        {Routine::Steps, "(10.000,99)(10.000,95)(11.000,95)(11.000,97)(12.001,97)"},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        auto state = MakeState<std::int32_t>(renderer);
        EXPECT_TRUE(Plot(c.routine, *state, renderer, {1, 5, 3}, {10, 10, 11, 12}));
        Finish(c.routine, *state, renderer);
        EXPECT_EQ(Text(LinePoints(renderer)), c.points);
        EXPECT_EQ(PolylineDraws(renderer), 1);
        EXPECT_FALSE(state->columnOpen);
        EXPECT_EQ(state->polyline, nullptr);
    }
}

TEST(DrawingStateTest, BlocksJoinWithoutASeam) {
    const std::vector<std::int32_t> samples = {4, 9, 2, 2, 7, 1, 8, 3, 3, 6};
    const std::vector<std::int64_t> times = {5, 5, 6, 8, 8, 8, 9, 12, 13, 13, 15};
    for (const Routine routine : {Routine::Linear, Routine::Steps}) {
        RecordingRenderer whole;
        auto one = MakeState<std::int32_t>(whole);
        Plot(routine, *one, whole, samples, times);
        Finish(routine, *one, whole);
        for (std::size_t split = 1; split < samples.size(); ++split) {
            RecordingRenderer parts;
            auto two = MakeState<std::int32_t>(parts);
            Plot(routine, *two, parts, {samples.begin(), samples.begin() + split},
                 {times.begin(), times.begin() + split + 1});
            Plot(routine, *two, parts, {samples.begin() + split, samples.end()},
                 {times.begin() + split, times.end()});
            Finish(routine, *two, parts);
            EXPECT_EQ(Text(LinePoints(parts)), Text(LinePoints(whole))) << "split at " << split;
        }
    }
}

// A curve of many samples per pixel column, as a render task hands it: the
// routines' points and fills, whatever the block sizes.
struct DenseCurve {
    std::vector<PointF> points;
    std::vector<std::vector<double>> fills;  // numbers of each FillRect
};

template <class T, class PlotBlock>
DenseCurve DrawDense(const std::vector<T>& samples, const std::vector<std::int64_t>& times, double samplesPerPixel,
                     std::int64_t timeOrigin, double min, double max, int block, PlotBlock plot) {
    RecordingRenderer renderer;
    auto state = MakeState<T>(renderer, {0, 0, 200, 41}, min, max, 1, 1.0f, true);
    state->xScale = 1.0 / samplesPerPixel;
    state->timeOrigin = timeOrigin;
    const int count = static_cast<int>(samples.size());
    for (int start = 0; start < count; start += block) {
        const int n = std::min(block, count - start);
        if (!plot(*state, &renderer, samples.data() + start, times.data() + start, n))
            break;
    }
    state->FinishLine(&renderer, [&](common::renderer::Renderer* r, const T* s, const std::int64_t* t, int n) {
        return plot(*state, r, s, t, n);
    });
    DenseCurve curve{LinePoints(renderer), {}};
    for (const auto& call : renderer.Calls("FillRect"))
        curve.fills.push_back(call.numbers);
    return curve;
}

// The plot routines of a drawing state, as the dense-curve tests hand them blocks.
const auto kPlotLinear = [](auto& state, common::renderer::Renderer* r, const auto* s, const std::int64_t* t, int n) {
    return state.template PlotLinear<plotting::NoopConversion>(r, s, t, n);
};
const auto kPlotSteps = [](auto& state, common::renderer::Renderer* r, const auto* s, const std::int64_t* t, int n) {
    return state.template PlotSteps<plotting::NoopConversion>(r, s, t, n);
};
const auto kPlotBoolFilled = [](auto& state, common::renderer::Renderer* r, const std::uint8_t* s,
                                const std::int64_t* t, int n) { return state.PlotBoolFilled(r, s, t, n); };

// count samples one ns apart as INT, DOUBLE and BOOL values: a wave of
// 50 +- 40 with noise, the BOOL values in noisy runs; stamps one longer (the
// end), those at gaps marked as gaps.
struct NoisyWave {
    struct Shape {
        std::uint32_t seed;
        double period;   // samples per radian of the wave
        int noiseShift;  // the noise is the generator's top 32 - noiseShift bits
        int boolRun;     // samples per run of BOOL values
    };
    NoisyWave(int count, Shape shape, std::initializer_list<int> gaps)
        : times(static_cast<std::size_t>(count) + 1),
          ints(static_cast<std::size_t>(count)),
          doubles(static_cast<std::size_t>(count)),
          bools(static_cast<std::size_t>(count)) {
        std::uint32_t noise = shape.seed;
        for (std::size_t i = 0; i < ints.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const int at = static_cast<int>(i);
            times[i] = at;
            ints[i] = static_cast<std::int32_t>(50 + 40 * std::sin(at / shape.period)) +
                      static_cast<std::int32_t>(noise >> shape.noiseShift);
            doubles[i] = ints[i] + (noise >> 8) / 16777216.0;
            bools[i] = (at / shape.boolRun + (noise >> 31)) % 2 == 0 ? 1 : 0;
        }
        times[ints.size()] = count;
        for (int i : gaps)
            times[static_cast<std::size_t>(i)] |= DM::kGapFlag;
    }
    std::vector<std::int64_t> times;
    std::vector<std::int32_t> ints;
    std::vector<double> doubles;
    std::vector<std::uint8_t> bools;
};

TEST(DrawingStateTest, ManySamplesPerColumnDrawTheSameLineInLargeBlocksAsOneByOne) {
    // 6,000 samples one ns apart: a noisy wave, with gap stamps and (for
    // doubles) NaN and infinite values sprinkled in.
    constexpr int kCount = 6'000;
    NoisyWave wave(kCount, {12345, 300.0, 28, 250}, {1'100, 1'101, 3'000, 5'555});
    const std::vector<std::int64_t>& times = wave.times;
    const std::vector<std::int32_t>& ints = wave.ints;
    std::vector<double>& doubles = wave.doubles;
    const std::vector<std::uint8_t>& bools = wave.bools;
    doubles[2'000] = kNaN;
    doubles[2'001] = kNaN;
    doubles[4'321] = kInf;
    doubles[5'000] = -kInf;

    struct Case {
        double samplesPerPixel;
        std::int64_t timeOrigin;  // ns at the left edge
        double min, max;
    };
    const Case cases[] = {
        {25.0, 0, 0.0, 100.0},   {11.3, 3'000, 0.0, 100.0}, {9.0, 2'500, 20.0, 60.0},
        {80.0, -400, -1e9, 1e9}, {16.0, 0, 50.0, 50.0},     {100.0 / 7.0, 1'333, 1e300, -1e300},
        {1'500.0, -700, 0.0, 100.0},  // columns longer than a coarse summary group
    };
    const auto linear = kPlotLinear;
    const auto steps = kPlotSteps;
    const auto filled = kPlotBoolFilled;
    // A block drawn with its summary, as the document hands it.
    const auto summarized = [](auto plot) {
        return [plot](auto& state, common::renderer::Renderer* r, const auto* s, const std::int64_t* t, int n) {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(s)>>;
            const plotting::BlockSummary<T> summary(s, t, static_cast<std::uint32_t>(n));
            state.summary = &summary;
            const bool more = plot(state, r, s, t, n);
            state.summary = nullptr;
            return more;
        };
    };
    // Blocks of 63 samples are drawn sample by sample, larger ones in runs.
    std::size_t points = 0;
    const auto expectSame = [&points](const DenseCurve& runs, const DenseCurve& single) {
        points += runs.points.size();
        EXPECT_EQ(Text(runs.points), Text(single.points));
        EXPECT_EQ(runs.fills, single.fills);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samplesPerPixel) + " per pixel from " + std::to_string(c.timeOrigin) +
                     ", range " + std::to_string(c.min) + " .. " + std::to_string(c.max));
        points = 0;
        // Blocks of 2,048 as storage hands them (joins inside the columns)
        // against 63 at a time.
        const auto draw = [&](const auto& samples, auto plot, int size) {
            return DrawDense(samples, times, c.samplesPerPixel, c.timeOrigin, c.min, c.max, size, plot);
        };
        expectSame(draw(ints, linear, 2'048), draw(ints, linear, 63));
        expectSame(draw(ints, steps, 2'048), draw(ints, steps, 63));
        expectSame(draw(doubles, linear, 2'048), draw(doubles, linear, 63));
        expectSame(draw(doubles, steps, 2'048), draw(doubles, steps, 63));
        expectSame(draw(bools, filled, 2'048), draw(bools, filled, 63));
        // The whole trace as one summarized block, and blocks of 2,048.
        for (const int size : {kCount, 2'048}) {
            SCOPED_TRACE("summarized blocks of " + std::to_string(size));
            expectSame(draw(ints, summarized(linear), size), draw(ints, linear, 63));
            expectSame(draw(ints, summarized(steps), size), draw(ints, steps, 63));
            expectSame(draw(doubles, summarized(linear), size), draw(doubles, linear, 63));
            expectSame(draw(doubles, summarized(steps), size), draw(doubles, steps, 63));
            expectSame(draw(bools, summarized(filled), size), draw(bools, filled, 63));
        }
        EXPECT_GT(points, c.samplesPerPixel > 1'000 ? 10u : 100u) << "the curves left the rectangle";
    }
}

TEST(DrawingStateTest, BlocksWithinOnePixelColumnAreTakenFromTheirSummariesToTheSameLine) {
    // 20,000 samples one ns apart: a noisy wave with gap stamps and (for
    // doubles) NaN and infinite values, in blocks far narrower than a column.
    constexpr int kCount = 20'000;
    NoisyWave wave(kCount, {4242, 900.0, 27, 700}, {4'100, 9'999, 15'000});
    const std::vector<std::int64_t>& times = wave.times;
    const std::vector<std::int32_t>& ints = wave.ints;
    std::vector<double>& doubles = wave.doubles;
    const std::vector<std::uint8_t>& bools = wave.bools;
    doubles[7'000] = kNaN;
    doubles[12'345] = kInf;
    const auto linear = kPlotLinear;
    const auto steps = kPlotSteps;
    const auto filled = kPlotBoolFilled;
    // A block taken from its summary where the state takes it so, else drawn.
    int taken = 0;
    const auto summaryFirst = [&taken](auto plot) {
        return [plot, &taken](auto& state, common::renderer::Renderer* r, const auto* s, const std::int64_t* t,
                              int n) {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(s)>>;
            const plotting::BlockSummary<T> summary(s, t, static_cast<std::uint32_t>(n));
            if (state.TakeBlockFromSummary(summary, t[0], t[n - 1], t[n])) {
                ++taken;
                return true;
            }
            return plot(state, r, s, t, n);
        };
    };
    for (const double perPixel : {3'000.0, 700.0, 130.0}) {
        for (const int block : {64, 250, 1'000}) {
            SCOPED_TRACE(std::to_string(perPixel) + " per pixel, blocks of " + std::to_string(block));
            taken = 0;
            const auto draw = [&](const auto& samples, auto plot, int size) {
                return DrawDense(samples, times, perPixel, -200, 0.0, 100.0, size, plot);
            };
            const auto expectSame = [](const DenseCurve& fromSummaries, const DenseCurve& single) {
                EXPECT_EQ(Text(fromSummaries.points), Text(single.points));
                EXPECT_EQ(fromSummaries.fills, single.fills);
            };
            expectSame(draw(ints, summaryFirst(steps), block), draw(ints, steps, 63));
            expectSame(draw(ints, summaryFirst(linear), block), draw(ints, linear, 63));
            expectSame(draw(doubles, summaryFirst(steps), block), draw(doubles, steps, 63));
            expectSame(draw(doubles, summaryFirst(linear), block), draw(doubles, linear, 63));
            expectSame(draw(bools, summaryFirst(filled), block), draw(bools, filled, 63));
            if (perPixel >= 2 * block)
                EXPECT_GT(taken, 0) << "no block lay within a column";
        }
    }
}

TEST(DrawingStateTest, StampsReadWhereABlockHoldsThemDrawTheSameLineAtAnySpacing) {
    // Stamps spaced unevenly (runs of equal stamps, jumps, irregular steps),
    // handed over as a cached block holds them: little-endian, 4-byte
    // aligned, the end slot apart.
    constexpr int kCount = 6'000;
    std::vector<std::int64_t> times(kCount + 1);
    std::vector<std::int32_t> ints(kCount);
    std::uint32_t noise = 777;
    std::int64_t t = 0;
    for (int i = 0; i < kCount; ++i) {
        noise = noise * 1664525u + 1013904223u;
        times[i] = t;
        ints[i] = static_cast<std::int32_t>(noise >> 25);
        t += i % 997 < 60 ? 0 : (i % 1'500 == 0 ? 4'000 : 1 + (noise >> 29));
    }
    times[kCount] = t + 1;
    times[2'222] |= DM::kGapFlag;
    // The block's stamps copied 4 bytes past an 8-byte boundary.
    const auto inPlace = [](auto plot) {
        return [plot](auto& state, common::renderer::Renderer* r, const auto* s, const std::int64_t* t, int n) {
            std::vector<std::uint64_t> storage(static_cast<std::size_t>(n) + 1);
            auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data()) + 4;
            for (int i = 0; i < n; ++i)
                DM::StoreLe64(bytes + 8 * i, static_cast<std::uint64_t>(t[i]));
            const DM::StampArray stamps(bytes, static_cast<std::size_t>(n), t[n]);
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(s)>>;
            const plotting::BlockSummary<T> summary(s, stamps, static_cast<std::uint32_t>(n));
            state.summary = &summary;
            const bool more = plot(state, r, s, stamps, n);
            state.summary = nullptr;
            return more;
        };
    };
    const auto linear = [](auto& state, common::renderer::Renderer* r, const auto* s, const auto& t, int n) {
        return state.template PlotLinear<plotting::NoopConversion>(r, s, t, n);
    };
    const auto steps = [](auto& state, common::renderer::Renderer* r, const auto* s, const auto& t, int n) {
        return state.template PlotSteps<plotting::NoopConversion>(r, s, t, n);
    };
    for (const double perPixel : {3.0, 25.0, 170.0, 1'500.0}) {
        SCOPED_TRACE(std::to_string(perPixel) + " ns per pixel");
        const auto draw = [&](auto plot, int size) {
            return DrawDense(ints, times, perPixel, 0, 0.0, 130.0, size, plot);
        };
        for (const int size : {kCount, 2'048}) {
            const DenseCurve inBlock = draw(inPlace(linear), size);
            EXPECT_EQ(Text(inBlock.points), Text(draw(linear, 63).points));
            EXPECT_GT(inBlock.points.size(), 20u);
            EXPECT_EQ(Text(draw(inPlace(steps), size).points), Text(draw(steps, 63).points));
        }
    }
}

// Reduce against a pass over the samples: every run of a block of 3 coarse
// groups and a bit (runs at and across the group edges, and random ones),
// with gap stamps and values that are not finite.
TEST(DrawingStateTest, ABlockSummaryReducesEveryRunToItsExactExtremes) {
    constexpr std::uint32_t kCount = 3 * 4'096 + 100;
    std::vector<std::int64_t> times(kCount + 1);
    std::vector<double> values(kCount);
    std::uint32_t noise = 99;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        noise = noise * 1664525u + 1013904223u;
        times[i] = 10 * std::int64_t{i};
        values[i] = static_cast<double>(noise >> 12) - 500'000.0;
    }
    times[kCount] = 10 * std::int64_t{kCount};
    times[5'000] |= DM::kGapFlag;
    values[9'000] = kNaN;
    values[11'111] = -kInf;
    values[300] = 1e9;  // the largest, in the first fine group
    values[12'287] = -1e9;  // the smallest, at the end of a coarse group
    std::vector<std::int32_t> ints;
    for (const double value : values)
        ints.push_back(std::isfinite(value) ? static_cast<std::int32_t>(value) : 7);
    const plotting::BlockSummary<double> doubleSummary(values.data(), times.data(), kCount);
    const plotting::BlockSummary<std::int32_t> intSummary(ints.data(), times.data(), kCount);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    // The edges of groups of 64, 512 and 4,096 samples, and runs across them.
    for (const std::uint32_t edge : {0u, 64u, 512u, 4'096u, 4'608u, 8'192u, 12'288u}) {
        for (const std::uint32_t from : {edge, edge + 1, edge == 0 ? 0 : edge - 1}) {
            for (const std::uint32_t end :
                 {from + 1, from + 63, from + 64, from + 511, from + 513, from + 4'095, from + 4'097, kCount})
                runs.emplace_back(from, std::min(end, kCount));
        }
    }
    for (int i = 0; i < 400; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const std::uint32_t a = (noise >> 8) % kCount;
        noise = noise * 1664525u + 1013904223u;
        const std::uint32_t b = (noise >> 8) % kCount;
        runs.emplace_back(std::min(a, b), std::max(a, b) + 1);
    }
    const auto check = [&](const auto& summary, const auto& samples, bool checkValues, std::uint32_t from,
                           std::uint32_t end) {
        using T = typename std::decay_t<decltype(samples)>::value_type;
        T low = samples[from];
        T high = samples[from];
        bool gap = false;
        bool finite = true;
        for (std::uint32_t i = from; i < end; ++i) {
            gap |= (times[i] & DM::kGapFlag) != 0;
            if constexpr (std::is_floating_point_v<T>)
                finite &= static_cast<bool>(std::isfinite(samples[i]));
            low = samples[i] < low ? samples[i] : low;
            high = high < samples[i] ? samples[i] : high;
        }
        T gotLow = samples[from];
        T gotHigh = samples[from];
        const bool taken = summary.Reduce(samples.data(), times.data(), from, end, checkValues, gotLow, gotHigh);
        // Refused with a gap (or, checked, a value not finite); taken when
        // every sample is plain; either without the check otherwise.
        if (gap || (checkValues && !finite))
            EXPECT_FALSE(taken);
        else if (finite)
            EXPECT_TRUE(taken);
        // NaN as the run's first value stays the extreme, as in the pass.
        const auto same = [](T a, T b) { return a == b || (a != a && b != b); };
        if (taken) {
            EXPECT_TRUE(same(gotLow, low)) << gotLow << " against " << low;
            EXPECT_TRUE(same(gotHigh, high)) << gotHigh << " against " << high;
        } else {
            EXPECT_EQ(gotLow, samples[from]) << "a refused run leaves the extremes alone";
        }
    };
    for (const auto& [from, end] : runs) {
        SCOPED_TRACE(std::to_string(from) + " .. " + std::to_string(end));
        check(doubleSummary, values, true, from, end);
        check(doubleSummary, values, false, from, end);
        check(intSummary, ints, false, from, end);
    }
    EXPECT_LT(doubleSummary.GetBytes(), kCount * sizeof(double) / 20) << "a summary is small beside its block";

    // The whole block's extremes, the samples after the last group of 64
    // included; not told when a gap or a value not finite lies anywhere.
    std::int32_t low = 0, high = 0;
    EXPECT_FALSE(intSummary.WholeRange(low, high)) << "the gap";
    std::vector<std::int64_t> plainTimes(times);
    plainTimes[5'000] &= ~DM::kGapFlag;
    ints[kCount - 1] = 2'000'000'000;  // in the last, partial group
    const plotting::BlockSummary<std::int32_t> plainInts(ints.data(), plainTimes.data(), kCount);
    ASSERT_TRUE(plainInts.WholeRange(low, high));
    EXPECT_EQ(low, *std::min_element(ints.begin(), ints.end()));
    EXPECT_EQ(high, 2'000'000'000);
    double lowValue = 0, highValue = 0;
    EXPECT_FALSE(plotting::BlockSummary<double>(values.data(), plainTimes.data(), kCount).WholeRange(lowValue, highValue))
        << "a NaN and an infinity";
}

TEST(DrawingStateTest, AGapEndsTheLineAndTheNextSampleStartsANewOne) {
    struct Case {
        Routine routine;
        const char* points;
    };
    // 10 at column 10, 20 at 20, a gap at 30, 40 at 40; the drawing ends at 50.
    const Case cases[] = {
        // the step holds its value up to the gap (plus 0.001), the line does not
        {Routine::Steps, "(10.000,90)(20.000,90)(20.000,80)(30.001,80)(40.000,60)(50.001,60)"},
        {Routine::Linear, "(10.000,90)(20.000,80)"}  // 40 alone makes no line,
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        auto state = MakeState<std::int32_t>(renderer);
        Plot(c.routine, *state, renderer, {10, 20, 0, 40}, {10, 20, 30 | DM::kGapFlag, 40, 50});
        Finish(c.routine, *state, renderer);
        EXPECT_EQ(Text(LinePoints(renderer)), c.points);
        EXPECT_EQ(PolylineDraws(renderer), 2);
    }
}

TEST(DrawingStateTest, NotANumberIsAGapForLinesAndHasNoMarker) {
    // An INT (BCD) sample 0x12A4 holds a digit above 9; a REAL sample NaN.
    RecordingRenderer bcd;
    auto bcdState = MakeState<std::int16_t>(bcd);
    const std::vector<std::int16_t> bcdSamples = {0x0011, 0x0012, 0x12A4, 0x0013, 0x0014};
    const std::vector<std::int64_t> times = {10, 20, 30, 40, 50, 60};
    bcdState->PlotLinear<plotting::BcdConversion>(&bcd, bcdSamples.data(), times.data(), 5);
    Finish<std::int16_t, plotting::BcdConversion>(Routine::Linear, *bcdState, bcd);
    EXPECT_EQ(PolylineDraws(bcd), 2);
    EXPECT_EQ(Text(LinePoints(bcd)), "(10.000,89)(20.000,88)(40.000,87)(50.000,86)");

    RecordingRenderer real;
    auto realState = MakeState<float>(real);
    const std::vector<float> realSamples = {12.0f, std::numeric_limits<float>::quiet_NaN(), 13.0f};
    const std::vector<std::int64_t> realTimes = {10, 20, 30, 40};
    realState->PlotSteps<plotting::NoopConversion>(&real, realSamples.data(), realTimes.data(), 3);
    Finish<float>(Routine::Steps, *realState, real);
    EXPECT_EQ(PolylineDraws(real), 2);

    RecordingRenderer markers;
    auto markerState = MakeState<std::int16_t>(markers);
    markerState->PlotMarkers<plotting::BcdConversion>(&markers, bcdSamples.data(), times.data(), 5, false);
    markerState->FlushMarkers(&markers);
    EXPECT_EQ(markers.Calls("DrawBitmap").size(), 4u);
}

TEST(DrawingStateTest, SamplesLeftOfTheRectangleOnlyStartTheLineIntoIt) {
    RecordingRenderer renderer;
    auto state = MakeState<std::int32_t>(renderer, {50, 0, 100, 101});
    EXPECT_TRUE(Plot(Routine::Linear, *state, renderer, {1, 2, 3, 4}, {10, 20, 60, 70, 80}));
    EXPECT_FALSE(Plot(Routine::Linear, *state, renderer, {5, 6}, {100, 110, 120}));  // reached the right edge
    Finish(Routine::Linear, *state, renderer);
    // the line from the last sample outside (20, 98) is cut at the left edge
    EXPECT_EQ(Text(LinePoints(renderer)), "(50.000,97)(60.000,97)(70.000,96)(100.000,95)");
    EXPECT_EQ(LinePoints(renderer)[0].y, 97.25f);
}

TEST(DrawingStateTest, BoolFillCoversTrueRunsDownToTheBaseRow) {
    // rect {0, 0, 100, 11}, range 0..1: true on row 0, false on the base row 10.
    struct Case {
        std::vector<std::uint8_t> samples;
        std::vector<std::int64_t> times;
        float penWidth;
        const char* fills;  // x, y, width, height of each FillRect
    };
    const Case cases[] = {
        {{1, 0, 1}, {10, 20, 30, 40}, 1.0f, "11,0,9,11;31,0,9.000999,11;"},  // up to the closing gap at 40.001
        {{0, 0}, {10, 20, 30}, 1.0f, ""},
        // column 10 holds both values; the next fill starts half a pen and half
        // a pixel right of its edge, the first one at the column because the
        // next sample lies in the very next pixel
        {{0, 1, 1, 0}, {10, 10, 11, 20, 30}, 4.0f, "10,0,1,11;12.5,0,7.5,11;"},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        auto state = MakeState<std::uint8_t>(renderer, {0, 0, 100, 11}, 0.0, 1.0, 1, c.penWidth, true);
        state->PlotBoolFilled(&renderer, c.samples.data(), c.times.data(), static_cast<int>(c.samples.size()));
        state->FinishLine(&renderer, [&](common::renderer::Renderer* r, const std::uint8_t* s,
                                         const std::int64_t* t, int n) { return state->PlotBoolFilled(r, s, t, n); });
        std::string fills;
        for (const auto& call : renderer.Calls("FillRect")) {
            if (call.depth != 0)
                continue;
            for (std::size_t i = 0; i < 4; ++i) {
                std::string number = std::to_string(call.numbers[i]);
                number.erase(number.find_last_not_of('0') + 1);
                if (number.back() == '.')
                    number.pop_back();
                fills += number + (i < 3 ? "," : ";");
            }
        }
        EXPECT_EQ(fills, c.fills);
    }
}

TEST(DrawingStateTest, MarkersOnePerPixelFilledOnesNewestOnTop) {
    // Column 10: value 5, then 3, then 5 again (replacing the first); column 11
    // flushes it. Filled styles draw in placement order, others in row order.
    struct Case {
        int style;
        std::vector<int> rows;  // marker centres of column 10, in drawing order
    };
    const Case cases[] = {{1, {95, 97}}, {6, {97, 95}}, {9, {97, 95}}};
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        auto state = MakeState<std::int32_t>(renderer, {0, 0, 100, 101}, 0.0, 100.0, c.style);
        const std::vector<std::int32_t> samples = {5, 3, 5, 50};
        const std::vector<std::int64_t> times = {10, 10, 10, 11, 12};
        EXPECT_TRUE(state->PlotMarkers<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 4, false));
        std::vector<int> rows;
        for (const auto& call : renderer.Calls("DrawBitmap")) {
            EXPECT_EQ(call.numbers[0], 10 - state->markerHalf);
            rows.push_back(static_cast<int>(call.numbers[1]) + state->markerHalf);
        }
        EXPECT_EQ(rows, c.rows) << "style " << c.style;
        EXPECT_EQ(renderer.Calls("CreateBitmap").size(), 1u);  // one image, copied
        state->FlushMarkers(&renderer);
        EXPECT_EQ(renderer.Calls("DrawBitmap").size(), 3u);
    }
}

TEST(DrawingStateTest, MarkersWithinHalfAMarkerOutsideTheRectangleAreKept) {
    RecordingRenderer renderer;
    auto state = MakeState<std::int32_t>(renderer);  // size 5: markerHalf 2
    ASSERT_EQ(state->markerHalf, 2);
    // rows: value 101 -> -1, 103 -> -3 (beyond); columns: -2 kept, -3 not
    const std::vector<std::int32_t> samples = {101, 103, 50, 50};
    const std::vector<std::int64_t> times = {20, 30, -2, -3, 40};
    state->timeOrigin = 0;
    EXPECT_TRUE(state->PlotMarkers<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 2, false));
    state->FlushMarkers(&renderer);
    EXPECT_EQ(renderer.Calls("DrawBitmap").size(), 1u);
    // samples beyond markerRight end the pass
    const std::vector<std::int64_t> late = {101, 103, 104};
    EXPECT_TRUE(state->PlotMarkers<plotting::NoopConversion>(&renderer, samples.data(), late.data(), 1, false));
    EXPECT_FALSE(state->PlotMarkers<plotting::NoopConversion>(&renderer, samples.data() + 2, late.data() + 1, 1,
                                                              false));
}

TEST(DrawingStateTest, EnumerationStepsAndMarkersUseTheScaledValues) {
    EnumTypeDefinition definition;
    EnumTypeMappingEntry low;
    low.Min = 1;
    low.Max = 1;
    low.A = 0.0;
    low.B = 10.0;
    EnumTypeMappingEntry high = low;
    high.Min = high.Max = 2;
    high.B = 40.0;
    definition.Mapping[1] = low;
    definition.Mapping[2] = high;
    definition.Default.A = 0.0;
    definition.Default.B = 0.0;

    RecordingRenderer renderer;
    auto state = MakeState<std::uint64_t>(renderer);
    const std::vector<std::uint64_t> samples = {1, 2, 7};
    const std::vector<std::int64_t> times = {10, 20, 30, 40};
    state->PlotEnumSteps(&renderer, samples.data(), times.data(), 3, definition);
    state->FinishLine(&renderer, [&](common::renderer::Renderer* r, const std::uint64_t* s, const std::int64_t* t,
                                     int n) { return state->PlotEnumSteps(r, s, t, n, definition); });
    EXPECT_EQ(Text(LinePoints(renderer)), "(10.000,90)(20.000,90)(20.000,60)(30.000,60)(30.000,100)(40.001,100)");

    state->PlotEnumMarkers<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 3, definition, false);
    state->FlushMarkers(&renderer);
    std::vector<int> rows;
    for (const auto& call : renderer.Calls("DrawBitmap"))
        rows.push_back(static_cast<int>(call.numbers[1]) + state->markerHalf);
    EXPECT_EQ(rows, (std::vector<int>{90, 60, 100}));
}

TEST(DrawingStateTest, ANonFiniteMarkerSizeTakesTheSmallestMarker) {
    for (const float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f}) {
        RecordingRenderer renderer;
        plotting::DrawingSetup setup;
        setup.rect = {0, 0, 10, 10};
        setup.markerPainter = std::make_unique<CMarkerPainter>(&renderer, common::renderer::Color(0),
                                                               common::renderer::Color(0), 1, size);
        CDrawingState<std::int32_t> state(std::move(setup));
        EXPECT_EQ(state.markerHalf, 0);
        EXPECT_EQ(state.rows.size(), 10u);
    }
}

}  // namespace

}  // namespace drawing_state_test
