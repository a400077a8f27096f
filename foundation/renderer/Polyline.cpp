/*
 * Turns a run of points into segments clipped to a rectangle. AddPoint clips the line from the
 * previous point, opens a segment through the factory where the line is inside and closes it where
 * the line leaves. The length counts hidden parts too, so each segment learns how far along the
 * whole line it starts.
 */
#include "foundation/renderer/Polyline.h"

#include <cmath>
#include <limits>
#include <utility>

namespace common::renderer {

namespace {

// Where an infinite value is drawn: far enough outside any target to be clipped.
constexpr float kInfinityStandIn = 100000.0f;

enum OutCodeBit : int { kLeftOf = 1, kRightOf = 2, kBelow = 4, kAbove = 8 };

double Distance(float x0, float y0, float x1, float y1) {
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Polyline::Polyline(SegmentFactory factory, float left, float top, float right, float bottom)
    : m_factory(factory),
      m_left(left),
      m_top(top),
      m_right(right),
      m_bottom(bottom),
      m_lastX(std::numeric_limits<float>::quiet_NaN()),
      m_lastY(std::numeric_limits<float>::quiet_NaN()) {}

Polyline::~Polyline() = default;

double Polyline::AddPoint(float x, float y) {
    if (std::isinf(y))
        y = y < 0 ? -kInfinityStandIn : kInfinityStandIn;
    // NaN marks that there is no previous point yet, so the first point only sets the start.
    if (std::isnan(m_lastX)) {
        m_lastX = x;
        m_lastY = y;
        return 0;
    }
    const float x0 = m_lastX;
    const float y0 = m_lastY;
    float ax = x0, ay = y0, bx = x, by = y;
    bool startMoved = false, endMoved = false;
    if (ClipLine(ax, ay, bx, by, startMoved, endMoved)) {
        if (!m_open) {
            // With the left edge at 0, a line from (-50, 10) to (50, 10) enters at (0, 10), so 50
            // is added to the start.
            double start = m_length;
            if (startMoved)
                start += Distance(x0, y0, ax, ay);
            m_open.reset(m_factory(start));
            m_open->AddPoint(ax, ay);
        }
        m_open->AddPoint(bx, by);
        if (endMoved)
            CloseOpenSegment();  // the line leaves the rectangle here
    } else {
        CloseOpenSegment();
    }
    m_length += Distance(x0, y0, x, y);
    m_lastX = x;
    m_lastY = y;
    return m_length;
}

void Polyline::AddArc(float cx, float cy, float radius, float startAngle, float endAngle, int steps) {
    if (steps < 0)
        return;
    const float step = steps > 0 ? (endAngle - startAngle) / steps : 0.0f;
    float angle = startAngle;
    for (int i = 0; i <= steps; ++i) {
        // The sine is subtracted because y grows downwards, so growing angles turn anticlockwise
        // on screen. Both ends are included: steps = 4 adds five points.
        AddPoint(cx + std::cos(angle) * radius, cy - std::sin(angle) * radius);
        angle += step;
    }
}

int Polyline::OutCode(float x, float y) const {
    int code = 0;
    if (x < m_left)
        code |= kLeftOf;
    else if (x > m_right)
        code |= kRightOf;
    if (y < m_top)
        code |= kAbove;
    else if (y > m_bottom)
        code |= kBelow;
    return code;
}

bool Polyline::ClipLine(float& x1, float& y1, float& x2, float& y2, bool& startMoved, bool& endMoved) const {
    startMoved = false;
    endMoved = false;
    int code1 = OutCode(x1, y1);
    int code2 = OutCode(x2, y2);
    while (code1 != 0 || code2 != 0) {
        // Both ends lie beyond the same edge, so no part of the line can be inside.
        if (code1 & code2)
            return false;
        // The larger code is not zero here, so the chosen end is always outside.
        const bool moveStart = code1 >= code2;
        const int code = moveStart ? code1 : code2;
        float x, y;
        if (code & (kAbove | kBelow)) {
            y = (code & kAbove) ? m_top : m_bottom;
            // The other end is not beyond this same edge, so y1 and y2 differ and the division is
            // defined; the same holds for x below.
            x = (y - y1) * (x2 - x1) / (y2 - y1) + x1;
        } else {
            x = (code & kRightOf) ? m_right : m_left;
            y = (x - x1) * (y2 - y1) / (x2 - x1) + y1;
        }
        if (moveStart) {
            x1 = x;
            y1 = y;
            startMoved = true;
            code1 = OutCode(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            endMoved = true;
            code2 = OutCode(x2, y2);
        }
    }
    return true;
}

void Polyline::CloseOpenSegment() {
    if (m_open)
        m_finished.push_back(std::move(m_open));
}

std::vector<std::unique_ptr<Segment>> Polyline::TakeFinishedSegments() {
    // The list is left empty, and a segment still open is not included.
    return std::exchange(m_finished, {});
}

}  // namespace common::renderer
