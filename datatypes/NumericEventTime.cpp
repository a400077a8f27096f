#include "datatypes/NumericEventTime.h"

#include <cmath>

bool FindNumericEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                          double nextValue, bool interpolate, std::int64_t* eventTime) {
    const double p = previousValue;
    const double v = value;
    if ((p < 0 && v >= 0) || (p >= 0 && v < 0)) {
        *eventTime = time;
        if (interpolate) {
            // v and p lie on both sides of zero, so the fraction is within [0, 1]
            // and the step back stays between the two samples.
            const double back = static_cast<double>(time - previousTime) * v / (v - p);
            if (std::isfinite(back))
                *eventTime = time - static_cast<std::int64_t>(back);
        }
        return true;
    }
    if ((v > p && v > nextValue) || (v < p && v < nextValue)) {
        *eventTime = time;
        return true;
    }
    return false;
}
