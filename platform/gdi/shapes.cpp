// Filled shapes with an outline: rectangles, ellipses, rounded rectangles and
// polygons. The pen is drawn inside the rectangle; the brush fills the rest.
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/raster.h"

#include <QPainterPath>

namespace platform::gdi {

namespace {

void Normalise(int& a, int& b) {
    if (a > b)
        std::swap(a, b);
}

// The pixels of spans rows from top, with the rows above and below, split
// into the ring that touches the outside (pen) and the inside (brush).
void FillSpans(QPainter& painter, int top, const std::vector<Span>& spans, const QBrush& brush) {
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (spans[i].end > spans[i].start)
            painter.fillRect(QRect(spans[i].start, top + static_cast<int>(i), spans[i].end - spans[i].start, 1),
                             brush);
}

// Draws a figure given by its spans: a one-pixel ring in the pen's colour
// (pixels with a four-neighbour outside), or with a wide pen the figure
// less the same figure inset by the width; the brush fills the inside.
void DrawRoundedFigure(Dc& dc, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    Normalise(left, right);
    Normalise(top, bottom);
    const Pen& pen = *dc.Values().pen;
    QBrush brush = QtBrush(*dc.Values().brush, dc.Values());
    QPainter& painter = dc.Painter();
    const QRect bounds(left, top, right - left, bottom - top);
    if (pen.Kind() == PS_NULL) {
        // With the null pen the filled area is one pixel smaller to the right and bottom.
        if (brush.style() != Qt::NoBrush)
            FillSpans(painter, top, RoundedSpans(left, top, right - 1, bottom - 1, cornerWidth, cornerHeight), brush);
        dc.Drawn(bounds);
        return;
    }
    std::vector<Span> outer = RoundedSpans(left, top, right, bottom, cornerWidth, cornerHeight);
    const QColor ink = QtColour(pen.colour);
    const bool solid = pen.Kind() == PS_SOLID || pen.Kind() == PS_INSIDEFRAME;
    if (!solid && !pen.Thin()) {
        // A wide dashed outline follows the figure's middle line.
        if (brush.style() != Qt::NoBrush)
            FillSpans(painter, top, outer, brush);
        double inset = pen.width / 2.0;
        QRectF middle(left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset);
        painter.setPen(WidePen(pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(middle, std::max(0.0, cornerWidth / 2.0 - inset),
                                std::max(0.0, cornerHeight / 2.0 - inset));
        dc.Drawn(bounds);
        return;
    }
    std::vector<Span> inner;
    const int w = std::max(pen.width, 1);
    if (w == 1) {
        // The inside of row i: covered by the rows above and below too, and
        // not at the row's ends.
        inner.resize(outer.size());
        for (std::size_t i = 0; i < outer.size(); ++i) {
            if (i == 0 || i + 1 == outer.size())
                continue;
            inner[i].start = std::max({outer[i].start + 1, outer[i - 1].start, outer[i + 1].start});
            inner[i].end = std::min({outer[i].end - 1, outer[i - 1].end, outer[i + 1].end});
        }
    } else {
        std::vector<Span> inset = RoundedSpans(left + w, top + w, right - w, bottom - w, cornerWidth - 2 * w,
                                               cornerHeight - 2 * w);
        inner.resize(outer.size());
        for (std::size_t i = 0; i < inset.size(); ++i)
            inner[i + static_cast<std::size_t>(w)] = inset[i];
    }
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const int y = top + static_cast<int>(i);
        Span o = outer[i], n = inner[i];
        if (n.end <= n.start) {
            if (o.end > o.start && solid)
                painter.fillRect(QRect(o.start, y, o.end - o.start, 1), ink);
            continue;
        }
        if (solid) {
            painter.fillRect(QRect(o.start, y, n.start - o.start, 1), ink);
            painter.fillRect(QRect(n.end, y, o.end - n.end, 1), ink);
        }
        if (brush.style() != Qt::NoBrush)
            painter.fillRect(QRect(n.start, y, n.end - n.start, 1), brush);
    }
    if (!solid) {
        // A thin dashed outline runs around the ring's pixels in order.
        std::vector<QPoint> ring;
        for (std::size_t i = 0; i < outer.size(); ++i)
            ring.emplace_back(outer[i].end - 1, top + static_cast<int>(i));
        for (std::size_t i = outer.size(); i-- > 0;)
            ring.emplace_back(outer[i].start, top + static_cast<int>(i));
        StrokePolyline(dc, pen, ring, true);
    }
    dc.Drawn(bounds);
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    Normalise(left, right);
    Normalise(top, bottom);
    const Pen& pen = *dc.Values().pen;
    if (pen.Thin() && pen.Kind() != PS_NULL && pen.Kind() != PS_SOLID && pen.Kind() != PS_INSIDEFRAME) {
        // A thin styled pen runs its pattern around the corners.
        QBrush brush = QtBrush(*dc.Values().brush, dc.Values());
        if (brush.style() != Qt::NoBrush && right - left > 2 && bottom - top > 2)
            dc.Painter().fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), brush);
        StrokePolyline(dc, pen,
                       {QPoint(left, top), QPoint(right - 1, top), QPoint(right - 1, bottom - 1),
                        QPoint(left, bottom - 1)},
                       true);
        return TRUE;
    }
    DrawRoundedFigure(dc, left, top, right, bottom, 0, 0);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    Normalise(left, right);
    Normalise(top, bottom);
    DrawRoundedFigure(dc, left, top, right, bottom, right - left, bottom - top);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    DrawRoundedFigure(dc, left, top, right, bottom, std::abs(width), std::abs(height));
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    Dc dc(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    const std::vector<QPoint> points = ToPoints(apt, cpt);
    const QPolygon polygon(QList<QPoint>(points.begin(), points.end()));
    QBrush brush = QtBrush(*dc.Values().brush, dc.Values());
    if (brush.style() != Qt::NoBrush) {
        // Pixels whose centres lie inside are filled.
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        path.setFillRule(dc.Values().fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        QPainter& painter = dc.Painter();
        painter.fillPath(path, brush);
        dc.Drawn(polygon.boundingRect());
    }
    StrokePolyline(dc, *dc.Values().pen, points, true);
    return TRUE;
}
