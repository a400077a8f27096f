// GDI's own rasterising where its pixel rules differ from Qt's: one-pixel
// lines that leave out their end pixel (with dash patterns counted in
// pixels), the spans of ellipses and rounded rectangles, and the ternary
// raster operations on pixels.
#pragma once

#include "platform/gdi/internal/dcstate.h"

#include <functional>
#include <vector>

namespace platform::gdi {

// A dash pattern in pixels: on, off, on, ...; empty draws solid. The
// position runs on from one line of a polyline to the next.
struct DashState {
    std::vector<int> pattern;
    std::size_t index = 0;
    int left = 0;  // pixels left in the current entry

    explicit DashState(std::vector<int> p = {});
    // Whether the next pixel is on, and steps past it.
    bool Step();
};

// The dash pattern of a pen drawn one pixel wide, in pixels.
std::vector<int> ThinDashPattern(const Pen& pen);

std::vector<QPoint> ToPoints(const POINT* points, int count);

// Calls plot(x, y, on) for every pixel of the line from a to b, leaving out b.
void ThinLine(QPoint a, QPoint b, DashState& dash, const std::function<void(int, int, bool)>& plot);

// Draws a polyline with a pen: thin pens by GDI's rule (the end pixel of each
// line left out, gaps of cosmetic styles in the background colour when the
// background mode is opaque), wide ones with Qt's stroker and the pen's caps,
// joins and dash pattern. closed: back to the first point.
void StrokePolyline(Dc& dc, const Pen& pen, const std::vector<QPoint>& points, bool closed);
// The QPen of a wide pen.
QPen WidePen(const Pen& pen);

// Row spans [start, end) of a rectangle [l, r) x [t, b) with corners rounded
// by ellipses of cornerWidth x cornerHeight (the whole box: an ellipse).
struct Span {
    int start = 0;
    int end = 0;
};
std::vector<Span> RoundedSpans(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);

// The result of a ternary raster operation (the ROP's middle byte) on
// 0x00RRGGBB values of pattern, source and destination.
QRgb Rop3(BYTE rop, QRgb pattern, QRgb source, QRgb destination);
inline BYTE RopCode(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFF); }
inline bool RopUsesSource(BYTE r) { return ((r >> 2) ^ r) & 0x33; }
inline bool RopUsesPattern(BYTE r) { return ((r >> 4) ^ r) & 0x0F; }

// The colour of the brush at a pixel (context coordinates).
class PatternSource {
public:
    PatternSource(const Brush& brush, const DcValues& values);
    QRgb At(int x, int y) const;

private:
    QImage tile_;
    QRgb solid_ = 0;
    QPoint origin_;
};

// Runs op(x, y, destination) → new value over the pixels of the rectangle
// (context coordinates) inside the clip; destination and result are
// 0x00RRGGBB; the result gets the top byte the surface wants.
void ForEachPixel(Dc& dc, const QRect& logical, const std::function<QRgb(int, int, QRgb)>& op);

}  // namespace platform::gdi
