// Regions and the clip of graphics, in whole pixels.
#include "platform/gdiplus/internal/objects.h"

#include "platform/gdi/platformpainting.h"
#include "platform/gdi/region.h"

#include <cmath>

using namespace platform;
using namespace platform::gdiplus;

namespace {

// The cast gives null both for a null pointer and for an object of another kind, so one test in
// each caller covers both.
Graphics* AsGraphics(GpGraphics* graphics) { return dynamic_cast<Graphics*>(graphics); }
Region* AsRegion(GpRegion* region) { return dynamic_cast<Region*>(region); }

// The pixels whose centres the rectangle covers.
QRegion PixelsOf(REAL x, REAL y, REAL width, REAL height) {
    // A negative extent is turned round so that left stays below right: x 10 with width -4 becomes
    // x 6 with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // The edges are rounded, not the size, so rectangles that share an edge neither overlap nor
    // leave a gap. With x 0.4 and width 1.2 the edges 0.4 and 1.6 become 0 and 2, two pixels,
    // where rounding the width alone would give one. A rectangle that covers no pixel centre comes
    // out empty.
    const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    const int right = static_cast<int>(std::lround(x + width)), bottom = static_cast<int>(std::lround(y + height));
    return QRegion(QRect(left, top, right - left, bottom - top));
}

// The order of the operands matters only for the last two differences: Exclude keeps what is in
// current but not in with, Complement the reverse.
QRegion Combine(const QRegion& current, const QRegion& with, CombineMode mode) {
    switch (mode) {
    case CombineModeReplace: return with;
    case CombineModeIntersect: return current & with;
    case CombineModeUnion: return current | with;
    case CombineModeXor: return current ^ with;
    case CombineModeExclude: return current - with;
    case CombineModeComplement: return with - current;
    default: return current;
    }
}

bool IsInfinite(const QRegion& region) { return region == QRegion(InfiniteRect()); }

GpStatus CombineClip(Graphics* g, const QRegion& with, CombineMode mode) {
    // The range test relies on Replace and Complement being the first and last modes; it keeps
    // Combine's default case from passing off an unknown mode as success.
    if (mode < CombineModeReplace || mode > CombineModeComplement)
        return InvalidParameter;
    // No clip stands for the infinite region, which is spelled out here so that excluding a
    // rectangle from an unclipped graphics leaves everything around it.
    QRegion current = g->clip ? *g->clip : QRegion(InfiniteRect());
    QRegion combined = Combine(current, with, mode);
    // A result equal to the infinite region is stored as no clip, so replacing the clip with a
    // freshly created region has the same effect as GdipResetClip.
    g->SetClip(IsInfinite(combined) ? std::nullopt : std::optional<QRegion>(combined));
    return Ok;
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                                    CombineMode combineMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g)
        return InvalidParameter;
    return CombineClip(g, PixelsOf(x, y, width, height), combineMode);
}

GpStatus WINGDIPAPI GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode combineMode) {
    Graphics* g = AsGraphics(graphics);
    Region* r = AsRegion(region);
    if (!g || !r)
        return InvalidParameter;
    return CombineClip(g, r->region, combineMode);
}

GpStatus WINGDIPAPI GdipResetClip(GpGraphics* graphics) {
    Graphics* g = AsGraphics(graphics);
    if (!g)
        return InvalidParameter;
    g->SetClip(std::nullopt);
    return Ok;
}

// Overwrites the caller's region, which must already exist; an unclipped graphics yields the
// infinite region, which CombineClip turns back into no clip when it is set again.
GpStatus WINGDIPAPI GdipGetClip(GpGraphics* graphics, GpRegion* region) {
    Graphics* g = AsGraphics(graphics);
    Region* r = AsRegion(region);
    if (!g || !r)
        return InvalidParameter;
    r->region = g->clip ? *g->clip : QRegion(InfiniteRect());
    return Ok;
}

GpStatus WINGDIPAPI GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !rect)
        return InvalidParameter;
    const QRect bounds = g->clip ? g->clip->boundingRect() : InfiniteRect();
    *rect = RectF{static_cast<REAL>(bounds.x()), static_cast<REAL>(bounds.y()), static_cast<REAL>(bounds.width()),
                  static_cast<REAL>(bounds.height())};
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateRegion(GpRegion** region) {
    if (!region)
        return InvalidParameter;
    *region = new Region;
    return Ok;
}

// The caller owns the new region and releases it with GdipDeleteRegion.
GpStatus WINGDIPAPI GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
    if (!rect || !region)
        return InvalidParameter;
    auto* made = new Region;
    made->region = PixelsOf(rect->X, rect->Y, rect->Width, rect->Height);
    *region = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteRegion(GpRegion* region) {
    if (!AsRegion(region))
        return InvalidParameter;
    delete region;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetRegionHRgn(GpRegion* region, GpGraphics*, HRGN* hRgn) {
    Region* r = AsRegion(region);
    if (!r || !hRgn)
        return InvalidParameter;
    // Infinity is reported as a null handle with Ok, so callers must read null as no limit and not
    // as a failure. An empty region still gets a real handle.
    if (IsInfinite(r->region)) {
        *hRgn = nullptr;
        return Ok;
    }
    *hRgn = CreateRectRgn(0, 0, 0, 0);
    return gdi::SetRegionArea(*hRgn, r->region) ? Ok : OutOfMemory;
}

}  // namespace Gdiplus::DllExports
