#include "datatypes/NumericEventTime.h"

#include <algorithm>
#include <cmath>

#include "foundation/Int64Limits.h"
#include "foundation/TimeUnits.h"

namespace {

// time - trunc(back), kept between the two samples' times: back lies between
// 0 and their distance, but the times may be anything a file holds.
std::int64_t StepBack(std::int64_t previousTime, std::int64_t time, double back) {
    const std::int64_t low = std::min(previousTime, time);
    const std::int64_t high = std::max(previousTime, time);
    std::int64_t at = 0;
    if (std::fabs(back) < kInt64RangeEnd && !__builtin_sub_overflow(time, static_cast<std::int64_t>(back), &at))
        return std::clamp(at, low, high);
    // A step beyond 64 bits: taken in doubles, which only such distant
    // times need, and brought back within the two times.
    const double far = static_cast<double>(time) - std::trunc(back);
    if (!(far > static_cast<double>(low)))
        return low;
    if (!(far < static_cast<double>(high)))
        return high;
    return static_cast<std::int64_t>(far);
}

}  // namespace

bool FindNumericEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                          double nextValue, bool interpolate, std::int64_t* eventTime) {
    const double p = previousValue;
    const double v = value;
    if ((p < 0 && v >= 0) || (p >= 0 && v < 0)) {
        *eventTime = time;
        if (interpolate) {
            // v and p lie on both sides of zero, so the fraction is within [0, 1]
            // and the step back stays between the two samples.
            const double back = TimeDistance(previousTime, time) * v / (v - p);
            if (std::isfinite(back))
                *eventTime = StepBack(previousTime, time, back);
        }
        return true;
    }
    if ((v > p && v > nextValue) || (v < p && v < nextValue)) {
        *eventTime = time;
        return true;
    }
    return false;
}
