// The mapping between a value and a pixel row of a signal's row, shared by the
// numeric plug-ins (value axis, cursor and reference lines, mouse positions)
// and the curve drawing state, so that axis and curve always agree.
//
// The row keeps margin empty pixels above and below the curve; min lands on
// row area.bottom - margin - 1 and max on row area.top + margin.
#pragma once

#include "foundation/renderer/RendererTypes.h"

// A value range that the mapping can divide by: both ends finite, min below
// max. The span max - min may exceed the doubles (ends near +-DBL_MAX): the
// mapping then works on halves of the values (ValueMappingScale).
struct ValueMappingRange {
    double min = 0.0;
    double max = 1.0;
};

// The range the mapping uses for min and max: false (and range untouched) when
// min or max is not finite (an infinite enumeration scale, NaN); an empty
// range (min equal to max) is widened to min - 0.5 .. min + 0.5, or to its
// neighbouring doubles, and refused at the largest ones.
bool MakeValueMappingRange(double min, double max, ValueMappingRange* range);

// What the mapping multiplies values by before it takes differences: 1, or
// 0.5 where the span exceeds the doubles. Halving is exact for all but the
// subnormal doubles, so a pixel comes out as it would with unbounded doubles.
double ValueMappingScale(const ValueMappingRange& range);

// The row of value inside area, limited to area.bottom -+ 30000 (and to the
// int range). False for a NaN value or a range that MakeValueMappingRange
// refuses; y is then untouched.
bool MapValueToPixel(const common::renderer::RectI& area, int margin, double min, double max,
                     double value, int* y);

// The value at row y: false when the area has no rows between its margins or
// the result is not finite; value is then untouched.
bool MapPixelToValue(const common::renderer::RectI& area, int margin, double min, double max, int y,
                     double* value);
