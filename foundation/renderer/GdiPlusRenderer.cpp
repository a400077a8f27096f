/*
 * Draws shapes, text, bitmaps, gradients and filters through one GDI+ graphics, made from an image
 * or a device context. Pens, brushes and fonts passed in are cast unchecked to the GDI+ types, so
 * they must come from this back-end. Where GDI is needed, as for window size, pixels, DIBs and
 * fonts, a scoped object lends the device context, and GDI+ calls on the graphics must wait until
 * that scope ends. Stock fonts, the last text brush and the saved clips belong to the renderer;
 * objects from the Create methods are new and go to the caller.
 */
#include "foundation/renderer/GdiPlusRenderer.h"

#include <cmath>
#include <cstring>

#include "foundation/renderer/FillLimits.h"
#include "foundation/renderer/GdiPlusBitmap.h"
#include "foundation/renderer/GdiPlusImageRows.h"
#include "foundation/renderer/GdiPlusLentDc.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/DibStretch.h"
#include "foundation/renderer/PixelFilterEngine.h"
#include "foundation/renderer/UiLogFont.h"
#include "platform/win32/versionhelpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace common::renderer {

namespace {

// Outlines of width - 1 by height - 1 end on the last pixel; a one-pixel shape
// keeps a minimal size so that it still draws a dot.
constexpr float kMinimalOutline = 0.001f;

GdiPlusPen* AsPen(Pen* pen) { return static_cast<GdiPlusPen*>(pen); }
GdiPlusBrush* AsBrush(Brush* brush) { return static_cast<GdiPlusBrush*>(brush); }
GpFont* AsNativeFont(Font* font) { return font ? static_cast<GdiPlusFont*>(font)->GetNative() : nullptr; }

// The client size of the window that owns the graphics' device context.
SIZE ClientSizeOf(GpGraphics* graphics) {
    // A memory context has no window, so a renderer on a bitmap gets 0 by 0 here, as does a
    // graphics that lends no context.
    GdiPlusLentDc dc(graphics, GdiPlusLentDc::Clip::Ignore);
    RECT client{};
    if (HWND window = dc.Get() ? WindowFromDC(dc.Get()) : nullptr)
        GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// A copy of the pen for one polyline segment: its colour (opaque black when
// the pen has no solid colour), width, dashes, round caps and joins.
GpPen* SegmentPenOf(GdiPlusPen& pen) {
    GpPen* native = pen.GetNative();
    PenType type = PenTypeUnknown;
    ARGB color = 0xFF000000;
    if (GdipGetPenFillType(native, &type) != Ok || type != PenTypeSolidColor ||
        GdipGetPenColor(native, &color) != Ok)
        color = 0xFF000000;
    REAL width = 0;
    GdipGetPenWidth(native, &width);
    DashStyle style = DashStyleSolid;
    GdipGetPenDashStyle(native, &style);
    GpPen* copy = nullptr;
    if (GdipCreatePen1(color, width, UnitWorld, &copy) != Ok)
        return nullptr;
    // Style first, then the array: giving a pen its own array turns the style to custom, and a
    // stock style set afterwards would replace the pattern.
    GdipSetPenDashStyle(copy, style);
    if (pen.GetDashArray())
        GdipSetPenDashArray(copy, pen.GetDashArray(), pen.GetDashCount());
    GdipSetPenDashCap197819(copy, DashCapRound);
    GdipSetPenLineJoin(copy, LineJoinRound);
    GdipSetPenStartCap(copy, LineCapRound);
    GdipSetPenEndCap(copy, LineCapRound);
    return copy;
}

}  // namespace

GdiPlusRenderer::GdiPlusRenderer(GpImage* target) : m_target(target) {
    if (target && Note(GdipGetImageGraphicsContext(target, &m_graphics)) != Ok)
        m_graphics = nullptr;
    InitSmoothing();
}

GdiPlusRenderer::GdiPlusRenderer(CDC* dc) {
    if (Note(GdipCreateFromHDC(dc ? dc->GetSafeHdc() : nullptr, &m_graphics)) != Ok)
        m_graphics = nullptr;
    InitSmoothing();
}

GdiPlusRenderer::~GdiPlusRenderer() {
    if (m_graphics)
        GdipDeleteGraphics(m_graphics);
    m_textBrush.reset();
    for (auto& font : m_stockFonts)
        font.reset();
    // What is still on the stack was pushed without a matching PopClip.
    for (GpRegion* region : m_clipStack)
        GdipDeleteRegion(region);
}

void GdiPlusRenderer::InitSmoothing() {
    // 8 x 8 antialiasing came with Windows 6.0.
    Note(GdipSetSmoothingMode(m_graphics, IsWindowsVersionOrGreater(6, 0, 0) ? SmoothingModeAntiAlias8x8
                                                                              : SmoothingModeAntiAlias));
}

int GdiPlusRenderer::GetWidth() { return ClientSizeOf(m_graphics).cx; }

int GdiPlusRenderer::GetHeight() { return ClientSizeOf(m_graphics).cy; }

void GdiPlusRenderer::Clear(Color color) { Note(GdipGraphicsClear(m_graphics, color.ToArgb())); }

Pen* GdiPlusRenderer::CreatePen(Color color, PenStyle style, float width) {
    return new GdiPlusPen(color, style, width);
}

Brush* GdiPlusRenderer::CreateBrush(Color color) { return new GdiPlusBrush(color); }

Bitmap* GdiPlusRenderer::CreateBitmap(int width, int height, Color background, BitmapMode mode) {
    // With alpha, premultiplied as Qt blends: drawing needs no conversion
    // from pixel to pixel, and copying the bitmap none at all.
    const PixelFormat format = mode == BitmapMode::Opaque ? PixelFormat32bppRGB : PixelFormat32bppPARGB;
    GpBitmap* image = nullptr;
    // With a null pixel pointer GDI+ allocates the memory itself. On failure the caller still gets
    // a bitmap object, but one without pixels.
    if (Note(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &image)) != Ok)
        image = nullptr;
    auto* bitmap = new GdiPlusBitmap(image);
    bitmap->Clear();
    if (mode == BitmapMode::Opaque)
        bitmap->GetRenderer()->Clear(background);
    return bitmap;
}

