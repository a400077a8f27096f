/*
 * Draws by rounding float coordinates to pixels, selecting GDI objects into a borrowed device
 * context and calling the matching GDI function. The shape methods select their own pen or brush
 * before drawing, so what an earlier call left selected does not matter. Text methods share
 * SelectFont, which skips the selection when the font's serial matches the last one. Clip regions
 * are saved on a stack, so PushClip and PopClip must be paired on the same context. The context
 * must outlive the renderer, whose destructor still selects objects into it.
 */
#include "foundation/renderer/GdiRenderer.h"

#include <algorithm>
#include <cwchar>

#include "foundation/renderer/FillLimits.h"
#include "foundation/renderer/GdiBitmap.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/DibStretch.h"
#include "foundation/renderer/UiLogFont.h"

namespace common::renderer {

namespace {

// DrawTextAt's rectangle reaches this far on both axes.
constexpr int kTextAtExtent = 100000;

// The cast is unchecked: a pen made by another back-end must not be passed in. The same holds for
// brushes below.
GdiPen* AsPen(Pen* pen) { return static_cast<GdiPen*>(pen); }
GdiBrush* AsBrush(Brush* brush) { return static_cast<GdiBrush*>(brush); }

// A memory device context belongs to no window, so it yields 0 x 0, as does a null one.
SIZE ClientSizeOf(HDC dc) {
    RECT client{};
    if (HWND window = dc ? WindowFromDC(dc) : nullptr)
        GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The brush is handed straight to FillRect and never selected, so it can be deleted at once. The
// right and bottom edges of the rectangle are not painted.
void FillWithColor(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    ::FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The user-interface font, its height scaled, as a GDI font.
HFONT ScaledUiFont(double factor) {
    // The new handle belongs to the caller.
    const LOGFONTW logFont = ScaledUiLogFont(factor);
    return CreateFontIndirectW(&logFont);
}

}  // namespace

// The objects found selected are recorded before any drawing so that the destructor can put them
// back. The hollow brush is a stock object and is never deleted.
GdiRenderer::GdiRenderer(CDC* dc) : m_dc(dc) {
    if (HDC hdc = Dc()) {
        m_initialPen = GetCurrentObject(hdc, OBJ_PEN);
        m_initialBrush = GetCurrentObject(hdc, OBJ_BRUSH);
        m_initialFont = GetCurrentObject(hdc, OBJ_FONT);
    }
    m_hollowBrush = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

GdiRenderer::GdiRenderer() = default;

GdiRenderer::~GdiRenderer() {
    // A null m_initialPen means that nothing was recorded at construction, as in a renderer made
    // without a context, so there is nothing to restore.
    if (HDC hdc = Dc(); hdc && m_initialPen) {
        SelectObject(hdc, m_initialPen);
        if (m_initialBrush)
            SelectObject(hdc, m_initialBrush);
        if (m_initialFont)
            SelectObject(hdc, m_initialFont);
    }
    // The stock fonts go after the initial font is back in the context, because a GDI font should
    // not be deleted while it is selected.
    for (auto& font : m_stockFonts)
        font.reset();
    // Regions remain here when a PushClip had no matching PopClip.
    for (HRGN region : m_clipStack)
        if (region)
            DeleteObject(region);
}

int GdiRenderer::GetWidth() { return ClientSizeOf(Dc()).cx; }

int GdiRenderer::GetHeight() { return ClientSizeOf(Dc()).cy; }

void GdiRenderer::Clear(Color color) {
    // NULLREGION means the clip leaves nothing visible, so there is nothing to fill.
    RECT box{};
    if (GetClipBox(Dc(), &box) != NULLREGION)
        FillWithColor(Dc(), box, color.ToColorRef());
}

Pen* GdiRenderer::CreatePen(Color color, PenStyle style, float width) { return new GdiPen(color, style, width); }

Brush* GdiRenderer::CreateBrush(Color color) { return new GdiBrush(color); }

Bitmap* GdiRenderer::CreateBitmap(int width, int height, Color background, BitmapMode mode) {
    return new GdiBitmap(m_dc, width, height, background, mode);
}

Bitmap* GdiRenderer::LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown) {
    return new GdiBitmap(m_dc, resourceId, resourceType, module, topDown);
}

void GdiRenderer::DrawBitmap(int x, int y, Bitmap* bitmap) {
    auto* gdiBitmap = static_cast<GdiBitmap*>(bitmap);
    const int width = gdiBitmap->GetWidth();
    const int height = gdiBitmap->GetHeight();
    HDC source = gdiBitmap->GetMemoryDc()->GetSafeHdc();
    // The bitmap's mode picks the copy: Opaque overwrites the target, ColorKey leaves out pixels
    // of the key colour, and Alpha blends by each pixel's own alpha. The constant alpha of 255
    // adds no further fading, and AC_SRC_ALPHA expects colours already multiplied by their alpha.
    switch (gdiBitmap->GetMode()) {
    case BitmapMode::Opaque:
        BitBlt(Dc(), x, y, width, height, source, 0, 0, SRCCOPY);
        break;
    case BitmapMode::ColorKey:
        TransparentBlt(Dc(), x, y, width, height, source, 0, 0, width, height, gdiBitmap->GetKeyColor());
        break;
    case BitmapMode::Alpha:
        AlphaBlend(Dc(), x, y, width, height, source, 0, 0, width, height,
                   BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        break;
    default:
        break;
    }
}

void GdiRenderer::StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) {
    if (header && pixels)
        StretchDibHalftone(Dc(), x, y, width, height, *header, pixels);
}

Color GdiRenderer::GetPixel(int x, int y) { return Color::FromColorRef(::GetPixel(Dc(), x, y)); }

void GdiRenderer::SetPixel(int x, int y, Color color) { SetPixelV(Dc(), x, y, color.ToColorRef()); }

void GdiRenderer::ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) {
    // Right and bottom lie one past the last pixel: x 10 with width 5 covers columns 10 to 14.
    RECT rect{x, y, x + width, y + height};
    GraphEx_ApplyPixelFilter(m_dc, &rect, filter, outside.ToColorRef());
}

void GdiRenderer::IntersectClip(int left, int top, int right, int bottom) {
    IntersectClipRect(Dc(), left, top, right, bottom);
}

void GdiRenderer::ExcludeClip(int left, int top, int right, int bottom) {
    ExcludeClipRect(Dc(), left, top, right, bottom);
}

void GdiRenderer::ResetClip() { SelectClipRgn(Dc(), nullptr); }

void GdiRenderer::PushClip() {
    // GetClipRgn copies into a region that must already exist, hence the empty one. It returns 1
    // only when the context has a clip region; otherwise a null is pushed, so that the next
    // PopClip still finds its own entry.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(Dc(), saved) != 1) {
        DeleteObject(saved);
        saved = nullptr;
    }
    m_clipStack.push_back(saved);
}

void GdiRenderer::PopClip() {
    // A PopClip without a matching PushClip leaves the clip as it is.
    if (m_clipStack.empty())
        return;
    HRGN saved = m_clipStack.back();
    m_clipStack.pop_back();
    SelectClipRgn(Dc(), saved);  // selects a copy; null removes the clip
    if (saved)
        DeleteObject(saved);
}

Font* GdiRenderer::GetStockFont(StockFont font) {
    // Values outside the table fall back to the Normal font instead of indexing past the array.
    int index = static_cast<int>(font);
    if (index < 0 || index >= static_cast<int>(m_stockFonts.size()))
        index = static_cast<int>(StockFont::Normal);
    std::unique_ptr<GdiFont>& slot = m_stockFonts[static_cast<std::size_t>(index)];
    // Fonts are made on first request and kept in their slot, so later calls return the same
    // pointer, valid until the renderer is destroyed. The flag passed to GdiFont is false for the
    // shared interface fonts and true for handles created here.
    if (!slot) {
        switch (static_cast<StockFont>(index)) {
        case StockFont::Bold:
            slot = std::make_unique<GdiFont>(static_cast<HFONT>(GraphEx_GetBoldFont()->GetSafeHandle()), false);
            break;
        case StockFont::Small:
            slot = std::make_unique<GdiFont>(ScaledUiFont(0.95), true);
            break;
        case StockFont::Smaller:
            slot = std::make_unique<GdiFont>(ScaledUiFont(0.75), true);
            break;
        default:
            slot = std::make_unique<GdiFont>(static_cast<HFONT>(GraphEx_GetUIFont()->GetSafeHandle()), false);
            break;
        }
    }
    return slot.get();
}

// The font is not kept by the renderer, unlike the stock fonts.
Font* GdiRenderer::CreateFont(float height) {
    const LOGFONTW logFont = UiLogFontOfHeight(height);
    return new GdiFont(CreateFontIndirectW(&logFont), true);
}

// A null font has serial 0 and leaves the context's current font in place; recording the 0 makes
// the next real font get selected again. Because a matching serial skips SelectObject, code that
// switches m_dc or selects a font by another route must also reset m_lastFontSerial, or text would
// be drawn in the wrong font.
void GdiRenderer::SelectFont(Font* font) {
    auto* gdiFont = static_cast<GdiFont*>(font);
    const std::uint64_t serial = gdiFont ? gdiFont->GetSerial() : 0;
    if (serial == m_lastFontSerial)
        return;
    if (gdiFont)
        SelectObject(Dc(), gdiFont->GetHandle());
    m_lastFontSerial = serial;
}

void GdiRenderer::DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                           VAlign valign) {
    SelectFont(font);
    SetTextColor(Dc(), color.ToColorRef());
    // Keeps GDI from painting a background box behind the glyphs.
    SetBkMode(Dc(), TRANSPARENT);
    RECT box{RoundToPixel(rect.left), RoundToPixel(rect.top), RoundToPixel(rect.right), RoundToPixel(rect.bottom)};
    UINT format = DT_NOPREFIX | DT_WORDBREAK;
    if (align == TextAlign::Left)
        format |= DT_LEFT;
    else if (align == TextAlign::Center)
        format |= DT_CENTER;
    else
        format |= DT_RIGHT;
    if (valign == VAlign::Center) {
        // Only the height is taken from the measurement: the measured
        // rectangle is as narrow as the text, which would undo the alignment.
        RECT measured = box;
        ::DrawTextW(Dc(), text, -1, &measured, format | DT_CALCRECT);
        // With a box from 10 to 50 and text 20 high, measured.bottom is 30, the offset is (50 -
        // 30) / 2 = 10 and the text is drawn from 20 to 40. Text taller than the box gives a
        // negative offset and sticks out evenly above and below.
        const int offset = (box.bottom - measured.bottom) / 2;
        box.top += offset;
        box.bottom = measured.bottom + offset;
    }
    ::DrawTextW(Dc(), text, -1, &box, format);
}

