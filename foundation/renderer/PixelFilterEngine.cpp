/*
 * Runs filters over a pixel buffer and, for images, builds that buffer first. FilterImageRect
 * reads the rectangle and its margin through ImageRows, hands the buffer to RunPixelFilterPasses
 * and writes the inner part back. Both functions rely on the filter's margin staying the same
 * throughout.
 */
#include "foundation/renderer/PixelFilterEngine.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace common::renderer {

namespace {

std::size_t Index(int x, int y, int width) {
    // Widened before multiplying, so that large buffers do not overflow int.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

}  // namespace

void RunPixelFilterPasses(PixelFilter& filter, std::uint32_t* pixels, int width, int height, const RectI& area) {
    const int margin = filter.GetMargin();
    std::vector<std::uint32_t> copy;
    const std::uint32_t* source = pixels;
    // Filtering in place would let a filter with a margin read neighbours already changed in this
    // pass.
    if (margin > 0) {
        copy.assign(pixels, pixels + Index(0, height, width));
        source = copy.data();
    }
    for (int pass = 0;; ++pass) {
        filter.BeginPass(pass, width, height);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels[Index(x, y, width)] = filter.FilterPixel(&source[Index(x, y, width)], x, y);
        // Tested after the pass, so at least one pass runs whatever the count.
        if (pass + 1 >= filter.GetPassCount())
            break;
        if (margin >= 1)
            std::copy(pixels, pixels + copy.size(), copy.begin());
    }
}

MemoryImageRows::MemoryImageRows(std::uint32_t* pixels, int width, int height)
    : m_pixels(pixels), m_width(width), m_height(height) {}

bool MemoryImageRows::ReadRow(int y, int x, int count, std::uint32_t* out) {
    std::copy_n(m_pixels + Index(x, y, m_width), count, out);
    return true;
}

void MemoryImageRows::WriteRow(int y, int x, int count, const std::uint32_t* in) {
    std::copy_n(in, count, m_pixels + Index(x, y, m_width));
}

void FilterImageRect(ImageRows& image, const RectI& rect, PixelFilter& filter, Color outside) {
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const int margin = filter.GetMargin();
    const RectI grown{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
    const int width = grown.Width();
    const int height = grown.Height();
    // The columns of the grown rectangle that lie in the image, in buffer and
    // in image coordinates.
    const int firstColumn = std::max(grown.left, 0);
    const int endColumn = std::min(grown.right, image.GetWidth());

    std::vector<std::uint32_t> buffer(Index(0, height, width), outside.GetValue());
    std::vector<bool> rowRead(height, false);
    for (int row = 0; row < height; ++row) {
        const int y = grown.top + row;
        if (y < 0 || y >= image.GetHeight() || firstColumn >= endColumn)
            continue;
        std::uint32_t* target = &buffer[Index(firstColumn - grown.left, row, width)];
        rowRead[row] = image.ReadRow(y, firstColumn, endColumn - firstColumn, target);
        // A failed read may have left some pixels behind, so the piece is filled again.
        if (!rowRead[row])
            std::fill_n(target, endColumn - firstColumn, outside.GetValue());
    }

    RunPixelFilterPasses(filter, buffer.data(), width, height, {margin, margin, margin + rect.Width(), margin + rect.Height()});

    // Margin pixels are never changed, so only rect goes back.
    const int writeLeft = std::max(rect.left, 0);
    const int writeRight = std::min(rect.right, image.GetWidth());
    if (writeLeft >= writeRight)
        return;
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, image.GetHeight()); ++y) {
        const int row = y - grown.top;
        // Rows that could not be read hold only the outside colour as input, so writing them back
        // would replace image content with made-up pixels.
        if (rowRead[row])
            image.WriteRow(y, writeLeft, writeRight - writeLeft, &buffer[Index(writeLeft - grown.left, row, width)]);
    }
}

}  // namespace common::renderer
