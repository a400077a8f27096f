/*
 * Wraps GDI pens, brushes and fonts in objects that free their handles on destruction, and
 * collects polyline points already rounded to whole pixels. Pen widths and segment points both
 * pass through RoundToPixel, so they share one rounding rule. The objects hold no device context:
 * whoever draws selects the handles.
 */
#include "foundation/renderer/GdiResources.h"

#include <algorithm>
#include <atomic>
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
    // Clamping would pass not-a-number through, and converting it to int is undefined, so it
    // becomes 0 first.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast because a float outside int's range has no defined
    // conversion. 2.5 gives 3 and -1.6 gives -1, but -1.2 gives 0, since -0.7 is cut towards zero.
    return static_cast<int>(std::clamp(value + 0.5f, -kPixelLimit, kPixelLimit));
}

GdiPen::GdiPen(Color color, PenStyle style, float width)
    : m_width(width), m_color(color.ToColorRef()), m_style(style) {
    struct Pattern {
        const DWORD* lengths;
        DWORD count;
    };
    Pattern pattern{nullptr, 0};
    if (style == PenStyle::Dash)
        pattern = {kDash, static_cast<DWORD>(std::size(kDash))};
    else if (style == PenStyle::Dot)
        pattern = {kDot, static_cast<DWORD>(std::size(kDot))};
    else if (style == PenStyle::DashDot)
        pattern = {kDashDot, static_cast<DWORD>(std::size(kDashDot))};
    DWORD kind = PS_NULL;  // None and unknown styles draw nothing
    if (style == PenStyle::Solid)
        kind = PS_SOLID;
    else if (pattern.lengths)
        kind = PS_USERSTYLE;
    const LOGBRUSH brush{BS_SOLID, m_color, 0};
    // A negative width would wrap to a huge DWORD, hence the floor of 0 in the call below; m_width
    // keeps the requested value.
    const int pixels = RoundToPixel(width);
    // Geometric pens have round end caps and joins by default.
    m_pen = ExtCreatePen(PS_GEOMETRIC | kind, static_cast<DWORD>(std::max(pixels, 0)), &brush, pattern.count,
                         pattern.lengths);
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

GdiFont::GdiFont(HFONT font, bool ownsHandle) : m_font(font), m_ownsHandle(ownsHandle) {
    // Fonts are made on several threads (workers draw into their own bitmaps).
    static std::atomic<std::uint64_t> lastSerial{0};
    // Incremented before use, so the first font gets 1 and 0 stays free to mean no font.
    m_serial = ++lastSerial;
}

GdiFont::~GdiFont() {
    if (m_ownsHandle && m_font)
        DeleteObject(m_font);
}

Segment* GdiSegment::Create(double startLength) { return new GdiSegment(startLength); }

void GdiSegment::AddPoint(float x, float y) {
    const POINT point{RoundToPixel(x), RoundToPixel(y)};
    // Compared after rounding: x = 10.2 and x = 10.4 both become 10 and count as the same point.
    if (m_points.size() >= 2 && m_points.back().x == point.x && m_points.back().y == point.y)
        return;
    m_points.push_back(point);
}

}  // namespace common::renderer