Bitmap* GdiPlusRenderer::LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool) {
    GpBitmap* image = nullptr;
    // Each step yields null when the one before failed, so a missing resource ends as a bitmap
    // without pixels. The bytes are copied because CreateStreamOnHGlobal needs a movable global
    // block, which resource memory is not.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), resourceType);
    const DWORD size = found ? SizeofResource(module, found) : 0;
    const void* bytes = size ? LockResource(LoadResource(module, found)) : nullptr;
    HGLOBAL copy = bytes ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (void* target = copy ? GlobalLock(copy) : nullptr) {
        std::memcpy(target, bytes, size);
        GlobalUnlock(copy);
        // The stream frees the copy when it goes; the image keeps what it needs.
        IStream* stream = nullptr;
        if (SUCCEEDED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
            // The stream owns the block from here on (the TRUE above). A copy still set at the end
            // was not taken over and is freed there.
            copy = nullptr;
            if (Note(GdipCreateBitmapFromStream(stream, &image)) != Ok)
                image = nullptr;
            stream->Release();
        }
    }
    if (copy)
        GlobalFree(copy);
    return new GdiPlusBitmap(image);
}

void GdiPlusRenderer::DrawBitmap(int x, int y, Bitmap* bitmap) {
    // The copy is made on the first draw and used again until the bitmap changes. Without one,
    // nothing is drawn.
    if (GpCachedBitmap* cached = static_cast<GdiPlusBitmap*>(bitmap)->GetCachedBitmap(m_graphics))
        Note(GdipDrawCachedBitmap(m_graphics, cached, x, y));
}

void GdiPlusRenderer::StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void* pixels) {
    GdiPlusLentDc dc(m_graphics, GdiPlusLentDc::Clip::Ignore);
    if (dc.Get() && header && pixels)
        StretchDibHalftone(dc.Get(), x, y, width, height, *header, pixels);
}

Color GdiPlusRenderer::GetPixel(int x, int y) {
    // The clip is ignored because GDI reports a pixel outside the selected clip as invalid, which
    // would read as white.
    GdiPlusLentDc dc(m_graphics, GdiPlusLentDc::Clip::Ignore);
    // The failure value CLR_INVALID reads as white.
    return Color::FromColorRef(::GetPixel(dc.Get(), x, y));
}

void GdiPlusRenderer::SetPixel(int x, int y, Color color) {
    // GDI does not know the clip set on the graphics, so the loan has to select it.
    GdiPlusLentDc dc(m_graphics, GdiPlusLentDc::Clip::Apply);
    if (dc.Get())
        SetPixelV(dc.Get(), x, y, color.ToColorRef());
}

