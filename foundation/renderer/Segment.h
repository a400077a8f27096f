// Segment is one visible run of a polyline: the distance along the polyline
// at which it begins and its points, in the back-end's own form (rounded
// integer points for GDI, floats for GDI+).
#pragma once

namespace common::renderer {

class Segment {
public:
    explicit Segment(double startLength) : m_startLength(startLength) {}
    virtual ~Segment() = default;
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Appends a point under the back-end's rounding and repeat rules.
    virtual void AddPoint(float x, float y) = 0;

    // Pixels along the polyline, visible or not, before this run's first point;
    // dash patterns continue from it.
    double GetStartLength() const { return m_startLength; }

private:
    double m_startLength;
};

// Makes a back-end's segment that starts at the given length.
using SegmentFactory = Segment* (*)(double startLength);

}  // namespace common::renderer
