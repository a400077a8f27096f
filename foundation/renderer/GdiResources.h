// The GDI back-end's pens, brushes, fonts and polyline segments. GDI draws
// whole pixels: every float coordinate becomes (value + 0.5) truncated toward
// zero (RoundToPixel).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/Font.h"
#include "foundation/renderer/Pen.h"
#include "foundation/renderer/RendererTypes.h"
#include "foundation/renderer/Segment.h"
#include "platform/gdi/wingdi.h"

namespace common::renderer {

// (value + 0.5) truncated toward zero; values beyond any drawable range (and
// not-a-number) are held within int.
int RoundToPixel(float value);

// A geometric pen with round caps and joins. Dash patterns are in pixels:
// Dash {6, 8}, Dot {1, 4}, DashDot {5, 4, 1, 4}; None and values beyond
// DashDot make a null pen, which draws nothing.
class GdiPen : public Pen {
public:
    GdiPen(Color color, PenStyle style, float width);
    ~GdiPen() override;
    GdiPen(const GdiPen&) = delete;
    GdiPen& operator=(const GdiPen&) = delete;

    // The width as requested.
    float GetWidth() override { return m_width; }

    HPEN GetHandle() const { return m_pen; }
    COLORREF GetColorRef() const { return m_color; }
    PenStyle GetStyle() const { return m_style; }
    // Whether the pen draws at all (not a null pen).
    bool IsVisible() const;

private:
    HPEN m_pen = nullptr;
    float m_width;
    COLORREF m_color;
    PenStyle m_style;
};

// A solid brush with a solid 1-pixel pen of its colour, which outlines filled
// polygons and ellipses.
class GdiBrush : public Brush {
public:
    explicit GdiBrush(Color color);
    ~GdiBrush() override;
    GdiBrush(const GdiBrush&) = delete;
    GdiBrush& operator=(const GdiBrush&) = delete;

    HBRUSH GetHandle() const { return m_brush; }
    HPEN GetOutlinePen() const { return m_outline; }
    COLORREF GetColorRef() const { return m_color; }

private:
    HBRUSH m_brush = nullptr;
    HPEN m_outline = nullptr;
    COLORREF m_color;
};

class GdiFont : public Font {
public:
    // ownsHandle false for the shared interface fonts, which are never deleted
    // here.
    GdiFont(HFONT font, bool ownsHandle);
    ~GdiFont() override;
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    HFONT GetHandle() const { return m_font; }
    // Unique to this font in the process (never 0): renderers remember the
    // font they selected by it, since a new font may get a deleted one's
    // address.
    std::uint64_t GetSerial() const { return m_serial; }

private:
    HFONT m_font;
    bool m_ownsHandle;
    std::uint64_t m_serial;
};

// A run of a polyline in whole pixels, drawn as one GDI polyline.
class GdiSegment : public Segment {
public:
    explicit GdiSegment(double startLength) : Segment(startLength) {}

    // The factory handed to Polyline.
    static Segment* Create(double startLength);

    // Rounds the point and appends it; a repeat of the last point is dropped
    // once the segment holds two points (a step of no length stays, drawn as
    // a dot).
    void AddPoint(float x, float y) override;

    const std::vector<POINT>& GetPoints() const { return m_points; }

private:
    std::vector<POINT> m_points;
};

}  // namespace common::renderer
