// Device-independent bitmaps in memory: a header, an optional colour table
// and rows of pixels, as resources, packed DIBs and StretchDIBits carry them.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/platformpainting.h"

#include <QImage>

#include <cstddef>

namespace platform::gdi {

// The pixels of a DIB as a Format_RGB32 image, top row first: 1, 4 and 8 bits
// with a colour table, 16 (5-5-5 or bit fields), 24 and 32 bits (BI_RGB or
// BI_BITFIELDS). With keepTopByte, 32-bit pixels keep their top byte (alpha)
// and the image is Format_ARGB32. A null image when the DIB is not one of these
// or the bytes run short.
QImage DibToImage(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize,
                  bool keepTopByte = false);
// The same pixels, but for a top-down 32-bit BI_RGB DIB an image over the
// caller's bytes, without a copy: it reads them while it lives and must not
// outlive them. Its top bytes are the DIB's, which drawing ignores.
QImage DibToImageView(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize);
// The bits per pixel of a packed DIB's header, 0 when it has none.
int PackedDibBitCount(const BYTE* data, std::size_t size);

}  // namespace platform::gdi
