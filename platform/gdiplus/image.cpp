// Bitmaps: made, decoded, read and written pixel by pixel or locked.
#include "platform/gdiplus/internal/native_file.h"
#include "platform/gdiplus/internal/objects.h"

#include "platform/gdi/platformpainting.h"
#include "platform/win32/resource.h"

#include <QImageReader>

#include <cstring>

using namespace platform;
using namespace platform::gdiplus;

namespace platform::gdiplus {

Image* AsImage(GpImage* image) { return dynamic_cast<Image*>(image); }

// The formats a bitmap can be stored in, all of four bytes per pixel. Format_Invalid is the answer
// callers test for; 24bppRGB gets it too, as it serves only as a format for locking.
QImage::Format StorageOf(PixelFormat format) {
    switch (format) {
    case PixelFormat32bppRGB: return QImage::Format_RGB32;
    case PixelFormat32bppARGB: return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    default: return QImage::Format_Invalid;
    }
}

// Turns a stored pixel into plain, unpremultiplied ARGB. The top byte of RGB32 carries no alpha
// and is forced to opaque: 0x00123456 gives 0xFF123456. Premultiplied 0x80800000 gives 0x80FF0000.
ARGB ToArgb(QRgb stored, QImage::Format storage) {
    switch (storage) {
    case QImage::Format_RGB32: return stored | 0xFF000000u;
    case QImage::Format_ARGB32_Premultiplied: return qUnpremultiply(stored);
    default: return stored;
    }
}

// The reverse of ToArgb, though not without loss: premultiplying wipes the colour of a fully
// transparent pixel, so 0x00FF0000 is stored, and later read, as 0.
QRgb FromArgb(ARGB argb, QImage::Format storage) {
    switch (storage) {
    case QImage::Format_RGB32: return argb | 0xFF000000u;
    case QImage::Format_ARGB32_Premultiplied: return qPremultiply(argb);
    default: return argb;
    }
}

// The format must be one that StorageOf knows. The caller owns the returned image.
Image* NewImage(QImage pixels, PixelFormat format) {
    auto* image = new Image;
    image->format = format;
    // An image already in this format comes back sharing its data, which is why the detach has to
    // follow.
    pixels = pixels.convertToFormat(StorageOf(format));
    pixels.detach();  // its own pixels, shared with nobody
    image->surface = std::make_shared<user::Surface>(std::move(pixels));
    return image;
}

}  // namespace platform::gdiplus

namespace {

// Decoded pixels as a bitmap: 32bppARGB with alpha, else 32bppRGB.
GpStatus FromDecoded(const QImage& decoded, GpBitmap** bitmap) {
    // Data that could not be decoded, an empty stream included, arrives here as a null image.
    if (decoded.isNull())
        return UnknownImageFormat;
    *bitmap = NewImage(decoded, decoded.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat32bppRGB);
    return Ok;
}

// One pixel of a locked format from the stored ARGB, and back.
void PutLocked(ARGB argb, PixelFormat format, BYTE* at) {
    switch (format) {
    case PixelFormat24bppRGB:
        // Blue comes first in memory: 0xFF112233 is written as 33 22 11, and its alpha is dropped.
        at[0] = static_cast<BYTE>(argb), at[1] = static_cast<BYTE>(argb >> 8), at[2] = static_cast<BYTE>(argb >> 16);
        break;
    case PixelFormat32bppPARGB: {
        QRgb p = qPremultiply(argb);
        // Copied bytewise because a caller's buffer need not be aligned for 32-bit access.
        std::memcpy(at, &p, 4);
        break;
    }
    default: std::memcpy(at, &argb, 4); break;
    }
}

ARGB TakeLocked(PixelFormat format, const BYTE* at) {
    switch (format) {
    // Reads 33 22 11 back as 0xFF112233; the format has no alpha, so the pixel is opaque.
    case PixelFormat24bppRGB: return 0xFF000000u | (ARGB{at[2]} << 16) | (ARGB{at[1]} << 8) | at[0];
    case PixelFormat32bppPARGB: {
        QRgb p;
        std::memcpy(&p, at, 4);
        return qUnpremultiply(p);
    }
    // Whatever the caller left in the fourth byte is ignored.
    case PixelFormat32bppRGB: {
        ARGB v;
        std::memcpy(&v, at, 4);
        return v | 0xFF000000u;
    }
    default: {
        ARGB v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

// Holds only for the formats GdipBitmapLockBits lets through.
int BytesPerPixel(PixelFormat format) { return format == PixelFormat24bppRGB ? 3 : 4; }

}  // namespace

namespace Gdiplus::DllExports {

// With scan0 the bitmap works directly on the caller's memory, which therefore has to outlive it;
// without scan0 it allocates its own and ignores stride.
GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                              GpBitmap** bitmap) {
    const QImage::Format storage = StorageOf(format);
    // Each storage format takes four bytes per pixel, so a width of 10 needs a stride of at least
    // 40, and 42 fails as no multiple of 4. Negative strides fail as well.
    if (!bitmap || width <= 0 || height <= 0 || storage == QImage::Format_Invalid ||
        (scan0 && (stride < width * 4 || stride % 4 != 0)))
        return InvalidParameter;
    // Sides up to 32768 pixels pass; 32769 is refused, for the caller's memory too.
    if (width > 0x8000 || height > 0x8000)
        return OutOfMemory;
    auto* image = new Image;
    image->format = format;
    if (scan0) {
        image->surface = std::make_shared<user::Surface>(QImage(scan0, width, height, stride, storage));
    } else {
        QImage pixels(width, height, storage);
        // QImage leaves new pixels uninitialised. Zero bytes make the alpha formats fully
        // transparent.
        std::memset(pixels.bits(), 0, static_cast<std::size_t>(pixels.sizeInBytes()));
        image->surface = std::make_shared<user::Surface>(std::move(pixels));
    }
    *bitmap = image;
    return Ok;
}

// Reads from the stream's current position to its end, then lets Qt recognise the format from the
// bytes.
GpStatus WINGDIPAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    if (!stream || !bitmap)
        return InvalidParameter;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        ULONG read = 0;
        HRESULT hr = stream->Read(chunk, sizeof(chunk), &read);
        if (FAILED(hr))
            return Win32Error;
        bytes.append(chunk, read);
        // A short read marks the end. A stream of exactly 131072 bytes takes a third read, which
        // brings 0 bytes.
        if (read < sizeof(chunk))
            break;
    }
    return FromDecoded(QImage::fromData(bytes), bitmap);
}

GpStatus WINGDIPAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) {
    if (!filename || !bitmap)
        return InvalidParameter;
    std::unique_ptr<QFile> file = OpenNativeFile(filename, false);
    if (!file)
        return FileNotFound;
    // The reader only borrows the file, which is declared first and so is destroyed after it.
    QImageReader reader(file.get());
    QImage decoded = reader.read();
    if (decoded.isNull())
        return UnknownImageFormat;
    return FromDecoded(decoded, bitmap);
}

