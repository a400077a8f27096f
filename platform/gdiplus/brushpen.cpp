// Pens and brushes.
#include "platform/gdiplus/internal/objects.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

using namespace platform::gdiplus;

namespace platform::gdiplus {

namespace {

// Keeps GDI+ pens and brushes as plain records and turns them into Qt's when something is drawn.
// The flat Gdip functions create, check, change and delete the records, and report bad arguments
// as InvalidParameter without touching the object. ToQPen and ToQBrush build a new QPen or QBrush
// from the current fields at each call, so a change shows in the next conversion. A path gradient
// does not go through QBrush: FillPathGradient paints it as a series of shrinking outlines
// coloured by ColourAt. Dash lengths and offsets are in pen widths, as in Qt.
std::vector<REAL> PresetDashes(DashStyle style) {
    switch (style) {
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

// Qt has no triangular cap, so a round one takes its place. Caps not listed here come out flat.
Qt::PenCapStyle QtCap(int cap) {
    switch (cap) {
    case LineCapSquare: return Qt::SquareCap;
    case LineCapRound:
    case LineCapTriangle: return Qt::RoundCap;
    default: return Qt::FlatCap;
    }
}

}  // namespace

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
QColor ToQColor(ARGB argb) { return QColor::fromRgba(argb); }

// An empty result means a solid line. The custom array survives a change to a preset style and is
// used again when the style goes back to custom.
std::vector<REAL> Pen::Pattern() const { return dashStyle == DashStyleCustom ? dashes : PresetDashes(dashStyle); }

QPen Pen::ToQPen() const {
    QPen pen(ToQColor(colour), width);
    // A QPen has one cap style for both ends of a line, and it is taken from the start cap.
    pen.setCapStyle(QtCap(startCap));
    switch (join) {
    case LineJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: pen.setJoinStyle(Qt::RoundJoin); break;
    default: pen.setJoinStyle(Qt::MiterJoin); break;
    }
    std::vector<REAL> pattern = Pattern();
    // A solid line leaves here with its line cap. Dashed lines go on, and the dash cap replaces it
    // at the end.
    if (pattern.empty())
        return pen;
    // Qt wants dash and gap in pairs. An odd pattern swaps the two roles on each repeat, so {3, 1,
    // 2} is written out as {3, 1, 2, 3, 1, 2}, which draws the same line.
    if (pattern.size() % 2 == 1) {
        std::vector<REAL> twice = pattern;
        twice.insert(twice.end(), pattern.begin(), pattern.end());
        pattern = twice;
    }
    // Qt's caps reach half a width beyond each dash; GDI+'s round and
    // triangle dash caps round the dash off within its length. Qt needs
    // every entry longer than 0: what a dash gains by that its gap gives
    // back, so that the period stays that of the pattern and a dash offset
    // computed from it lands where the pattern would.
    const bool capped = dashCap != DashCapFlat;
    constexpr qreal kShortest = 0.001;
    QList<qreal> qtPattern;
    qreal gained = 0;
    // Even entries are dashes and odd ones gaps. With round caps {3, 1} becomes {2, 2}, still 4
    // long. {1, 1} would give a dash of 0, so it is raised to 0.001 and its gap drops from 2 to
    // 1.999, which keeps the period at 2.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        qreal length = std::max<qreal>(pattern[i], 0.0);
        if (capped)
            length = i % 2 == 0 ? length - 1.0 : length + 1.0;
        length -= gained;
        gained = std::max(kShortest - length, 0.0);
        qtPattern.append(length + gained);
    }
    // What the last gap could not give back is taken from the first dash, the entry that follows
    // it in the next repeat. With flat caps {1, 0.0005} becomes {0.9995, 0.001}, still 1.0005
    // long.
    if (gained > 0)
        qtPattern.front() = std::max(qtPattern.front() - gained, kShortest);
    pen.setDashPattern(qtPattern);
    // Each dash lost half a width at both ends, so its body has to start half a width later. A
    // dash of 3 then runs from 0.5 to 2.5, and its caps fill it out to 0 and 3.
    pen.setDashOffset(dashOffset - (capped ? 0.5 : 0.0));
    pen.setCapStyle(capped ? Qt::RoundCap : Qt::FlatCap);
    return pen;
}

// Position 0 is the outline and 1 the focus. The stops must be in ascending order, since the first
// one at or beyond the position ends the search.
ARGB PathGradient::ColourAt(REAL position) const {
    if (blend.empty())
        return 0;
    if (position <= blend.front().first)
        return blend.front().second;
    for (std::size_t i = 1; i < blend.size(); ++i) {
        const REAL to = blend[i].first, from = blend[i - 1].first;
        const ARGB high = blend[i].second, low = blend[i - 1].second;
        if (position > to)
            continue;
        // The test guards the division when two stops share a position. Such a pair makes a hard
        // edge: the shared position itself takes the earlier stop's colour, and anything beyond it
        // starts from the later one's.
        const REAL t = to > from ? (position - from) / (to - from) : 1;
        auto mix = [&](int shift) {
            // The channels are signed ints so that b - a can be negative when a channel falls.
            // From 0 to 255 at t = 0.5 gives 127.5, rounded to 128.
            const int a = static_cast<int>((low >> shift) & 0xFF), b = static_cast<int>((high >> shift) & 0xFF);
            return static_cast<ARGB>(std::lround(a + (b - a) * t)) << shift;
        };
        return mix(24) | mix(16) | mix(8) | mix(0);
    }
    return blend.back().second;
}

void FillPathGradient(QPainter& painter, const PathGradient& gradient) {
    const QRectF bounds = gradient.outline.boundingRect();
    // One ring per device pixel of the longer half-size.
    const double scale = std::max(std::abs(painter.worldTransform().m11()), std::abs(painter.worldTransform().m22()));
    // An outline 100 by 40 at scale 2 gets 100 * 2 / 2 = 100 rings. The lower limit prevents a
    // division by zero in u, and the upper one bounds the work for huge shapes.
    const int rings = std::clamp(static_cast<int>(std::max(bounds.width(), bounds.height()) * scale / 2), 1, 4096);
    const QPointF centre(gradient.centre.X, gradient.centre.Y);
    painter.save();
    // A shrunken copy can reach outside the outline when the shape is concave or the centre lies
    // off to one side, and the clip cuts that away.
    painter.setClipPath(gradient.outline, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    const QPainter::CompositionMode mode = painter.compositionMode();
    // Runs from the outside in, so that each smaller shape covers the middle of the one before.
    // Both ends are included, which makes rings + 1 drawings.
    for (int i = 0; i <= rings; ++i) {
        // u: 1 at the outline, 0 at the focus outline.
        const double u = 1.0 - static_cast<double>(i) / rings;
        // Runs from full size at u = 1 to the focus scale at u = 0: a focusX of 0.2 gives 0.2 +
        // 0.8 * 0.5 = 0.6 halfway.
        const double sx = gradient.focusX + (1 - gradient.focusX) * u, sy = gradient.focusY + (1 - gradient.focusY) * u;
        QTransform towards;
        // QTransform applies the last call first: a point is moved so that the centre is the
        // origin, scaled, and moved back. The centre therefore stays in place in each ring.
        towards.translate(centre.x(), centre.y());
        towards.scale(sx, sy);
        towards.translate(-centre.x(), -centre.y());
        // Each ring replaces what the wider one left inside it, so that only
        // the outermost draws over what was there before.
        painter.setCompositionMode(i == 0 ? mode : QPainter::CompositionMode_Source);
        painter.setBrush(ToQColor(gradient.ColourAt(static_cast<REAL>(1.0 - u))));
        painter.drawPath(towards.map(gradient.outline));
    }
    painter.restore();
}

// Null, or a brush that is neither solid nor a line gradient, gives an empty QBrush, which fills
// nothing. Path gradients fall in that group and have to be sent to FillPathGradient instead.
QBrush ToQBrush(const GpBrush* brush) {
    if (auto* solid = dynamic_cast<const SolidFill*>(brush))
        return QBrush(ToQColor(solid->colour));
    if (auto* line = dynamic_cast<const LineGradient*>(brush)) {
        QLinearGradient gradient(QPointF(line->from.X, line->from.Y), QPointF(line->to.X, line->to.Y));
        gradient.setColorAt(0, ToQColor(line->fromColour));
        gradient.setColorAt(1, ToQColor(line->toColour));
        switch (line->wrap) {
        case WrapModeClamp: gradient.setSpread(QGradient::PadSpread); break;
        case WrapModeTile: gradient.setSpread(QGradient::RepeatSpread); break;
        // The wrap modes that flip a tile all become reflection, because a line gradient varies
        // along one direction only.
        default: gradient.setSpread(QGradient::ReflectSpread); break;
        }
        return QBrush(gradient);
    }
    return QBrush();
}

}  // namespace platform::gdiplus

namespace {

// Null when the pen is null or of another type, so one test of the result covers both in the
// functions below.
Pen* AsPen(GpPen* pen) { return dynamic_cast<Pen*>(pen); }

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** polyGradient) {
    const auto* outline = dynamic_cast<const Path*>(path);
    if (!outline || !polyGradient)
        return InvalidParameter;
    auto* made = new PathGradient;
    // The outline is copied, so the path may be changed or deleted afterwards. The centre starts
    // in the middle of the path's bounding box.
    made->outline = outline->path;
    const QPointF centre = outline->path.boundingRect().center();
    made->centre = PointF{static_cast<REAL>(centre.x()), static_cast<REAL>(centre.y())};
    made->blend = {{0, 0xFFFFFFFF}, {1, 0xFFFFFFFF}};  // GDI+'s white surround and centre
    *polyGradient = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point) {
    auto* gradient = dynamic_cast<PathGradient*>(brush);
    if (!gradient || !point)
        return InvalidParameter;
    gradient->centre = *point;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL xScale, REAL yScale) {
    auto* gradient = dynamic_cast<PathGradient*>(brush);
    if (!gradient)
        return InvalidParameter;
    // 0 shrinks the focus to a point on that axis and 1 keeps it as wide as the outline. Values
    // outside are pulled into this range, not refused.
    gradient->focusX = std::clamp<REAL>(xScale, 0, 1);
    gradient->focusY = std::clamp<REAL>(yScale, 0, 1);
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* blend, const REAL* positions,
                                                   INT count) {
    auto* gradient = dynamic_cast<PathGradient*>(brush);
    // The stops have to begin at exactly 0 and end at exactly 1, so that ColourAt finds a pair for
    // each position between. Equal neighbours pass the check below, falling ones do not. All of
    // this comes before the clear, so a refused call leaves the old blend whole.
    if (!gradient || !blend || !positions || count < 2 || positions[0] != 0 || positions[count - 1] != 1)
        return InvalidParameter;
    for (INT i = 1; i < count; ++i)
        if (positions[i] < positions[i - 1])
            return InvalidParameter;
    gradient->blend.clear();
    for (INT i = 0; i < count; ++i)
        gradient->blend.emplace_back(positions[i], blend[i]);
    return Ok;
}

GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    // The unit is checked but not stored: world and pixel pens are treated alike. A width of 0 is
    // accepted, and Qt draws such a pen one pixel wide at any scale.
    if (!pen || width < 0 || (unit != UnitWorld && unit != UnitPixel))
        return InvalidParameter;
    auto* made = new Pen;
    made->colour = color;
    made->width = width;
    *pen = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen) {
    if (!AsPen(pen))
        return InvalidParameter;
    delete pen;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenWidth(GpPen* pen, REAL* width) {
    Pen* p = AsPen(pen);
    if (!p || !width)
        return InvalidParameter;
    *width = p->width;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenColor(GpPen* pen, ARGB* argb) {
    Pen* p = AsPen(pen);
    if (!p || !argb)
        return InvalidParameter;
    *argb = p->colour;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenFillType(GpPen* pen, GpPenType* type) {
    if (!AsPen(pen) || !type)
        return InvalidParameter;
    *type = PenTypeSolidColor;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenDashStyle(GpPen* pen, GpDashStyle dashstyle) {
    Pen* p = AsPen(pen);
    // Choosing the custom style here brings back the array last given to GdipSetPenDashArray.
    if (!p || dashstyle < DashStyleSolid || dashstyle > DashStyleCustom)
        return InvalidParameter;
    p->dashStyle = dashstyle;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenDashStyle(GpPen* pen, GpDashStyle* dashstyle) {
    Pen* p = AsPen(pen);
    if (!p || !dashstyle)
        return InvalidParameter;
    *dashstyle = p->dashStyle;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenDashArray(GpPen* pen, const REAL* dash, INT count) {
    Pen* p = AsPen(pen);
    if (!p || !dash || count <= 0)
        return InvalidParameter;
    // The whole array is checked before anything is stored, so a bad entry leaves the earlier
    // pattern and style in force.
    for (INT i = 0; i < count; ++i)
        if (dash[i] <= 0)
            return InvalidParameter;
    p->dashes.assign(dash, dash + count);
    p->dashStyle = DashStyleCustom;
    return Ok;
}

// Counts the pattern as it was set, before ToQPen doubles an odd one: 3 entries answer 3. A preset
// dash-dot answers 4 and a solid pen 0.
GpStatus WINGDIPAPI GdipGetPenDashCount(GpPen* pen, INT* count) {
    Pen* p = AsPen(pen);
    if (!p || !count)
        return InvalidParameter;
    *count = static_cast<INT>(p->Pattern().size());
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenDashArray(GpPen* pen, REAL* dash, INT count) {
    Pen* p = AsPen(pen);
    if (!p || !dash)
        return InvalidParameter;
    std::vector<REAL> pattern = p->Pattern();
    // A solid pen has no array to give and fails here. A larger buffer is accepted, and the
    // entries beyond the pattern stay untouched.
    if (pattern.empty() || count < static_cast<INT>(pattern.size()))
        return InvalidParameter;
    std::copy(pattern.begin(), pattern.end(), dash);
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenDashOffset(GpPen* pen, REAL offset) {
    Pen* p = AsPen(pen);
    if (!p)
        return InvalidParameter;
    p->dashOffset = offset;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPenDashOffset(GpPen* pen, REAL* offset) {
    Pen* p = AsPen(pen);
    if (!p || !offset)
        return InvalidParameter;
    *offset = p->dashOffset;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenDashCap197819(GpPen* pen, GpDashCap dashCap) {
    Pen* p = AsPen(pen);
    if (!p || (dashCap != DashCapFlat && dashCap != DashCapRound && dashCap != DashCapTriangle))
        return InvalidParameter;
    // Round and triangle caps are kept apart here, but ToQPen draws both as round.
    p->dashCap = dashCap;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenLineJoin(GpPen* pen, GpLineJoin lineJoin) {
    Pen* p = AsPen(pen);
    // The clipped miter is accepted and drawn as a plain miter by ToQPen.
    if (!p || lineJoin < LineJoinMiter || lineJoin > LineJoinMiterClipped)
        return InvalidParameter;
    p->join = lineJoin;
    return Ok;
}

// The value is not checked against a range, since QtCap maps what it does not know to a flat cap.
GpStatus WINGDIPAPI GdipSetPenStartCap(GpPen* pen, GpLineCap startCap) {
    Pen* p = AsPen(pen);
    if (!p)
        return InvalidParameter;
    p->startCap = startCap;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPenEndCap(GpPen* pen, GpLineCap endCap) {
    Pen* p = AsPen(pen);
    if (!p)
        return InvalidParameter;
    p->endCap = endCap;
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush)
        return InvalidParameter;
    auto* made = new SolidFill;
    made->colour = color;
    *brush = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2,
                                        GpWrapMode wrapMode, GpLineGradient** lineGradient) {
    if (!point1 || !point2 || !lineGradient || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return InvalidParameter;
    // Compares exactly, so even a very short gradient is accepted as long as its two ends differ.
    if (point1->X == point2->X && point1->Y == point2->Y)
        return OutOfMemory;  // as GDI+ answers a gradient without length
    auto* made = new LineGradient;
    made->from = *point1;
    made->to = *point2;
    made->fromColour = color1;
    made->toColour = color2;
    made->wrap = wrapMode;
    *lineGradient = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush) {
    // A new kind of brush has to be added to this test, or it could be created but not deleted.
    if (!dynamic_cast<SolidFill*>(brush) && !dynamic_cast<LineGradient*>(brush) && !dynamic_cast<PathGradient*>(brush))
        return InvalidParameter;
    delete brush;
    return Ok;
}

}  // namespace Gdiplus::DllExports
