// DrawableValueRange is the stretch of values that a signal's row shows from
// bottom to top, in a form that every value/pixel mapping can divide by: both
// ends finite, min below max, and max - min finite. The plug-ins' value/pixel
// mapping and the value axes take their range through ValueMapping instead;
// the drawing states' row mapping falls back to ToDrawableValueRange only for
// a range that ValueMapping refuses, so a curve is drawn however odd the range.
#pragma once

struct DrawableValueRange {
    double min = 0.0;
    double max = 1.0;
};

// Ranges come from the "Min" and "Max" properties, from enumeration types
// (0 to 0 without entries; infinite with a scale factor of inf or a huge one)
// and from the axes' zoom and move. The rules, in order:
// - a NaN end takes the other end's value (both NaN: 0);
// - an upside-down range is turned round;
// - infinite or huge ends are limited to +-DBL_MAX / 2, so that the span stays
//   finite;
// - an empty range (min equal to max) gets a unit span above min, as the
//   "Min" and "Max" properties do; where min is too large for min + 1 to
//   differ from it, the next double above min.
DrawableValueRange ToDrawableValueRange(double min, double max);
