// Drawing images: cached bitmaps and images through image attributes.
#include "platform/gdiplus/internal/objects.h"

#include <QPainter>

#include <algorithm>

using namespace platform::gdiplus;

namespace {

// Draws images onto a graphics, either from a cached copy converted in advance or from a source
// rectangle scaled into a destination, optionally recoloured by a matrix. GdipCreateCachedBitmap
// does its pixel conversion once so that GdipDrawCachedBitmap only has to paint. Image attributes
// carry the matrix from GdipSetImageAttributesColorMatrix to GdipDrawImageRectRectI, which applies
// it either as painter opacity or pixel by pixel. Handles are checked with dynamic_cast, which
// turns null as well as an object of another type into InvalidParameter, and both draw calls
// answer ObjectBusy while the graphics is busy.
Graphics* AsGraphics(GpGraphics* graphics) { return dynamic_cast<Graphics*>(graphics); }

// True if the matrix is the identity in every cell but m[3][3], the alpha factor. The comparison
// is exact, so a cell of 0.999 on the diagonal already sends the image through Transformed.
bool OnlyScalesAlpha(const ColorMatrix& m) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (r == 3 && c == 3)
                continue;
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
        }
    return true;
}

// [r g b a 1] times the matrix, per pixel (channels 0..1).
QImage Transformed(const QImage& source, const ColorMatrix& m) {
    // Unpremultiplied, so the matrix works on the real colour values. The first scanLine call
    // detaches out from any data it shares with source, which stays unchanged.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The constant fifth input makes row 4 an offset: m[4][0] = 0.2 adds 0.2 * 255 = 51 to
            // red.
            const float in[5] = {qRed(row[x]) / 255.0f, qGreen(row[x]) / 255.0f, qBlue(row[x]) / 255.0f,
                                 qAlpha(row[x]) / 255.0f, 1.0f};
            int channel[4];
            for (int c = 0; c < 4; ++c) {
                float v = 0;
                for (int r = 0; r < 5; ++r)
                    v += in[r] * m.m[r][c];
                // Adding 0.5 rounds to nearest: full red with m[0][0] = 0.5 gives 127.5 + 0.5 =
                // 128. Results beyond 0..255 are clamped, not wrapped. All four channels are
                // computed before the pixel is overwritten.
                channel[c] = std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255);
            }
            row[x] = qRgba(channel[0], channel[1], channel[2], channel[3]);
        }
    }
    return out;
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipCreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cachedBitmap) {
    Image* image = AsImage(bitmap);
    if (!image || !AsGraphics(graphics) || !cachedBitmap)
        return InvalidParameter;
    auto* cached = new CachedBitmap;
    // Premultiplied is the format QPainter blends quickest, so the cost is paid here instead of at
    // each draw. The graphics is only checked and has no effect on the pixels.
    cached->pixels = image->Pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    *cachedBitmap = cached;
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cachedBitmap, INT x, INT y) {
    Graphics* g = AsGraphics(graphics);
    auto* cached = dynamic_cast<CachedBitmap*>(cachedBitmap);
    if (!g || !cached)
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    g->Painter(false).drawImage(QPoint(x, y), cached->pixels);
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteCachedBitmap(GpCachedBitmap* cachedBitmap) {
    if (!dynamic_cast<CachedBitmap*>(cachedBitmap))
        return InvalidParameter;
    delete cachedBitmap;
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateImageAttributes(GpImageAttributes** imageattr) {
    if (!imageattr)
        return InvalidParameter;
    *imageattr = new ImageAttributes;
    return Ok;
}

GpStatus WINGDIPAPI GdipDisposeImageAttributes(GpImageAttributes* imageattr) {
    if (!dynamic_cast<ImageAttributes*>(imageattr))
        return InvalidParameter;
    delete imageattr;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetImageAttributesWrapMode(GpImageAttributes* imageAttr, WrapMode wrap, ARGB, BOOL) {
    auto* attributes = dynamic_cast<ImageAttributes*>(imageAttr);
    if (!attributes || wrap < WrapModeTile || wrap > WrapModeClamp)
        return InvalidParameter;
    attributes->wrap = wrap;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* imageattr, ColorAdjustType type,
                                                      BOOL enableFlag, const ColorMatrix* colorMatrix,
                                                      const ColorMatrix*, ColorMatrixFlags) {
    auto* attributes = dynamic_cast<ImageAttributes*>(imageattr);
    // The matrix may be null only when disabling. Both accepted types set the same matrix, so the
    // later call replaces the earlier one.
    if (!attributes || (enableFlag && !colorMatrix) ||
        (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap))
        return InvalidParameter;
    // The matrix is copied, so the caller's need not outlive the call.
    if (enableFlag)
        attributes->matrix = *colorMatrix;
    else
        attributes->matrix.reset();
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                           INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                           GpUnit srcUnit, const GpImageAttributes* imageAttributes,
                                           DrawImageAbort, void*) {
    Graphics* g = AsGraphics(graphics);
    Image* source = AsImage(image);
    const auto* attributes = dynamic_cast<const ImageAttributes*>(imageAttributes);
    // Null attributes are allowed and mean a plain draw; a non-null pointer of another type is
    // refused.
    if (!g || !source || srcUnit != UnitPixel || (imageAttributes && !attributes))
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    QImage pixels = source->Pixels().copy(srcx, srcy, srcwidth, srcheight);
    qreal opacity = 1.0;
    if (attributes && attributes->matrix) {
        // Scaling alpha alone equals drawing with that opacity, which spares a pass over the
        // pixels: m[3][3] = 0.5 draws at opacity 0.5. The clamp keeps the factor in the range
        // QPainter accepts.
        if (OnlyScalesAlpha(*attributes->matrix))
            opacity = std::clamp<qreal>(attributes->matrix->m[3][3], 0.0, 1.0);
        else
            pixels = Transformed(pixels, *attributes->matrix);
    }
    QPainter& painter = g->Painter(false);
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(dstx, dsty, dstwidth, dstheight), pixels);
    // The painter is held by reference and belongs to the graphics, so the opacity is put back for
    // later drawing.
    painter.setOpacity(1.0);
    return Ok;
}

}  // namespace Gdiplus::DllExports
