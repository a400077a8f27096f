// CDrawingState is what one render task of a curve keeps between the calls
// of a drawing: the curve rectangle, the mapping of times and values to
// pixels, the pens and the marker painter, the line being built and the
// markers collected for the current pixel column. BeginDrawing makes it,
// DrawSamples runs its plot routines block by block, EndDrawing deletes it.
//
// T is the stored sample type (bool and alarm samples use one byte). The plot
// routines take the conversion Conv of the data type (plotting::NoopConversion,
// BcdConversion or BoolConversion) that turns a raw sample into its value.
//
// Line routines reduce every pixel column to at most four points (smallest,
// largest and last value, then the connection to the next sample), so the
// cost of a block is one comparison pair per sample and the line's size is
// bounded by the rectangle's width. Marker routines keep one marker per pixel
// of the current column and draw each once, by copying a cached image.
//
// The routines take a block's stamps as an array of count + 1 (the last one
// the time the block ends) or as any accessor with the same indexing, such as
// DM::StampArray over the stamps where they lie in the cached block.
//
// A state belongs to one task and is used by one thread at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "datatypes/CMarkerPainter.h"
#include "datatypes/DrawableValueRange.h"
#include "datatypes/FirstWhere.h"
#include "datatypes/SampleConversions.h"
#include "datatypes/SampleSummary.h"
#include "datatypes/ValueMapping.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "foundation/Int64Limits.h"
#include "foundation/TraceTime.h"
#include "foundation/renderer/Renderer.h"

namespace plotting {

// What a state is made from. The pen, brush and painter pass to the state.
struct DrawingSetup {
    common::renderer::RectI rect;
    int margin = 0;  // pixels kept free above and below the value range
    double minValue = 0.0;
    double maxValue = 1.0;
    double xOrigin = 0.0;
    std::int64_t timeOrigin = 0;
    double xScale = 0.0;  // pixels per nanosecond
    std::unique_ptr<CMarkerPainter> markerPainter;
    std::unique_ptr<common::renderer::Pen> linePen;
    std::unique_ptr<common::renderer::Brush> fillBrush;  // bool fill only
};

// d truncated toward zero to a 32-bit integer, as a float; d itself as a
// float where it lies outside that range or is not a number.
inline float TruncatedPixel(double d) {
    if (d > -2147483649.0 && d < 2147483648.0)
        return static_cast<float>(static_cast<std::int32_t>(d));
    return static_cast<float>(d);
}

// The mapping of values to pixel rows of a curve rectangle that keeps margin
// rows free above and below the range. Curves and reference lines share it,
// and it takes the range as the plug-ins' ValueToPixel does
// (MakeValueMappingRange: an empty range widened by half a unit each way; a
// span beyond the doubles mapped on halves of the values), so curve and value
// axis line up. A range that ValueToPixel refuses (a NaN or infinite end) has
// no axis; the curve is still drawn, on the drawable form of that range, so
// no mapping divides by 0 or meets a NaN or infinite end.
struct RowMapping {
    double valueScale = 1.0;  // ValueMappingScale: values are multiplied by it first
    double minValue = 0.0;    // the range's min, times valueScale
    double yScale = 1.0;      // pixels per scaled value unit
    float yBase = 0.0f;       // the row of the range's min

    static RowMapping Make(const common::renderer::RectI& rect, int margin, double min, double max) {
        ValueMappingRange range;
        if (!MakeValueMappingRange(min, max, &range)) {
            const DrawableValueRange drawable = ToDrawableValueRange(min, max);
            range = {drawable.min, drawable.max};
        }
        const double rows = static_cast<double>(rect.bottom) - rect.top - 2.0 * margin - 1.0;
        RowMapping mapping;
        mapping.valueScale = ValueMappingScale(range);
        mapping.minValue = range.min * mapping.valueScale;
        mapping.yScale = std::clamp(rows / (range.max * mapping.valueScale - mapping.minValue),
                                    -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        mapping.yBase = static_cast<float>(static_cast<double>(rect.bottom) - margin - 1.0);
        return mapping;
    }

    // Larger values lie higher (smaller y); NaN stays NaN.
    float YOf(double value) const {
        return yBase - TruncatedPixel((value * valueScale - minValue) * yScale + 0.5);
    }

    // The whole row of a finite value, kept within +-30000; false for NaN or
    // an infinite value.
    bool RowOf(double value, int* row) const {
        const float y = YOf(value);
        if (!std::isfinite(value) || std::isnan(y))
            return false;
        *row = static_cast<int>(std::clamp(y, -30000.0f, 30000.0f));
        return true;
    }
};

// A float pixel as an int for image positions, kept within the int range.
inline int ClampedPixel(float x) {
    constexpr float kLimit = 1 << 30;
    if (!(x > -kLimit))
        return -(1 << 30);
    return x < kLimit ? static_cast<int>(x) : (1 << 30);
}

// The enumeration key of a raw sample: sign- or zero-extended integers,
// uint64 keeping its bits, floating values truncated toward zero (saturated,
// NaN as 0).
template <class T>
std::int64_t EnumKeyOf(T raw) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(raw))
            return 0;
        if (raw <= -kInt64RangeEnd)
            return std::numeric_limits<std::int64_t>::min();
        if (raw >= kInt64RangeEnd)
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(raw);
    } else {
        return static_cast<std::int64_t>(raw);
    }
}

}  // namespace plotting

