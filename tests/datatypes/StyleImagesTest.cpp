// The shared marker-style and line-style images, read back pixel by pixel:
// their sizes and backgrounds, the marker of each style in the middle of its
// image, the texts of "Default" and "No marker", the pen style of each line,
// and the first request drawing the list for everyone after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datatypes/LineStyleImages.h"
#include "datatypes/MarkerStyleImages.h"
#include "foundation/gui/MarkerImageFactory.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/GraphEx.h"

namespace style_images_test {

namespace {

using common::renderer::Color;
using namespace Gdiplus::DllExports;

constexpr COLORREF kRedRef = RGB(255, 0, 0);
constexpr COLORREF kWhiteRef = RGB(255, 255, 255);
constexpr COLORREF kBlackRef = RGB(0, 0, 0);
constexpr COLORREF kYellowRef = RGB(255, 255, 0);

class StyleImages : public testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        FreeMarkerBitmapCaches();
    }
    void TearDown() override {
        FreeMarkerBitmapCaches();
        SetMarkerImageFactory(nullptr);
        GraphEx_Exit();
    }
};

struct Size {
    UINT width = 0;
    UINT height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

Size SizeOf(Gdiplus::GpBitmap* image) {
    Size size;
    GdipGetImageWidth(image, &size.width);
    GdipGetImageHeight(image, &size.height);
    return size;
}

Gdiplus::ARGB ArgbAt(Gdiplus::GpBitmap* image, int x, int y) {
    Gdiplus::ARGB argb = 0;
    GdipBitmapGetPixel(image, x, y, &argb);
    return argb;
}

Color PixelAt(Gdiplus::GpBitmap* image, int x, int y) { return Color(ArgbAt(image, x, y)); }

// The pixels that are not the background, '#', one string a row.
std::vector<std::string> InkOf(Gdiplus::GpBitmap* image, Color background) {
    const Size size = SizeOf(image);
    std::vector<std::string> rows(size.height, std::string(size.width, '.'));
    for (UINT y = 0; y < size.height; ++y)
        for (UINT x = 0; x < size.width; ++x)
            if (!(PixelAt(image, x, y) == background))
                rows[y][x] = '#';
    return rows;
}

// The bounding box of the ink; right and bottom exclusive, empty when none.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
};
Box InkBox(Gdiplus::GpBitmap* image, Color background) {
    Box box;
    const std::vector<std::string> ink = InkOf(image, background);
    for (int y = 0; y < static_cast<int>(ink.size()); ++y)
        for (int x = 0; x < static_cast<int>(ink[y].size()); ++x)
            if (ink[y][x] == '#') {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST_F(StyleImages, MarkerImagesShowEachStyleInTheMiddleAndTheTwoTextsTenHeightsWide) {
    const std::vector<Gdiplus::GpBitmap*>* images = GetMarkerStyleImages(16, kRedRef, kWhiteRef);
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->size(), 12u);
    const Color white(0xFFFFFF), red(0xFF0000), silver(0xC0C0C0);

    // Marker size (16 * 3 / 5 = 9, odd) 9 centred at (8, 8): the shapes keep
    // within [4, 13) on both axes, and the middle shows the inside.
    struct Case {
        int style;
        Color middle;  // the pixel in the middle of the marker
    };
    const Case cases[] = {{1, red},   {2, red},    {3, red},   {4, red},    {5, white},
                          {6, silver}, {7, red}, {8, white}, {9, silver}, {10, red}};
    for (const Case& c : cases) {
        Gdiplus::GpBitmap* image = (*images)[c.style];
        EXPECT_EQ(SizeOf(image), (Size{16, 16})) << "style " << c.style;
        EXPECT_EQ(ArgbAt(image, 0, 0), 0xFFFFFFFFu) << "style " << c.style << ": an opaque background";
        const Box box = InkBox(image, white);
        EXPECT_GE(box.left, 3) << "style " << c.style;
        EXPECT_GE(box.top, 3) << "style " << c.style;
        EXPECT_LE(box.right, 14) << "style " << c.style;
        EXPECT_LE(box.bottom, 14) << "style " << c.style;
        // Centred on the middle of pixel (8, 8).
        EXPECT_NEAR(box.left + box.right, 17, 1) << "style " << c.style;
        EXPECT_NEAR(box.top + box.bottom, 17, 1) << "style " << c.style;
        // Edges are smoothed, so the middle may be a shade off.
        EXPECT_LE(ColorDistance(PixelAt(image, 8, 8), c.middle), 24)
            << "style " << c.style << ": " << std::hex << PixelAt(image, 8, 8).GetValue() << "\n"
            << testing::PrintToString(InkOf(image, white));
    }
    // Only the bar stays narrow; the crosses span the marker's width.
    EXPECT_LE(InkBox((*images)[4], white).right - InkBox((*images)[4], white).left, 3);
    EXPECT_GE(InkBox((*images)[1], white).right - InkBox((*images)[1], white).left, 8);

    for (const int textStyle : {0, 11}) {
        Gdiplus::GpBitmap* image = (*images)[textStyle];
        EXPECT_EQ(SizeOf(image), (Size{160, 16})) << "style " << textStyle;
        const Box box = InkBox(image, white);
        EXPECT_LT(box.left, 4) << "style " << textStyle << ": the text starts at the left edge";
        EXPECT_GT(box.right, 16) << "style " << textStyle << ": a word, not a mark";
        EXPECT_LT(box.right, 160) << "style " << textStyle;
    }
    EXPECT_NE(InkOf((*images)[0], white), InkOf((*images)[11], white)) << "\"Default\" and \"No marker\" differ";
}

TEST_F(StyleImages, LineImagesDrawEachPenStyleTwoPixelsWideAcrossTheMiddle) {
    const std::vector<Gdiplus::GpBitmap*>* images = GetLineStyleImages(60, 16, kRedRef, kYellowRef);
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->size(), 5u);
    const Color yellow(0xFFFF00), red(0xFF0000);
    std::vector<std::string> middleRows;
    for (int style = 0; style < 5; ++style) {
        Gdiplus::GpBitmap* image = (*images)[style];
        EXPECT_EQ(SizeOf(image), (Size{60, 16})) << "style " << style;
        EXPECT_EQ(ArgbAt(image, 0, 0), 0xFFFFFF00u) << "style " << style << ": an opaque background";
        const std::vector<std::string> ink = InkOf(image, yellow);
        // Nothing but the line: rows 7 to 9 around y = 8.5, from x = 2 on.
        for (int y = 0; y < 16; ++y) {
            if (y < 7 || y > 9) {
                EXPECT_EQ(ink[y], std::string(60, '.')) << "style " << style << " row " << y;
            }
            EXPECT_EQ(ink[y][0], '.') << "style " << style << " row " << y;
        }
        middleRows.push_back(ink[8]);
        if (style == 1) {
            for (int x = 3; x < 60; ++x)
                EXPECT_EQ(PixelAt(image, x, 8), red) << "solid, x " << x;
        }
    }
    EXPECT_EQ(middleRows[0], std::string(60, '.')) << "pen style 0 draws no line";
    // Dash, dot and dash-dot leave gaps, each its own pattern.
    for (int style = 2; style < 5; ++style) {
        const std::string inner = middleRows[style].substr(3);
        EXPECT_NE(inner.find('#'), std::string::npos) << "style " << style << ": " << middleRows[style];
        EXPECT_NE(inner.find('.'), std::string::npos) << "style " << style << ": " << middleRows[style];
    }
    EXPECT_NE(middleRows[2], middleRows[3]);
    EXPECT_NE(middleRows[3], middleRows[4]);
    EXPECT_NE(middleRows[2], middleRows[4]);
}

