#include "foundation/renderer/GdiResources.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace common::renderer {

namespace {

constexpr DWORD kDash[] = {6, 8};
constexpr DWORD kDot[] = {1, 4};
constexpr DWORD kDashDot[] = {5, 4, 1, 4};

// Far beyond any surface, yet safe to add pixel widths to.
constexpr float kPixelLimit = 1 << 30;

}  // namespace

int RoundToPixel(float value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value + 0.5f, -kPixelLimit, kPixelLimit));
}

GdiPen::GdiPen(Color color, PenStyle style, float width)
    : m_width(width), m_color(color.ToColorRef()), m_style(style) {
    const LOGBRUSH brush{BS_SOLID, m_color, 0};
    const DWORD pixels = static_cast<DWORD>(RoundToPixel(width) > 0 ? RoundToPixel(width) : 0);
    const DWORD* pattern = nullptr;
    DWORD count = 0;
    DWORD kind = PS_NULL;
    switch (style) {
    case PenStyle::Solid:
        kind = PS_SOLID;
        break;
    case PenStyle::Dash:
        kind = PS_USERSTYLE, pattern = kDash, count = static_cast<DWORD>(std::size(kDash));
        break;
    case PenStyle::Dot:
        kind = PS_USERSTYLE, pattern = kDot, count = static_cast<DWORD>(std::size(kDot));
        break;
    case PenStyle::DashDot:
        kind = PS_USERSTYLE, pattern = kDashDot, count = static_cast<DWORD>(std::size(kDashDot));
        break;
    default:
        break;  // None and unknown styles draw nothing
    }
    // Geometric pens have round end caps and joins by default.
    m_pen = ExtCreatePen(PS_GEOMETRIC | kind, pixels, &brush, count, pattern);
}

GdiPen::~GdiPen() {
    if (m_pen)
        DeleteObject(m_pen);
}

bool GdiPen::IsVisible() const {
    return m_style == PenStyle::Solid || m_style == PenStyle::Dash || m_style == PenStyle::Dot ||
           m_style == PenStyle::DashDot;
}

GdiBrush::GdiBrush(Color color) : m_color(color.ToColorRef()) {
    m_brush = CreateSolidBrush(m_color);
    m_outline = ::CreatePen(PS_SOLID, 1, m_color);
}

GdiBrush::~GdiBrush() {
    if (m_brush)
        DeleteObject(m_brush);
    if (m_outline)
        DeleteObject(m_outline);
}

GdiFont::~GdiFont() {
    if (m_ownsHandle && m_font)
        DeleteObject(m_font);
}

Segment* GdiSegment::Create(double startLength) { return new GdiSegment(startLength); }

void GdiSegment::AddPoint(float x, float y) {
    const POINT point{RoundToPixel(x), RoundToPixel(y)};
    if (m_points.size() >= 2 && m_points.back().x == point.x && m_points.back().y == point.y)
        return;
    m_points.push_back(point);
}

}  // namespace common::renderer