template <class T>
class CDrawingState {
public:
    struct MarkerRow {
        int row = 0;                  // counted from markerTop
        std::uint64_t placement = 0;  // placement number of its marker; 0 = none
    };

    explicit CDrawingState(plotting::DrawingSetup setup)
        : rect(setup.rect),
          xOrigin(setup.xOrigin),
          timeOrigin(setup.timeOrigin),
          xScale(setup.xScale),
          markerPainter(std::move(setup.markerPainter)),
          linePen(std::move(setup.linePen)),
          fillBrush(std::move(setup.fillBrush)) {
        const plotting::RowMapping mapping =
            plotting::RowMapping::Make(rect, setup.margin, setup.minValue, setup.maxValue);
        valueScale = mapping.valueScale;
        minValue = mapping.minValue;
        yScale = mapping.yScale;
        yBase = mapping.yBase;
        float size = markerPainter ? markerPainter->GetSize() : 1.0f;
        if (!std::isfinite(size) || size < 1.0f)
            size = 1.0f;  // a size from a settings file may be anything
        markerHalf = static_cast<int>(std::ceil(size)) / 2;
        markerLeft = rect.left - markerHalf;
        markerRight = rect.right + markerHalf;
        markerTop = rect.top - markerHalf;
        markerBottom = rect.bottom + markerHalf;
        rows.resize(static_cast<std::size_t>(std::max(0, markerBottom - markerTop)));
        ResetRows();
    }

    CDrawingState(const CDrawingState&) = delete;
    CDrawingState& operator=(const CDrawingState&) = delete;

    // --- Pixel mapping.

    float XOf(std::int64_t time) const {
        const std::int64_t t = time & ~DM::kGapFlag;
        std::int64_t delta = 0;
        double d;
        if (__builtin_sub_overflow(t, timeOrigin, &delta))
            d = static_cast<double>(t) - static_cast<double>(timeOrigin);
        else
            d = static_cast<double>(delta);
        return plotting::TruncatedPixel(d * xScale + xOrigin + 0.5);
    }

    // Larger values lie higher (smaller y); NaN stays NaN.
    float YOf(double value) const {
        return yBase - plotting::TruncatedPixel((value * valueScale - minValue) * yScale + 0.5);
    }

    // --- Marker routines: true while every sample was used and the right
    // edge lies ahead.

    template <class Conv, class Stamps>
    bool PlotMarkers(common::renderer::Renderer* renderer, const T* samples, const Stamps& times, int count,
                     bool direct) {
        return CollectMarkers<false>(renderer, times, count, direct, [](int) { return true; },
                                     [samples](int i) { return static_cast<double>(Conv::Load(&samples[i], 0)); });
    }

    template <class Conv, class Stamps>
    bool PlotEnumMarkers(common::renderer::Renderer* renderer, const T* samples, const Stamps& times,
                         int count, const EnumTypeDefinition& definition, bool direct) {
        return CollectMarkers<false>(renderer, times, count, direct, [](int) { return true; },
                                     [samples, &definition](int i) {
                                         return definition.GetValue(
                                             plotting::EnumKeyOf(plotting::LoadStoredSample(samples, i)));
                                     });
    }

    // Alarm samples: a marker on the value 1 for every non-zero byte.
    template <class Stamps>
    bool PlotAlarmMarkers(common::renderer::Renderer* renderer, const T* samples, const Stamps& times,
                          int count, bool direct) {
        static_assert(sizeof(T) == 1, "alarm samples are one byte");
        return CollectMarkers<true>(renderer, times, count, direct,
                                    [samples](int i) { return plotting::LoadStoredSample(samples, i) != 0; },
                                    [](int) { return 1.0; });
    }

