#include "datatypes/ValueMapping.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows further outside the area than this are all alike to the renderer, and
// the limit keeps the row well inside int.
constexpr double kPixelLimit = 30000.0;

// Rows between the margins, less one: min maps to its first row, max to its last.
int MappedHeight(const common::renderer::RectI& area, int margin) {
    return area.bottom - area.top - 2 * margin - 1;
}

}  // namespace

bool MakeValueMappingRange(double min, double max, ValueMappingRange* range) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(max - min))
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
        if (!std::isfinite(high - low))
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
    const int h = MappedHeight(area, margin);
    double x = h / (range.max - range.min) * (value - range.min) + margin + 1.5;
    // An infinite value (or a product overflowing) is clamped like any far value;
    // inf * 0 cannot occur because the span is never zero.
    if (std::isnan(x))
        return false;
    x = std::clamp(x, -kPixelLimit, kPixelLimit);
    *y = area.bottom - static_cast<int>(x);
    return true;
}

bool MapPixelToValue(const common::renderer::RectI& area, int margin, double min, double max, int y,
                     double* value) {
    ValueMappingRange range;
    const int h = MappedHeight(area, margin);
    if (h <= 0 || !MakeValueMappingRange(min, max, &range))
        return false;
    const int offset = y - margin - area.top;
    const double result = range.max - (range.max - range.min) / h * offset;
    if (!std::isfinite(result))
        return false;
    *value = result;
    return true;
}