GpStatus WINGDIPAPI GdipCreateBitmapFromResource(HINSTANCE hInstance, const WCHAR* lpBitmapName, GpBitmap** bitmap) {
    if (!bitmap)
        return InvalidParameter;
    // Each step passes a null on to the next, so the one check of data covers a resource that is
    // not found, not loaded or not locked.
    HRSRC resource = FindResourceW(hInstance, lpBitmapName, RT_BITMAP);
    HGLOBAL loaded = resource ? LoadResource(hInstance, resource) : nullptr;
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return InvalidParameter;
    // A bitmap resource is a packed DIB: header, colours and pixels without the file header, so
    // the image readers used for files do not fit.
    QImage pixels = gdi::PackedDibToImage(data, SizeofResource(hInstance, resource));
    if (pixels.isNull())
        return UnknownImageFormat;
    *bitmap = NewImage(pixels, PixelFormat32bppRGB);
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap) {
    // NewImage gives the bitmap pixels of its own, and hbm stays with the caller. The palette is
    // not used.
    QImage pixels = gdi::BitmapPixels(hbm);
    if (pixels.isNull() || !bitmap)
        return InvalidParameter;
    *bitmap = NewImage(pixels, PixelFormat32bppRGB);
    return Ok;
}

// The deep copy keeps the format but not the lock state, and a clone of a bitmap over a caller's
// scan0 no longer depends on that memory.
GpStatus WINGDIPAPI GdipCloneImage(GpImage* image, GpImage** cloneImage) {
    Image* source = AsImage(image);
    if (!source || !cloneImage)
        return InvalidParameter;
    *cloneImage = NewImage(source->Pixels().copy(), source->format);
    return Ok;
}

GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image) {
    if (!AsImage(image))
        return InvalidParameter;
    delete image;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImageWidth(GpImage* image, UINT* width) {
    Image* i = AsImage(image);
    if (!i || !width)
        return InvalidParameter;
    *width = static_cast<UINT>(i->Pixels().width());
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImageHeight(GpImage* image, UINT* height) {
    Image* i = AsImage(image);
    if (!i || !height)
        return InvalidParameter;
    *height = static_cast<UINT>(i->Pixels().height());
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    Image* i = AsImage(image);
    if (!i || !format)
        return InvalidParameter;
    *format = i->format;
    return Ok;
}

GpStatus WINGDIPAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
    Image* i = AsImage(bitmap);
    if (!i || !color)
        return InvalidParameter;
    // Read through a const reference and constScanLine, so that QImage does not detach and copy
    // shared pixels just for a look.
    const QImage& pixels = i->Pixels();
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height())
        return InvalidParameter;
    *color = ToArgb(reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x], pixels.format());
    return Ok;
}

