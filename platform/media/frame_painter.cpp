/*
 * Paints a video frame into a window with GDI, keeping its display shape and filling the rest of
 * the target with bars. PaintFrame gets the picture's place from PictureRect, and FillBars and the
 * stretch both use that same rectangle, so bars and picture meet without a gap.
 */
#include "platform/media/internal/frame_painter.h"

#include <cmath>

#include "platform/gdi/wingdi.h"

namespace platform::media {
namespace {

void FillBars(HDC dc, const RECT& dst, const RECT& picture, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    // The top and bottom bars span the full width and the side bars only the picture's height, so
    // none overlap. Bars of no width or height are skipped.
    const RECT bars[] = {{dst.left, dst.top, dst.right, picture.top},
                         {dst.left, picture.bottom, dst.right, dst.bottom},
                         {dst.left, picture.top, picture.left, picture.bottom},
                         {picture.right, picture.top, dst.right, picture.bottom}};
    for (const RECT& bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top)
            FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

}  // namespace

// The largest rectangle of the video's display shape (its size and pixel
// aspect) centred in dst.
RECT PictureRect(const RECT& dst, const VideoFormat& format) {
    const double width = dst.right - dst.left;
    const double height = dst.bottom - dst.top;
    // Without these values the shape below would divide by zero or mean nothing, so the picture
    // fills dst.
    if (format.width <= 0 || format.height <= 0 || format.aspectDenominator <= 0)
        return dst;
    const double shape = static_cast<double>(format.width) * format.aspectNumerator /
                         (static_cast<double>(format.height) * format.aspectDenominator);
    // Full width is tried first, and full height if that is too tall. A 4:3 shape in 800 x 480
    // would need a height of 600, so it becomes 640 x 480 with 80 pixels left on each side.
    double fittedWidth = width;
    double fittedHeight = width / shape;
    if (fittedHeight > height) {
        fittedHeight = height;
        fittedWidth = height * shape;
    }
    const LONG left = dst.left + static_cast<LONG>(std::lround((width - fittedWidth) / 2));
    const LONG top = dst.top + static_cast<LONG>(std::lround((height - fittedHeight) / 2));
    return RECT{left, top, left + static_cast<LONG>(std::lround(fittedWidth)),
                top + static_cast<LONG>(std::lround(fittedHeight))};
}

HRESULT PaintFrame(HWND window, const RECT& dst, const VideoFrame& frame, const VideoFormat& format,
                   const MFARGB* border) {
    // Refused before the device context is taken, so there is nothing to release.
    if (!window || frame.Bytes() == 0)
        return E_INVALIDARG;
    HDC dc = GetDC(window);
    if (!dc)
        return E_FAIL;
    const RECT picture = PictureRect(dst, format);
    const COLORREF barColour = border ? RGB(border->rgbRed, border->rgbGreen, border->rgbBlue) : RGB(0, 0, 0);
    FillBars(dc, dst, picture, barColour);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = frame.width;
    info.bmiHeader.biHeight = -frame.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // HALFTONE averages source pixels when shrinking instead of dropping them. The old mode is put
    // back before the context is released.
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top, 0, 0,
                  frame.width, frame.height, frame.pixels.get(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    ReleaseDC(window, dc);
    return S_OK;
}

}  // namespace platform::media
