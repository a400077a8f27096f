// Drawing of packed 32-bit DIBs, shared by the back-ends that reach a device
// context: the 40-byte header is directly followed by the pixels.
#pragma once

#include <cstdlib>

#include "platform/gdi/wingdi.h"

namespace common::renderer {

// The whole image stretched into the rectangle with halftone stretching.
inline void StretchPackedDib(HDC dc, int x, int y, int width, int height, const BITMAPINFO& packedDib) {
    const BITMAPINFOHEADER& header = packedDib.bmiHeader;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, x, y, width, height, 0, 0, header.biWidth, std::abs(header.biHeight),
                  reinterpret_cast<const BYTE*>(&packedDib) + header.biSize, &packedDib, DIB_RGB_COLORS,
                  SRCCOPY);
}

}  // namespace common::renderer