    // Samples without a value (blobs): a marker on the value 1 for every
    // sample that is not a gap. skipCachedBitmap draws each marker with the
    // painter instead of copying a cached image of it.
    template <class Stamps>
    bool DrawMarkers(common::renderer::Renderer* renderer, const Stamps& times, int count,
                     bool skipCachedBitmap) {
        return CollectMarkers<true>(renderer, times, count, skipCachedBitmap, [](int) { return true; },
                                    [](int) { return 1.0; });
    }

    // --- Line routines: false once a sample at or beyond the right edge was
    // reached.

    template <class Conv, class Stamps>
    bool PlotLinear(common::renderer::Renderer* renderer, const T* samples, const Stamps& times, int count) {
        return PlotLine<LineKind::Linear, std::is_same_v<Conv, plotting::NoopConversion>>(
            renderer, samples, times, count, [](T raw) { return static_cast<double>(Conv::Load(&raw, 0)); });
    }

    template <class Conv, class Stamps>
    bool PlotSteps(common::renderer::Renderer* renderer, const T* samples, const Stamps& times, int count) {
        return PlotLine<LineKind::Steps, std::is_same_v<Conv, plotting::NoopConversion>>(
            renderer, samples, times, count, [](T raw) { return static_cast<double>(Conv::Load(&raw, 0)); });
    }

    template <class Stamps>
    bool PlotEnumSteps(common::renderer::Renderer* renderer, const T* samples, const Stamps& times, int count,
                       const EnumTypeDefinition& definition) {
        return PlotLine<LineKind::EnumSteps>(
            renderer, samples, times, count,
            [&definition](T raw) { return definition.GetValue(plotting::EnumKeyOf(raw)); });
    }

    template <class Stamps>
    bool PlotBoolSteps(common::renderer::Renderer* renderer, const T* samples, const Stamps& times,
                       int count) {
        return PlotLine<LineKind::BoolSteps>(renderer, samples, times, count,
                                             [](T raw) { return raw != 0 ? 1.0 : 0.0; });
    }

    template <class Stamps>
    bool PlotBoolFilled(common::renderer::Renderer* renderer, const T* samples, const Stamps& times,
                        int count) {
        return PlotLine<LineKind::BoolFilled>(renderer, samples, times, count,
                                              [](T raw) { return raw != 0 ? 1.0 : 0.0; });
    }

    // A block of the line pass taken from its summary without its samples:
    // where every sample of it (stamps first to last, the block ending at
    // end) falls into the open pixel column, no gap or value that is not
    // finite lies in it and every value maps to a row, the column takes its
    // extremes and last sample as a pass over the samples would, and nothing
    // is drawn (the column closes with a later sample). False, taking
    // nothing, otherwise: the block is drawn from its samples.
    bool TakeBlockFromSummary(const plotting::BlockSummary<T>& blockSummary, std::int64_t first, std::int64_t last,
                              std::int64_t end) {
        if (!columnOpen || !(yScale != 0.0 && std::isfinite(yScale)) || XOf(first) != columnX ||
            XOf(last) != columnX || !(columnX < static_cast<float>(rect.right)) ||
            ((first | last) & DM::kGapFlag) != 0)
            return false;
        T low{}, high{};
        if (!blockSummary.WholeRange(low, high))
            return false;
        columnMin = low < columnMin ? low : columnMin;
        columnMax = columnMax < high ? high : columnMax;
        columnLast = blockSummary.GetLast();
        chunkEnd = end & ~DM::kGapFlag;
        return true;
    }

    // --- Closing a pass.

    // Closes the line of the pass: lineRoutine(renderer, samples, times,
    // count) is the routine the pass drew with; it gets one gap sample at the
    // last block's end, which closes the open column (and holds a step's
    // value up to there). Then the line is drawn.
    template <class LineRoutine>
    void FinishLine(common::renderer::Renderer* renderer, LineRoutine&& lineRoutine) {
        if (columnOpen && columnX < static_cast<float>(rect.right) && chunkEnd != -1) {
            const T zero{};
            const std::int64_t stamps[2] = {chunkEnd | DM::kGapFlag, 0};
            lineRoutine(renderer, &zero, static_cast<const std::int64_t*>(stamps), 1);
        }
        if (polyline) {
            renderer->IntersectClip(rect);
            renderer->DrawPolyline(polyline.get(), linePen.get());
            polyline.reset();
        }
        columnOpen = false;
    }

