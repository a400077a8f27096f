// Single pixels.
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/dcstate.h"

using namespace platform::gdi;

namespace {

// Writes the pixel when it lies in the clip; the colour it got, or CLR_INVALID.
COLORREF WritePixel(HDC hdc, int x, int y, COLORREF color) {
    Dc dc(hdc);
    if (!dc)
        return CLR_INVALID;
    QPoint at = dc.ToImage(x, y);
    if (!dc.ClipInImage().contains(at))
        return CLR_INVALID;
    QImage& image = dc.Image();
    if (!image.rect().contains(at))
        return CLR_INVALID;
    QRgb rgb = ToRgb(color);
    if (dc.Monochrome())
        rgb = qGray(rgb) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    reinterpret_cast<QRgb*>(image.scanLine(at.y()))[at.x()] = (rgb & 0x00FFFFFF) | dc.TopByte();
    dc.Drawn(QRect(x, y, 1, 1));
    return ToColorRef(rgb);
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) { return WritePixel(hdc, x, y, color); }

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return WritePixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc dc(hdc);
    if (!dc)
        return CLR_INVALID;
    QPoint at = dc.ToImage(x, y);
    if (!dc.ClipInImage().contains(at))
        return CLR_INVALID;
    const QImage& image = dc.Image();
    if (!image.rect().contains(at))
        return CLR_INVALID;
    return ToColorRef(reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()]);
}
