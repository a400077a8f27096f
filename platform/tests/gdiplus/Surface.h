// A GDI+ bitmap with a graphics on it, for reading back what was drawn.
#pragma once

#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdiplus_test {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Pairs a GDI+ bitmap with a graphics that draws into it, so that a test can draw through the flat
// API and then check single pixels or whole rows as text. The constructor clears the bitmap to the
// background, and the destructor frees both handles, so copying is deleted. Runs turns a row's
// text into run lengths, for checks on stroke and gap widths.
class Surface {
public:
    Surface(int width, int height, ARGB background = 0xFFFFFFFF, PixelFormat format = PixelFormat32bppARGB) {
        // With no pixel buffer given, GDI+ allocates the bitmap's memory itself, so the stride of
        // 0 goes unused.
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
        GdipGraphicsClear(graphics, background);
        w = width;
        h = height;
    }
    ~Surface() {
        // The graphics draws into the bitmap, so it goes first.
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    ARGB At(int x, int y) const {
        // Starts as transparent black, so a read that writes nothing doesn't return garbage.
        ARGB colour = 0;
        GdipBitmapGetPixel(bitmap, x, y, &colour);
        return colour;
    }
    // '#' where the pixel is ink, '.' elsewhere.
    std::string Row(int y, ARGB ink) const {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += At(x, y) == ink ? '#' : '.';
        return row;
    }
    std::vector<std::string> Picture(ARGB ink) const {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y)
            rows.push_back(Row(y, ink));
        return rows;
    }

    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    int w = 0, h = 0;
};

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kBlack = 0xFF000000;

// Runs of equal characters: "##..#" gives {2, 2, 1}.
inline std::vector<int> Runs(const std::string& row) {
    std::vector<int> runs;
    // No increment here: j ends at least one past i, so setting i to j always moves on. An empty
    // row gives no runs.
    for (std::size_t i = 0; i < row.size();) {
        std::size_t j = i;
        while (j < row.size() && row[j] == row[i])
            ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    return runs;
}

}  // namespace gdiplus_test
