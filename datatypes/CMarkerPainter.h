// CMarkerPainter draws the small symbol that marks a sample: one of the marker
// styles 1 to 10, centred on a point, with its own pen and fill brush. The
// numeric, alarm and blob data types draw their markers through it, and so do
// the marker-style images of the property grid.
//
// Marker styles: 0 stands for the document's default style and 11 for "no
// marker"; both appear only in choices and images and draw nothing here.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/renderer/Renderer.h"

class CMarkerPainter {
public:
    static constexpr std::int32_t kDefaultStyle = 0;
    static constexpr std::int32_t kNoMarkerStyle = 11;

    // Colours are 0x00RRGGBB; size is the symbol's width and height in pixels.
    // The pen and brush are made with renderer. An outlined style whose inside
    // would have the outline's colour becomes the filled one (5 and 6 become
    // 7, 8 and 9 become 10).
    CMarkerPainter(common::renderer::Renderer* renderer, common::renderer::Color markerColor,
                   common::renderer::Color fillColor, std::int32_t style, float size);
    ~CMarkerPainter();
    CMarkerPainter(const CMarkerPainter&) = delete;
    CMarkerPainter& operator=(const CMarkerPainter&) = delete;

    // Draws the symbol centred on (x, y); nothing when the size is below 1 or
    // the style is not a shape. renderer may be another than the one the
    // painter was made with (a bitmap's own renderer), of the same back-end.
    void Draw(common::renderer::Renderer* renderer, float x, float y) const;

    // The style after construction: 0 to 11, or whatever other number it got.
    std::int32_t GetStyle() const { return m_style; }
    // Pure red, green or blue, far from both the marker and the fill colour:
    // the background of a colour-keyed bitmap that the marker is drawn into
    // once, so that no pixel of the marker is keyed away.
    common::renderer::Color GetKeyColor() const { return m_keyColor; }
    float GetSize() const { return m_size; }

private:
    std::int32_t m_style;
    common::renderer::Color m_keyColor;
    float m_size;
    std::unique_ptr<common::renderer::Pen> m_pen;      // solid, 1 pixel, the marker colour
    std::unique_ptr<common::renderer::Brush> m_brush;  // the inside of the style
};

// True for the styles whose inside shows the fill colour (6 and 9): callers
// draw their collected markers of these in placement order, newest on top.
bool IsFilledMarkerStyle(const CMarkerPainter& painter);
