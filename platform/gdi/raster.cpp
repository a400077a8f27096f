// GDI's own rasterising: thin lines, rounded spans, raster operations.
#include "platform/gdi/internal/raster.h"

#include "platform/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {

namespace {

// Collects the pixels of a thin line into one-pixel-thick rectangles, so that
// a horizontal or vertical run becomes a single fill.
class RunCollector {
public:
    // Holds the painter by reference, so the painter must outlive the collector. With fillGaps,
    // off pixels are painted in the gap colour; otherwise they are left untouched.
    RunCollector(QPainter& painter, QColor ink, QColor gap, bool fillGaps)
        : painter_(painter), ink_(std::move(ink)), gap_(std::move(gap)), fillGaps_(fillGaps) {}
    // The last run has no following pixel to push it out, so it is painted here.
    ~RunCollector() { Flush(); }

    // Grows the open run when the pixel has the same on state and touches an end of it; otherwise
    // the run is painted and a new one starts at this pixel.
    void Plot(int x, int y, bool on) {
        if (!on && !fillGaps_) {
            Flush();
            return;
        }
        if (open_ && on == on_ && Extends(x, y))
            return;
        Flush();
        run_ = QRect(x, y, 1, 1);
        on_ = on;
        open_ = true;
    }

    void Flush() {
        if (open_)
            painter_.fillRect(run_, on_ ? ink_ : gap_);
        open_ = false;
    }

private:
    // A single pixel may grow either way, but the second pixel fixes the direction. After (5,2)
    // and (6,2) the run is horizontal, so (6,3) does not extend it and starts a new run.
    bool Extends(int x, int y) {
        bool single = run_.width() == 1 && run_.height() == 1;
        if (y == run_.top() && run_.height() == 1 && (single || run_.width() > 1)) {
            if (x == run_.right() + 1) {
                run_.setRight(x);
                return true;
            }
            if (x == run_.left() - 1) {
                run_.setLeft(x);
                return true;
            }
        }
        if (x == run_.left() && run_.width() == 1 && (single || run_.height() > 1)) {
            if (y == run_.bottom() + 1) {
                run_.setBottom(y);
                return true;
            }
            if (y == run_.top() - 1) {
                run_.setTop(y);
                return true;
            }
        }
        return false;
    }

    QPainter& painter_;
    QColor ink_, gap_;
    bool fillGaps_;
    QRect run_;
    bool on_ = true;
    bool open_ = false;
};

// The list must not be empty, since the first point seeds the box. StrokePolyline returns before
// this on an empty list.
QRect Bounds(const std::vector<QPoint>& points) {
    QRect bounds(points.front(), QSize(1, 1));
    for (const QPoint& p : points)
        bounds |= QRect(p, QSize(1, 1));
    return bounds;
}

}  // namespace

// Negative entries count as 0. A pattern whose entries are all 0 is cleared and so draws solid;
// kept, it would make the loop in Step run forever.
DashState::DashState(std::vector<int> p) : pattern(std::move(p)) {
    int total = 0;
    for (int& entry : pattern)
        total += entry = std::max(entry, 0);
    if (total == 0)
        pattern.clear();
    if (!pattern.empty())
        left = pattern[0];
}

// Consumes one pixel of the pattern and tells whether it is drawn. With {3, 3} the first three
// calls return true and the next three false. An empty pattern is solid.
bool DashState::Step() {
    if (pattern.empty())
        return true;
    // A loop rather than a single step, because entries of length 0 must be skipped; the
    // constructor ensures that some entry is above 0.
    while (left == 0) {
        index = (index + 1) % pattern.size();
        left = pattern[index];
    }
    --left;
    // Entries alternate on and off; an odd count swaps them on the next round.
    return index % 2 == 0;
}

// Dash and gap lengths in pixels, a dash first. An empty result means a solid line to DashState
// and to WidePen.
std::vector<int> ThinDashPattern(const Pen& pen) {
    switch (pen.Kind()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
        std::vector<int> pattern;
        // The cap keeps the cast positive and leaves room for DashState to add up the entries:
        // ExtCreatePen allows 16 at most, so even a doubled list stays far below the int limit.
        for (DWORD entry : pen.userStyle)
            pattern.push_back(static_cast<int>(std::min<DWORD>(entry, 1u << 20)));
        // An odd count runs twice, on and off swapped, before it repeats.
        if (pattern.size() % 2 == 1) {
            // {4, 2, 1} becomes {4, 2, 1, 4, 2, 1}: the second 4 sits at index 3, which Step
            // treats as a gap. It also gives setDashPattern the even count it needs.
            std::vector<int> twice = pattern;
            twice.insert(twice.end(), pattern.begin(), pattern.end());
            return twice;
        }
        return pattern;
    }
    default: return {};
    }
}

