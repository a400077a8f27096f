// The header of a 32-bit BI_RGB device-independent bitmap, as DIB sections
// and GetDIBits take it.
#pragma once

#include "platform/afxwin/afxwin.h"

namespace common::renderer {

// Rows top first with topDown, else bottom first (a positive height).
inline BITMAPINFO Dib32Info(int width, int height, bool topDown) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace common::renderer
