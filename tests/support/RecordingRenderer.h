// RecordingRenderer is a renderer for tests: it records every call with its
// arguments, so that data types, views and painters can be tested on what
// they draw rather than on screenshots.
//
// What it records: each operation's name, its numbers (ints, floats,
// enumerations and bools, in argument order), its colours (0x00RRGGBB, in
// argument order), its text, the pen, brush, font or bitmap it used (copied,
// so they stay readable after the caller deleted them), the points of
// FillPolygon and the segments a polyline operation drew, each with its start
// length and unrounded points. Calls that an operation makes itself (the
// interface's own FillGradientRect, DrawRoundRect and BlendPixel) are
// recorded too, one level deeper.
//
// What it draws: a pixel canvas (width x height, filled with the background)
// takes Clear, SetPixel, FillRect (the pixels whose centre lies in the
// rectangle), DrawBitmap (copied; colour-keyed bitmaps leave out their
// background), ApplyFilter (as on a device context: within the clip, pixels
// read beyond the canvas are the outside colour) and what the interface's own
// operations build from them. Lines, shapes and text are recorded only.
//
// Clipping keeps a bounding rectangle and a list of excluded rectangles.
// Without a clip the bounds are those of GDI+'s infinite region (kNoClip);
// IntersectClip narrows them, ResetClip makes them infinite again. Polylines
// follow the GDI+ rule, the one of the images that the data types and the
// graph draw on: they clip to the bounds only (an image without a clip does
// not cut them at its edges), and the open segment is drawn early once it is
// at least 10 pixels long. Pixels keep to the bounds, the excluded
// rectangles and the canvas.
//
// Text is measured with fixed metrics: a font of cell height h has characters
// h / 2 wide, lines h high, ascent h - h / 4 and internal leading h / 8
// (integer divisions). The stock fonts are 16 (Normal, Bold), 15 (Small) and
// 12 (Smaller) pixels high; a null font measures as Normal.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/renderer/Renderer.h"

namespace test {

using common::renderer::Color;
using common::renderer::PointF;

struct RecordedPen {
    int id = 0;
    Color color;
    common::renderer::PenStyle style = common::renderer::PenStyle::Solid;
    float width = 0;
};

struct RecordedBrush {
    int id = 0;
    Color color;
};

struct RecordedFont {
    int id = 0;
    int height = 0;  // cell height in pixels
};

struct RecordedSegment {
    double startLength = 0;
    std::vector<PointF> points;
};

struct RecordedCall {
    std::string operation;  // the renderer operation's name, e.g. "DrawLine"
    std::vector<double> numbers;
    std::vector<Color> colors;
    std::wstring text;
    std::optional<RecordedPen> pen;  // the pen used, or the one made by CreatePen
    std::optional<RecordedBrush> brush;
    std::optional<RecordedFont> font;
    int bitmap = 0;  // id of the bitmap drawn or made; 0 for none
    std::vector<PointF> points;
    std::vector<RecordedSegment> segments;
    int depth = 0;  // 0 for calls from outside the renderer

    // One line such as "DrawLine(0, 0, 10, 0; pen#1)": numbers, then colours
    // as #rrggbb, text in quotes, resources by id, points and segments.
    std::string ToString() const;
};

class RecordingRenderer : public common::renderer::Renderer {
public:
    static constexpr int kNormalFontHeight = 16;
    static constexpr int kSmallFontHeight = 15;
    static constexpr int kSmallerFontHeight = 12;
    // The clip bounds without a clip: GDI+'s infinite region.
    static constexpr common::renderer::RectI kNoClip{-4194304, -4194304, 4194304, 4194304};

    // A target of width x height pixels filled with background; GetWidth and
    // GetHeight report that size, as for a window's client area.
    explicit RecordingRenderer(int width = 1000, int height = 1000, Color background = Color(0xFFFFFF));
    ~RecordingRenderer() override;

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    // The calls of one operation, or only those made from outside.
    std::vector<RecordedCall> Calls(const std::string& operation) const;
    std::vector<RecordedCall> OuterCalls() const;
    // ToString of every call made from outside.
    std::vector<std::string> Log() const;
    void ClearCalls() { m_calls.clear(); }

    // The canvas pixel, or white outside the canvas.
    Color PixelAt(int x, int y) const;
    common::renderer::RectI ClipBounds() const { return m_clip.bounds; }

