/*
 * Checks the bitmaps made for menu items, pixel by pixel, and the reading of a bitmap's pixels. A
 * synthetic icon with known colours goes into an image list, the menu bitmap is made from it, and
 * its raw 32-bit pixels are compared with a picture computed here. Sizes and the shape of the
 * check mark are asked from the system at run time, so the expected picture follows its metrics. A
 * further test sends the result through a PNG file to see that alpha survives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/gui/MenuBitmap.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdiplus/gdiplus.h"
#include "tests/foundation/renderer/DibCanvas.h"

namespace menu_bitmap_test {

using namespace Gdiplus::DllExports;

namespace {

constexpr std::uint32_t kRedRef = 0x00FF0000;   // 0x00RRGGBB
constexpr std::uint32_t kBlueRef = 0x000000FF;
constexpr std::uint32_t kHole = 0x00FF00FF;  // the image list's mask colour
// Combined with a colour it gives the opaque pixel; alone it is opaque black, the colour expected
// of the check mark.
constexpr std::uint32_t kOpaque = 0xFF000000;

// A two-colour icon of size x size: a red frame two pixels wide around a blue
// middle, with a transparent hole in the top-left corner pixel and a
// transparent column at the right edge.
std::uint32_t IconPixel(int size, int x, int y) {
    // Must come before the frame test, because the corner and the right column would count as
    // frame too.
    if ((x == 0 && y == 0) || x == size - 1)
        return kHole;
    // For size 16 the frame covers columns 0, 1, 13 and 14 and rows 0, 1, 14 and 15. The blue
    // middle is columns 2 to 12 and rows 2 to 13. Being uneven, the icon betrays a shift or a
    // mirrored copy.
    bool frame = x < 2 || y < 2 || x >= size - 3 || y >= size - 2;
    return frame ? kRedRef : kBlueRef;
}

class IconList {
public:
    // Builds a list with a single icon at index 0. The mask colour passed to ImageList_AddMasked
    // is the same magenta as kHole, which is what makes those pixels transparent. The list keeps
    // its own copy, so the source bitmap can be deleted at once.
    explicit IconList(int size) : size(size) {
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                bits[static_cast<std::size_t>(y) * size + x] = IconPixel(size, x, y);
        list.Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 1);
        HBITMAP image = CreateBitmap(size, size, 1, 32, bits.data());
        ImageList_AddMasked(list.GetSafeHandle(), image, RGB(255, 0, 255));
        DeleteObject(image);
    }
    CImageList list;
    const int size;
};

// The pixels a DIB section holds, alpha included.
std::vector<std::uint32_t> SectionPixels(CBitmap& bitmap, int* width, int* height) {
    DIBSECTION section{};
    // For a bitmap that is no DIB section GetObjectW still succeeds but fills only the leading
    // part, without a bits pointer; hence the second test. The result is then empty and width and
    // height keep their values.
    if (!GetObjectW(bitmap.m_hObject, sizeof(section), &section) || !section.dsBm.bmBits)
        return {};
    *width = section.dsBm.bmWidth;
    *height = section.dsBm.bmHeight;
    // The rows are taken in memory order and are not turned over, so the comparisons expect a
    // 32-bit section that stores its top row first. Rows of 32-bit pixels need no padding, so the
    // width is also the stride.
    auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(*width) * *height);
}

// Where the system draws its menu check mark black, in a cx x cy square.
std::vector<bool> CheckMarkInk(int cx, int cy) {
    // On white paper the black pixels are exactly the mark; other shades do not count as ink.
    renderer_test::DibCanvas canvas(cx, cy, renderer_test::kWhiteRef);
    RECT rect{0, 0, cx, cy};
    canvas.dc.DrawFrameControl(&rect, DFC_MENU, DFCS_MENUCHECK);
    std::vector<bool> ink(static_cast<std::size_t>(cx) * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            ink[static_cast<std::size_t>(y) * cx + x] = canvas.Pixel(x, y) == renderer_test::kBlackRef;
    return ink;
}

// Returns void because the ASSERT macros leave the function with a plain return.
void SavePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::wstring& path) {
    Gdiplus::GpBitmap* image = nullptr;
    // With a null buffer and a stride of 0, GDI+ allocates the pixels itself.
    ASSERT_EQ(GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &image),
              Gdiplus::Ok);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            GdipBitmapSetPixel(image, x, y, pixels[static_cast<std::size_t>(y) * width + x]);
    CLSID png{};
    ASSERT_TRUE(GraphEx_GetEncoderClsid(L"image/png", &png));
    EXPECT_EQ(GdipSaveImageToFile(image, path.c_str(), &png, nullptr), Gdiplus::Ok);
    GdipDisposeImage(image);
}

}  // namespace

TEST(MenuBitmap, IconIsCentredRightOfTheCheckMarkOnTransparency) {
    const int cx = GetSystemMetrics(SM_CXMENUCHECK);
    const int cy = GetSystemMetrics(SM_CYMENUCHECK);
    ASSERT_GT(cx, 0);
    ASSERT_GT(cy, 0);
    const std::vector<bool> ink = CheckMarkInk(cx, cy);
    // Without any ink the checked cases could pass although no mark was drawn.
    ASSERT_NE(std::count(ink.begin(), ink.end(), true), 0);

    struct Case {
        int iconSize;
        bool withCheckSpace;
        bool checked;
    };
    const Case cases[] = {
        {16, false, false}, {16, true, false}, {16, true, true}, {16, false, true},  // no room: no mark
        {8, true, true},    {8, false, false}, {24, true, true}, {24, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iconSize << " pixels" << (c.withCheckSpace ? ", check space" : "")
                                        << (c.checked ? ", checked" : ""));
        IconList icons(c.iconSize);
        std::unique_ptr<CBitmap> bitmap = CreateMenuBitmapFromIcon(&icons.list, 0, c.withCheckSpace, c.checked);
        ASSERT_TRUE(bitmap && bitmap->m_hObject);
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels = SectionPixels(*bitmap, &width, &height);
        // The check mark takes its own width and a gap of 4. With a mark 15 pixels wide and an
        // icon of 16, the icon area starts at 19 and the bitmap is 19 + 16 = 35 wide.
        const int iconArea = c.withCheckSpace ? cx + 4 : 0;
        ASSERT_EQ(width, iconArea + std::max(cx, c.iconSize));
        ASSERT_EQ(height, cy);

        // Centres the icon in the part right of the mark. With a 15-pixel mark and an icon of 8,
        // the width is 34 and the left edge 19 + (34 - 19 - 8) / 2 = 22.
        const int iconLeft = iconArea + (width - iconArea - c.iconSize) / 2;
        // The icon row that falls on the bitmap's top row. For a height of 15, an icon of 24 gives
        // 4, so its rows 4 to 18 are seen and the rest is cut. An icon of 8 gives -3, since the
        // division rounds toward zero, and starts at row 3.
        const int rowOffset = (c.iconSize - cy) / 2;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int ix = x - iconLeft;
                const int iy = y + rowOffset;
                // Fully transparent unless the icon or the mark covers the pixel; the icon's holes
                // stay 0 as well.
                std::uint32_t expected = 0;
                if (ix >= 0 && ix < c.iconSize && iy >= 0 && iy < c.iconSize && IconPixel(c.iconSize, ix, iy) != kHole)
                    expected = IconPixel(c.iconSize, ix, iy) | kOpaque;
                else if (c.withCheckSpace && c.checked && x < cx && ink[static_cast<std::size_t>(y) * cx + x])
                    expected = kOpaque;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * width + x], expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(MenuBitmap, SixteenPixelIconBesideACheckMarkSavesAsPng) {
    // ORVALEN_MENU_BITMAP_PNG names a file to keep the picture in, to look at it.
    const char* keep = std::getenv("ORVALEN_MENU_BITMAP_PNG");
    // Without the variable the picture goes to the temporary folder and is removed at the end.
    const std::filesystem::path path =
        keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path() / "orvalen-menu-bitmap.png";
    IconList icons(16);
    std::unique_ptr<CBitmap> bitmap = CreateMenuBitmapFromIcon(&icons.list, 0, true, true);
    ASSERT_TRUE(bitmap);
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels = SectionPixels(*bitmap, &width, &height);
    SavePng(pixels, width, height, path.wstring());

    // Read back: the transparency survives the file.
    Gdiplus::GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(path.wstring().c_str(), &image), Gdiplus::Ok);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Gdiplus::ARGB argb = 0;
            GdipBitmapGetPixel(image, x, y, &argb);
            std::uint32_t expected = pixels[static_cast<std::size_t>(y) * width + x];
            // A pixel without alpha counts as 0 whatever colour the file gives it, because that
            // colour is invisible.
            ASSERT_EQ(argb >> 24 == 0 ? 0u : argb, expected) << "at " << x << "," << y;
        }
    }
    // GDI+ keeps the file open as long as the image lives, so it is released before the file is
    // removed.
    GdipDisposeImage(image);
    if (!keep)
        std::filesystem::remove(path);
}

TEST(MenuBitmap, NoBitmapWithoutAnIcon) {
    IconList icons(16);
    EXPECT_EQ(CreateMenuBitmapFromIcon(nullptr, 0, true, true), nullptr);
    // The list holds one icon, so 1 is the first index past the end and -1 lies before the start.
    EXPECT_EQ(CreateMenuBitmapFromIcon(&icons.list, 1, true, true), nullptr);
    EXPECT_EQ(CreateMenuBitmapFromIcon(&icons.list, -1, false, false), nullptr);
    // A list that was not created has no image list handle behind it.
    CImageList none;
    EXPECT_EQ(CreateMenuBitmapFromIcon(&none, 0, false, false), nullptr);
}

TEST(MenuBitmap, ReadBitmapPixelsGivesRowsTopFirst) {
    // All six values differ, so swapped rows, columns or colour bytes would be noticed. Read from
    // the bottom, the result would start with 0x00AABBCC.
    const std::uint32_t bits[] = {0x00112233, 0x00445566, 0x00778899,  //
                                  0x00AABBCC, 0x00DDEEFF, 0x00010203};
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, bits);
    std::unique_ptr<BitmapPixels> read = ReadBitmapPixels(bitmap);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    EXPECT_EQ(read->pixels, std::vector<std::uint32_t>(std::begin(bits), std::end(bits)));
    // Reading leaves the handle with the caller, who still has to delete it.
    DeleteObject(bitmap);
    EXPECT_EQ(ReadBitmapPixels(nullptr), nullptr);
}

}  // namespace menu_bitmap_test
