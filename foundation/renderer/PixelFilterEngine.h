// Runs pixel filters over pixel buffers: the passes themselves, shared by the
// device-context engine and the image engine, and the image engine, which
// filters a rectangle of a 32-bit RGB image row by row.
#pragma once

#include <cstdint>

#include "foundation/renderer/Color.h"
#include "foundation/renderer/PixelFilter.h"
#include "foundation/renderer/RendererTypes.h"

namespace common::renderer {

// Runs every pass of filter over the pixels of area (in buffer coordinates)
// of a width x height top-down buffer. (x, y) handed to the filter are buffer
// coordinates. A filter without margin works in place; one with a margin reads
// an unchanged copy, taken before the first pass and again before each
// further pass, so pixels around area are read but never written.
void RunPixelFilterPasses(PixelFilter& filter, std::uint32_t* pixels, int width, int height, const RectI& area);

// The rows of a 32-bit RGB image (0x00RRGGBB per pixel; the top byte is not
// part of the colour). Rows are read and written in pieces that lie inside
// the image.
class ImageRows {
public:
    virtual ~ImageRows() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // count pixels of row y from column x into out; false when the row cannot
    // be read.
    virtual bool ReadRow(int y, int x, int count, std::uint32_t* out) = 0;
    virtual void WriteRow(int y, int x, int count, const std::uint32_t* in) = 0;
};

// An image held in memory, rows one after the other without padding.
class MemoryImageRows : public ImageRows {
public:
    MemoryImageRows(std::uint32_t* pixels, int width, int height);
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow(int y, int x, int count, std::uint32_t* out) override;
    void WriteRow(int y, int x, int count, const std::uint32_t* in) override;

private:
    std::uint32_t* m_pixels;
    int m_width;
    int m_height;
};

// Filters rect of the image: the rectangle grown by the filter's margin is
// read into a buffer (pixels beyond the image, and rows that cannot be read,
// count as the outside colour), filtered, and the pixels of rect that lie in
// the image are written back. No clip applies.
void FilterImageRect(ImageRows& image, const RectI& rect, PixelFilter& filter, Color outside);

}  // namespace common::renderer
