// Filling rectangles and regions with brushes, and the raster operations of
// PatBlt.
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/raster.h"
#include "platform/gdi/region.h"
#include "platform/user/platformwindow.h"
#include "platform/user/paint.h"

namespace platform::gdi {

namespace {

// A brush handle as the window functions take it: a system colour index + 1
// or a brush object. Null when it is neither.
std::shared_ptr<Brush> BrushOf(HBRUSH handle) {
    // The value is tested as a number before it is looked up as a handle: COLOR_HIGHLIGHT + 1
    // gives a brush with systemColour COLOR_HIGHLIGHT. That brush is not registered; it lives only
    // as long as the returned pointer.
    auto value = reinterpret_cast<ULONG_PTR>(handle);
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        auto brush = std::make_shared<Brush>();
        brush->systemColour = static_cast<int>(value - 1);
        return brush;
    }
    return LookupAs<Brush>(handle);
}

// An empty area or a brush that converts to Qt::NoBrush leaves the context untouched, and the
// callers still report success. After painting, the area must be passed to Drawn.
void FillWith(Dc& dc, const QRect& area, const Brush& brush) {
    if (area.isEmpty())
        return;
    QBrush q = QtBrush(brush, dc.Values());
    if (q.style() == Qt::NoBrush)
        return;
    dc.Painter().fillRect(area, q);
    dc.Drawn(area);
}

}  // namespace

// The raster operation with the context's brush as the pattern and no source.
void PatternRop(Dc& dc, const QRect& area, DWORD rop) {
    if (area.isEmpty())
        return;
    // The pattern is set up once, ahead of the pixel loop. The source operand below is a constant
    // 0, which is why PatBlt turns away operations that use a source.
    PatternSource pattern(*dc.Values().brush, dc.Values());
    const BYTE code = RopCode(rop);
    ForEachPixel(dc, area, [&](int x, int y, QRgb d) { return Rop3(code, pattern.At(x, y), 0, d); });
}

}  // namespace platform::gdi

using namespace platform::gdi;
using platform::user::ToQRect;

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    Dc dc(hDC);
    std::shared_ptr<Brush> brush = BrushOf(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    FillWith(dc, ToQRect(*lprc), *brush);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    Dc dc(hDC);
    std::shared_ptr<Brush> brush = BrushOf(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    QRect r = ToQRect(*lprc);
    if (r.isEmpty())
        return 1;
    // Four strips one pixel thick, all inside the rectangle: QRect's right() and bottom() are the
    // last column and row it includes, so left 10 and width 10 give right() 19.
    FillWith(dc, QRect(r.left(), r.top(), r.width(), 1), *brush);
    FillWith(dc, QRect(r.left(), r.bottom(), r.width(), 1), *brush);
    FillWith(dc, QRect(r.left(), r.top(), 1, r.height()), *brush);
    FillWith(dc, QRect(r.right(), r.top(), 1, r.height()), *brush);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
    Dc dc(hDC);
    if (!dc || !lprc)
        return FALSE;
    // The complement is its own inverse: a channel of 0x30 becomes 0xCF, and a second complement
    // gives 0x30 again.
    ForEachPixel(dc, ToQRect(*lprc), [](int, int, QRgb d) { return ~d; });
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    Dc dc(hdc);
    auto region = LookupAs<Region>(hrgn);
    std::shared_ptr<Brush> brush = BrushOf(hbr);
    if (!dc || !region || !brush)
        return FALSE;
    // The region is painted piece by piece; an empty one paints nothing and still returns TRUE.
    for (const QRect& r : region->region)
        FillWith(dc, r, *brush);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    // A negative extent reaches back from x (or y).
    const int left = std::min(x, x + w), top = std::min(y, y + h);
    // With x = 50 and w = -20, left is 30 and the width 20, so columns 30 to 49 are covered.
    const QRect area(left, top, std::abs(w), std::abs(h));
    switch (rop) {
    case PATCOPY: FillWith(dc, area, *dc.Values().brush); break;
    case BLACKNESS:
        dc.Painter().fillRect(area, Qt::black);
        dc.Drawn(area);
        break;
    case WHITENESS:
        dc.Painter().fillRect(area, Qt::white);
        dc.Drawn(area);
        break;
    default:
        // This must come before PatternRop, which has no source to offer.
        if (RopUsesSource(RopCode(rop)))
            return FALSE;
        // A hollow brush has no pattern to combine, so nothing is drawn and the call succeeds.
        // Operations without a pattern, such as DSTINVERT, go on whatever the brush is.
        if (RopUsesPattern(RopCode(rop)) && dc.Values().brush->Hollow())
            return TRUE;
        PatternRop(dc, area, rop);
        break;
    }
    return TRUE;
}
