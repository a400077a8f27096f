// Single pixels.
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/dcstate.h"

using namespace platform::gdi;

namespace {

// The pixel of the context when it lies in the clip and on the surface, else null.
QRgb* PixelAt(Dc& dc, int x, int y) {
    const QPoint at = dc.ToImage(x, y);
    if (!dc.ClipInImage().contains(at))
        return nullptr;
    QImage& image = dc.Image();
    if (!image.rect().contains(at))
        return nullptr;
    return reinterpret_cast<QRgb*>(image.scanLine(at.y())) + at.x();
}

// Writes the pixel when it lies in the clip; the colour it got, or CLR_INVALID.
COLORREF WritePixel(HDC hdc, int x, int y, COLORREF color) {
    Dc dc(hdc);
    QRgb* pixel = dc ? PixelAt(dc, x, y) : nullptr;
    if (!pixel)
        return CLR_INVALID;
    QRgb rgb = ToRgb(color);
    if (dc.Monochrome())
        rgb = qGray(rgb) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    *pixel = (rgb & 0x00FFFFFF) | dc.TopByte();
    dc.Drawn(QRect(x, y, 1, 1));
    return ToColorRef(rgb);
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) { return WritePixel(hdc, x, y, color); }

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return WritePixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc dc(hdc);
    const QRgb* pixel = dc ? PixelAt(dc, x, y) : nullptr;
    return pixel ? ToColorRef(*pixel) : CLR_INVALID;
}
