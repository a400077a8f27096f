// Shapes along the pixel grid drawn without Qt's painting (see gridshapes.h).
#include "platform/gdiplus/internal/gridshapes.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::gdiplus {

namespace {

// Pieces of the stroke, in 256ths of a pixel.
constexpr int kHalf = 128;   // a step's end in the pixel
constexpr int kWhole = 256;  // a step passes through
constexpr int kBevel = 32;   // the bevel outside a right-angled turn
constexpr int kCap = 99;     // a round cap: Qt's half disc of radius 1/2
// The round cap of a step to the right that ends a thousandth of a pixel past
// a pixel centre, as a curve's line ends where its samples break off.
constexpr int kNudgedCap = 101;
constexpr float kNudge = 0.001f;
constexpr float kNudgeTolerance = 0.0002f;
// Points further out are left to Qt (and no box of pixels grows too large).
constexpr float kLargestCoordinate = 1 << 20;
constexpr std::int64_t kLargestBox = std::int64_t{1} << 22;  // pixels

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// x * a / 255 for each of the four bytes, rounded as Qt's raster blending
// rounds.
std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// The points of [first, end) as whole pixels with repeats left out; false
// where one is not a whole pixel or a step leaves the axes. With nudged, the
// last point may also lie a thousandth of a pixel right of a pixel centre
// when the step to it goes right along a row; *nudged tells whether it did.
bool TakeRun(const GpPointF* first, const GpPointF* end, std::vector<Point>& run, bool* nudged = nullptr) {
    run.clear();
    if (nudged != nullptr)
        *nudged = false;
    for (const GpPointF* p = first; p != end; ++p) {
        if (!(std::abs(p->X) < kLargestCoordinate && std::abs(p->Y) < kLargestCoordinate) || p->Y != std::floor(p->Y))
            return false;
        const Point point{static_cast<int>(std::floor(p->X)), static_cast<int>(p->Y)};
        if (p->X != std::floor(p->X)) {
            const bool last = p + 1 == end;
            if (nudged == nullptr || !last || std::abs(p->X - std::floor(p->X) - kNudge) > kNudgeTolerance ||
                run.empty() || run.back().y != point.y || run.back().x >= point.x)
                return false;
            *nudged = true;
        }
        if (!run.empty()) {
            if (point == run.back())
                continue;
            if (point.x != run.back().x && point.y != run.back().y)
                return false;
        }
        run.push_back(point);
    }
    return true;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// What one run of distinct points covers, pixel by pixel, in a box around it.
class Coverage {
public:
    explicit Coverage(const std::vector<Point>& run) {
        int left = run.front().x, right = left, top = run.front().y, bottom = top;
        for (const Point& p : run) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        m_box = QRect(QPoint(left, top), QPoint(right, bottom));
    }

    const QRect& Box() const { return m_box; }
    // False when the box is too large to keep.
    bool Fits() const { return std::int64_t{m_box.width()} * m_box.height() <= kLargestBox; }

    // An open run ends in caps; a closed one also steps from its last point
    // back to its first and turns there.
    void Add(const std::vector<Point>& run, bool closed, std::vector<std::uint8_t>& cells, int endCap = kCap) {
        cells.assign(static_cast<std::size_t>(m_box.width()) * m_box.height(), 0);
        m_cells = cells.data();
        const std::size_t n = run.size();
        const auto at = [&](std::size_t i) { return run[i % n]; };
        const std::size_t steps = closed ? n : n - 1;
        for (std::size_t i = 0; i < steps; ++i)
            AddStep(at(i), at(i + 1));
        for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
            const Point before = at(i + n - 1), point = at(i), after = at(i + 1);
            const Point in{Sign(point.x - before.x), Sign(point.y - before.y)};
            const Point out{Sign(after.x - point.x), Sign(after.y - point.y)};
            if (in.x * out.x + in.y * out.y == 0)
                AddAt(point, kBevel);
        }
        if (!closed) {
            AddAt(run.front(), kCap);
            AddAt(run.back(), endCap);
        }
    }

    // The coverage of pixel (x, y) of the box, 0 to 255.
    int At(int x, int y) const { return m_cells[Index(x, y)]; }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y - m_box.top()) * m_box.width() + (x - m_box.left());
    }
    void AddAt(Point p, int amount) {
        std::uint8_t& cell = m_cells[Index(p.x, p.y)];
        cell = static_cast<std::uint8_t>(std::min(255, cell + amount));
    }
    // Half of each end pixel, all of those between.
    void AddStep(Point from, Point to) {
        const Point step{Sign(to.x - from.x), Sign(to.y - from.y)};
        AddAt(from, kHalf);
        AddAt(to, kHalf);
        for (Point p{from.x + step.x, from.y + step.y}; !(p == to); p = Point{p.x + step.x, p.y + step.y})
            AddAt(p, kWhole);
    }

    QRect m_box;
    std::uint8_t* m_cells = nullptr;
};

// Blends colour (opaque) into the pixels of image that the coverage
// reaches within visible (image coordinates); origin: the image pixel of
// the graphics' (0, 0).
void Blend(QImage& image, const QRegion& visible, QPoint origin, const Coverage& coverage, std::uint32_t colour) {
    const QRect box = coverage.Box().translated(origin);
    for (const QRect& area : visible) {
        const QRect part = area & box;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                const int c = coverage.At(x - origin.x(), y - origin.y());
                if (c == 0)
                    continue;
                if (c == 255) {
                    row[x] = colour;
                    continue;
                }
                const std::uint32_t source = ByteMul(colour, static_cast<std::uint32_t>(c));
                row[x] = source + ByteMul(row[x], 255 - (source >> 24));
            }
        }
    }
}

