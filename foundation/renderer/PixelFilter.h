// PixelFilter is a per-pixel image operation that Renderer::ApplyFilter runs
// over a rectangle of a drawing surface. Pixels are 32-bit 0x00RRGGBB values,
// laid out as a 32-bit top-down device-independent bitmap: the pixel below p
// is p[width], where width is the buffer width handed to BeginPass.
#pragma once

#include <cstdint>

namespace common::renderer {

class PixelFilter {
public:
    virtual ~PixelFilter() = default;

    // The new value of the pixel at *pixel; (x, y) is its place relative to
    // the top-left corner of the rectangle being filtered. A filter with a
    // margin may read up to that many pixels around it.
    virtual std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) = 0;
    // Called before each pass with the size of the pixel buffer (the rectangle
    // grown by the margin).
    virtual void BeginPass(int pass, int width, int height);
    // How many pixels around a pixel the filter reads.
    virtual int GetMargin();
    virtual int GetPassCount();

protected:
    int m_pass = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace common::renderer
