// Renderer is the one drawing interface of the viewer: graph panels, the
// curve bitmaps of the data types and the list and image painters draw through
// it. Back-ends: GDI, GDI+ and a hybrid (GDI+ shapes, GDI text).
//
// Ownership: pens, brushes, fonts from CreateFont, bitmaps and polylines
// belong to the caller, who deletes them; stock fonts belong to the renderer;
// a renderer does not own its target. A renderer and everything made through
// it are used by one thread at a time.
//
// Back-ends that override an operation should bring the integer overloads
// back into scope (`using Renderer::DrawLine;` ...), as C++ hides them.
#pragma once

#include <vector>

#include "foundation/renderer/Bitmap.h"
#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/Font.h"
#include "foundation/renderer/Pen.h"
#include "foundation/renderer/PixelFilter.h"
#include "foundation/renderer/Polyline.h"
#include "foundation/renderer/RendererTypes.h"
#include "platform/gdi/wingdi.h"

namespace common::renderer {

class Renderer {
public:
    virtual ~Renderer() = default;

    // The client size of the window that the target belongs to; 0 for targets
    // of no window (memory device contexts, bitmaps).
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Fills the surface within the current clip.
    virtual void Clear(Color color) = 0;
    virtual Pen* CreatePen(Color color, PenStyle style, float width) = 0;
    virtual Brush* CreateBrush(Color color) = 0;
    virtual Bitmap* CreateBitmap(int width, int height, Color background, BitmapMode mode) = 0;
    // An image resource (the program loads "PNG" resources), drawn with its
    // per-pixel alpha.
    virtual Bitmap* LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown) = 0;
    // The whole bitmap at its own size, its top-left corner at (x, y).
    virtual void DrawBitmap(int x, int y, Bitmap* bitmap) = 0;
    // A 32-bit DIB (the 40-byte header, no colour table, and its pixels,
    // which need not follow it), the whole image stretched into the rectangle
    // with halftone stretching.
    virtual void StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) = 0;
    virtual Color GetPixel(int x, int y) = 0;
    virtual void SetPixel(int x, int y, Color color) = 0;
    // Runs filter over the rectangle; pixels it reads beyond the target count
    // as the outside colour.
    virtual void ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) = 0;
    virtual void IntersectClip(int left, int top, int right, int bottom) = 0;
    virtual void ExcludeClip(int left, int top, int right, int bottom) = 0;
    // No clipping.
    virtual void ResetClip() = 0;
    // Saves the current clip on the renderer's clip stack.
    virtual void PushClip() = 0;
    // Restores the last saved clip; nothing on an empty stack.
    virtual void PopClip() = 0;
    // A font derived from the user-interface font, made on first use and kept
    // by the renderer.
    virtual Font* GetStockFont(StockFont font) = 0;
    // The user-interface font with the cell height (height + 0.5, truncated)
    // in pixels.
    virtual Font* CreateFont(float height) = 0;
    // Text laid out in the rectangle, transparent background.
    virtual void DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                          VAlign valign) = 0;
    // Text with its top-left corner at (x, y), left-aligned.
    virtual void DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) = 0;
    // A null font measures with the device context's current font (GDI and
    // hybrid back-ends only).
    virtual SizeF GetTextExtent(const wchar_t* text, Font* font) = 0;
    virtual FontMetrics GetFontMetrics(Font* font) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, Pen* pen) = 0;
    // Nothing unless width > 0 and height > 0.
    virtual void DrawRect(float x, float y, float width, float height, Pen* pen) = 0;
    // Nothing unless width > 0 and height > 0; clamped to +-100000 first.
    virtual void FillRect(float x, float y, float width, float height, Brush* brush) = 0;
    virtual void DrawEllipse(float x, float y, float width, float height, Pen* pen) = 0;
    virtual void FillEllipse(float x, float y, float width, float height, Brush* brush) = 0;
    // Alternate fill mode, outlined with the brush's own 1-pixel pen.
    virtual void FillPolygon(const std::vector<PointF>& points, Brush* brush) = 0;
    // A polyline clipped to the bounds of the current clip, producing this
    // back-end's segments.
    virtual Polyline* CreatePolyline() = 0;
    // Draws and frees every finished segment; the open one is closed first
    // only under the back-end's rule.
    virtual void DrawPolylineSegments(Polyline* polyline, Pen* pen) = 0;
    // Closes the open segment, then DrawPolylineSegments: the same on every
    // back-end.
    virtual void DrawPolyline(Polyline* polyline, Pen* pen);
    // A linear gradient from `from` (left or top) to `to`, with rounded corners
    // when radius is not 0. This implementation draws any radius column by
    // column; back-ends take over radius 0.
    virtual void FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal, Color from,
                                  Color to);
    // Outline with rounded corners, as one polyline.
    virtual void DrawRoundRect(float x, float y, float width, float height, float radius, Pen* pen);
    // Mixes one pixel with the colour; alpha is clamped to 0..1.
    virtual void BlendPixel(int x, int y, Color color, float alpha);

    // Integer forms of the operations above, for the many callers that work
    // in whole pixels. Integers convert to float exactly; results truncate.
    void ApplyFilter(const RectI& rect, PixelFilter* filter, Color outside);
    void DrawLine(int x1, int y1, int x2, int y2, Pen* pen);
    void DrawRect(const RectI& rect, Pen* pen);
    void DrawRoundRect(const RectI& rect, float radius, Pen* pen);
    void DrawText(const RectI& rect, const wchar_t* text, TextAlign align, Font* font, Color color);
    void DrawTextAt(int x, int y, const wchar_t* text, Font* font, Color color);
    void FillPolygon(const std::vector<PointI>& points, Brush* brush);
    void FillRect(const RectF& rect, Brush* brush);
    void FillRect(const RectI& rect, Brush* brush);
    void FillRect(int x, int y, int width, int height, Brush* brush);
    // Width and height truncated toward zero.
    SizeI GetTextExtentI(const wchar_t* text, Font* font);
    // All three values truncated toward zero.
    FontMetricsI GetFontMetricsI(Font* font);
    void FillGradientRect(const RectI& rect, float radius, bool horizontal, Color from, Color to);
    void IntersectClip(const RectI& rect);
};

}  // namespace common::renderer