void GdiRenderer::DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) {
    // The far corner is an absolute position, not an extent added to x and y.
    DrawText(RectF{x, y, static_cast<float>(kTextAtExtent), static_cast<float>(kTextAtExtent)}, text, TextAlign::Left,
             font, color, VAlign::Top);
}

SizeF GdiRenderer::GetTextExtent(const wchar_t* text, Font* font) {
    // This path measures the text as a single line and bypasses SelectFont, so the recorded serial
    // stays as it was.
    if (!font) {
        SIZE size{};
        GetTextExtentPoint32W(Dc(), text, static_cast<int>(std::wcslen(text)), &size);
        return {static_cast<float>(size.cx), static_cast<float>(size.cy)};
    }
    SelectFont(font);
    // DT_CALCRECT draws nothing and widens the empty box to the longest line and the height of the
    // lines together.
    RECT box{0, 0, 0, 0};
    ::DrawTextW(Dc(), text, -1, &box, DT_CALCRECT | DT_NOPREFIX);
    return {static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top)};
}

FontMetrics GdiRenderer::GetFontMetrics(Font* font) {
    // The metrics are read from whatever font the context holds, so the selection has to come
    // first.
    SelectFont(font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(Dc(), &metrics);
    return {static_cast<float>(metrics.tmHeight), static_cast<float>(metrics.tmAscent),
            static_cast<float>(metrics.tmInternalLeading)};
}

void GdiRenderer::DrawLine(float x1, float y1, float x2, float y2, Pen* pen) {
    GdiPen& gdiPen = *AsPen(pen);
    SelectObject(Dc(), gdiPen.GetHandle());
    // The end is rounded once and used for both the line and its end pixel, so that the two meet.
    const POINT end{RoundToPixel(x2), RoundToPixel(y2)};
    MoveToEx(Dc(), RoundToPixel(x1), RoundToPixel(y1), nullptr);
    LineTo(Dc(), end.x, end.y);
    SetEndPixel(gdiPen, end);
}

// A line from (0, 0) to (4, 0) gets columns 0 to 3 from LineTo and column 4 from here. The width
// is rounded like a coordinate, so pens from 0.5 up to but not including 1.5 count as one pixel
// wide.
void GdiRenderer::SetEndPixel(GdiPen& pen, POINT end) {
    // GDI's one-pixel lines leave out their end pixel; a pen that draws
    // nothing sets none.
    if (pen.IsVisible() && RoundToPixel(pen.GetWidth()) == 1)
        SetPixelV(Dc(), end.x, end.y, pen.GetColorRef());
}

void GdiRenderer::DrawOutline(float x, float y, float width, float height, Pen* pen, bool ellipse) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0))
        return;
    GdiPen& gdiPen = *AsPen(pen);
    SelectObject(Dc(), gdiPen.GetHandle());
    // Rectangle and Ellipse fill their inside with the selected brush; the hollow one leaves the
    // inside untouched.
    SelectObject(Dc(), m_hollowBrush);
    const int left = RoundToPixel(x), top = RoundToPixel(y);
    // The far edge is rounded from the sum, not from the size, so shapes that share an edge in
    // floats share it in pixels. At x 2 with width 0.3 both edges round to 2, and the small-shape
    // fill below then widens the block to the one column 2.
    const int right = RoundToPixel(x + width), bottom = RoundToPixel(y + height);
    if (ellipse)
        Ellipse(Dc(), left, top, right, bottom);
    else
        Rectangle(Dc(), left, top, right, bottom);
    // GDI draws little or nothing of shapes this small: they become a filled
    // block of the pen colour.
    if ((right - left < 2 || bottom - top <= 1) && gdiPen.IsVisible())
        FillWithColor(Dc(), {left, top, std::max(right, left + 1), std::max(bottom, top + 1)}, gdiPen.GetColorRef());
}

