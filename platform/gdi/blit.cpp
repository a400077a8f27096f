// Block transfers between device contexts: BitBlt, StretchDIBits,
// AlphaBlend and TransparentBlt.
#include "platform/gdi/blit.h"
#include "platform/gdi/internal/dib.h"
#include "platform/gdi/internal/raster.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {

bool Is32Bit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The pixels of a rectangle of a context, in its coordinates, as stored
// (with their top byte); pixels outside the surface are 0.
QImage ReadPixels(Dc& source, const QRect& logical) {
    QImage& image = source.Image();
    QImage copy = image.copy(source.ToImage(logical));
    if (source.Flipped())
        copy = copy.mirrored(false, true);
    if (!Is32Bit(copy))
        copy = copy.convertToFormat(QImage::Format_ARGB32);
    return copy;
}

// Source pixels as the destination sees them: a monochrome source gives the
// destination's text colour for black and its background colour for white;
// a colour source copied to monochrome is white where it has the source's
// background colour.
void AdaptSource(QImage& pixels, const Dc& source, const Dc& destination) {
    if (source.Monochrome() == destination.Monochrome())
        return;
    const QRgb ink = ToRgb(destination.Values().text), paper = ToRgb(destination.Values().background);
    const QRgb key = ToRgb(source.Values().background) & 0x00FFFFFF;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (source.Monochrome())
                row[x] = (row[x] & 0x00FFFFFF) == 0x00FFFFFF ? paper : ink;
            else
                row[x] = (row[x] & 0x00FFFFFF) == key ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
}

inline QRgb SourceAt(const QImage& pixels, int x, int y) {
    return reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x];
}

// Copies pixels (already of the destination's size) to the rectangle of
// the destination by the raster operation.
void Transfer(Dc& destination, const QRect& area, const QImage& pixels, DWORD rop) {
    if (rop == SRCCOPY) {
        // The common case, without a call per pixel.
        QRegion region = destination.ClipInImage() & destination.ToImage(area);
        QImage& image = destination.Image();
        region &= image.rect();
        const QRgb top = destination.TopByte();
        const QPoint origin = destination.Context().Origin();
        const bool flipped = destination.Flipped();
        for (const QRect& r : region) {
            for (int iy = r.top(); iy <= r.bottom(); ++iy) {
                const int ly = (flipped ? image.height() - 1 - iy : iy) - origin.y();
                const QRgb* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(ly - area.top()));
                auto* to = reinterpret_cast<QRgb*>(image.scanLine(iy));
                const int shift = -origin.x() - area.left();
                for (int ix = r.left(); ix <= r.right(); ++ix)
                    to[ix] = (from[ix + shift] & 0x00FFFFFF) | top;
            }
        }
        destination.Drawn(area);
        return;
    }
    const BYTE code = RopCode(rop);
    std::optional<PatternSource> pattern;
    if (RopUsesPattern(code))
        pattern.emplace(*destination.Values().brush, destination.Values());
    ForEachPixel(destination, area, [&](int x, int y, QRgb d) {
        QRgb s = SourceAt(pixels, x - area.left(), y - area.top()) & 0x00FFFFFF;
        return Rop3(code, pattern ? pattern->At(x, y) : 0, s, d);
    });
}

// SRCCOPY from another surface of 32-bit pixels of the same colour depth:
// row by row straight from the source's image, with what ReadPixels and
// Transfer give (pixels outside the source are 0), but without a copy of
// the source rectangle: a window-sized copy would allocate, fault in and free
// a window-sized image at every paint. False, with nothing done, where it
// does not apply (the same surface may overlap itself).
bool CopyFromOtherSurface(Dc& destination, const QRect& area, Dc& source, QPoint from) {
    if (source.Monochrome() != destination.Monochrome() ||
        source.Context().GetSurface() == destination.Context().GetSurface() || !Is32Bit(source.Image()))
        return false;
    const QImage& pixels = source.Image();
    QImage& image = destination.Image();
    QRegion region = destination.ClipInImage() & destination.ToImage(area);
    region &= image.rect();
    const QRgb top = destination.TopByte();
    const QPoint origin = destination.Context().Origin();
    const bool flipped = destination.Flipped();
    // The source image's column of a destination image column ix is ix + shift.
    const int shift = from.x() - area.left() - origin.x() + source.ToImage(0, 0).x();
    for (const QRect& r : region) {
        // The columns [inside, outside) of r have a source pixel.
        const int inside = std::clamp(-shift, r.left(), r.right() + 1);
        const int outside = std::clamp(pixels.width() - shift, inside, r.right() + 1);
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            const int ly = (flipped ? image.height() - 1 - iy : iy) - origin.y();
            const int sy = source.ToImage(0, ly - area.top() + from.y()).y();
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(iy));
            if (sy < 0 || sy >= pixels.height()) {
                std::fill(to + r.left(), to + r.right() + 1, top);
                continue;
            }
            const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(sy));
            std::fill(to + r.left(), to + inside, top);
            for (int ix = inside; ix < outside; ++ix)
                to[ix] = (row[ix + shift] & 0x00FFFFFF) | top;
            std::fill(to + outside, to + r.right() + 1, top);
        }
    }
    destination.Drawn(area);
    return true;
}

