/*
 * Builds rounded gradients, rounded outlines and blended pixels from the primitives a back-end
 * supplies, and turns whole-pixel arguments into the general calls. A gradient is painted strip by
 * strip with a brush and has its edge pixels blended; an outline is fed to one polyline, which is
 * then closed and drawn. The integer forms end in virtual calls, so overriding an operation
 * changes its integer forms too.
 */
#include "foundation/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace common::renderer {

namespace {

// How far in from the rectangle's edge a rounded corner of radius r lies at
// distance d from the corner's centre line.
float CornerInset(float r, float d) { return r - std::sqrt(std::max(r * r - d * d, 0.0f)); }

}  // namespace

void Renderer::DrawPolyline(Polyline* polyline, Pen* pen) {
    // The run still being extended is not among the finished segments, so without this step the
    // last visible stretch could stay undrawn.
    polyline->CloseOpenSegment();
    DrawPolylineSegments(polyline, pen);
}

// Each column or row gets its own brush, freed at the end of its pass. The colour fraction stops
// one step short of 1: at width 4 it runs 0, 0.25, 0.5, 0.75.
void Renderer::FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal, Color from,
                                Color to) {
    if (width <= 1 || height <= 1)
        return;
    // A not-a-number radius takes the largest one.
    const float r = std::min(static_cast<float>(std::min(width / 2, height / 2) + 1), radius);
    if (horizontal) {
        const int last = x + width - 1;
        for (int c = x; c <= last; ++c) {
            const Color color = LerpColor(from, to, static_cast<float>(c - x) / width);
            float inset = 0;
            if (c <= x + r)
                inset = CornerInset(r, r - (c - x) + 0.1f);
            else if (c >= last - r)
                inset = CornerInset(r, r - (last - c) + 0.1f);
            const int k = static_cast<int>(inset);
            // The inset's fraction softens the edge pixel. With r = 4, column x + 1 has distance
            // 3.1 and inset 1.47, so k = 1 and alpha = 0.53: the pixel at y + 1 is blended and the
            // solid strip begins at y + 2.
            const float alpha = static_cast<float>(static_cast<int>(inset + 1)) - inset;
            BlendPixel(c, y + k, color, alpha);
            BlendPixel(c, y + height - 1 - k, color, alpha);
            std::unique_ptr<Brush> brush(CreateBrush(color));
            FillRect(c, y + k + 1, 1, height - 2 * k - 2, brush.get());
        }
    } else {
        const int last = y + height - 1;
        for (int v = y; v <= last; ++v) {
            const Color color = LerpColor(from, to, static_cast<float>(v - y) / height);
            float inset = 0;
            if (v <= y + r)
                inset = CornerInset(r, r - (v - y) - 0.1f);
            else if (v >= last - r)
                inset = CornerInset(r, r - (last - v) - 0.1f);
            // Rows use only the whole part of the inset, without softening: with r = 4, row y has
            // distance 3.9 and inset 3.11, so it starts at x + 3 in full colour.
            const int k = static_cast<int>(inset);
            BlendPixel(x + k, v, color, 1.0f);
            BlendPixel(x + width - 1 - k, v, color, 1.0f);
            std::unique_ptr<Brush> brush(CreateBrush(color));
            FillRect(x + k + 1, v, width - 2 * k - 2, 1, brush.get());
        }
    }
}

