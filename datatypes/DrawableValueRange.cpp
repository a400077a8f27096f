#include "datatypes/DrawableValueRange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Half the largest double: two ends within it are at most DBL_MAX apart.
constexpr double kEndLimit = std::numeric_limits<double>::max() / 2;

}  // namespace

DrawableValueRange ToDrawableValueRange(double min, double max) {
    if (std::isnan(min))
        min = std::isnan(max) ? 0.0 : max;
    if (std::isnan(max))
        max = min;
    if (min > max)
        std::swap(min, max);
    min = std::clamp(min, -kEndLimit, kEndLimit);
    max = std::clamp(max, -kEndLimit, kEndLimit);
    if (min < max)
        return {min, max};
    return {min, std::max(min + 1.0, std::nextafter(min, std::numeric_limits<double>::infinity()))};
}