    int GetWidth() override;
    int GetHeight() override;
    void Clear(Color color) override;
    common::renderer::Pen* CreatePen(Color color, common::renderer::PenStyle style, float width) override;
    common::renderer::Brush* CreateBrush(Color color) override;
    common::renderer::Bitmap* CreateBitmap(int width, int height, Color background,
                                           common::renderer::BitmapMode mode) override;
    // A 16 x 16 bitmap of transparent black in mode Alpha: no image is decoded.
    common::renderer::Bitmap* LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module,
                                         bool topDown) override;
    void DrawBitmap(int x, int y, common::renderer::Bitmap* bitmap) override;
    // Records the rectangle and the image's width and height.
    void StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) override;
    Color GetPixel(int x, int y) override;
    void SetPixel(int x, int y, Color color) override;
    void ApplyFilter(int x, int y, int width, int height, common::renderer::PixelFilter* filter,
                     Color outside) override;
    void IntersectClip(int left, int top, int right, int bottom) override;
    void ExcludeClip(int left, int top, int right, int bottom) override;
    void ResetClip() override;
    void PushClip() override;
    void PopClip() override;
    common::renderer::Font* GetStockFont(common::renderer::StockFont font) override;
    common::renderer::Font* CreateFont(float height) override;
    void DrawText(const common::renderer::RectF& rect, const wchar_t* text, common::renderer::TextAlign align,
                  common::renderer::Font* font, Color color, common::renderer::VAlign valign) override;
    void DrawTextAt(float x, float y, const wchar_t* text, common::renderer::Font* font, Color color) override;
    common::renderer::SizeF GetTextExtent(const wchar_t* text, common::renderer::Font* font) override;
    common::renderer::FontMetrics GetFontMetrics(common::renderer::Font* font) override;
    void DrawLine(float x1, float y1, float x2, float y2, common::renderer::Pen* pen) override;
    void DrawRect(float x, float y, float width, float height, common::renderer::Pen* pen) override;
    void FillRect(float x, float y, float width, float height, common::renderer::Brush* brush) override;
    void DrawEllipse(float x, float y, float width, float height, common::renderer::Pen* pen) override;
    void FillEllipse(float x, float y, float width, float height, common::renderer::Brush* brush) override;
    void FillPolygon(const std::vector<PointF>& points, common::renderer::Brush* brush) override;
    common::renderer::Polyline* CreatePolyline() override;
    void DrawPolylineSegments(common::renderer::Polyline* polyline, common::renderer::Pen* pen) override;
    void DrawPolyline(common::renderer::Polyline* polyline, common::renderer::Pen* pen) override;
    void FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal, Color from,
                          Color to) override;
    void DrawRoundRect(float x, float y, float width, float height, float radius,
                       common::renderer::Pen* pen) override;
    void BlendPixel(int x, int y, Color color, float alpha) override;

    using Renderer::ApplyFilter;
    using Renderer::DrawLine;
    using Renderer::DrawRect;
    using Renderer::DrawRoundRect;
    using Renderer::DrawText;
    using Renderer::DrawTextAt;
    using Renderer::FillGradientRect;
    using Renderer::FillPolygon;
    using Renderer::FillRect;
    using Renderer::IntersectClip;

    // The pixels and ids that a renderer shares with the renderers of its
    // bitmaps; implementation details follow.
    struct Canvas {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

private:
    class Recorder;
    friend class Recorder;
    friend class RecordingBitmap;

    struct Clip {
        common::renderer::RectI bounds;
        std::vector<common::renderer::RectI> excluded;
    };

    // The renderer of a bitmap: draws into the bitmap's canvas and reports a
    // size of 0, as renderers of bitmaps do.
    RecordingRenderer(Canvas* canvas, std::shared_ptr<int> lastId);

    bool IsVisible(int x, int y) const;
    void Paint(int x, int y, Color color);
    RecordedSegment TakeSegment(common::renderer::Segment& segment) const;
    std::vector<RecordedSegment> TakeFinished(common::renderer::Polyline& polyline) const;
    int FontHeight(common::renderer::Font* font) const;

    Canvas m_ownCanvas;
    Canvas* m_canvas;
    bool m_reportsSize;
    std::shared_ptr<int> m_lastId;
    Clip m_clip;
    std::vector<Clip> m_clipStack;
    std::map<int, std::unique_ptr<common::renderer::Font>> m_stockFonts;
    std::vector<RecordedCall> m_calls;
    int m_depth = 0;
};

}  // namespace test
