/*
 * Checks pixel filters against values worked out by hand, either by calling FilterPixel on a
 * single pixel or by running a filter over a small picture. Image keeps its pixels row by row and
 * passes them to FilterImageRect, which cuts the rectangle to the picture and supplies the outside
 * colour where a margin reads beyond it. The last test works a level lower and calls
 * RunPixelFilterPasses on its own buffer. Most results are compared exactly, so rounding is part
 * of what is fixed here. The corner and arrow filters take another filter by address, which
 * therefore has to outlive them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/renderer/DisabledBtnFilter.h"
#include "foundation/renderer/GaussianBlurFilter.h"
#include "foundation/renderer/HorzArrowCapFilter.h"
#include "foundation/renderer/PixelFilterEngine.h"
#include "foundation/renderer/RoundCornerFilter.h"
#include "foundation/renderer/ShadeFilters.h"

namespace pixel_filter_test {
using namespace common::renderer;
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// A small image in memory, filtered through the image engine.
struct Image {
    Image(int width, int height, std::uint32_t fill) : width(width), height(height), pixels(width * height, fill) {}
    // Row-major without a bounds check: in a picture 4 wide, (2, 1) is index 1 * 4 + 2 = 6. The
    // reference lets tests set single pixels before filtering.
    std::uint32_t& At(int x, int y) { return pixels[y * width + x]; }
    // The rows object works on the vector's own storage, so the result is found in pixels
    // afterwards and the previous content is gone.
    void Filter(const RectI& rect, PixelFilter& filter, Color outside) {
        MemoryImageRows rows(pixels.data(), width, height);
        FilterImageRect(rows, rect, filter, outside);
    }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t Grey(int v) { return Color::FromRgb(v, v, v).GetValue(); }

TEST(PixelFilterTest, ShadeFiltersMixEachChannelWithoutOverflow) {
    const std::uint32_t v = 0x804020;
    Shade100Filter shade100(0xFF0000);
    Shade50Filter shade50(0xFF0000);
    Shade25Filter shade25(0xFF0000);
    Shade12Filter shade12(0xFF0000);
    ShadeAlphaFilter shadeQuarter(0xFF0000, 0.25f);
    ShadeAlphaFilter shadeOutOfRange(0xFF0000, 3.0f);
    // Half of 0xFF is cut to 0x7F in both terms, so each channel adds up to 0xFE. Nothing can
    // carry into the neighbouring channel, at the price of one step of brightness.
    Shade50Filter whiteOverWhite(kWhite);
    struct Case {
        const char* what;
        // A reference to the base class, because the filters differ in type and the table calls
        // them through the virtual FilterPixel.
        PixelFilter& filter;
        std::uint32_t pixel, expected;
    };
    // Each fraction is cut off per channel before adding. For the 25 case red is 0x40 + 0x20 +
    // 0x3F = 0x9F, while green and blue get nothing from the pure red colour: 0x30 and 0x18.
    const Case cases[] = {
        {"100: the colour", shade100, v, 0xFF0000},
        {"50: v/2 + c/2", shade50, v, 0x40'20'10 + 0x7F'00'00},
        {"25: v/2 + v/4 + c/4", shade25, v, 0x40'20'10 + 0x20'10'08 + 0x3F'00'00},
        {"12: v/2 + v/4 + v/8 + c/8", shade12, v, 0x40'20'10 + 0x20'10'08 + 0x10'08'04 + 0x1F'00'00},
        {"50 of white over white stays below white", whiteOverWhite, kWhite, 0xFEFEFE},
        {"alpha 0.25: truncated per channel", shadeQuarter, v, 0x9F'30'18},  // 159.75, 48, 24
        {"alpha beyond 1 stays within the channel", shadeOutOfRange, v, 0xFF'00'00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.FilterPixel(&c.pixel, 0, 0), c.expected) << c.what;
    EXPECT_EQ(shade50.GetMargin(), 0);
    EXPECT_EQ(shade50.GetPassCount(), 1);
}

TEST(PixelFilterTest, DisabledButtonLiftsTheDarkenedBaseByTheLuminanceAndKeepsTheKey) {
    // Base red in the shell's HLS (0, 120, 240) becomes (0, 84, 120): RGB(134, 45, 45).
    // The key is a COLORREF: red and blue trade places in the pixel.
    DisabledBtnFilter filter(RGB(255, 0, 0), RGB(255, 0, 0));
    struct Case {
        const char* what;
        std::uint32_t pixel, expected;
    };
    // The blue row also guards the channel order: 0x0000FF is the raw COLORREF value of the key,
    // so a comparison without the swap would leave that pixel unchanged. Its lift is cut, not
    // rounded: 29 * 68 / 255 is 7.7 and gives 7.
    const Case cases[] = {
        {"the key colour stays", 0xFF0000, 0xFF0000},
        {"the key whatever the top byte", 0xAAFF0000, 0xAAFF0000},
        {"black: the base", 0x000000, 0x862D2D},
        {"white: luminance 255 lifts by 68", 0xFFFFFF, 0x862D2D + 0x444444},
        {"grey 128: lifts by 34", 0x808080, 0x862D2D + 0x222222},
        {"blue (luminance 29) lifts by 7", 0x0000FF, 0x862D2D + 0x070707},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.FilterPixel(&c.pixel, 0, 0), c.expected) << c.what;
    // A light red base, (0, 200, 240), becomes (0, 140, 120): RGB(202, 96, 96);
    // on white its red channel is held at 255.
    DisabledBtnFilter lightBase(RGB(0, 0, 0), RGB(255, 170, 170));
    const std::uint32_t white = kWhite;
    // White is not the key here and lifts by 68: red 202 + 68 = 270 is held at 255, green and blue
    // become 96 + 68 = 164, which is 0xA4.
    EXPECT_EQ(lightBase.FilterPixel(&white, 0, 0), 0xFFA4A4u);
}

TEST(PixelFilterTest, GaussianKernelHoldsNormalisedBinomialWeights) {
    struct Case {
        int size;
        std::vector<float> weights;
    };
    // An even size drops to the odd one below, 4 to 3, so the kernel has a middle weight; sizes
    // below 1 give the single weight 1, which leaves a pixel as it is. The weights are sixteenths
    // and quarters, which float holds exactly, so they can be compared with EXPECT_EQ.
    const Case cases[] = {
        {5, {1 / 16.f, 4 / 16.f, 6 / 16.f, 4 / 16.f, 1 / 16.f}},
        {4, {1 / 4.f, 2 / 4.f, 1 / 4.f}},
        {3, {1 / 4.f, 2 / 4.f, 1 / 4.f}},
        {1, {1.f}},
        {-4, {1.f}},
    };
    for (const Case& c : cases) {
        GaussianBlurFilter filter(c.size);
        EXPECT_EQ(filter.GetKernel(), c.weights) << "size " << c.size;
        // The margin is the reach of the kernel to one side: 5 weights give 2, 3 give 1, and 1
        // gives 0.
        EXPECT_EQ(filter.GetMargin(), static_cast<int>(c.weights.size() / 2)) << "size " << c.size;
        EXPECT_EQ(filter.GetPassCount(), 2);
    }
}

TEST(PixelFilterTest, GaussianBlurSpreadsAPointInBothDirections) {
    Image image(5, 5, kBlack);
    image.At(2, 2) = kWhite;
    GaussianBlurFilter blur(3);
    // The outside colour equals the background, so the edges add nothing and the spread of the
    // point stands alone. Its centre goes 255 to 127.5, rounded to 128, and then to 64; its
    // diagonal neighbour goes to 64 and then 16.
    image.Filter({0, 0, 5, 5}, blur, kBlack);
    // Horizontally 255 becomes 64 128 64 (rounded), then vertically each of
    // those a quarter, a half and a quarter again.
    const int expected[5][5] = {
        {0, 0, 0, 0, 0},
        {0, 16, 32, 16, 0},
        {0, 32, 64, 32, 0},
        {0, 16, 32, 16, 0},
        {0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.At(x, y), Grey(expected[y][x])) << x << ", " << y;
}

TEST(PixelFilterTest, BlurReadsTheOutsideColourBeyondTheImage) {
    Image image(3, 1, kWhite);
    GaussianBlurFilter blur(3);
    image.Filter({0, 0, 3, 1}, blur, kBlack);
    // Row: 191 255 191 (black beyond both ends); then the rows above and below
    // are black: half of each, rounded.
    EXPECT_EQ(image.At(0, 0), Grey(96));
    // Both horizontal neighbours of the middle pixel are white, so it keeps 255 in the first pass
    // and loses half in the second; the end pixels lose in both.
    EXPECT_EQ(image.At(1, 0), Grey(128));
    EXPECT_EQ(image.At(2, 0), Grey(96));
}

TEST(PixelFilterTest, ImageEngineFiltersOnlyTheRectanglePartInsideTheImage) {
    Image image(4, 2, kBlack);
    Shade100Filter red(0xFF0000);
    image.Filter({2, -3, 9, 1}, red, kWhite);
    const std::uint32_t expected[2][4] = {{kBlack, kBlack, 0xFF0000, 0xFF0000}, {kBlack, kBlack, kBlack, kBlack}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.At(x, y), expected[y][x]) << x << ", " << y;
    // Left equals right, and since the right edge is exclusive no column is left.
    image.Filter({3, 0, 3, 2}, red, kWhite);  // empty: nothing
    EXPECT_EQ(image.At(3, 1), kBlack);
}

TEST(PixelFilterTest, RoundCornerLeavesTheCornersAndBlendsTheirEdge) {
    Image image(20, 20, kWhite);
    Shade100Filter red(0xFF0000);
    // Distances are measured from the pixel (3, 3), and likewise from (16, 16) at the opposite
    // corner. (0, 0) is sqrt(18) = 4.24 away, beyond the radius of 4, so its coverage is 0 and the
    // inner filter leaves no trace there.
    RoundCornerFilter corners(4, &red);
    image.Filter({0, 0, 20, 20}, corners, kBlack);
    struct Case {
        int x, y;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, kWhite}, {19, 0, kWhite}, {0, 19, kWhite}, {19, 19, kWhite},  // coverage 0
        {3, 3, 0xFF0000}, {16, 16, 0xFF0000}, {10, 0, 0xFF0000}, {0, 10, 0xFF0000},
        {1, 0, 0xFF9A9A},  // dx 2, dy 3: coverage 4 - sqrt(13) = 0.394, 255 * 0.606 = 154
        {18, 0, 0xFF9A9A}, {0, 18, 0xFF9A9A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.At(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(PixelFilterTest, ArrowCapPaintsATriangleFromTheTip) {
    // Length 6.5 at the left end of a 10 x 9 rectangle: the tip lies two
    // pixels left of column 0 (distance x + 2), the middle row is 4.
    Image image(10, 9, kWhite);
    Shade100Filter black(kBlack);
    // The half height grows by 0.4 per pixel of distance from the tip, so it is 1.6 at distance 4
    // and 2 at distance 5. Coverage fades out over the last pixel in height as well as in length:
    // at distance 6, 6.5 - 6 leaves one half, hence grey 127.
    HorzArrowCapFilter arrow(6.5f, true, &black);
    image.Filter({0, 0, 10, 9}, arrow, kWhite);
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"near the tip only the middle row", 0, 3, kWhite},
        {"distance 4: half height 1.6 covers the middle row fully", 2, 4, kBlack},
        {"distance 4: one row off the middle is partly covered", 2, 2, kWhite},
        {"distance 5: one row off is covered", 3, 3, kBlack},
        {"distance 5: three rows off is not", 3, 1, kWhite},
        {"distance 6: half a pixel short of the length", 4, 4, Grey(127)},
        {"beyond the length: untouched", 5, 4, kWhite},
        {"the far end: untouched", 9, 4, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.At(c.x, c.y), c.expected) << c.what;
    // One row off the middle, a half height of 1.6 covers this pixel in part. The test asks just
    // for a mixture, not for an exact grey.
    EXPECT_NE(image.At(2, 3), kWhite);
    EXPECT_NE(image.At(2, 3), kBlack);
}

TEST(PixelFilterTest, MaskHandsMarginAndPassesOfItsInnerFilterAndSeesTheUnmarginedRectangle) {
    // A blur inside rounded corners: the corner pixels of the rectangle keep
    // their value although the blur reads beyond it.
    Image image(8, 8, kWhite);
    image.At(0, 0) = kBlack;
    GaussianBlurFilter blur(3);
    RoundCornerFilter corners(4, &blur);
    EXPECT_EQ(corners.GetMargin(), 1);
    EXPECT_EQ(corners.GetPassCount(), 2);
    // If the mask were given the rectangle grown by the blur's margin, its corner would move out
    // by one pixel. (0, 0) would then be 2.83 from the corner's centre, within the radius of 4,
    // and would be blurred.
    image.Filter({0, 0, 8, 8}, corners, kWhite);
    EXPECT_EQ(image.At(0, 0), kBlack) << "corner coverage 0";
    // (1, 1) touches the black pixel diagonally, so the black arrives through both passes: first
    // sideways into row 0, then down.
    EXPECT_NE(image.At(1, 1), kWhite) << "blurred towards the black corner";
    EXPECT_EQ(image.At(4, 4), kWhite);
}

TEST(PixelFilterTest, PassesRunInPlaceWithoutMarginAndOnlyWithinTheArea) {
    // Counts the pixels it is called for, reading its own output: in place.
    class Increment : public PixelFilter {
    public:
        std::uint32_t FilterPixel(const std::uint32_t* pixel, int, int) override { return *pixel + 1; }
        int GetPassCount() override { return 3; }
    } increment;
    std::vector<std::uint32_t> pixels(4 * 3, 0);
    // The area covers x 1 and 2 in row 1, which are indices 5 and 6. They reach 3 because each of
    // the three passes starts from the result of the one before; passes that all read the original
    // would leave 1.
    RunPixelFilterPasses(increment, pixels.data(), 4, 3, {1, 1, 3, 2});
    const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

}  // namespace
}  // namespace pixel_filter_test
