// The GDI+ back-end's pens, brushes, fonts and polyline segments. Each GDI+
// object keeps the status of its last failed call: the renderer reports no
// failures, a failed call simply draws nothing.
#pragma once

#include <vector>

#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/Font.h"
#include "foundation/renderer/Pen.h"
#include "foundation/renderer/RendererTypes.h"
#include "foundation/renderer/Segment.h"
#include "platform/gdi/wingdi.h"
#include "platform/gdiplus/gdiplus.h"

namespace common::renderer {

// The status of the last failed call on one GDI+ object.
class GdiPlusStatus {
public:
    Gdiplus::Status operator()(Gdiplus::Status status) {
        if (status != Gdiplus::Ok)
            m_last = status;
        return status;
    }
    Gdiplus::Status Last() const { return m_last; }

private:
    Gdiplus::Status m_last = Gdiplus::Ok;
};

// An antialiased pen with round caps and joins. Dash lengths count in pen
// widths: Dash {5, 4}, Dot {1, 2}, DashDot {5, 2, 1, 2}. None is a transparent
// pen of width 0; values beyond DashDot draw solid.
class GdiPlusPen : public Pen {
public:
    GdiPlusPen(Color color, PenStyle style, float width);
    ~GdiPlusPen() override;
    GdiPlusPen(const GdiPlusPen&) = delete;
    GdiPlusPen& operator=(const GdiPlusPen&) = delete;

    float GetWidth() override;

    Gdiplus::GpPen* GetNative() const { return m_pen; }
    // The dash pattern in pen widths, or null for a solid pen.
    const float* GetDashArray() const { return m_dashes; }
    int GetDashCount() const { return m_dashCount; }
    // The length of one repetition of the pattern in pen widths; 1 when solid.
    float GetDashPeriod() const { return m_period; }
    Gdiplus::Status GetLastStatus() const { return m_status.Last(); }

private:
    Gdiplus::GpPen* m_pen = nullptr;
    const float* m_dashes = nullptr;
    int m_dashCount = 0;
    float m_period = 1.0f;
    GdiPlusStatus m_status;
};

// An opaque solid brush with a 1-pixel pen of its colour, which outlines
// filled polygons.
class GdiPlusBrush : public Brush {
public:
    explicit GdiPlusBrush(Color color);
    ~GdiPlusBrush() override;
    GdiPlusBrush(const GdiPlusBrush&) = delete;
    GdiPlusBrush& operator=(const GdiPlusBrush&) = delete;

    Gdiplus::GpBrush* GetNative() const { return m_brush; }
    Gdiplus::GpPen* GetOutlinePen() const { return m_outline; }
    Color GetColor() const { return m_color; }

private:
    Gdiplus::GpSolidFill* m_brush = nullptr;
    Gdiplus::GpPen* m_outline = nullptr;
    Color m_color;
};

class GdiPlusFont : public Font {
public:
    // From the font's logical font; from the context's current font when the
    // handle is null or its logical font cannot be read.
    GdiPlusFont(HDC dc, HFONT font);
    GdiPlusFont(HDC dc, const LOGFONTW& logFont);
    ~GdiPlusFont() override;
    GdiPlusFont(const GdiPlusFont&) = delete;
    GdiPlusFont& operator=(const GdiPlusFont&) = delete;

    Gdiplus::GpFont* GetNative() const { return m_font; }
    Gdiplus::Status GetLastStatus() const { return m_status.Last(); }

private:
    Gdiplus::GpFont* m_font = nullptr;
    GdiPlusStatus m_status;
};

// A run of a polyline in float points, drawn as connected lines.
class GdiPlusSegment : public Segment {
public:
    explicit GdiPlusSegment(double startLength) : Segment(startLength) {}

    // The factory handed to Polyline.
    static Segment* Create(double startLength);

    // Appends the point; a repeat of the last point is dropped once the
    // segment holds two points (so that a zero-length step still draws a dot).
    void AddPoint(float x, float y) override;

    const std::vector<Gdiplus::PointF>& GetPoints() const { return m_points; }

private:
    std::vector<Gdiplus::PointF> m_points;
};

}  // namespace common::renderer
