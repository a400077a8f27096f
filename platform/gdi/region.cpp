// Regions and clipping.
#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/region.h"

namespace platform::gdi {

namespace {

// The result code shared by the region and clip functions, judged by how many rectangles the
// region holds.
int Complexity(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Corners may come in any order; right and bottom are exclusive. (10, 10, 2, 4) becomes x 2 to 10
// and y 4 to 10, so 8 wide and 6 high. Equal edges give an empty region.
QRegion RectRegion(int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRegion(left, top, right - left, bottom - top);
}

// Both callers check the mode and handle RGN_COPY themselves before coming here. The order matters
// for RGN_DIFF, which takes b out of a.
QRegion Combine(const QRegion& a, const QRegion& b, int mode) {
    switch (mode) {
    case RGN_AND: return a & b;
    case RGN_OR: return a | b;
    case RGN_XOR: return a ^ b;
    case RGN_DIFF: return a - b;
    default: return a;
    }
}

// Sets the clip region (none: removed) and returns the complexity of what
// can now be drawn.
int SetClip(Dc& dc, std::optional<QRegion> clip) {
    dc.Values().clip = std::move(clip);
    dc.Context().EndPainting();  // the next painter starts with the new clip
    // Judged on the context's area and clip region together, so a clip region wholly outside the
    // area gives NULLREGION although it is not empty itself.
    return Complexity(dc.Clip());
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

// Each call registers a new object, which the caller releases with DeleteObject.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto region = std::make_shared<Region>();
    region->region = RectRegion(x1, y1, x2, y2);
    return static_cast<HRGN>(Register(region));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto region = LookupAs<Region>(hrgn);
    if (!region)
        return FALSE;
    region->region = RectRegion(left, top, right, bottom);
    return TRUE;
}

// The destination may also be a source, because the combined region is worked out in full before
// it is assigned. On ERROR the destination keeps its old area.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto destination = LookupAs<Region>(hrgnDst);
    auto first = LookupAs<Region>(hrgnSrc1);
    if (!destination || !first || iMode < RGN_AND || iMode > RGN_COPY)
        return ERROR;
    if (iMode == RGN_COPY) {
        destination->region = first->region;
    } else {
        // Looked up only here, so RGN_COPY works with a null second source.
        auto second = LookupAs<Region>(hrgnSrc2);
        if (!second)
            return ERROR;
        destination->region = Combine(first->region, second->region, iMode);
    }
    return Complexity(destination->region);
}

int OffsetRgn(HRGN hrgn, int x, int y) {
    auto region = LookupAs<Region>(hrgn);
    if (!region)
        return ERROR;
    region->region.translate(x, y);
    return Complexity(region->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto region = LookupAs<Region>(hrgn);
    if (!region || !lprc)
        return ERROR;
    // QRect::right() is left + width - 1, while a RECT has an exclusive right edge; hence left +
    // width below, and the same for the bottom.
    QRect box = region->region.boundingRect();
    *lprc = region->region.isEmpty() ? RECT{0, 0, 0, 0}
                                     : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return Complexity(region->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    auto region = LookupAs<Region>(hrgn);
    return region && region->region.contains(QPoint(x, y));
}

// An invalid handle equals nothing, not even itself.
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto a = LookupAs<Region>(hrgn1);
    auto b = LookupAs<Region>(hrgn2);
    return a && b && a->region == b->region;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

// Removing the clip region needs RGN_COPY; a null region with any other mode is an error and
// leaves the clip as it was.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    Dc dc(hdc);
    if (!dc)
        return ERROR;
    if (!hrgn) {
        if (mode != RGN_COPY)
            return ERROR;
        return SetClip(dc, std::nullopt);
    }
    auto region = LookupAs<Region>(hrgn);
    if (!region || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The clip takes the region's value, so moving or deleting the region afterwards does not
    // change the clip.
    if (mode == RGN_COPY)
        return SetClip(dc, region->region);
    QRegion current = dc.Values().clip ? *dc.Values().clip : QRegion(dc.Area());
    return SetClip(dc, Combine(current, region->region, mode));
}

// Hands out the clip region as it was set, not cut to the context's area as GetClipBox does. When
// the result is 0 or -1, hrgn is left unchanged.
int GetClipRgn(HDC hdc, HRGN hrgn) {
    Dc dc(hdc);
    auto region = LookupAs<Region>(hrgn);
    if (!dc || !region)
        return -1;
    if (!dc.Values().clip)
        return 0;
    region->region = *dc.Values().clip;
    return 1;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    Dc dc(hdc);
    if (!dc || !lprect)
        return ERROR;
    QRegion visible = dc.Clip();
    QRect box = visible.boundingRect();
    *lprect = visible.isEmpty() ? RECT{0, 0, 0, 0}
                                : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return Complexity(visible);
}

// An empty intersection is stored as an empty clip region, which differs from having none: nothing
// can be drawn until the clip is replaced or removed.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc dc(hdc);
    if (!dc)
        return ERROR;
    QRegion current = dc.Values().clip ? *dc.Values().clip : QRegion(dc.Area());
    return SetClip(dc, current & RectRegion(left, top, right, bottom));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc dc(hdc);
    if (!dc)
        return ERROR;
    // With no clip region, the context's area is the starting point: excluding x 0 to 50 from an
    // area 100 wide leaves 50 to 100.
    QRegion current = dc.Values().clip ? *dc.Values().clip : QRegion(dc.Area());
    return SetClip(dc, current - RectRegion(left, top, right, bottom));
}

BOOL PtVisible(HDC hdc, int x, int y) {
    Dc dc(hdc);
    // Tests against area and clip region together; an invalid context gives FALSE.
    return dc && dc.Clip().contains(QPoint(x, y));
}