void GdiRenderer::DrawRect(float x, float y, float width, float height, Pen* pen) {
    DrawOutline(x, y, width, height, pen, false);
}

void GdiRenderer::DrawEllipse(float x, float y, float width, float height, Pen* pen) {
    DrawOutline(x, y, width, height, pen, true);
}

void GdiRenderer::FillRect(float x, float y, float width, float height, Brush* brush) {
    // No value means that there is nothing to fill.
    const std::optional<RectF> fill = ClampFillRect(x, y, width, height);
    if (!fill)
        return;
    RECT rect{RoundToPixel(fill->left), RoundToPixel(fill->top), RoundToPixel(fill->right),
              RoundToPixel(fill->bottom)};
    // FillRect leaves out the right and bottom edges, so equal edges would paint nothing. A fill
    // from 3.1 to 3.3 rounds to 3 on both sides and is widened to 4, which paints column 3.
    if (rect.right == rect.left)
        rect.right = rect.left + 1;
    if (rect.bottom == rect.top)
        rect.bottom = rect.top + 1;
    ::FillRect(Dc(), &rect, AsBrush(brush)->GetHandle());
}

void GdiRenderer::FillEllipse(float x, float y, float width, float height, Brush* brush) {
    if (!(width > 0) || !(height > 0))
        return;
    GdiBrush& gdiBrush = *AsBrush(brush);
    SelectObject(Dc(), gdiBrush.GetHandle());
    // Ellipse draws its rim with the selected pen, so the brush's own outline pen is needed;
    // otherwise the rim would take the colour of the pen used last.
    SelectObject(Dc(), gdiBrush.GetOutlinePen());
    const int left = RoundToPixel(x), top = RoundToPixel(y);
    const int right = RoundToPixel(x + width), bottom = RoundToPixel(y + height);
    Ellipse(Dc(), left, top, right, bottom);
    // Shapes this small are painted as a block at least one pixel in each direction, as in
    // DrawOutline.
    if (right - left < 2 || bottom - top <= 1)
        FillWithColor(Dc(), {left, top, std::max(right, left + 1), std::max(bottom, top + 1)},
                      gdiBrush.GetColorRef());
}