void GdiPlusRenderer::ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) {
    RECT rect{x, y, x + width, y + height};
    PixelFormat format = PixelFormatUndefined;
    // A bitmap in plain 32-bit RGB is filtered through its rows, without a device context.
    // Anything else takes the GDI way below.
    if (m_target && GdipGetImagePixelFormat(m_target, &format) == Ok && format == PixelFormat32bppRGB) {
        FilterBitmapRect(rect, filter, outside);
        return;
    }
    GdiPlusLentDc lent(m_graphics, GdiPlusLentDc::Clip::Apply);
    if (!lent.Get())
        return;
    CDC dc;
    dc.Attach(lent.Get());
    GraphEx_ApplyPixelFilter(&dc, &rect, filter, outside.ToColorRef());
    // The CDC must let go before it is destroyed, or its destructor would delete a context that
    // belongs to the graphics. Being declared after lent, it is destroyed first.
    dc.Detach();
}

void GdiPlusRenderer::FilterBitmapRect(const RECT& rect, PixelFilter* filter, Color outside) {
    if (!m_target)
        return;
    GdiPlusImageRows rows(static_cast<GpBitmap*>(m_target));
    FilterImageRect(rows, {rect.left, rect.top, rect.right, rect.bottom}, *filter, outside);
}

void GdiPlusRenderer::IntersectClip(int left, int top, int right, int bottom) {
    // GDI+ takes a size instead of a far corner: left 10 and right 30 give a width of 20.
    Note(GdipSetClipRect(m_graphics, static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                         static_cast<REAL>(bottom - top), CombineModeIntersect));
}

void GdiPlusRenderer::ExcludeClip(int left, int top, int right, int bottom) {
    Note(GdipSetClipRect(m_graphics, static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                         static_cast<REAL>(bottom - top), CombineModeExclude));
}

void GdiPlusRenderer::ResetClip() { Note(GdipResetClip(m_graphics)); }

void GdiPlusRenderer::PushClip() {
    // The region receives a copy of the current clip and belongs to the stack until PopClip takes
    // it off.
    GpRegion* region = nullptr;
    if (Note(GdipCreateRegion(&region)) != Ok)
        return;
    Note(GdipGetClip(m_graphics, region));
    m_clipStack.push_back(region);
}

void GdiPlusRenderer::PopClip() {
    // A pop without a push leaves the clip as it is.
    if (m_clipStack.empty())
        return;
    GpRegion* region = m_clipStack.back();
    m_clipStack.pop_back();
    // Replacing, not intersecting, brings back the wider clip after IntersectClip has narrowed it.
    // The graphics keeps its own copy, so the region can be deleted next.
    Note(GdipSetClipRegion(m_graphics, region, CombineModeReplace));
    GdipDeleteRegion(region);
}

Font* GdiPlusRenderer::GetStockFont(StockFont font) {
    int index = static_cast<int>(font);
    if (index < 0 || index >= static_cast<int>(m_stockFonts.size()))
        index = static_cast<int>(StockFont::Normal);
    std::unique_ptr<GdiPlusFont>& slot = m_stockFonts[static_cast<std::size_t>(index)];
    if (!slot) {
        // Fonts are made on first use and kept, so later calls need no device context. The
        // returned pointer stays the renderer's; callers must not delete it.
        GdiPlusLentDc dc(m_graphics, GdiPlusLentDc::Clip::Ignore);
        switch (static_cast<StockFont>(index)) {
        case StockFont::Bold:
            slot = std::make_unique<GdiPlusFont>(dc.Get(), static_cast<HFONT>(GraphEx_GetBoldFont()->GetSafeHandle()));
            break;
        case StockFont::Small:
            slot = std::make_unique<GdiPlusFont>(dc.Get(), ScaledUiLogFont(0.925));
            break;
        case StockFont::Smaller:
            slot = std::make_unique<GdiPlusFont>(dc.Get(), ScaledUiLogFont(0.75));
            break;
        default:
            slot = std::make_unique<GdiPlusFont>(dc.Get(), static_cast<HFONT>(GraphEx_GetUIFont()->GetSafeHandle()));
            break;
        }
    }
    return slot.get();
}

Font* GdiPlusRenderer::CreateFont(float height) {
    GdiPlusLentDc dc(m_graphics, GdiPlusLentDc::Clip::Ignore);
    // Unlike a stock font, this one is new on each call and belongs to the caller.
    return new GdiPlusFont(dc.Get(), UiLogFontOfHeight(height));
}

GdiPlusBrush* GdiPlusRenderer::TextBrush(Color color) {
    // One brush is kept, for the last colour, so that runs of text in one colour share it. A
    // change of colour destroys it, so the pointer must not be held across calls.
    if (!m_textBrush || !(m_textBrush->GetColor() == color))
        m_textBrush = std::make_unique<GdiPlusBrush>(color);
    return m_textBrush.get();
}

