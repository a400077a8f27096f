// The painting layer's interface for the other areas of the platform, over
// its device contexts and objects.
#include "platform/gdi/platformpainting.h"

#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/internal/objects.h"

namespace platform::gdi {

bool DrawTargetOf(HDC hdc, DrawTarget* out) {
    Dc dc(hdc);
    if (!dc || !out)
        return false;
    out->context = &dc.Context();
    out->clip = dc.ClipInImage();
    // The selected bitmap is read only when the context is flipped; 0 tells the caller that rows
    // need no turning.
    out->flipHeight = dc.Flipped() ? dc.SelectedBitmap()->height : 0;
    return true;
}

bool SelectedFontOf(HDC hdc, LOGFONTW* out) {
    Dc dc(hdc);
    if (!dc || !out)
        return false;
    *out = dc.Values().font->logFont;
    return true;
}

bool SetRegionArea(HRGN region, const QRegion& area) {
    auto target = LookupAs<Region>(region);
    if (!target)
        return false;
    // The object behind the handle changes in place, so the handle itself stays the same.
    target->region = area;
    return true;
}

QImage BitmapPixels(HBITMAP bitmap) {
    auto source = LookupAs<Bitmap>(bitmap);
    if (!source)
        return QImage();
    // The deep copy parts the result from the surface, so later drawing does not show in it.
    // Bottom-up rows are then turned vertically.
    QImage pixels = source->surface->Image().copy();
    return source->bottomUp ? pixels.mirrored(false, true) : pixels;
}

}  // namespace platform::gdi