void Renderer::DrawRoundRect(float x, float y, float width, float height, float radius, Pen* pen) {
    const float r = std::min({radius, width / 2, height / 2});
    const float right = x + width - 1;
    const float bottom = y + height - 1;
    // Negated so that not-a-number sizes return too, as does a width or height of 1.
    if (!(right > x) || !(bottom > y))
        return;
    // One step for every two pixels of radius, but at least two: r = 10 gives 5 steps.
    const int steps = std::max(static_cast<int>(r) / 2, 2);
    constexpr float pi = std::numbers::pi_v<float>;
    std::unique_ptr<Polyline> polyline(CreatePolyline());
    // The path runs clockwise from the top edge and the last arc ends where it began, which closes
    // the outline. Keep this order: each point is joined to the one before it.
    polyline->AddPoint(x + r, y);
    polyline->AddPoint(right - r, y);
    polyline->AddArc(right - r, y + r, r, pi / 2, 0, steps);
    polyline->AddPoint(right, y + r);
    polyline->AddPoint(right, bottom - r);
    polyline->AddArc(right - r, bottom - r, r, 0, -pi / 2, steps);
    polyline->AddPoint(right - r, bottom);
    polyline->AddPoint(x + r, bottom);
    polyline->AddArc(x + r, bottom - r, r, 3 * pi / 2, pi, steps);
    polyline->AddPoint(x, bottom - r);
    polyline->AddPoint(x, y + r);
    polyline->AddArc(x + r, y + r, r, pi, pi / 2, steps);
    DrawPolyline(polyline.get(), pen);
}

void Renderer::BlendPixel(int x, int y, Color color, float alpha) {
    // The present pixel is the start of the mix, so alpha 1 gives the new colour and 0 keeps the
    // old.
    SetPixel(x, y, LerpColor(GetPixel(x, y), color, alpha));
}

void Renderer::ApplyFilter(const RectI& rect, PixelFilter* filter, Color outside) {
    ApplyFilter(rect.left, rect.top, rect.Width(), rect.Height(), filter, outside);
}

void Renderer::DrawLine(int x1, int y1, int x2, int y2, Pen* pen) {
    // The casts pick the float overload; with plain ints this method would call itself without
    // end.
    DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), pen);
}

void Renderer::DrawRect(const RectI& rect, Pen* pen) {
    DrawRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
             static_cast<float>(rect.Height()), pen);
}

void Renderer::DrawRoundRect(const RectI& rect, float radius, Pen* pen) {
    DrawRoundRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
                  static_cast<float>(rect.Height()), radius, pen);
}

void Renderer::DrawText(const RectI& rect, const wchar_t* text, TextAlign align, Font* font, Color color) {
    const RectF layout{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                       static_cast<float>(rect.bottom)};
    DrawText(layout, text, align, font, color, VAlign::Top);
}

void Renderer::DrawTextAt(int x, int y, const wchar_t* text, Font* font, Color color) {
    DrawTextAt(static_cast<float>(x), static_cast<float>(y), text, font, color);
}

void Renderer::FillPolygon(const std::vector<PointI>& points, Brush* brush) {
    std::vector<PointF> converted;
    converted.reserve(points.size());
    for (const PointI& point : points)
        converted.push_back({static_cast<float>(point.x), static_cast<float>(point.y)});
    FillPolygon(converted, brush);
}

void Renderer::FillRect(const RectF& rect, Brush* brush) {
    FillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, brush);
}

void Renderer::FillRect(const RectI& rect, Brush* brush) {
    FillRect(rect.left, rect.top, rect.Width(), rect.Height(), brush);
}

void Renderer::FillRect(int x, int y, int width, int height, Brush* brush) {
    FillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height),
             brush);
}

SizeI Renderer::GetTextExtentI(const wchar_t* text, Font* font) {
    // Truncation can report less than the text takes: a width of 20.8 becomes 20.
    const SizeF size = GetTextExtent(text, font);
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

FontMetricsI Renderer::GetFontMetricsI(Font* font) {
    const FontMetrics metrics = GetFontMetrics(font);
    return {static_cast<int>(metrics.height), static_cast<int>(metrics.ascent),
            static_cast<int>(metrics.internalLeading)};
}

void Renderer::FillGradientRect(const RectI& rect, float radius, bool horizontal, Color from, Color to) {
    FillGradientRect(rect.left, rect.top, rect.Width(), rect.Height(), radius, horizontal, from, to);
}

// Passes the edges themselves, where FillRect passes a size.
void Renderer::IntersectClip(const RectI& rect) { IntersectClip(rect.left, rect.top, rect.right, rect.bottom); }

}  // namespace common::renderer