void GdiPlusRenderer::DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                               VAlign valign) {
    if (rect.IsEmpty())
        return;
    GdiPlusBrush* brush = TextBrush(color);
    GpStringFormat* format = nullptr;
    if (Note(GdipCreateStringFormat(0, 0, &format)) != Ok)
        return;
    // Alignments other than Left and Right centre the text.
    StringAlignment alignment = StringAlignmentCenter;
    if (align == TextAlign::Left)
        alignment = StringAlignmentNear;
    else if (align == TextAlign::Right)
        alignment = StringAlignmentFar;
    GdipSetStringFormatAlign(format, alignment);
    GdipSetStringFormatLineAlign(format, valign == VAlign::Center ? StringAlignmentCenter : StringAlignmentNear);
    const Gdiplus::RectF layout{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    Note(GdipDrawString(m_graphics, text, -1, AsNativeFont(font), &layout, format, brush->GetNative()));
    GdipDeleteStringFormat(format);
}

void GdiPlusRenderer::DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) {
    GdiPlusBrush* brush = TextBrush(color);
    // A layout of zero size sets no limit: the text starts at x, y and is neither wrapped nor cut.
    const Gdiplus::RectF layout{x, y, 0, 0};
    Note(GdipDrawString(m_graphics, text, -1, AsNativeFont(font), &layout, nullptr, brush->GetNative()));
}

SizeF GdiPlusRenderer::GetTextExtent(const wchar_t* text, Font* font) {
    // The same unbounded layout and default format as in DrawTextAt, so the size fits what that
    // method draws. GDI+ adds some space around the text in this format, so the box is a little
    // wider than the letters.
    const Gdiplus::RectF layout{0, 0, 0, 0};
    Gdiplus::RectF box{};
    if (Note(GdipMeasureString(m_graphics, text, -1, AsNativeFont(font), &layout, nullptr, &box, nullptr, nullptr)) !=
        Ok)
        return {};
    return {box.Width, box.Height};
}

FontMetrics GdiPlusRenderer::GetFontMetrics(Font* font) {
    GpFont* native = AsNativeFont(font);
    GpFontFamily* family = nullptr;
    if (Note(GdipGetFamily(native, &family)) != Ok)
        return {};
    INT style = FontStyleRegular;
    REAL size = 0;
    UINT16 em = 0, ascent = 0, descent = 0;
    GdipGetFontStyle(native, &style);
    GdipGetFontSize(native, &size);
    GdipGetEmHeight(family, style, &em);
    GdipGetCellAscent(family, style, &ascent);
    GdipGetCellDescent(family, style, &descent);
    GdipDeleteFontFamily(family);
    // em stays 0 when it could not be read, and the division below needs it.
    if (em == 0)
        return {};
    // Turns design units into units of the font size. For size 16, em 2048, ascent 1920 and
    // descent 512 the scale is 1/128: the cell is 19 high, 15 of it above the baseline, and
    // exceeds the em by 3.
    const float scale = size / em;
    return {(ascent + descent) * scale, ascent * scale, (ascent + descent - em) * scale};
}

void GdiPlusRenderer::DrawLine(float x1, float y1, float x2, float y2, Pen* pen) {
    Note(GdipDrawLine(m_graphics, AsPen(pen)->GetNative(), x1, y1, x2, y2));
}

void GdiPlusRenderer::DrawRect(float x, float y, float width, float height, Pen* pen) {
    // Written this way, the test turns away NaN as well.
    if (!(width > 0) || !(height > 0))
        return;
    // A width of 10 at x 0 is drawn as 9, so that a one-pixel pen covers pixels 0 to 9. A width of
    // 1 would leave 0 and gets the minimal size.
    Note(GdipDrawRectangle(m_graphics, AsPen(pen)->GetNative(), x, y, std::max(width - 1, kMinimalOutline),
                           std::max(height - 1, kMinimalOutline)));
}

void GdiPlusRenderer::FillRect(float x, float y, float width, float height, Brush* brush) {
    // No result from the clamp means nothing to fill. A result from 3 to 5 is filled from 2.5 to
    // 4.5; pixel centres lie on whole numbers, so these are pixels 3 and 4.
    const std::optional<RectF> fill = ClampFillRect(x, y, width, height);
    if (!fill)
        return;
    // Shifted by half a pixel: whole coordinates then cover whole pixels.
    Note(GdipFillRectangle(m_graphics, AsBrush(brush)->GetNative(), fill->left - 0.5f, fill->top - 0.5f,
                           fill->right - fill->left, fill->bottom - fill->top));
}

