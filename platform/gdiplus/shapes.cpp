// Lines, shapes and paths.
#include "platform/gdiplus/internal/gridshapes.h"
#include "platform/gdiplus/internal/objects.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <vector>

using namespace platform::gdiplus;

namespace {

Graphics* AsGraphics(GpGraphics* graphics) { return dynamic_cast<Graphics*>(graphics); }
Pen* AsPen(GpPen* pen) { return dynamic_cast<Pen*>(pen); }
Path* AsPath(GpPath* path) { return dynamic_cast<Path*>(path); }
bool IsBrush(const GpBrush* brush) {
    return dynamic_cast<const SolidFill*>(brush) || dynamic_cast<const LineGradient*>(brush) ||
           dynamic_cast<const PathGradient*>(brush);
}

QPolygonF Polygon(const GpPointF* points, INT count) {
    QPolygonF polygon;
    polygon.reserve(count);
    for (INT i = 0; i < count; ++i)
        polygon << QPointF(points[i].X, points[i].Y);
    return polygon;
}

// The start cap of a line of no length at centre: round caps a disc, square
// ones a square, both as wide as the pen (a pen of width 0 draws 1 pixel wide);
// flat caps nothing.
QPainterPath CapDot(const Pen& pen, QPointF centre) {
    QPainterPath dot;
    const qreal radius = (pen.width > 0 ? pen.width : 1) / 2.0;
    if (pen.startCap == LineCapRound || pen.startCap == LineCapTriangle)
        dot.addEllipse(centre, radius, radius);
    else if (pen.startCap == LineCapSquare)
        dot.addRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
    return dot;
}

// Strokes a figure as its outline filled at once: Qt draws thin pens with its
// faster line drawing, which leaves the corners of closed figures partly open
// and inks the joins of polylines less than their lines. Long figures come in
// runs, pieces one after the other whose dashes run on from one to the next:
// the outline of a whole curve of 10^6 points overflows the rasterizer's
// memory, which then renders it band by band, each band walking every edge
// again. A figure without length draws the pen's cap as a dot centred on its
// point.
GpStatus StrokeOutline(GpGraphics* graphics, GpPen* pen, const std::vector<QPainterPath>& runs) {
    Graphics* g = AsGraphics(graphics);
    Pen* p = AsPen(pen);
    if (!g || !p)
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    QPen qpen = p->ToQPen();
    // Round joins of a pen at most a pixel wide differ from bevelled ones by
    // less than a pixel's ink at a hairpin turn, and cost twice the time on
    // dense curves.
    if (qpen.widthF() <= 1)
        qpen.setJoinStyle(Qt::BevelJoin);
    // Qt strokes a pen of width 0 one unit wide and counts dashes in that unit.
    const qreal unit = qpen.widthF() > 0 ? qpen.widthF() : 1;
    QPainter& painter = g->Painter(true);
    qreal travelled = 0;
    for (const QPainterPath& run : runs) {
        if (run.isEmpty())
            continue;
        const QRectF bounds = run.boundingRect();
        if (bounds.width() == 0 && bounds.height() == 0) {
            if (runs.size() == 1)
                painter.fillPath(CapDot(*p, bounds.topLeft()), qpen.brush());
            continue;
        }
        QPainterPathStroker stroker(qpen);
        stroker.setDashOffset(qpen.dashOffset() + travelled / unit);
        painter.fillPath(stroker.createStroke(run), qpen.brush());
        travelled += run.length();
    }
    return Ok;
}

GpStatus StrokeOutline(GpGraphics* graphics, GpPen* pen, const QPainterPath& figure) {
    return StrokeOutline(graphics, pen, std::vector<QPainterPath>{figure});
}

// Fills with the brush what draw does.
template <class Draw>
GpStatus Fill(GpGraphics* graphics, GpBrush* brush, Draw draw) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !IsBrush(brush))
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    QPainter& painter = g->Painter(true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQBrush(brush));
    draw(painter);
    return Ok;
}

// Adds a figure of its own: the next arc or line starts a new one.
template <class Add>
GpStatus AddFigure(GpPath* path, Add add) {
    Path* p = AsPath(path);
    if (!p)
        return InvalidParameter;
    add(p->path);
    p->open = false;
    return Ok;
}

// The arc as Qt draws it: GDI+ angles run clockwise on the screen, Qt's
// counter-clockwise.
void ArcTo(QPainterPath& path, bool join, const QRectF& box, REAL start, REAL sweep) {
    if (!join)
        path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -sweep);
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    const GpPointF points[] = {{x1, y1}, {x2, y2}};
    return GdipDrawLines(graphics, pen, points, 2);
}

