/*
 * Wraps GDI+ flat-API objects so that a constructor creates the native handle and the destructor
 * deletes it. Failures do not throw: pens and fonts run their creating calls through m_status, and
 * a handle that was not created stays null, which the destructors test for. Segments need no GDI+
 * object; they collect float points for the renderer to draw.
 */
#include "foundation/renderer/GdiPlusResources.h"

#include <iterator>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace common::renderer {

namespace {

// Pens keep a pointer into these tables rather than a copy, so the tables must outlive them, as
// namespace constants do.
constexpr float kDash[] = {5, 4};
constexpr float kDot[] = {1, 2};
constexpr float kDashDot[] = {5, 2, 1, 2};

}  // namespace

GdiPlusPen::GdiPlusPen(Color color, PenStyle style, float width) {
    ARGB argb = color.ToArgb();
    // An alpha of 0 is what makes this pen invisible; the width of 0 alone would not, as GDI+
    // still draws such a pen as a thin line.
    if (style == PenStyle::None) {
        width = 0;
        argb = 0;
    }
    m_status(GdipCreatePen1(argb, width, UnitWorld, &m_pen));
    switch (style) {
    case PenStyle::None:
    case PenStyle::Solid:
        m_status(GdipSetPenDashStyle(m_pen, DashStyleSolid));
        break;
    case PenStyle::Dash:
        m_dashes = kDash;
        m_dashCount = static_cast<int>(std::size(kDash));
        break;
    case PenStyle::Dot:
        m_dashes = kDot;
        m_dashCount = static_cast<int>(std::size(kDot));
        break;
    case PenStyle::DashDot:
        m_dashes = kDashDot;
        m_dashCount = static_cast<int>(std::size(kDashDot));
        break;
    default:
        break;  // GDI+'s own solid line
    }
    // Setting an array also switches GDI+ to its custom dash style. The period is the sum of the
    // entries: DashDot gives 5 + 2 + 1 + 2 = 10, Dash 9 and Dot 3. Without an array it keeps its
    // initial 1.
    if (m_dashes) {
        m_status(GdipSetPenDashArray(m_pen, m_dashes, m_dashCount));
        m_period = 0;
        for (int i = 0; i < m_dashCount; ++i)
            m_period += m_dashes[i];
    }
    m_status(GdipSetPenDashCap197819(m_pen, DashCapRound));
    m_status(GdipSetPenLineJoin(m_pen, LineJoinRound));
    m_status(GdipSetPenStartCap(m_pen, LineCapRound));
    m_status(GdipSetPenEndCap(m_pen, LineCapRound));
}

GdiPlusPen::~GdiPlusPen() {
    if (m_pen)
        GdipDeletePen(m_pen);
}

float GdiPlusPen::GetWidth() {
    REAL width = 0;
    m_status(GdipGetPenWidth(m_pen, &width));
    return width;
}

GdiPlusBrush::GdiPlusBrush(Color color) : m_color(color) {
    GdipCreateSolidFill(color.ToArgb(), &m_brush);
    GdipCreatePen1(color.ToArgb(), 1.0f, UnitWorld, &m_outline);
}

GdiPlusBrush::~GdiPlusBrush() {
    if (m_brush)
        GdipDeleteBrush(m_brush);
    if (m_outline)
        GdipDeletePen(m_outline);
}

GdiPlusFont::GdiPlusFont(HDC dc, HFONT font) {
    LOGFONTW logFont{};
    // GetObjectW returns the number of bytes it stored, so anything but the full structure size
    // means the logical font was not read.
    if (font && GetObjectW(font, sizeof(logFont), &logFont) == sizeof(logFont))
        m_status(GdipCreateFontFromLogfontW(dc, &logFont, &m_font));
    else
        m_status(GdipCreateFontFromDC(dc, &m_font));
}

GdiPlusFont::GdiPlusFont(HDC dc, const LOGFONTW& logFont) {
    m_status(GdipCreateFontFromLogfontW(dc, &logFont, &m_font));
}

GdiPlusFont::~GdiPlusFont() {
    if (m_font)
        GdipDeleteFont(m_font);
}

Segment* GdiPlusSegment::Create(double startLength) { return new GdiPlusSegment(startLength); }

void GdiPlusSegment::AddPoint(float x, float y) {
    // Adding (3, 4) three times therefore leaves two points, a line of no length.
    if (m_points.size() >= 2 && m_points.back().X == x && m_points.back().Y == y)
        return;
    m_points.push_back({x, y});
}

}  // namespace common::renderer