// Whether the graphics and the pen draw as the model above works them out.
bool Applies(const Graphics& graphics, const Pen& pen) {
    const bool smooth = graphics.smoothing == SmoothingModeAntiAlias ||
                        graphics.smoothing == SmoothingModeAntiAlias8x8 ||
                        graphics.smoothing == SmoothingModeHighQuality;
    const bool centresAtWhole = graphics.offset != PixelOffsetModeHalf && graphics.offset != PixelOffsetModeHighQuality;
    return smooth && centresAtWhole && graphics.flipHeight == 0 && pen.width == 1 && (pen.colour >> 24) == 0xFF &&
           pen.Pattern().empty();
}

// The image the graphics' painter draws on, when it keeps premultiplied or
// opaque 32-bit pixels, or with unpremultiplied ones too; null otherwise (the
// painter stays active and draws straight into its memory, as the caller
// then does).
QImage* TargetOf(Graphics& graphics, bool unpremultiplied = false) {
    auto* image = dynamic_cast<QImage*>(graphics.Painter(true).device());
    if (image == nullptr ||
        (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32 &&
         !(unpremultiplied && image->format() == QImage::Format_ARGB32)))
        return nullptr;
    return image;
}

// Strokes each run (of two or more points) into the graphics' target; the
// last one ends in lastCap.
bool Stroke(Graphics& graphics, const Pen& pen, const std::vector<std::vector<Point>>& runs, std::size_t used,
            bool closed, int lastCap = kCap) {
    QImage* target = TargetOf(graphics);
    if (target == nullptr)
        return false;
    const QPoint origin = graphics.context->Origin();
    const QRegion visible = graphics.Visible().translated(origin) & target->rect();
    thread_local std::vector<std::uint8_t> cells;
    for (std::size_t r = 0; r < used; ++r) {
        if (runs[r].size() < 2)
            continue;
        Coverage coverage(runs[r]);
        coverage.Add(runs[r], closed, cells, r + 1 == used ? lastCap : kCap);
        Blend(*target, visible, origin, coverage, pen.colour);
    }
    return true;
}

}  // namespace

bool StrokeAxisPolyline(Graphics& graphics, const Pen& pen, const GpPointF* points, INT count) {
    if (count < 2 || !Applies(graphics, pen) || pen.startCap != LineCapRound)
        return false;
    // Every run is checked before any is drawn: the caller draws them all
    // otherwise.
    thread_local std::vector<std::vector<Point>> runs;
    std::size_t used = 0;
    bool nudged = false;
    for (INT start = 0; start + 1 < count; start += kStrokeRunPoints - 1, ++used) {
        if (runs.size() <= used)
            runs.emplace_back();
        const INT end = std::min(count, start + kStrokeRunPoints);
        if (!TakeRun(points + start, points + end, runs[used], end == count ? &nudged : nullptr) ||
            !Coverage(runs[used]).Fits())
            return false;
    }
    // A polyline without length is drawn as a dot of its cap.
    if (std::all_of(runs.begin(), runs.begin() + used, [](const std::vector<Point>& run) { return run.size() < 2; }))
        return false;
    // A run without length draws nothing.
    return Stroke(graphics, pen, runs, used, false, nudged ? kNudgedCap : kCap);
}

bool StrokeAxisRectangle(Graphics& graphics, const Pen& pen, REAL x, REAL y, REAL width, REAL height) {
    if (!Applies(graphics, pen) || !(width >= 1 && height >= 1))
        return false;
    const GpPointF corners[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    thread_local std::vector<std::vector<Point>> rectangle(1);
    if (!TakeRun(std::begin(corners), std::end(corners), rectangle[0]) || rectangle[0].size() != 4 ||
        !Coverage(rectangle[0]).Fits())
        return false;
    return Stroke(graphics, pen, rectangle, 1, true);
}

bool FillGridRectangle(Graphics& graphics, const GpBrush& brush, REAL x, REAL y, REAL width, REAL height) {
    const auto* solid = dynamic_cast<const SolidFill*>(&brush);
    const bool smooth = graphics.smoothing == SmoothingModeAntiAlias ||
                        graphics.smoothing == SmoothingModeAntiAlias8x8 ||
                        graphics.smoothing == SmoothingModeHighQuality;
    const bool centresAtWhole = graphics.offset != PixelOffsetModeHalf && graphics.offset != PixelOffsetModeHighQuality;
    if (solid == nullptr || (solid->colour >> 24) != 0xFF || !smooth || !centresAtWhole || graphics.flipHeight != 0)
        return false;
    // Pixel centres lie on whole coordinates: the edges half a pixel before.
    const REAL left = x + 0.5f, top = y + 0.5f;
    if (!(width >= 1 && height >= 1 && std::abs(left) < kLargestCoordinate && std::abs(top) < kLargestCoordinate &&
          width < kLargestCoordinate && height < kLargestCoordinate) ||
        left != std::floor(left) || top != std::floor(top) || width != std::floor(width) ||
        height != std::floor(height))
        return false;
    QImage* target = TargetOf(graphics, true);
    if (target == nullptr)
        return false;
    const QPoint origin = graphics.context->Origin();
    const QRect box = QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                            static_cast<int>(height))
                          .translated(origin);
    const QRegion visible = graphics.Visible().translated(origin) & target->rect() & box;
    // Opaque: the same pixel whether the image premultiplies or not.
    const std::uint32_t colour = solid->colour;
    for (const QRect& area : visible) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(target->scanLine(y));
            std::fill(row + area.left(), row + area.right() + 1, colour);
        }
    }
    return true;
}

}  // namespace platform::gdiplus
