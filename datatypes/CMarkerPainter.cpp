/*
 * Turns a style number, two colours and a size into a small shape and draws it around a point. The
 * constructor settles the colour questions once: it picks the brush colour for the style, switches
 * outlined shapes to solid ones where the colours match, and chooses a key colour. Draw then works
 * from the stored style, size, pen and brush and changes none of them, so one painter can serve
 * many points.
 */
#include "datatypes/CMarkerPainter.h"

#include <algorithm>

using common::renderer::Color;
using common::renderer::Renderer;

namespace {

// The marker row plug-in hides entries by these numbers and saves the chosen one, so an existing
// shape must keep its number.
enum MarkerStyle : std::int32_t {
    kDiagonalCross = 1,
    kStar = 2,
    kUprightCross = 3,
    kVerticalBar = 4,
    kWhiteCircle = 5,
    kFilledCircle = 6,  // circle with the fill colour inside
    kDisc = 7,
    kWhiteSquare = 8,
    kFilledSquare = 9,  // square with the fill colour inside
    kSolidSquare = 10,
};

constexpr Color kWhite(0xFFFFFF);

// The line shapes fall into the default case too: Draw never uses their brush, but the colour
// still counts when the key colour is chosen.
Color BrushColorOf(std::int32_t style, Color markerColor, Color fillColor) {
    switch (style) {
    case kWhiteCircle:
    case kWhiteSquare:
        return kWhite;
    case kDisc:
    case kSolidSquare:
        return markerColor;
    default:
        return fillColor;
    }
}

// An outline whose inside has the outline's colour is drawn solid.
std::int32_t SolidIfInsideMatches(std::int32_t style, Color markerColor, Color brushColor) {
    if (!(markerColor == brushColor))
        return style;
    if (style == kWhiteCircle || style == kFilledCircle)
        return kDisc;
    if (style == kWhiteSquare || style == kFilledSquare)
        return kSolidSquare;
    return style;
}

// Of red, green and blue the one whose nearer distance to the two colours is
// largest; ties go to blue, then green.
Color KeyColorFor(Color markerColor, Color brushColor) {
    // Scoring by the smaller distance rules out a key that is far from one colour but close to the
    // other.
    const auto nearer = [&](Color key) {
        return std::min(ColorDistance(key, brushColor), ColorDistance(key, markerColor));
    };
    Color chosen(0xFF0000);
    for (const Color candidate : {Color(0x00FF00), Color(0x0000FF)})
        if (nearer(candidate) >= nearer(chosen))
            chosen = candidate;
    return chosen;
}

// The lines of the two crosses, half-size h.
void DrawDiagonalCross(Renderer* renderer, float x, float y, float h, common::renderer::Pen* pen) {
    renderer->DrawLine(x - h, y - h, x + h, y + h, pen);
    renderer->DrawLine(x + h, y - h, x - h, y + h, pen);
}

void DrawUprightCross(Renderer* renderer, float x, float y, float h, common::renderer::Pen* pen) {
    renderer->DrawLine(x + h, y, x - h, y, pen);
    renderer->DrawLine(x, y - h, x, y + h, pen);
}

}  // namespace

CMarkerPainter::CMarkerPainter(Renderer* renderer, Color markerColor, Color fillColor, std::int32_t style,
                               float size)
    : m_style(style), m_size(size) {
    m_pen.reset(renderer->CreatePen(markerColor, common::renderer::PenStyle::Solid, 1.0f));
    const Color brushColor = BrushColorOf(style, markerColor, fillColor);
    m_brush.reset(renderer->CreateBrush(brushColor));
    // The brush made above stays right for the solid shape, because both colours are equal
    // whenever the style changes here.
    m_style = SolidIfInsideMatches(style, markerColor, brushColor);
    m_keyColor = KeyColorFor(markerColor, brushColor);
}

CMarkerPainter::~CMarkerPainter() = default;

void CMarkerPainter::Draw(Renderer* renderer, float x, float y) const {
    // Written as a negated comparison so that a NaN size is turned away as well.
    if (!(m_size >= 1.0f))
        return;
    // Half-sizes of the shapes; never 0, so a size-1 marker still draws a dot.
    const float h = std::max((m_size - 1.0f) / 2.0f, 0.001f);
    // At size 9, h is 4 and t about 2.67; the star's diagonal arms are then 2.67 * 1.41 = 3.8
    // long, close to the upright ones.
    const float t = std::max((m_size - 1.0f) / 3.0f, 0.001f);
    common::renderer::Pen* pen = m_pen.get();
    common::renderer::Brush* brush = m_brush.get();
    switch (m_style) {
    case kDiagonalCross:
        DrawDiagonalCross(renderer, x, y, h, pen);
        break;
    case kStar:
        DrawDiagonalCross(renderer, x, y, t, pen);
        DrawUprightCross(renderer, x, y, h, pen);
        break;
    case kUprightCross:
        DrawUprightCross(renderer, x, y, h, pen);
        break;
    case kVerticalBar:
        renderer->DrawLine(x, y - h, x, y + h, pen);
        break;
    case kWhiteCircle:
    case kFilledCircle:
        // The fill goes first so that the outline covers its edge. At size 9 and x = 10 the
        // outline spans 6 to 15, the fill 6.5 to 14.5.
        renderer->FillEllipse(x - h + 0.5f, y - h + 0.5f, m_size - 1.0f, m_size - 1.0f, brush);
        renderer->DrawEllipse(x - h, y - h, m_size, m_size, pen);
        break;
    case kDisc:
        renderer->FillEllipse(x - h, y - h, m_size, m_size, brush);
        break;
    case kWhiteSquare:
    case kFilledSquare:
        renderer->DrawRect(x - h, y - h, m_size, m_size, pen);
        renderer->FillRect(x - h + 1.0f, y - h + 1.0f, m_size - 2.0f, m_size - 2.0f, brush);
        break;
    case kSolidSquare:
        renderer->FillRect(x - h, y - h, m_size, m_size, brush);
        break;
    default:  // the default style, no marker, or no style at all
        break;
    }
}

// Looks at the style after construction: a 6 whose two colours match has become 7 and gives false.
bool IsFilledMarkerStyle(const CMarkerPainter& painter) {
    return painter.GetStyle() == kFilledCircle || painter.GetStyle() == kFilledSquare;
}