GpStatus WINGDIPAPI GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color) {
    Image* i = AsImage(bitmap);
    if (!i)
        return InvalidParameter;
    QImage& pixels = i->Pixels();
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height())
        return InvalidParameter;
    // Converted to the storage format first; in a 32bppRGB bitmap the alpha given is replaced by
    // opaque.
    reinterpret_cast<QRgb*>(pixels.scanLine(y))[x] = FromArgb(color, pixels.format());
    return Ok;
}

// Gives access in one of three ways: straight into the bitmap's memory when the formats match,
// through lockBuffer when they differ, or through a buffer the caller supplies. In the last two,
// writes reach the bitmap only in GdipBitmapUnlockBits.
GpStatus WINGDIPAPI GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                                       BitmapData* data) {
    Image* i = AsImage(bitmap);
    // 24bppRGB is accepted here although no bitmap is stored that way. The user buffer flag alone
    // is not enough: reading or writing must be asked for.
    if (!i || !data || (format != PixelFormat24bppRGB && StorageOf(format) == QImage::Format_Invalid) ||
        !(flags & (ImageLockModeRead | ImageLockModeWrite)))
        return InvalidParameter;
    if (i->locked)
        return WrongState;
    QImage& pixels = i->Pixels();
    const QRect area = rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : pixels.rect();
    // The rectangle must lie wholly inside the bitmap; it is refused, not cut to fit.
    if (area.isEmpty() || !pixels.rect().contains(area))
        return InvalidParameter;
    const bool userBuffer = flags & ImageLockModeUserInputBuf;
    const int bytes = BytesPerPixel(format);
    i->locked = true;
    // Unlocking goes by these saved values, not by the size and format in the caller's BitmapData.
    i->lockRect = area;
    i->lockFlags = flags;
    i->lockFormat = format;
    data->Width = static_cast<UINT>(area.width());
    data->Height = static_cast<UINT>(area.height());
    data->PixelFormat = format;
    if (format == i->format && !userBuffer) {
        // The bitmap's own memory.
        data->Stride = static_cast<INT>(pixels.bytesPerLine());
        // The stride is that of the whole bitmap, even for a part of it. With 40 bytes per line,
        // an area starting at (3, 2) begins at byte 2 * 40 + 3 * 4 = 92.
        data->Scan0 = pixels.scanLine(area.top()) + area.left() * 4;
        return Ok;
    }
    if (!userBuffer) {
        // Rounds a row up to a multiple of four bytes: 5 pixels of 3 bytes make 15, stored as 16.
        data->Stride = (area.width() * bytes + 3) & ~3;
        // Zeroed because a write-only lock skips the copy below, and unlocking writes the whole
        // rectangle back, untouched pixels included.
        i->lockBuffer.assign(static_cast<std::size_t>(data->Stride) * area.height(), 0);
        data->Scan0 = i->lockBuffer.data();
    }
    if (flags & ImageLockModeRead) {
        for (int y = 0; y < area.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(area.top() + y)) + area.left();
            // For a caller's buffer, Stride and Scan0 are the caller's input. The signed
            // 64-bit-capable product also lets a negative stride walk upwards through it.
            BYTE* to = static_cast<BYTE*>(data->Scan0) + static_cast<std::ptrdiff_t>(y) * data->Stride;
            for (int x = 0; x < area.width(); ++x)
                PutLocked(ToArgb(from[x], pixels.format()), format, to + x * bytes);
        }
    }
    return Ok;
}

GpStatus WINGDIPAPI GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
    Image* i = AsImage(bitmap);
    if (!i || !data)
        return InvalidParameter;
    if (!i->locked)
        return WrongState;
    QImage& pixels = i->Pixels();
    // The same test as in locking: here the caller wrote into the bitmap itself, so nothing is
    // left to copy.
    const bool direct = i->lockFormat == i->format && !(i->lockFlags & ImageLockModeUserInputBuf);
    // Changes made under a read-only lock through a separate buffer are dropped.
    if (!direct && (i->lockFlags & ImageLockModeWrite)) {
        const int bytes = BytesPerPixel(i->lockFormat);
        const QRect& area = i->lockRect;
        for (int y = 0; y < area.height(); ++y) {
            auto* to = reinterpret_cast<QRgb*>(pixels.scanLine(area.top() + y)) + area.left();
            // The buffer is found through the caller's data, so it must still hold the Scan0 and
            // Stride from the lock.
            const BYTE* from = static_cast<const BYTE*>(data->Scan0) + static_cast<std::ptrdiff_t>(y) * data->Stride;
            for (int x = 0; x < area.width(); ++x)
                to[x] = FromArgb(TakeLocked(i->lockFormat, from + x * bytes), pixels.format());
        }
    }
    // From here on a Scan0 that pointed into lockBuffer is no longer valid, so this comes after
    // the copy back.
    i->lockBuffer.clear();
    i->lockBuffer.shrink_to_fit();
    i->locked = false;
    return Ok;
}

}  // namespace Gdiplus::DllExports
