// Which samples the search for the next and previous event stops at: a sign
// change between the previous sample and this one, or a strict local extremum.
#pragma once

#include <cstdint>

// True when value (at time) is an event after previousValue (at previousTime)
// and before nextValue; *eventTime is then set. A zero crossing happens at
// time, or, with interpolate, where the straight line from the previous
// sample reaches zero (rounded toward time); elsewhere an extremum happens at
// time. NaN samples are neither crossings nor extrema.
bool FindNumericEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                          double nextValue, bool interpolate, std::int64_t* eventTime);
