// The baseline of the drawing layer's polyline benchmark: the same points
// drawn by a plain QPainter on an image of the same size, with nothing of the
// layer in between (no clipping of our own, no segments, no GDI+ objects).
#pragma once

#include <cstddef>
#include <memory>

namespace platform::bench {

// A width x height 32-bit RGB image, filled white, and a curve drawn on it as
// one QPainter::drawPolyline with a solid 1-pixel pen.
class QPainterPolyline {
public:
    // count points (x, y) from xy, taken once: the drawing only draws them.
    QPainterPolyline(int width, int height, const float* xy, std::size_t count);
    ~QPainterPolyline();
    QPainterPolyline(const QPainterPolyline&) = delete;
    QPainterPolyline& operator=(const QPainterPolyline&) = delete;

    // Draws the whole curve, antialiased or in whole pixels.
    void Draw(bool antialiased);
    // The pixels that are no longer white.
    std::size_t CountInk() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace platform::bench