TEST_F(StyleImages, TheFirstRequestDrawsTheListForEveryLaterOneUntilFreed) {
    // The program's factory answers with the same shared list.
    SetMarkerImageFactory(GetMarkerStyleImages);
    const std::vector<Gdiplus::GpBitmap*>* first = GetMarkerImageFactory()(16, kRedRef, kWhiteRef);
    ASSERT_EQ(first->size(), 12u);
    const std::vector<Gdiplus::GpBitmap*> firstImages = *first;

    const std::vector<Gdiplus::GpBitmap*>* later = GetMarkerStyleImages(30, kBlackRef, kYellowRef);
    EXPECT_EQ(later, first);
    EXPECT_EQ(*later, firstImages) << "the same images, not drawn again";
    EXPECT_EQ(SizeOf((*later)[7]), (Size{16, 16}));
    EXPECT_EQ(PixelAt((*later)[7], 8, 8), Color(0xFF0000)) << "the first request's colours";
    EXPECT_EQ(PixelAt((*later)[7], 0, 0), Color(0xFFFFFF));

    const std::vector<Gdiplus::GpBitmap*>* lines = GetLineStyleImages(40, 16, kRedRef, kWhiteRef);
    EXPECT_EQ(GetLineStyleImages(190, 30, kBlackRef, kYellowRef), lines);
    EXPECT_EQ(SizeOf((*lines)[1]), (Size{40, 16}));

    // Freed at exit: both lists empty; a request after that draws anew.
    FreeMarkerBitmapCaches();
    EXPECT_TRUE(first->empty());
    EXPECT_TRUE(lines->empty());
    const std::vector<Gdiplus::GpBitmap*>* again = GetMarkerStyleImages(30, kBlackRef, kYellowRef);
    ASSERT_EQ(again->size(), 12u);
    EXPECT_EQ(SizeOf((*again)[7]), (Size{30, 30}));
    EXPECT_EQ(PixelAt((*again)[7], 0, 0), Color(0xFFFF00));
    EXPECT_EQ(SizeOf((*GetLineStyleImages(190, 30, kBlackRef, kYellowRef))[0]), (Size{190, 30}));

    // A first request of no size still gives every choice an image.
    FreeMarkerBitmapCaches();
    for (Gdiplus::GpBitmap* image : *GetLineStyleImages(0, -2, kBlackRef, kYellowRef))
        EXPECT_EQ(SizeOf(image), (Size{1, 1}));
    for (Gdiplus::GpBitmap* image : *GetMarkerStyleImages(0, kBlackRef, kYellowRef))
        EXPECT_EQ(SizeOf(image), (Size{1, 1}));
}

}  // namespace

}  // namespace style_images_test