std::vector<QPoint> ToPoints(const POINT* points, int count) {
    std::vector<QPoint> out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.emplace_back(points[i].x, points[i].y);
    return out;
}

// Steps one pixel at a time along the longer axis and moves on the other when the error falls
// below 0. From (0,0) to (4,2) it plots (0,0), (1,0), (2,1) and (3,1). Leaving out the end pixel
// lets the next segment start there without plotting it twice or using up an extra dash step; a
// segment of no length plots nothing.
void ThinLine(QPoint a, QPoint b, DashState& dash, const std::function<void(int, int, bool)>& plot) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = std::abs(b.y() - y);
    const int sx = b.x() > x ? 1 : -1, sy = b.y() > y ? 1 : -1;
    if (dx >= dy) {
        int err = dx / 2;
        for (int i = 0; i < dx; ++i) {
            plot(x, y, dash.Step());
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    } else {
        int err = dy / 2;
        for (int i = 0; i < dy; ++i) {
            plot(x, y, dash.Step());
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

// Translates the pen's cap, join and user dashes for Qt. Only geometric PS_USERSTYLE pens get a
// dash pattern; other styles are drawn solid here.
QPen WidePen(const Pen& pen) {
    QPen q(QtColour(pen.colour), pen.width);
    switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
    default: q.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
    default: q.setJoinStyle(Qt::RoundJoin); break;
    }
    if (pen.Kind() == PS_USERSTYLE && pen.Geometric()) {
        std::vector<int> pixels = ThinDashPattern(pen);
        if (!pixels.empty()) {
            // Qt counts dashes in pen widths.
            QList<qreal> dashes;
            // With a pen 5 wide, an entry of 10 pixels becomes 2.0. An entry of 0 is raised to one
            // pixel.
            for (int entry : pixels)
                dashes.append(std::max(entry, 1) / static_cast<qreal>(pen.width));
            q.setDashPattern(dashes);
        }
    }
    return q;
}

namespace {

// A line of no length draws its round or square cap as a dot as wide as the
// pen, centred on the pixel; Qt's line drawing leaves it out.
void DrawCapDot(QPainter& painter, const QPen& pen, QPoint point) {
    // A width of 5 at x = 10 gives left = 8 and covers pixels 8 to 12. A flat cap adds nothing
    // beyond the line's end, so nothing is drawn for it.
    const int width = static_cast<int>(pen.widthF());
    if (pen.capStyle() == Qt::FlatCap || width < 1)
        return;
    const int left = point.x() - width / 2, top = point.y() - width / 2;
    if (pen.capStyle() != Qt::RoundCap) {
        painter.fillRect(QRect(left, top, width, width), pen.color());
        return;
    }
    // Corners as large as the square itself turn the spans into a full circle.
    const std::vector<Span> spans = RoundedSpans(left, top, left + width, top + width, width, width);
    for (std::size_t row = 0; row < spans.size(); ++row)
        if (spans[row].end > spans[row].start)
            painter.fillRect(QRect(spans[row].start, top + static_cast<int>(row), spans[row].end - spans[row].start, 1),
                             pen.color());
}

}  // namespace

// Thin pens are plotted pixel by pixel through ThinLine and RunCollector; wider ones go to Qt as
// one polyline, so that joins are drawn between segments. Either way the touched area is reported
// to the context at the end.
void StrokePolyline(Dc& dc, const Pen& pen, const std::vector<QPoint>& points, bool closed) {
    if (pen.Kind() == PS_NULL || points.empty())
        return;
    std::vector<QPoint> path = points;
    if (closed && path.size() > 1)
        path.push_back(points.front());
    QPainter& painter = dc.Painter();
    QRect bounds = Bounds(path);
    if (pen.Thin()) {
        std::vector<int> pattern = ThinDashPattern(pen);
        // Only cosmetic dashed lines in OPAQUE mode paint their gaps, in the background colour.
        bool fillGaps = !pen.Geometric() && !pattern.empty() && dc.Values().bkMode == OPAQUE;
        // One dash state serves the whole path, so the pattern runs on across the corners.
        DashState dash(std::move(pattern));
        RunCollector runs(painter, QtColour(pen.colour), QtColour(dc.Values().background), fillGaps);
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            ThinLine(path[i], path[i + 1], dash, [&](int x, int y, bool on) { runs.Plot(x, y, on); });
    } else {
        const QPen wide = WidePen(pen);
        // This also holds for a path of one point. A thin pen draws nothing in that case, as
        // ThinLine leaves out the end pixel.
        if (std::all_of(path.begin(), path.end(), [&](const QPoint& p) { return p == path.front(); })) {
            DrawCapDot(painter, wide, path.front());
        } else {
            painter.setPen(wide);
            painter.setBrush(Qt::NoBrush);
            QPolygon polygon(static_cast<int>(path.size()));
            for (std::size_t i = 0; i < path.size(); ++i)
                polygon.setPoint(static_cast<int>(i), path[i]);
            painter.drawPolyline(polygon);
        }
        // The stroke spreads to both sides of the points, so the reported area grows by the pen
        // width.
        bounds.adjust(-pen.width, -pen.width, pen.width, pen.width);
    }
    dc.Drawn(bounds);
}

// Gives one span per row, the first for top, with end exclusive; an empty rectangle gives none. A
// pixel belongs to the shape when its centre does. A 4 by 4 square at 0 with corners of 4 by 4
// gives 1 to 3 in the first row and 0 to 4 in the second.
std::vector<Span> RoundedSpans(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    std::vector<Span> spans;
    if (right <= left || bottom <= top)
        return spans;
    // The corner sizes are full ellipse diameters, so they are limited to the rectangle and halved
    // into radii.
    const double a = std::min(cornerWidth, right - left) / 2.0;
    const double b = std::min(cornerHeight, bottom - top) / 2.0;
    constexpr double kEpsilon = 1e-9;
    for (int y = top; y < bottom; ++y) {
        double centre = y + 0.5;
        double from = left, to = right;
        // Stays -1 on rows between the corners, which then keep the full width.
        double dy = -1;
        if (b > 0 && centre < top + b)
            dy = top + b - centre;
        else if (b > 0 && centre > bottom - b)
            dy = centre - (bottom - b);
        if (dy >= 0 && a > 0) {
            double f = dy / b;
            double half = a * std::sqrt(std::max(0.0, 1.0 - f * f));
            from = left + a - half;
            to = right - a + half;
        }
        Span s;
        // The epsilon keeps a pixel whose centre lies exactly on the edge inside despite rounding
        // errors.
        s.start = std::max(left, static_cast<int>(std::ceil(from - 0.5 - kEpsilon)));
        s.end = std::min(right, static_cast<int>(std::floor(to - 0.5 + kEpsilon)) + 1);
        // A row that meets no pixel centre becomes an empty span instead of being dropped, so the
        // index still matches the row.
        if (s.end < s.start)
            s.end = s.start;
        spans.push_back(s);
    }
    return spans;
}

// The code is a truth table: bit i gives the result for pattern bit i & 4, source bit i & 2 and
// destination bit i & 1. 0xCC has bits 2, 3, 6 and 7 set, just those with the source bit, so it
// yields s. All 32 bits are worked at once, and the top byte set by the inversions is cleared at
// the end.
QRgb Rop3(BYTE rop, QRgb p, QRgb s, QRgb d) {
    QRgb result = 0;
    for (int i = 0; i < 8; ++i) {
        if (rop & (1 << i))
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & 0x00FFFFFF;
}

PatternSource::PatternSource(const Brush& brush, const DcValues& values)
    : origin_(values.brushOrigin.x, values.brushOrigin.y) {
    QBrush q = QtBrush(brush, values);
    // A texture is converted to 32-bit pixels because At reads its rows as QRgb; any other brush
    // is reduced to its one colour.
    if (q.style() == Qt::TexturePattern)
        tile_ = q.textureImage().convertToFormat(QImage::Format_RGB32);
    else
        solid_ = q.color().rgb() & 0x00FFFFFF;
}

QRgb PatternSource::At(int x, int y) const {
    if (tile_.isNull())
        return solid_;
    int w = tile_.width(), h = tile_.height();
    // The % operator keeps the sign, so the width is added and the remainder taken again: 3 pixels
    // left of the origin in a tile 8 wide gives -3, then column 5.
    int tx = ((x - origin_.x()) % w + w) % w;
    int ty = ((y - origin_.y()) % h + h) % h;
    return reinterpret_cast<const QRgb*>(tile_.constScanLine(ty))[tx] & 0x00FFFFFF;
}

// Calls op with context coordinates and the old colour without its top byte, and stores the result
// with the context's own top byte. Pixels outside the clip are skipped.
void ForEachPixel(Dc& dc, const QRect& logical, const std::function<QRgb(int, int, QRgb)>& op) {
    QRegion area = dc.ClipInImage() & dc.ToImage(logical);
    QImage& image = dc.Image();
    // Cutting the area to the image keeps scanLine and the row index in range.
    area &= image.rect();
    const QRgb top = dc.TopByte();
    const QPoint origin = dc.Context().Origin();
    const bool flipped = dc.Flipped();
    const int height = image.height();
    for (const QRect& r : area) {
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(iy));
            // In a flipped image the rows run upwards: with a height of 100 and origin 0, image
            // row 99 is logical row 0.
            int ly = (flipped ? height - 1 - iy : iy) - origin.y();
            for (int ix = r.left(); ix <= r.right(); ++ix)
                row[ix] = (op(ix - origin.x(), ly, row[ix] & 0x00FFFFFF) & 0x00FFFFFF) | top;
        }
    }
    dc.Drawn(logical);
}

}  // namespace platform::gdi