void GdiPlusRenderer::DrawEllipse(float x, float y, float width, float height, Pen* pen) {
    if (!(width > 0) || !(height > 0))
        return;
    Note(GdipDrawEllipse(m_graphics, AsPen(pen)->GetNative(), x, y, std::max(width - 1, kMinimalOutline),
                         std::max(height - 1, kMinimalOutline)));
}

void GdiPlusRenderer::FillEllipse(float x, float y, float width, float height, Brush* brush) {
    if (!(width > 0) || !(height > 0))
        return;
    // Keeps the full size, unlike the outline, and shifts by half a pixel as FillRect does.
    Note(GdipFillEllipse(m_graphics, AsBrush(brush)->GetNative(), x - 0.5f, y - 0.5f, width, height));
}

void GdiPlusRenderer::FillPolygon(const std::vector<PointF>& points, Brush* brush) {
    if (points.empty())
        return;
    std::vector<Gdiplus::PointF> native;
    native.reserve(points.size());
    for (const PointF& point : points)
        native.push_back({point.x, point.y});
    const INT count = static_cast<INT>(native.size());
    // Alternate mode leaves areas enclosed an even number of times unfilled. The second call adds
    // the border with the brush's outline pen.
    Note(GdipFillPolygon(m_graphics, AsBrush(brush)->GetNative(), native.data(), count, FillModeAlternate));
    Note(GdipDrawPolygon(m_graphics, AsBrush(brush)->GetOutlinePen(), native.data(), count));
}

Polyline* GdiPlusRenderer::CreatePolyline() {
    // The polyline is given the clip bounds of this moment as left, top, right and bottom, so the
    // clip has to be set before.
    Gdiplus::RectF bounds{};
    Note(GdipGetClipBounds(m_graphics, &bounds));
    return new Polyline(&GdiPlusSegment::Create, bounds.X, bounds.Y, bounds.X + bounds.Width,
                        bounds.Y + bounds.Height);
}

// Draws the finished segments, with a pen copy for each because their dash offsets differ. An open
// run shorter than 10 is not closed here and waits for a later call.
void GdiPlusRenderer::DrawPolylineSegments(Polyline* polyline, Pen* pen) {
    // An open run drawn now continues as a new segment where it ended, with
    // its start length, so that the dashes run on.
    if (Segment* open = polyline->GetOpenSegment(); open && polyline->GetLength() - open->GetStartLength() >= 10)
        polyline->CloseOpenSegment();
    GdiPlusPen& gdiPlusPen = *AsPen(pen);
    const float width = gdiPlusPen.GetWidth();
    for (const std::unique_ptr<Segment>& segment : polyline->TakeFinishedSegments()) {
        const auto& points = static_cast<const GdiPlusSegment&>(*segment).GetPoints();
        GpPen* copy = SegmentPenOf(gdiPlusPen);
        if (!copy)
            continue;
        // GDI+ counts dash offsets in pen widths. With width 2, period 4 and start length 50 the
        // offset is 25 modulo 4, so 1: the pattern resumes a quarter of the way in.
        const double offset = std::fmod(segment->GetStartLength() / width, gdiPlusPen.GetDashPeriod());
        // A pen of width 0 has no pattern to continue.
        GdipSetPenDashOffset(copy, std::isfinite(offset) ? static_cast<REAL>(offset) : 0.0f);
        Note(GdipDrawLines(m_graphics, copy, points.data(), static_cast<INT>(points.size())));
        GdipDeletePen(copy);
    }
}

void GdiPlusRenderer::FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal,
                                       Color from, Color to) {
    // Rounded corners are left to the base class; the code below fills plain rectangles.
    if (!(radius == 0)) {
        Renderer::FillGradientRect(x, y, width, height, radius, horizontal, from, to);
        return;
    }
    // The gradient line runs along one axis, so the other coordinate can be 0. For x 10 and width
    // 100 it goes from 10 to 110, the same span as the fill, so the tiled colours run through
    // once.
    const Gdiplus::PointF start = horizontal ? Gdiplus::PointF{static_cast<REAL>(x), 0}
                                             : Gdiplus::PointF{0, static_cast<REAL>(y)};
    const Gdiplus::PointF end = horizontal ? Gdiplus::PointF{static_cast<REAL>(x + width), 0}
                                           : Gdiplus::PointF{0, static_cast<REAL>(y + height)};
    GpLineGradient* brush = nullptr;
    if (Note(GdipCreateLineBrush(&start, &end, from.ToArgb(), to.ToArgb(), WrapModeTile, &brush)) != Ok)
        return;
    Note(GdipFillRectangleI(m_graphics, brush, x, y, width, height));
    GdipDeleteBrush(brush);
}

}  // namespace common::renderer
