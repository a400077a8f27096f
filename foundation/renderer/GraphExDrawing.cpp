// Small drawing helpers for device contexts: the themed selection, sunken
// borders, gradient and rounded shapes (GDI+ on the context's handle),
// halftone fills and bitmap resources.
#include <memory>
#include <vector>

#include "foundation/renderer/Color.h"
#include "foundation/renderer/ColorStepping.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/GraphExState.h"

using namespace Gdiplus::DllExports;

namespace {

// Each channel halved (truncated); works on either byte order.
constexpr COLORREF Half(COLORREF color) { return (color >> 1) & 0x7F7F7F; }
// A "no colour" marker of the gradient polygon.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

// msimg32 takes 16-bit channels.
COLOR16 Channel16(BYTE channel) { return static_cast<COLOR16>(channel << 8); }

// COLORREF keeps red in its lowest byte and zero in its top byte, while GDI+ expects blue and
// alpha there, so colours pass through here before they reach GDI+.
Gdiplus::ARGB Opaque(COLORREF color) { return common::renderer::Color::FromColorRef(color).ToArgb(); }

// A GDI+ graphics on a device context's handle, antialiased, freed at the end
// of the scope.
class Graphics {
public:
    explicit Graphics(CDC* dc) {
        GdipCreateFromHDC(dc->GetSafeHdc(), &m_graphics);
        if (m_graphics)
            GdipSetSmoothingMode(m_graphics, Gdiplus::SmoothingModeAntiAlias);
    }
    ~Graphics() {
        if (m_graphics)
            GdipDeleteGraphics(m_graphics);
    }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Gdiplus::GpGraphics* Get() const { return m_graphics; }
    // Exact shapes put pixel centres on whole coordinates; others on halves.
    void SetExact(bool exact) {
        if (m_graphics)
            GdipSetPixelOffsetMode(m_graphics,
                                   exact ? Gdiplus::PixelOffsetModeNone : Gdiplus::PixelOffsetModeHighQuality);
    }

private:
    Gdiplus::GpGraphics* m_graphics = nullptr;
};

// unique_ptr skips its deleter for a null pointer, so a failed creation needs no check here or in
// the brush and pen deleters.
struct PathDeleter {
    void operator()(Gdiplus::GpPath* path) const { GdipDeletePath(path); }
};
using Path = std::unique_ptr<Gdiplus::GpPath, PathDeleter>;

struct BrushDeleter {
    void operator()(Gdiplus::GpBrush* brush) const { GdipDeleteBrush(brush); }
};
using Brush = std::unique_ptr<Gdiplus::GpBrush, BrushDeleter>;

struct PenDeleter {
    void operator()(Gdiplus::GpPen* pen) const { GdipDeletePen(pen); }
};
using Pen = std::unique_ptr<Gdiplus::GpPen, PenDeleter>;

// The colour changes along the line between the two points and, with the tile mode, starts over
// beyond them. The result is empty if GDI+ made no brush.
Brush LinearGradient(float x1, float y1, float x2, float y2, COLORREF from, COLORREF to) {
    const Gdiplus::PointF start{x1, y1}, end{x2, y2};
    Gdiplus::GpLineGradient* brush = nullptr;
    GdipCreateLineBrush(&start, &end, Opaque(from), Opaque(to), Gdiplus::WrapModeTile, &brush);
    return Brush(brush);
}

Pen MakePen(COLORREF color, float width) {
    Gdiplus::GpPen* pen = nullptr;
    GdipCreatePen1(Opaque(color), width, Gdiplus::UnitWorld, &pen);
    return Pen(pen);
}

// The Windows 8 look: a flat fill and frame, the colour first brought to a
// luminance that stands out against the window text.
void DrawFlatSelection(CDC* dc, const RECT& rect, COLORREF color) {
    // Light text needs a dark fill and dark text a light one. A luminance of 150 meets either loop
    // condition and so moves away from the text's, while 220 is changed only under light text.
    if (GraphEx_GetLuminance(GetSysColor(COLOR_WINDOWTEXT)) > 127) {
        color = StepColorWhile(
            color, [](COLORREF c) { return GraphEx_GetLuminance(c) > 100; },
            [](COLORREF c) { return GraphEx_AdjustColorHLS(c, 0.95, 1.0); });
    } else {
        color = StepColorWhile(
            color, [](COLORREF c) { return GraphEx_GetLuminance(c) < 200; },
            [](COLORREF c) { return GraphEx_AdjustColorHLS(c, 1.05, 1.0); });
    }
    CRect inner(rect);
    // FrameRect paints a one pixel border inside rect, so the fill leaves that ring free.
    inner.DeflateRect(1, 1);
    dc->FillSolidRect(&inner, color);
    CBrush frame(GraphEx_AdjustColorHLS(color, 0.85, 1.0));
    dc->FrameRect(&rect, &frame);
}

}  // namespace

