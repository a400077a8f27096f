// Drawing of 32-bit DIBs, shared by the back-ends that reach a device
// context: a 40-byte header and pixels that need not follow it, such as a
// decoded video frame's.
#pragma once

#include <cstdlib>

#include "platform/gdi/wingdi.h"

namespace common::renderer {

// The whole image stretched into the rectangle with halftone stretching.
inline void StretchDibHalftone(HDC dc, int x, int y, int width, int height, const BITMAPINFO& header,
                               const void* pixels) {
    const BITMAPINFOHEADER& h = header.bmiHeader;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, x, y, width, height, 0, 0, h.biWidth, std::abs(h.biHeight), pixels, &header, DIB_RGB_COLORS,
                  SRCCOPY);
}

}  // namespace common::renderer