GpStatus WINGDIPAPI GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    if (!points || count < 2)
        return InvalidParameter;
    // Curves along the pixel grid need no path stroker.
    Graphics* g = AsGraphics(graphics);
    Pen* p = AsPen(pen);
    if (g && p && !g->busy && StrokeAxisPolyline(*g, *p, points, count))
        return Ok;
    // Runs share their end points; their outlines overlap only where one
    // ends and the next begins.
    std::vector<QPainterPath> runs;
    for (INT start = 0; start + 1 < count; start += kStrokeRunPoints - 1) {
        const INT end = std::min(count, start + kStrokeRunPoints);
        runs.emplace_back();
        runs.back().addPolygon(Polygon(points + start, end - start));
    }
    return StrokeOutline(graphics, pen, runs);
}

GpStatus WINGDIPAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    Graphics* g = AsGraphics(graphics);
    Pen* p = AsPen(pen);
    if (g && p && !g->busy && StrokeAxisRectangle(*g, *p, x, y, width, height))
        return Ok;
    QPainterPath outline;
    outline.addRect(QRectF(x, y, width, height));
    return StrokeOutline(graphics, pen, outline);
}

GpStatus WINGDIPAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    Graphics* g = AsGraphics(graphics);
    if (g && brush && !g->busy && FillGridRectangle(*g, *brush, x, y, width, height))
        return Ok;
    return Fill(graphics, brush, [&](QPainter& p) { p.drawRect(QRectF(x, y, width, height)); });
}

GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
    return GdipFillRectangle(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                             static_cast<REAL>(height));
}

GpStatus WINGDIPAPI GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    QPainterPath outline;
    outline.addEllipse(QRectF(x, y, width, height));
    return StrokeOutline(graphics, pen, outline);
}

GpStatus WINGDIPAPI GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return Fill(graphics, brush, [&](QPainter& p) { p.drawEllipse(QRectF(x, y, width, height)); });
}

GpStatus WINGDIPAPI GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    if (!points || count < 2)
        return InvalidParameter;
    QPainterPath outline;
    outline.addPolygon(Polygon(points, count));
    outline.closeSubpath();
    return StrokeOutline(graphics, pen, outline);
}

GpStatus WINGDIPAPI GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count,
                                    GpFillMode fillMode) {
    if (!points || count < 3)
        return InvalidParameter;
    const Qt::FillRule rule = fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill;
    return Fill(graphics, brush, [&](QPainter& p) { p.drawPolygon(Polygon(points, count), rule); });
}

GpStatus WINGDIPAPI GdipCreatePath(GpFillMode brushMode, GpPath** path) {
    if (!path)
        return InvalidParameter;
    auto* made = new Path;
    made->path.setFillRule(brushMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    *path = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeletePath(GpPath* path) {
    if (!AsPath(path))
        return InvalidParameter;
    delete path;
    return Ok;
}

GpStatus WINGDIPAPI GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                                   REAL sweepAngle) {
    Path* p = AsPath(path);
    if (!p || width <= 0 || height <= 0)
        return InvalidParameter;
    ArcTo(p->path, p->open, QRectF(x, y, width, height), startAngle, sweepAngle);
    p->open = true;
    return Ok;
}

GpStatus WINGDIPAPI GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
    GpPointF points[] = {{x1, y1}, {x2, y2}};
    return GdipAddPathLine2(path, points, 2);
}

GpStatus WINGDIPAPI GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count) {
    Path* p = AsPath(path);
    if (!p || !points || count < 1)
        return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        const QPointF point(points[i].X, points[i].Y);
        if (i == 0 && !p->open)
            p->path.moveTo(point);
        else
            p->path.lineTo(point);
    }
    p->open = true;
    return Ok;
}

GpStatus WINGDIPAPI GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    return AddFigure(path, [&](QPainterPath& p) { p.addRect(QRectF(x, y, width, height)); });
}

GpStatus WINGDIPAPI GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    return AddFigure(path, [&](QPainterPath& p) { p.addEllipse(QRectF(x, y, width, height)); });
}

GpStatus WINGDIPAPI GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count) {
    if (!points || count < 3)
        return InvalidParameter;
    return AddFigure(path, [&](QPainterPath& p) {
        p.addPolygon(Polygon(points, count));
        p.closeSubpath();
    });
}

GpStatus WINGDIPAPI GdipClosePathFigure(GpPath* path) {
    Path* p = AsPath(path);
    if (!p)
        return InvalidParameter;
    p->path.closeSubpath();
    p->open = false;
    return Ok;
}

GpStatus WINGDIPAPI GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    Path* p = AsPath(path);
    if (!p)
        return InvalidParameter;
    if (const auto* gradient = dynamic_cast<const PathGradient*>(brush)) {
        // The gradient is laid out over its own outline; the path clips it.
        return Fill(graphics, brush, [&](QPainter& painter) {
            painter.save();
            painter.setClipPath(p->path, Qt::IntersectClip);
            FillPathGradient(painter, *gradient);
            painter.restore();
        });
    }
    return Fill(graphics, brush, [&](QPainter& painter) { painter.drawPath(p->path); });
}

GpStatus WINGDIPAPI GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    Path* p = AsPath(path);
    if (!p)
        return InvalidParameter;
    return StrokeOutline(graphics, pen, p->path);
}

}  // namespace Gdiplus::DllExports
