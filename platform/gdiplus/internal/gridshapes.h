// Shapes along the pixel grid drawn without Qt's painting, pixel for pixel
// as it draws them: the one-pixel stroke of polylines and rectangle
// outlines, as the graph's curves and text boxes are (a few points per
// pixel column, handed over in short pieces), and fills of whole pixels.
#pragma once

#include "platform/gdiplus/internal/objects.h"

namespace platform::gdiplus {

// GdipDrawLines strokes long polylines in runs of this many points, each its
// own outline; one ends where the next begins.
constexpr INT kStrokeRunPoints = 256;

// Strokes the polyline as StrokeOutline does (Qt's stroke outline of the pen
// with bevelled joins, filled antialiased), pixel for pixel, when that
// stroke can be worked out exactly: a solid opaque pen one unit wide with
// round caps, every point on a pixel centre (the last may also lie a
// thousandth of a pixel past one after a step to the right, as a curve's line
// ends where its samples break off) and every step along an axis (steps of
// no length are passed over), an antialiased graphics that only
// moves its drawing and a premultiplied or opaque 32-bit target. False, with
// nothing drawn, when any of that does not hold.
//
// The stroke of such a polyline covers each pixel by a sum of pieces, in
// 256ths: half a pixel where a step begins or ends in it, all of it where a
// step passes through, an eighth for the bevel of a turn, and 99 for a
// round cap (the area of Qt's flattened half disc; 101 for the cap of a line
// ending a thousandth past a pixel); the pixel's coverage is
// that sum, at most 255, as Qt's rasterizer clamps overlapping parts of an
// outline. It is blended as Qt blends a solid colour with that coverage.
bool StrokeAxisPolyline(Graphics& graphics, const Pen& pen, const GpPointF* points, INT count);
// The same for the outline of a rectangle of whole pixels at least one wide
// and high, a closed figure: no caps, and a bevel at each corner.
bool StrokeAxisRectangle(Graphics& graphics, const Pen& pen, REAL x, REAL y, REAL width, REAL height);

// Fills a rectangle whose edges lie between pixels (after the offset of the
// pixel centres) with an opaque colour: every pixel it covers takes the
// colour, as Qt's antialiased fill gives it. False, with nothing drawn, for
// another brush, a rectangle across pixels, a graphics that does not
// antialias or flips, or an image of another kind than 32-bit.
bool FillGridRectangle(Graphics& graphics, const GpBrush& brush, REAL x, REAL y, REAL width, REAL height);

}  // namespace platform::gdiplus
