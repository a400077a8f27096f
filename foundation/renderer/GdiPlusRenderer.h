// GdiPlusRenderer draws through GDI+ with antialiasing: on a GDI+ image (the
// curve bitmaps of the data types and graph panels, and images callers make
// themselves) or on a device context (as the base of the hybrid renderer).
//
// Where it differs from the GDI back-end: dash lengths count in pen widths and
// run on from one polyline segment to the next; rectangle and ellipse outlines
// are width - 1 by height - 1; fills are shifted by half a pixel so that they
// cover whole pixels; the open polyline segment is drawn early once it is 10
// pixels long; bitmaps are drawn through cached copies; text is laid out by
// GDI+ (a TextAlign beyond Right is centred).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/renderer/GdiPlusResources.h"
#include "foundation/renderer/Renderer.h"
#include "platform/afxwin/afxwin.h"
#include "platform/gdiplus/gdiplus.h"

namespace common::renderer {

class GdiPlusRenderer : public Renderer {
public:
    // Draws on the image (not owned); a null image gives a renderer that draws
    // nothing.
    explicit GdiPlusRenderer(Gdiplus::GpImage* target);
    // Draws on the device context (not owned).
    explicit GdiPlusRenderer(CDC* dc);
    ~GdiPlusRenderer() override;
    GdiPlusRenderer(const GdiPlusRenderer&) = delete;
    GdiPlusRenderer& operator=(const GdiPlusRenderer&) = delete;

    int GetWidth() override;
    int GetHeight() override;
    void Clear(Color color) override;
    Pen* CreatePen(Color color, PenStyle style, float width) override;
    Brush* CreateBrush(Color color) override;
    // 32-bit ARGB cleared to transparent black (ColorKey, Alpha) or 32-bit RGB
    // filled with the background (Opaque).
    Bitmap* CreateBitmap(int width, int height, Color background, BitmapMode mode) override;
    // topDown is ignored. A resource that cannot be found or decoded gives a
    // bitmap without pixels (0 x 0).
    Bitmap* LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown) override;
    void DrawBitmap(int x, int y, Bitmap* bitmap) override;
    void StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) override;
    Color GetPixel(int x, int y) override;
    void SetPixel(int x, int y, Color color) override;
    // On a 32-bit RGB target image the filter runs on the image itself, the
    // clip not applied; otherwise on the device context, within the clip.
    void ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) override;
    void IntersectClip(int left, int top, int right, int bottom) override;
    void ExcludeClip(int left, int top, int right, int bottom) override;
    void ResetClip() override;
    void PushClip() override;
    void PopClip() override;
    // Normal and Bold from the shared interface fonts; Small 92.5 % and Smaller
    // 75 % of the interface font's height.
    Font* GetStockFont(StockFont font) override;
    Font* CreateFont(float height) override;
    void DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                  VAlign valign) override;
    // Not wrapped.
    void DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) override;
    // 0 x 0 without a font or when measuring fails.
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

    // Runs the filter over rect of the 32-bit RGB target image, the clip not
    // applied; pixels it reads beyond the image are the outside colour.
    void FilterBitmapRect(const RECT& rect, PixelFilter* filter, Color outside);

    Gdiplus::GpGraphics* GetGraphics() const { return m_graphics; }
    // The status of the graphics' last failed call.
    Gdiplus::Status GetLastStatus() const { return m_status.Last(); }

protected:
    // The status of a call on the graphics, noted when it failed.
    Gdiplus::Status Note(Gdiplus::Status status) { return m_status(status); }

private:
    void InitSmoothing();
    GdiPlusBrush* TextBrush(Color color);

    Gdiplus::GpImage* m_target = nullptr;
    Gdiplus::GpGraphics* m_graphics = nullptr;
    GdiPlusStatus m_status;
    std::unique_ptr<GdiPlusBrush> m_textBrush;
    std::array<std::unique_ptr<GdiPlusFont>, 4> m_stockFonts;  // Normal, Bold, Small, Smaller
    std::vector<Gdiplus::GpRegion*> m_clipStack;
};

}  // namespace common::renderer
