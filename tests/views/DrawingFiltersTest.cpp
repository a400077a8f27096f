// The two pixel filters of the graph's drawing routines, pixel by pixel: the
// header cell's border filter and the position bar's stripes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/renderer/Color.h"
#include "views/graph/PosBarPixelFilter.h"
#include "views/util/BorderPixelFilter.h"

namespace drawing_filters_test {

namespace {

using common::renderer::Color;

// Runs the filter once over a width x height buffer of colour and gives,
// row by row, what it made of each pixel: the character of decode(result).
template <class Decode>
std::vector<std::string> Filtered(common::renderer::PixelFilter& filter, int width, int height, Color color,
                                  Decode decode) {
    // Every pixel starts with the same colour, so differences in the result come from the position
    // alone. The buffer is row-major: pixel (x, y) is at y * width + x.
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, color.GetValue());
    // The filter learns the size of the area here, before the first pixel; the border's place
    // depends on it.
    filter.BeginPass(0, width, height);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += decode(filter.FilterPixel(&pixels[static_cast<std::size_t>(y) * width + x], x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(BorderPixelFilter, LightensTheRingAndEveryStepthPixelOfTheOuterLines) {
    const Color grey(0x808080);
    // The digit is the number of halvings towards white.
    const auto halvings = [&](std::uint32_t pixel) {
        // The lowest matching count wins. Mid grey is far enough from white that each halving
        // still changes the value, so the digits stay distinct.
        for (int n = 0; n <= 3; ++n)
            if (common::renderer::BlendColorTowards(grey, Color(0xFFFFFF), n).GetValue() == pixel)
                return static_cast<char>('0' + n);
        // A pixel that none of the blends explains shows up as a question mark in the compared
        // rows instead of passing as a digit.
        return '?';
    };
    vis::util::BorderPixelFilter dotted(5);
    // The ring runs two pixels inside the edge, here along rows and columns 2 and 9, with its
    // corner pixels left out. With a step of 5 the marks sit at coordinate 5, one halving on the
    // outermost line and two on the next; 0 and 10, near the corners, stay unmarked.
    EXPECT_EQ(Filtered(dotted, 12, 12, grey, halvings), (std::vector<std::string>{
                                                            "000001000000",
                                                            "000002000000",
                                                            "000111111000",
                                                            "001000000100",
                                                            "001000000100",
                                                            "121000000121",
                                                            "001000000100",
                                                            "001000000100",
                                                            "001000000100",
                                                            "000111111000",
                                                            "000002000000",
                                                            "000001000000",
                                                        }));
    // A step of 0 leaves only the ring. In 8 x 7 it spans columns 2 to 5 and rows 2 to 4, again
    // without corners.
    vis::util::BorderPixelFilter plain(0);
    EXPECT_EQ(Filtered(plain, 8, 7, grey, halvings), (std::vector<std::string>{
                                                         "00000000",
                                                         "00000000",
                                                         "00011000",
                                                         "00100100",
                                                         "00011000",
                                                         "00000000",
                                                         "00000000",
                                                     }));
}

TEST(PosBarPixelFilter, DrawsDiagonalStripesEverySixPixelsShiftedByThePhase) {
    const Color colors[3] = {Color(0x000000), Color(0xAA0000), Color(0x00BB00)};
    const auto stripe = [&](std::uint32_t pixel) {
        // Neither the first colour nor the buffer's own has a character, so a pixel that gets
        // either of them prints as a question mark and fails the comparison.
        return pixel == colors[1].GetValue() ? '#' : pixel == colors[2].GetValue() ? '.' : '?';
    };
    struct Case {
        int phase;
        std::vector<std::string> rows;
    };
    // At phase 0 a stripe pixel has x + y equal to 1 plus a multiple of six: x is 1 and 7 in the
    // first row, 0 and 6 in the second. Phase 3 moves the first row to 4 and 10. For -7 it is 2
    // and 8, as a shift of 7 to the right would give.
    const Case cases[] = {
        {0, {".#.....#....", "#.....#.....", ".....#.....#"}},
        {3, {"....#.....#.", "...#.....#..", "..#.....#..."}},
        // A phase left of the screen keeps the same pattern.
        {-7, {"..#.....#...", ".#.....#....", "#.....#....."}},
    };
    for (const Case& c : cases) {
        vis::graph::PosBarPixelFilter filter(colors, c.phase);
        EXPECT_EQ(Filtered(filter, 12, 3, Color(0x123456), stripe), c.rows) << "phase " << c.phase;
    }
}

}  // namespace

}  // namespace drawing_filters_test
