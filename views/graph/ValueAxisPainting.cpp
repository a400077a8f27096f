// The value axis of a signal row: its tick values and the labels drawn
// against the axis line, with a blurred halo behind them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "document/Signal.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "foundation/renderer/FitTextToWidth.h"
#include "foundation/renderer/GaussianBlurFilter.h"
#include "views/graph/GraphDrawing.h"

namespace vis::graph {

namespace {

using common::renderer::BitmapMode;
using common::renderer::Font;
using common::renderer::Pen;
using common::renderer::PenStyle;
using common::renderer::RectF;
using common::renderer::StockFont;
using common::renderer::TextAlign;
using common::renderer::VAlign;

// Both tables must stay ascending, because ChooseStep returns the first step that fits. Each ends
// at its base, which is one whole unit higher.
constexpr std::array<double, 5> kDecimalMultipliers{1, 2, 2.5, 5, 10};
constexpr std::array<double, 5> kHexMultipliers{1, 2, 4, 8, 16};
// Adding steps up can miss zero by a rounding error; values this close to it are labelled as zero
// instead of with a tiny exponent.
constexpr double kZeroLimit = 2.220446049250313e-16;
constexpr int kBitmapBorder = 2;  // pixels around the axis for the halo's blur
constexpr int kBlurSize = 5;

std::wstring Printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::wstring HexLabel(double value) {
    // The magnitude as an unsigned 64-bit number, saturated instead of
    // overflowing for values beyond it.
    const double magnitude = std::fabs(value);
    // The double literal rounds to 2^64, the first value that does not fit, so the test keeps the
    // cast in range. The cast drops fractions: -26.7 becomes "-0x1a", with the sign printed
    // separately because %llx takes an unsigned number.
    const unsigned long long number =
        magnitude >= 18446744073709551615.0 ? std::numeric_limits<unsigned long long>::max()
                                            : static_cast<unsigned long long>(magnitude);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s0x%llx", value < 0 ? "-" : "", number);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::wstring TickLabel(double value, int kind) {
    if (std::fabs(value) <= kZeroLimit)
        return kind == kAxisHexadecimal ? L"0x0" : L"0";
    if (kind == kAxisHexadecimal)
        return HexLabel(value);
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
    return Printed("%.15g", value);
}

// Returns the smallest tabled step that cuts span into at most maxTicks intervals. Decimal
// example: span 100 and maxTicks 5 give unit 10; step 10 makes 10 intervals, step 20 makes 5, so
// 20 is returned. The span must be above 0 because its logarithm is taken.
double ChooseStep(double span, int maxTicks, int kind) {
    const double base = kind == kAxisHexadecimal ? 16.0 : 10.0;
    // Subtracting 0.5 starts the search well below the span, between about 1/32 and 1/3 of it for
    // base 10, so the multipliers have finer steps to try first.
    double unit = std::pow(base, std::floor(std::log(span) / std::log(base) - 0.5));
    // Integer and hexadecimal axes have no use for ticks between whole numbers, so their unit
    // never falls below 1.
    if (kind != kAxisDecimal)
        unit = std::max(unit, 1.0);
    const auto& multipliers = kind == kAxisHexadecimal ? kHexMultipliers : kDecimalMultipliers;
    for (double multiplier : multipliers) {
        const double step = unit * multiplier;
        // With whole powers of ten as units, 2.5 is the only fractional step an integer axis could
        // get; 25 or 250 may stay.
        if (kind == kAxisInteger && step == 2.5)
            continue;
        if (maxTicks >= span / step)
            return step;
    }
    // No multiplier fits when maxTicks is very small: span 300 with maxTicks 1 has unit 10, and
    // even step 100 leaves 3 intervals. The drawing pass then drops labels that collide.
    return unit * multipliers.back();
}

constexpr int kLabelRoom = 9;  // pixels right of a label: its gap, the tick and the axis line

// An enum type takes precedence: its ticks come from its entries alone, whatever the range, kind
// and font height.
TickMap AxisTicks(int fontHeight, const RectI& rect, ValueRange range, int kind, const EnumTypeDefinition* enumType) {
    return enumType != nullptr ? EnumAxisTicks(*enumType) : NiceAxisTicks(fontHeight, rect, range, kind);
}

int WidestLabel(Renderer* renderer, Font* font, const TickMap& ticks) {
    int widest = 0;
    for (const auto& [value, label] : ticks)
        widest = std::max(widest, renderer->GetTextExtentI(label.c_str(), font).width);
    return widest;
}

}  // namespace

TickMap NiceAxisTicks(int fontHeight, const RectI& rect, ValueRange range, int kind) {
    TickMap ticks;
    const double span = range.max - range.min;
    // Reversed, infinite and NaN ranges give no ticks; an infinite span would otherwise reach the
    // logarithm and the loop below.
    if (!std::isfinite(span) || span < 0)
        return ticks;
    if (span == 0) {
        ticks.emplace(range.min, TickLabel(range.min, kind));
        return ticks;
    }
    // Labels may fill about two thirds of the height: 200 pixels with a 16-pixel font hold 12
    // lines and allow 8 ticks. The inner max prevents a division by zero, the outer one keeps at
    // least one tick for tiny rects.
    const int maxTicks = std::max(1, (2 * (rect.Height() / std::max(fontHeight, 1))) / 3);
    const double step = ChooseStep(span, maxTicks, kind);
    // Comparing with the previous label also ends the loop when step is too small to change v at
    // all, which would otherwise run forever.
    std::wstring previous;
    // Starts at the first multiple of step at or above the minimum. The tolerance keeps a last
    // tick that rounding pushed past the end, such as 0.30000000000000004 for a maximum of 0.3.
    for (double v = std::ceil(range.min / step) * step; v <= range.max + 0.001 * step; v += step) {
        std::wstring label = TickLabel(v, kind);
        // Equal labels: the step lies below the text's precision.
        if (label == previous)
            break;
        previous = label;
        ticks.emplace(v, std::move(label));
    }
    return ticks;
}

// An entry with text gets one tick, at its scaled minimum; one without text gets numbers at both
// scaled ends. Assignment through the index lets a later entry replace the label of an earlier one
// at the same value.
TickMap EnumAxisTicks(const EnumTypeDefinition& type) {
    TickMap ticks;
    for (const auto& [max, entry] : type.Mapping) {
        if (!entry.Text.empty()) {
            ticks[entry.Scale(entry.Min)] = entry.Text;
            continue;
        }
        // Scaling can swap the ends, so they are put in order before the comparisons below.
        const double low = std::min(entry.Scale(entry.Min), entry.Scale(entry.Max));
        const double high = std::max(entry.Scale(entry.Min), entry.Scale(entry.Max));
        ticks[low] = Printed("%g", low);
        if (high != low) {
            ticks[high] = Printed("%g", high);
            // An entry that spans zero gets a tick there too: -10 to 30 yields -10, 0 and 30.
            if (low < 0 && high > 0)
                ticks[0.0] = L"0";
        }
    }
    const EnumTypeMappingEntry& fallback = type.Default;
    // The default entry shows its text only when no raw number takes its
    // place, and it has one value only when it does not scale the raw value.
    if (!fallback.Text.empty() && !type.RawAsDefault && fallback.A == 0 && !std::isnan(fallback.B))
        ticks[fallback.B] = fallback.Text;
    return ticks;
}

int ValueAxisScale(Renderer* renderer, const RectI& rect, const doc::Signal& signal, ValueRange range, int kind,
                   const EnumTypeDefinition* enumType, bool halo, Color textColor, Color haloColor,
                   Color background) {
    const ValueToPixelFunction toPixel = [&signal](const RectI& area, double value, float* pixel) {
        return signal.ValueToPixel(area, value, pixel);
    };
    return ValueAxisScale(renderer, rect, toPixel, range, kind, enumType, halo, textColor, haloColor, background);
}

// Draws off-screen, then copies the result to rect. The return value is the width the labels want,
// not the width used: a widest label of 40 gives 49 even in a narrower rect, where the text is
// shortened. It is 0 when nothing could be drawn.
int ValueAxisScale(Renderer* renderer, const RectI& rect, const ValueToPixelFunction& valueToPixel,
                   ValueRange range, int kind, const EnumTypeDefinition* enumType, bool halo, Color textColor,
                   Color haloColor, Color background) {
    if (rect.Width() < 0 || rect.Height() < 0)
        return 0;
    const int width = rect.Width() + 2 * kBitmapBorder;
    const int height = rect.Height() + 2 * kBitmapBorder;
    std::unique_ptr<Bitmap> bitmap(renderer->CreateBitmap(width, height, background, BitmapMode::Opaque));
    if (bitmap == nullptr)
        return 0;
    Renderer* target = bitmap->GetRenderer();
    const RectI inner{kBitmapBorder, kBitmapBorder, width - kBitmapBorder, height - kBitmapBorder};
    Font* font = target->GetStockFont(StockFont::Normal);
    const common::renderer::FontMetricsI metrics = target->GetFontMetricsI(font);
    const int fh = metrics.height;

    const TickMap ticks = AxisTicks(fh, rect, range, kind, enumType);
    const int widest = WidestLabel(target, font, ticks);

    // The offsets 5 and 4 add up to kLabelRoom and must change together with it. The max calls
    // keep both positions inside a very narrow rect.
    const int tickX = std::max(inner.left, inner.right - 5);
    const int labelRight = std::max(inner.left, tickX - 4);
    const auto drawPass = [&](Color color) {
        std::unique_ptr<Pen> pen(target->CreatePen(color, PenStyle::Solid, 1));
        target->DrawLine(inner.right - 1, inner.top, inner.right - 1, inner.bottom - 1, pen.get());
        target->DrawLine(inner.right - 2, inner.top, inner.right - 2, inner.bottom - 1, pen.get());
        // The collision test below expects ticks from bottom to top, so it starts at the lower
        // edge.
        int previousTop = inner.bottom;
        for (const auto& [value, label] : ticks) {
            float pixel = 0;
            // A value without a row (an empty or endless range) gets no tick.
            if (!valueToPixel(inner, value, &pixel) || !std::isfinite(pixel))
                continue;
            const int y = static_cast<int>(pixel + 0.5f);
            // Centres the label on its tick but pushes it inside at the ends, while the tick line
            // stays at y. The inner max keeps the clamp's bounds in order when the font is taller
            // than the area.
            const int top = std::clamp(y - fh / 2, inner.top, std::max(inner.top, inner.bottom - fh));
            // Skips label and tick when the baseline would fall below the top of the last label
            // drawn. With an ascent of 12 and a previous top of 100, a top of 88 is drawn and 89
            // is skipped.
            if (top + metrics.ascent > previousTop)
                continue;
            std::wstring shown = label;
            common::renderer::FitTextToWidth(shown, target, font, labelRight - inner.left, false, false);
            target->PushClip();
            target->IntersectClip(inner);
            const RectF box{static_cast<float>(inner.left), static_cast<float>(top), static_cast<float>(labelRight),
                            static_cast<float>(top + fh)};
            target->DrawText(box, shown.c_str(), TextAlign::Right, font, color, VAlign::Top);
            target->PopClip();
            target->DrawLine(tickX, y, inner.right - 1, y, pen.get());
            previousTop = top;
        }
    };
    // The halo must come first: the same drawing in the halo colour is blurred twice, and the
    // sharp pass then goes over it.
    if (halo) {
        drawPass(haloColor);
        common::renderer::GaussianBlurFilter blur(kBlurSize);
        target->ApplyFilter(0, 0, width, height, &blur, background);
        target->ApplyFilter(0, 0, width, height, &blur, background);
    }
    drawPass(textColor);
    // Shifting back by the border puts the inner area exactly on rect; the opaque bitmap also
    // covers the border pixels around it.
    renderer->DrawBitmap(rect.left - kBitmapBorder, rect.top - kBitmapBorder, bitmap.get());
    return widest + kLabelRoom;
}

// Uses the same ticks, font and label room as ValueAxisScale, so both report the same width for
// the same input. The rect matters for its height, which decides the numeric ticks. If no bitmap
// can be made, the given renderer measures instead.
int ValueAxisWidth(Renderer* renderer, const RectI& rect, ValueRange range, int kind,
                   const EnumTypeDefinition* enumType) {
    // Measured where ValueAxisScale draws: on an off-screen bitmap, whose
    // text may take other widths than the window's renderer gives.
    std::unique_ptr<Bitmap> bitmap(renderer->CreateBitmap(1, 1, Color(0xFFFFFF), BitmapMode::Opaque));
    Renderer* target = bitmap != nullptr ? bitmap->GetRenderer() : renderer;
    Font* font = target->GetStockFont(StockFont::Normal);
    const int fontHeight = target->GetFontMetricsI(font).height;
    return WidestLabel(target, font, AxisTicks(fontHeight, rect, range, kind, enumType)) + kLabelRoom;
}

}  // namespace vis::graph
