// GdiRenderer draws with plain GDI on a device context, without antialiasing:
// every float coordinate becomes a whole pixel, (value + 0.5) truncated. It
// serves text measuring and fitting on device contexts, the bitmaps of its
// own back-end and, embedded in the hybrid renderer, all font and text work of
// the graph.
//
// Where it differs from the GDI+ back-end: dash patterns are in pixels and an
// open polyline segment is drawn early only for solid pens; 1-pixel lines set
// their end pixel too; rectangle and ellipse outlines under 2 pixels wide or
// at most 1 pixel high are filled with the pen colour; a fill of zero width or
// height covers one pixel; text is word-wrapped by GDI (a TextAlign beyond
// Right is right-aligned); the stock font Small is 95 % high.
//
// The renderer leaves the last pen, brush and font it used selected in the
// device context and puts the initial ones back when it is destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/renderer/GdiResources.h"
#include "foundation/renderer/Renderer.h"
#include "platform/afxwin/afxwin.h"

namespace common::renderer {

class GdiRenderer : public Renderer {
public:
    // Draws on the device context (not owned).
    explicit GdiRenderer(CDC* dc);
    // Without a device context: the hybrid renderer's text renderer, bound to
    // the context it lends for each text call.
    GdiRenderer();
    ~GdiRenderer() override;
    GdiRenderer(const GdiRenderer&) = delete;
    GdiRenderer& operator=(const GdiRenderer&) = delete;

    int GetWidth() override;
    int GetHeight() override;
    // Fills the clip box.
    void Clear(Color color) override;
    Pen* CreatePen(Color color, PenStyle style, float width) override;
    Brush* CreateBrush(Color color) override;
    Bitmap* CreateBitmap(int width, int height, Color background, BitmapMode mode) override;
    Bitmap* LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown) override;
    void DrawBitmap(int x, int y, Bitmap* bitmap) override;
    void StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) override;
    Color GetPixel(int x, int y) override;
    void SetPixel(int x, int y, Color color) override;
    void ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) override;
    void IntersectClip(int left, int top, int right, int bottom) override;
    void ExcludeClip(int left, int top, int right, int bottom) override;
    void ResetClip() override;
    void PushClip() override;
    void PopClip() override;
    // Normal and Bold are the shared interface fonts; Small 95 % and Smaller
    // 75 % of the interface font's height.
    Font* GetStockFont(StockFont font) override;
    Font* CreateFont(float height) override;
    // Word-wrapped, no prefix processing; VAlign Center measures the text
    // first and moves it to the middle of the rectangle.
    void DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                  VAlign valign) override;
    // Into a rectangle reaching to 100000 on both axes, word-wrapped.
    void DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) override;
    // Lines broken only at line breaks; a null font measures with the device
    // context's current font.
    SizeF GetTextExtent(const wchar_t* text, Font* font) override;
    FontMetrics GetFontMetrics(Font* font) override;
    void DrawLine(float x1, float y1, float x2, float y2, Pen* pen) override;
    void DrawRect(float x, float y, float width, float height, Pen* pen) override;
    void FillRect(float x, float y, float width, float height, Brush* brush) override;
    void DrawEllipse(float x, float y, float width, float height, Pen* pen) override;
    void FillEllipse(float x, float y, float width, float height, Brush* brush) override;
    void FillPolygon(const std::vector<PointF>& points, Brush* brush) override;
    Polyline* CreatePolyline() override;
    void DrawPolylineSegments(Polyline* polyline, Pen* pen) override;
    // Radius 0 through msimg32's gradient fill (nothing without it).
    void FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal, Color from,
                          Color to) override;

    using Renderer::ApplyFilter;
    using Renderer::DrawLine;
    using Renderer::DrawRect;
    using Renderer::DrawText;
    using Renderer::DrawTextAt;
    using Renderer::FillGradientRect;
    using Renderer::FillPolygon;
    using Renderer::FillRect;
    using Renderer::IntersectClip;

    CDC* GetDc() const { return m_dc; }

private:
    friend class GdiHybridRenderer;

    HDC Dc() const { return m_dc ? m_dc->GetSafeHdc() : nullptr; }
    void SelectFont(Font* font);
    // Sets the pixel that a one-pixel GDI line leaves out at its end.
    void SetEndPixel(GdiPen& pen, POINT end);
    // Rectangle or ellipse outline with the small-shape fill.
    void DrawOutline(float x, float y, float width, float height, Pen* pen, bool ellipse);

    CDC* m_dc = nullptr;
    HGDIOBJ m_initialPen = nullptr;
    HGDIOBJ m_initialBrush = nullptr;
    HGDIOBJ m_initialFont = nullptr;
    // The serial of the font selected last (GdiFont::GetSerial), 0 for none:
    // a font made where a deleted one lived has the old address but not its
    // serial.
    std::uint64_t m_lastFontSerial = 0;
    std::array<std::unique_ptr<GdiFont>, 4> m_stockFonts;  // Normal, Bold, Small, Smaller
    HBRUSH m_hollowBrush = nullptr;
    std::vector<HRGN> m_clipStack;  // null: the context had no clip region
};

}  // namespace common::renderer