QImage Scaled(const QImage& pixels, int width, int height, bool smooth) {
    if (pixels.width() == width && pixels.height() == height)
        return pixels;
    return pixels.scaled(width, height, Qt::IgnoreAspectRatio,
                         smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

int Blend(int source, int destination, int alpha) {
    return std::min(255, source + (destination * (255 - alpha) + 127) / 255);
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (!RopUsesSource(RopCode(rop)))
        return PatBlt(hdc, x, y, cx, cy, rop);
    Dc destination(hdc), source(hdcSrc);
    if (!destination || !source || cx < 0 || cy < 0)
        return FALSE;
    if (cx == 0 || cy == 0)
        return TRUE;
    if (rop == SRCCOPY && CopyFromOtherSurface(destination, QRect(x, y, cx, cy), source, QPoint(x1, y1)))
        return TRUE;
    QImage pixels = ReadPixels(source, QRect(x1, y1, cx, cy));
    AdaptSource(pixels, source, destination);
    Transfer(destination, QRect(x, y, cx, cy), pixels, rop);
    return TRUE;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    Dc destination(hdc);
    if (!destination || !lpBits || !lpbmi || iUsage != DIB_RGB_COLORS || lpbmi->bmiHeader.biBitCount != 32 ||
        lpbmi->bmiHeader.biWidth <= 0 || lpbmi->bmiHeader.biHeight == 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return 0;
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const std::size_t infoSize = h.biSize + (h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0);
    // A video frame's rows are read where they are, without a copy.
    const QImage whole = DibToImageView(lpbmi, infoSize, lpBits, std::size_t(h.biWidth) * 4 * std::size_t(height));
    if (whole.isNull())
        return 0;
    // ySrc counts from the bottom of a bottom-up DIB.
    const int top = h.biHeight > 0 ? height - ySrc - SrcHeight : ySrc;
    const QRect source(xSrc, top, SrcWidth, SrcHeight);
    QImage part = source == whole.rect() ? whole : whole.copy(source);
    if (DestWidth < 0 || DestHeight < 0)
        part = part.mirrored(DestWidth < 0, DestHeight < 0);
    const int w = std::abs(DestWidth), hgt = std::abs(DestHeight);
    const int left = DestWidth < 0 ? xDest + DestWidth : xDest, upper = DestHeight < 0 ? yDest + DestHeight : yDest;
    if (w == 0 || hgt == 0)
        return SrcHeight;
    QImage pixels = Scaled(part, w, hgt, destination.Values().stretchMode == HALFTONE);
    if (RopUsesSource(RopCode(rop)))
        Transfer(destination, QRect(left, upper, w, hgt), pixels, rop);
    else
        PatBlt(hdc, left, upper, w, hgt, rop);
    return SrcHeight;
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    Dc destination(hdcDest), source(hdcSrc);
    if (!destination || !source || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0 || ftn.BlendOp != AC_SRC_OVER)
        return FALSE;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0)
        return TRUE;
    QImage pixels = Scaled(ReadPixels(source, QRect(xoriginSrc, yoriginSrc, wSrc, hSrc)), wDest, hDest, false);
    const int constant = ftn.SourceConstantAlpha;
    const bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    const QRect area(xoriginDest, yoriginDest, wDest, hDest);
    ForEachPixel(destination, area, [&](int x, int y, QRgb d) {
        const QRgb s = SourceAt(pixels, x - area.left(), y - area.top());
        // The source is premultiplied: its channels scale by the constant
        // alpha only, the destination by what the source leaves through.
        const int alpha = ((perPixel ? qAlpha(s) : 255) * constant + 127) / 255;
        auto part = [&](int channel) { return (channel * constant + 127) / 255; };
        return qRgb(Blend(part(qRed(s)), qRed(d), alpha), Blend(part(qGreen(s)), qGreen(d), alpha),
                    Blend(part(qBlue(s)), qBlue(d), alpha));
    });
    return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
    Dc destination(hdcDest), source(hdcSrc);
    if (!destination || !source || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0)
        return TRUE;
    QImage pixels = ReadPixels(source, QRect(xoriginSrc, yoriginSrc, wSrc, hSrc));
    AdaptSource(pixels, source, destination);
    pixels = Scaled(pixels, wDest, hDest, false);
    const QRgb key = ToRgb(crTransparent) & 0x00FFFFFF;
    const QRect area(xoriginDest, yoriginDest, wDest, hDest);
    ForEachPixel(destination, area, [&](int x, int y, QRgb d) {
        QRgb s = SourceAt(pixels, x - area.left(), y - area.top()) & 0x00FFFFFF;
        return s == key ? d : s;
    });
    return TRUE;
}