// Returns false with rect untouched when no theme is active, so the caller can draw its own
// selection. Otherwise rect comes back grown: {10, 10, 50, 20} with 2 on each side becomes {8, 8,
// 52, 22}.
bool GraphEx_DrawThemedSelection(CDC* dc, RECT* rect, int growLeft, int growTop, int growRight, int growBottom,
                                 COLORREF color, int steps) {
    if (!GraphEx_IsThemeActive())
        return false;
    rect->left -= growLeft;
    rect->top -= growTop;
    rect->right += growRight;
    rect->bottom += growBottom;
    // The layer is Windows 8 or later: the flat look. steps only shaded the
    // gradient of earlier versions.
    (void)steps;
    DrawFlatSelection(dc, *rect, color);
    return true;
}

void GraphEx_DrawSunkenBorder(CDC* dc, RECT* rect) {
    // Without BF_ADJUST among the flags, DrawEdge leaves rect as it was.
    dc->DrawEdge(rect, BDR_SUNKENOUTER, BF_RECT | (GraphEx_IsThemeActive() ? BF_FLAT : 0));
}

bool GraphEx_GradientFillRect(CDC* dc, const RECT* rect, COLORREF from, COLORREF to, bool horizontal) {
    // The function is found at run time and its pointer is null until then; false tells the caller
    // that nothing was drawn.
    auto gradientFill = graphex::As<decltype(&GradientFill)>(graphex::S().gradientFill);
    if (!gradientFill)
        return false;
    // The two vertices are opposite corners, and GDI blends between their colours along the chosen
    // axis. A channel of 0x80 becomes 0x8000.
    TRIVERTEX vertices[2] = {
        {rect->left, rect->top, Channel16(GetRValue(from)), Channel16(GetGValue(from)), Channel16(GetBValue(from)),
         0xFF00},
        {rect->right, rect->bottom, Channel16(GetRValue(to)), Channel16(GetGValue(to)), Channel16(GetBValue(to)),
         0xFF00},
    };
    GRADIENT_RECT mesh{0, 1};
    gradientFill(dc->GetSafeHdc(), vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    return true;
}

// The caller owns the returned path and must free it with GdipDeletePath; the callers here wrap it
// in Path. For radius 5 the upper arcs are 10 wide and the lower ones 11 if exact, else 12.
Gdiplus::GpPath* GraphEx_CreateRoundRectPath(int left, int top, int right, int bottom, int radius, bool exact) {
    const float d = 2.0f * radius;
    // The lower corners are drawn one pixel larger unless exact.
    const float e = exact ? d + 1 : d + 2;
    Gdiplus::GpPath* path = nullptr;
    GdipCreatePath(Gdiplus::FillModeAlternate, &path);
    // Angles run clockwise from the right, so the arcs go round from the upper right corner. GDI+
    // joins each arc to the one before with a straight side, and closing the figure adds the top
    // side; another order would cross the lines.
    GdipAddPathArc(path, right - d, static_cast<float>(top), d, d, 270, 90);
    GdipAddPathArc(path, right - e, bottom - e, e, e, 0, 90);
    GdipAddPathArc(path, static_cast<float>(left), bottom - e, e, e, 90, 90);
    GdipAddPathArc(path, static_cast<float>(left), static_cast<float>(top), d, d, 180, 90);
    GdipClosePathFigure(path);
    return path;
}

void GraphEx_FillRoundRectGradient(CDC* dc, const RECT* rect, COLORREF color, int radius, int steps, bool exact) {
    Graphics graphics(dc);
    graphics.SetExact(exact);
    const COLORREF top = GraphEx_BlendColor(GetSysColor(COLOR_WINDOW), color, steps);
    // Both points have x = 0, so the colour varies only with y, from the blend at the top edge to
    // the plain colour at the bottom.
    Brush brush = LinearGradient(0, static_cast<float>(rect->top), 0, static_cast<float>(rect->bottom), top, color);
    Path path(GraphEx_CreateRoundRectPath(rect->left, rect->top, rect->right, rect->bottom, radius, exact));
    GdipFillPath(graphics.Get(), brush.get(), path.get());
}

void GraphEx_DrawRoundRect(CDC* dc, const RECT* rect, COLORREF color, int radius, float penWidth, bool dashed,
                           bool exact) {
    Graphics graphics(dc);
    graphics.SetExact(exact);
    Pen pen = MakePen(color, penWidth);
    if (dashed)
        GdipSetPenDashStyle(pen.get(), Gdiplus::DashStyleDash);
    Path path(GraphEx_CreateRoundRectPath(rect->left, rect->top, rect->right, rect->bottom, radius, exact));
    // The pen is centred on the path, so a width of 4 reaches about 2 pixels beyond the rectangle.
    GdipDrawPath(graphics.Get(), pen.get(), path.get());
}

void GraphEx_DrawGradientPolygon(CDC* dc, const POINT* points, int count, COLORREF from, COLORREF to, POINT start,
                                 POINT end, COLORREF outline) {
    // Fewer than three points enclose no area, and then the outline is not drawn either.
    if (count < 3)
        return;
    Graphics graphics(dc);
    std::vector<Gdiplus::PointF> corners;
    for (int i = 0; i < count; ++i)
        corners.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    Gdiplus::GpPath* made = nullptr;
    GdipCreatePath(Gdiplus::FillModeAlternate, &made);
    Path path(made);
    // Left open: the outline closes only where the last point repeats the first.
    GdipAddPathLine2(path.get(), corners.data(), count);
    // The fill needs both colours; one marker is enough to skip it. Filling treats the open figure
    // as closed, and the outline comes afterwards so that it stays on top.
    if (from != kNoColor && to != kNoColor) {
        Brush brush = LinearGradient(static_cast<float>(start.x), static_cast<float>(start.y),
                                     static_cast<float>(end.x), static_cast<float>(end.y), from, to);
        GdipFillPath(graphics.Get(), brush.get(), path.get());
    }
    if (outline != kNoColor) {
        Pen pen = MakePen(outline, 1);
        GdipDrawPath(graphics.Get(), pen.get(), path.get());
    }
}

void GraphEx_FillHalftoneRect(CDC* dc, const RECT* rect, bool dither) {
    COLORREF track = GetSysColor(COLOR_SCROLLBAR);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // If track equalled highlight, the pattern and the mix below would both be one flat colour,
    // hence the button face when the window colour matches as well.
    if (track == GetSysColor(COLOR_ACTIVEBORDER) || (track == highlight && track == GetSysColor(COLOR_WINDOW)))
        track = GetSysColor(COLOR_BTNFACE);
    if (dither || dc->GetDeviceCaps(BITSPIXEL) <= 8) {
        // The halftone brush is monochrome and takes its two colours from the context's text and
        // background colours, so these are set before the fill and restored after it.
        const COLORREF oldBackground = dc->SetBkColor(track);
        const COLORREF oldText = dc->SetTextColor(highlight);
        dc->FillRect(rect, CDC::GetHalftoneBrush());
        dc->SetBkColor(oldBackground);
        dc->SetTextColor(oldText);
    } else {
        // Halving before adding keeps each channel at 0xFE or less, so nothing carries into the
        // next one: 0xFFFFFF and 0xC0C0C0 give 0x7F7F7F + 0x606060 = 0xDFDFDF.
        dc->FillSolidRect(rect, Half(highlight) + Half(track));
    }
}

bool GraphEx_DrawBitmapResource(CDC* dc, unsigned bitmapId, int x, int y, DWORD rop) {
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return false;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&bitmap);
    if (!previous)
        return false;
    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, rop);
    // GDI cannot delete a bitmap that is still selected into a context, so the old one goes back
    // before bitmap is destroyed.
    memory.SelectObject(previous);
    return true;
}