    // Draws the markers collected for the current column. Filled styles are
    // drawn in placement order, so the newest sample lies on top.
    void FlushMarkers(common::renderer::Renderer* renderer) {
        if (!columnOpen)
            return;
        if (markerPainter && IsFilledMarkerStyle(*markerPainter))
            std::sort(rows.begin(), rows.end(),
                      [](const MarkerRow& a, const MarkerRow& b) { return a.placement < b.placement; });
        for (const MarkerRow& entry : rows) {
            if (entry.placement == 0)
                continue;
            if (markerBitmap)
                renderer->DrawBitmap(plotting::ClampedPixel(columnX) - markerHalf,
                                     entry.row + markerTop - markerHalf, markerBitmap.get());
            else if (markerPainter)
                markerPainter->Draw(renderer, columnX, static_cast<float>(entry.row + markerTop));
        }
        ResetRows();
        columnOpen = false;
    }

    common::renderer::RectI rect;
    double valueScale = 1.0;  // as plotting::RowMapping's
    double minValue = 0.0;
    double yScale = 1.0;
    float yBase = 0.0f;
    double xOrigin = 0.0;
    std::int64_t timeOrigin = 0;
    std::int64_t chunkEnd = -1;
    double xScale = 0.0;
    std::unique_ptr<CMarkerPainter> markerPainter;
    std::unique_ptr<common::renderer::Pen> linePen;
    std::unique_ptr<common::renderer::Brush> fillBrush;
    std::unique_ptr<common::renderer::Polyline> polyline;
    bool columnOpen = false;
    float columnX = 0.0f;
    float fillLeft = 0.0f;
    T columnMin{};
    T columnMax{};
    T columnLast{};
    int markerHalf = 0;
    int markerLeft = 0;
    int markerRight = 0;
    int markerTop = 0;
    int markerBottom = 0;
    std::unique_ptr<common::renderer::Bitmap> markerBitmap;
    std::vector<MarkerRow> rows;
    std::uint64_t placementCounter = 0;
    // The summary of the block the line routine is given, for that call only
    // (null: none); columns of many samples are reduced from it.
    const plotting::BlockSummary<T>* summary = nullptr;

private:
    enum class LineKind { Linear, Steps, EnumSteps, BoolSteps, BoolFilled };

    void ResetRows() {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = {static_cast<int>(i), 0};
    }

    void MakeMarkerBitmap(common::renderer::Renderer* renderer) {
        const int side = 2 * markerHalf + 1;
        markerBitmap.reset(renderer->CreateBitmap(side, side, markerPainter->GetKeyColor(),
                                                  common::renderer::BitmapMode::ColorKey));
        if (markerBitmap)
            markerPainter->Draw(markerBitmap->GetRenderer(), static_cast<float>(markerHalf),
                                static_cast<float>(markerHalf));
    }

    // takes(i) and valueOf(i) look at sample i of the block. kOneValue: every
    // sample's value is the same, so a pixel column holds at most one marker,
    // set by its first sample taken: where the block holds many samples per
    // column, the rest of the column is passed over (a search for its end).
    template <bool kOneValue, class Stamps, class Takes, class ValueOf>
    bool CollectMarkers(common::renderer::Renderer* renderer, const Stamps& times, int count, bool direct,
                        Takes takes, ValueOf valueOf) {
        renderer->IntersectClip(rect);
        if (!markerBitmap && !direct && markerPainter)
            MakeMarkerBitmap(renderer);
        const bool skipColumns = kOneValue && ManySamplesPerColumn(times, count);
        for (int i = 0; i < count; ++i) {
            if ((times[i] & DM::kGapFlag) != 0 || !takes(i))
                continue;
            const float y = YOf(valueOf(i));
            if (!(y >= static_cast<float>(markerTop) && y < static_cast<float>(markerBottom)))
                continue;  // also NaN
            const float x = XOf(times[i]);
            if (x < static_cast<float>(markerLeft))
                continue;
            if (columnOpen && x > columnX)
                FlushMarkers(renderer);
            rows[static_cast<std::size_t>(static_cast<int>(y) - markerTop)].placement = ++placementCounter;
            columnOpen = true;
            columnX = x;
            if (x > static_cast<float>(markerRight))
                return false;
            // The column's later samples would only renumber its one marker.
            if (skipColumns)
                i = ColumnEnd(times, i + 1, count) - 1;
        }
        return true;
    }

