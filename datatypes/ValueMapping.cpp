#include "datatypes/ValueMapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Rows further outside the area than this are all alike to the renderer, and
// the limit keeps the row well inside int.
constexpr double kPixelLimit = 30000.0;

// Rows between the margins, less one: min maps to its first row, max to its
// last. In 64 bits: an area from outside may span the whole int range.
std::int64_t MappedHeight(const common::renderer::RectI& area, int margin) {
    return std::int64_t{area.bottom} - area.top - 2 * std::int64_t{margin} - 1;
}

}  // namespace

double ValueMappingScale(const ValueMappingRange& range) {
    return std::isfinite(range.max - range.min) ? 1.0 : 0.5;
}

bool MakeValueMappingRange(double min, double max, ValueMappingRange* range) {
    if (!std::isfinite(min) || !std::isfinite(max))
        return false;
    if (min == max) {
        // Half a unit each way; from about 2^53 on half a unit rounds away, so
        // take the next representable neighbours there.
        double low = min - 0.5;
        double high = max + 0.5;
        if (low == min)
            low = std::nextafter(min, -HUGE_VAL);
        if (high == max)
            high = std::nextafter(max, HUGE_VAL);
        if (!std::isfinite(low) || !std::isfinite(high))
            return false;
        *range = {low, high};
        return true;
    }
    *range = {min, max};
    return true;
}

bool MapValueToPixel(const common::renderer::RectI& area, int margin, double min, double max,
                     double value, int* y) {
    ValueMappingRange range;
    if (std::isnan(value) || !MakeValueMappingRange(min, max, &range))
        return false;
    const double h = static_cast<double>(MappedHeight(area, margin));
    const double s = ValueMappingScale(range);
    double x = h / (range.max * s - range.min * s) * (value * s - range.min * s) + margin + 1.5;
    // An infinite value (or a product overflowing) is clamped like any far value;
    // inf * 0 cannot occur because the span is never zero.
    if (std::isnan(x))
        return false;
    x = std::clamp(x, -kPixelLimit, kPixelLimit);
    const std::int64_t row = std::int64_t{area.bottom} - static_cast<std::int64_t>(x);
    *y = static_cast<int>(std::clamp<std::int64_t>(row, INT_MIN, INT_MAX));
    return true;
}

bool MapPixelToValue(const common::renderer::RectI& area, int margin, double min, double max, int y,
                     double* value) {
    ValueMappingRange range;
    const std::int64_t h = MappedHeight(area, margin);
    if (h <= 0 || !MakeValueMappingRange(min, max, &range))
        return false;
    const std::int64_t offset = std::int64_t{y} - margin - area.top;
    const double s = ValueMappingScale(range);
    // On scaled values throughout: a value near one end of the doubles is
    // reached from the other without leaving them.
    const double result =
        (range.max * s - (range.max * s - range.min * s) / static_cast<double>(h) * static_cast<double>(offset)) / s;
    if (!std::isfinite(result))
        return false;
    *value = result;
    return true;
}
