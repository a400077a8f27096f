// Polyline clips a stream of points against a rectangle and cuts the visible
// part into segments that a renderer draws. It keeps the running length of
// every step added, visible or not, so that each segment knows where along
// the line it begins and dash patterns run on across gaps.
#pragma once

#include <memory>
#include <vector>

#include "foundation/renderer/Segment.h"

namespace common::renderer {

class Polyline {
public:
    // Clips to left..right, top..bottom (edges included) and makes its segments
    // with factory. Made by Renderer::CreatePolyline with the current clip.
    Polyline(SegmentFactory factory, float left, float top, float right, float bottom);
    virtual ~Polyline();
    Polyline(const Polyline&) = delete;
    Polyline& operator=(const Polyline&) = delete;

    // Adds the next point; returns the running length (0 after the first
    // point). An infinite y is taken as -100000 or 100000.
    virtual double AddPoint(float x, float y);

    // steps + 1 points on the arc around (cx, cy) from startAngle to endAngle
    // (radians, counter-clockwise on the screen); none when steps < 0.
    void AddArc(float cx, float cy, float radius, float startAngle, float endAngle, int steps);

    // Cohen-Sutherland clipping of the step from (x1, y1) to (x2, y2) against
    // the rectangle: false when nothing of it is visible; otherwise the ends
    // are moved onto the rectangle where they lay outside, with their flags set.
    bool ClipLine(float& x1, float& y1, float& x2, float& y2, bool& startMoved, bool& endMoved) const;

    // The sum of the lengths of all steps added so far.
    double GetLength() const { return m_length; }

    // The segment that the next visible point extends, or null.
    Segment* GetOpenSegment() const { return m_open.get(); }
    // The open segment, if any, joins the finished ones; the next visible point
    // opens a new one.
    void CloseOpenSegment();
    // The closed segments waiting to be drawn.
    const std::vector<std::unique_ptr<Segment>>& GetFinishedSegments() const { return m_finished; }
    // Hands the finished segments to the renderer that draws them; none are
    // left behind.
    std::vector<std::unique_ptr<Segment>> TakeFinishedSegments();

private:
    int OutCode(float x, float y) const;

    SegmentFactory m_factory;
    float m_left;
    float m_top;
    float m_right;
    float m_bottom;
    std::vector<std::unique_ptr<Segment>> m_finished;
    std::unique_ptr<Segment> m_open;
    double m_length = 0;
    float m_lastX;
    float m_lastY;
};

}  // namespace common::renderer