    // At least 8 samples per pixel column on average over the block (and 64
    // samples): a search per column costs less than mapping every sample.
    template <class Stamps>
    bool ManySamplesPerColumn(const Stamps& times, int count) const {
        const double pixels = (static_cast<double>(times[count - 1] & ~DM::kGapFlag) -
                               static_cast<double>(times[0] & ~DM::kGapFlag)) *
                              xScale;
        return count >= 64 && pixels * 8.0 < count;
    }

    // The index of the first sample of [from, count) that lies right of the
    // open column (count when none does); the pixel of a time only grows
    // with the time.
    //
    // The search starts where the column's end would lie were the samples
    // evenly spaced (they mostly are) and widens from there in doubling
    // steps before it halves: a few probes in neighbouring cache lines
    // rather than a dozen across a block that is no longer cached. The
    // answer is the one a plain bisection gives.
    template <class Stamps>
    int ColumnEnd(const Stamps& times, int from, int count) const {
        const auto beyond = [&](int i) { return XOf(times[i]) > columnX; };
        int low = from;    // every sample before low lies in the column
        int high = count;  // every sample from high on lies right of it
        if (const int guess = EvenlySpacedEnd(times, from, count); guess > from && guess < count) {
            if (beyond(guess)) {
                high = guess;
                for (int step = 1; guess - step >= low; step *= 2) {
                    if (!beyond(guess - step)) {
                        low = guess - step + 1;
                        break;
                    }
                    high = guess - step;
                }
            } else {
                low = guess + 1;
                for (int step = 1; guess + step < high; step *= 2) {
                    if (beyond(guess + step)) {
                        high = guess + step;
                        break;
                    }
                    low = guess + step + 1;
                }
            }
        }
        return plotting::FirstWhere(low, high, beyond);
    }

    // Where the open column would end among [from, count) at even spacing of
    // the stamps from the first to the last; from when no estimate is made.
    template <class Stamps>
    int EvenlySpacedEnd(const Stamps& times, int from, int count) const {
        if (count - from < 16)
            return from;
        const double first = static_cast<double>(times[from] & ~DM::kGapFlag);
        const double last = static_cast<double>(times[count - 1] & ~DM::kGapFlag);
        // The time at the right edge of the column's pixel.
        const double edge = static_cast<double>(timeOrigin) + (columnX + 0.5 - xOrigin) / xScale;
        const double at = (edge - first) / (last - first) * (count - 1 - from);
        if (!(at > 0.0 && at < static_cast<double>(count - from)))
            return from;  // also NaN: equal stamps, a scale of 0
        return from + static_cast<int>(at);
    }

    // Takes the samples [from, end) into the open column, whose pixel they
    // share, when none of them is a gap: a gap stamp, or for kCheckValues a
    // value that is not finite (only finite plain values are certain to map
    // to a row). False, taking none, otherwise.
    template <bool kCheckValues, class Stamps>
    bool TakeColumnRun(const T* samples, const Stamps& times, int from, int end) {
        if (summary != nullptr) {
            if (!summary->Reduce(samples, times, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(end),
                                 kCheckValues, columnMin, columnMax))
                return false;
            columnLast = plotting::LoadStoredSample(samples, end - 1);
            return true;
        }
        std::int64_t stamps = 0;
        for (int i = from; i < end; ++i)
            stamps |= times[i];
        if ((stamps & DM::kGapFlag) != 0)
            return false;
        T low = columnMin;
        T high = columnMax;
        bool finite = true;
        for (int i = from; i < end; ++i) {
            const T raw = plotting::LoadStoredSample(samples, i);
            if constexpr (kCheckValues)
                finite &= std::isfinite(raw);
            low = raw < low ? raw : low;
            high = high < raw ? raw : high;
        }
        if (!finite)
            return false;
        columnMin = low;
        columnMax = high;
        columnLast = plotting::LoadStoredSample(samples, end - 1);
        return true;
    }