void GdiRenderer::FillPolygon(const std::vector<PointF>& points, Brush* brush) {
    if (points.empty())
        return;
    // GDI takes integer points, so the polygon is rounded into a copy first.
    std::vector<POINT> rounded;
    rounded.reserve(points.size());
    for (const PointF& point : points)
        rounded.push_back({RoundToPixel(point.x), RoundToPixel(point.y)});
    GdiBrush& gdiBrush = *AsBrush(brush);
    SelectObject(Dc(), gdiBrush.GetHandle());
    SelectObject(Dc(), gdiBrush.GetOutlinePen());
    // Polygon joins the last point to the first by itself, so the points need not repeat the
    // start. The rim is drawn with the outline pen selected above.
    Polygon(Dc(), rounded.data(), static_cast<int>(rounded.size()));
}

Polyline* GdiRenderer::CreatePolyline() {
    // The polyline receives the clip box as it is now; a clip changed later does not alter the
    // bounds passed here.
    RECT box{};
    GetClipBox(Dc(), &box);
    return new Polyline(&GdiSegment::Create, static_cast<float>(box.left), static_cast<float>(box.top),
                        static_cast<float>(box.right), static_cast<float>(box.bottom));
}

void GdiRenderer::DrawPolylineSegments(Polyline* polyline, Pen* pen) {
    GdiPen& gdiPen = *AsPen(pen);
    SelectObject(Dc(), gdiPen.GetHandle());
    // A dash pattern restarts with every GDI polyline, so only solid lines
    // are drawn up to their last point before the polyline ends.
    if (gdiPen.GetStyle() == PenStyle::Solid)
        polyline->CloseOpenSegment();
    // The cast to GdiSegment below holds because CreatePolyline supplies GdiSegment::Create as the
    // factory; a polyline from another back-end must not be passed in. For a dot at (5, 5) the
    // segment holds that point twice, GDI draws no pixel for it, and SetEndPixel sets it when the
    // pen is one pixel wide.
    for (const std::unique_ptr<Segment>& segment : polyline->TakeFinishedSegments()) {
        const std::vector<POINT>& points = static_cast<const GdiSegment&>(*segment).GetPoints();
        ::Polyline(Dc(), points.data(), static_cast<int>(points.size()));
        // A run of no length (its one point twice) is a dot.
        if (points.size() == 2 && points[0].x == points[1].x && points[0].y == points[1].y)
            SetEndPixel(gdiPen, points[1]);
    }
}

void GdiRenderer::FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal, Color from,
                                   Color to) {
    // A radius other than 0, NaN included, goes to the base class, since GDI's gradient fill
    // covers plain rectangles only.
    if (!(radius == 0)) {
        Renderer::FillGradientRect(x, y, width, height, radius, horizontal, from, to);
        return;
    }
    const RECT rect{x, y, x + width, y + height};
    GraphEx_GradientFillRect(m_dc, &rect, from.ToColorRef(), to.ToColorRef(), horizontal);
}

}  // namespace common::renderer