    // The column reduction that every line routine shares. kPlainValues: a
    // sample's value is the raw number itself.
    //
    // Where the block holds many samples per pixel column, the samples that
    // continue the open column are found by the time where it ends (a binary
    // search) and reduced in one tight pass over the raw samples and stamps,
    // or from the block's summary where it has one; the picture is the same
    // as sample by sample.
    template <LineKind kKind, bool kPlainValues = false, class Stamps, class ValueOf>
    bool PlotLine(common::renderer::Renderer* renderer, const T* samples, const Stamps& times, int count,
                  ValueOf valueOf) {
        // A NaN value (a NaN float, a BCD digit above 9) is a gap for these two.
        constexpr bool kNanIsGap = kKind == LineKind::Linear || kKind == LineKind::Steps;
        // Whether a run's values need a look: plain integers never map to a
        // NaN row while the row scale is not 0; other conversions may.
        constexpr bool kRunsPossible = !kNanIsGap || kPlainValues;
        constexpr bool kCheckValues = kNanIsGap && std::is_floating_point_v<T>;
        renderer->IntersectClip(rect);
        chunkEnd = times[count] & ~DM::kGapFlag;
        const float left = static_cast<float>(rect.left);
        const float right = static_cast<float>(rect.right);
        bool runs = false;
        if constexpr (kRunsPossible) {
            runs = ManySamplesPerColumn(times, count) && (!kNanIsGap || (yScale != 0.0 && std::isfinite(yScale)));
        }
        // A plain integer is never NaN: its row is needed only where a
        // linear column closes.
        constexpr bool kNeverNan = kPlainValues && std::is_integral_v<T>;
        int sampleBySample = 0;  // samples before it go one by one
        for (int i = 0; i < count; ++i) {
            if constexpr (kRunsPossible) {
                if (runs && columnOpen && i >= sampleBySample) {
                    const int end = ColumnEnd(times, i, count);
                    if (end - i < 2 || !TakeColumnRun<kCheckValues>(samples, times, i, end)) {
                        sampleBySample = end;
                    } else {
                        i = end;
                        if (i == count)
                            break;
                    }
                }
            }
            const T raw = plotting::LoadStoredSample(samples, i);
            float x = XOf(times[i]);
            bool gap = (times[i] & DM::kGapFlag) != 0;
            float y = 0.0f;
            if constexpr (kNanIsGap && !kNeverNan) {
                y = YOf(valueOf(raw));
                if (std::isnan(y))
                    gap = true;
            }
            if (gap)
                x += 0.001f;  // a gap always closes the open column
            if (columnOpen && (x > columnX || gap)) {
                if (x >= left) {
                    if constexpr (kKind == LineKind::Linear && kNeverNan)
                        y = YOf(valueOf(raw));
                    EmitColumn<kKind>(renderer, x, y, gap, valueOf);
                }
                columnOpen = false;
            }
            if (gap) {
                if (polyline) {
                    renderer->DrawPolyline(polyline.get(), linePen.get());
                    polyline.reset();
                }
            } else {
                columnX = x;
                columnLast = raw;
                if (columnOpen) {
                    if (raw < columnMin)
                        columnMin = raw;
                    if (columnMax < raw)
                        columnMax = raw;
                } else {
                    columnMin = columnMax = raw;
                    columnOpen = true;
                }
            }
            if (x >= right)
                return false;
        }
        if (polyline)
            renderer->DrawPolylineSegments(polyline.get(), linePen.get());
        return true;
    }

    // Adds the open column's points and the connection to the sample at x
    // (whose y is given for the linear routine).
    template <LineKind kKind, class ValueOf>
    void EmitColumn(common::renderer::Renderer* renderer, float x, float y, bool gap, ValueOf& valueOf) {
        if (!polyline)
            polyline.reset(renderer->CreatePolyline());
        const double minimum = valueOf(columnMin);
        const double maximum = valueOf(columnMax);
        const double last = valueOf(columnLast);
        polyline->AddPoint(columnX, YOf(minimum));
        if (maximum != minimum) {
            polyline->AddPoint(columnX, YOf(maximum));
            if (last != maximum)
                polyline->AddPoint(columnX, YOf(last));
        }
        if constexpr (kKind == LineKind::BoolFilled)
            Fill(renderer, x, YOf(last), maximum != minimum);
        if constexpr (kKind == LineKind::Linear) {
            if (!gap)
                polyline->AddPoint(x, y);
        } else {
            polyline->AddPoint(x, YOf(last));
        }
    }

    // The area under a true column's last value down to the base row; after a
    // change of value the next fill starts right of the edge drawn there.
    void Fill(common::renderer::Renderer* renderer, float x, float lastY, bool changed) {
        float start = columnX + 1.0f;
        if (start == x)
            start = columnX;
        const float fillStart = std::max(start, fillLeft);
        if (yBase - lastY > 0 && fillBrush)
            renderer->FillRect(fillStart, lastY, x - fillStart, yBase - lastY + 1.0f, fillBrush.get());
        if (changed)
            fillLeft = columnX + (linePen ? linePen->GetWidth() : 1.0f) * 0.5f + 0.5f;
    }
};
