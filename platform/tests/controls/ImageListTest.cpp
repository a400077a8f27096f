/*
 * Checks image lists and system icons by drawing them and reading pixels back. Strip makes test
 * bitmaps whose magenta becomes transparent when they are added with that mask colour, and the
 * fixture provides a static control painted green, so a green pixel means that nothing was drawn
 * there. The canvas has to be painted before a test draws on it, and Drawn then reads the result.
 * The tests release the bitmaps, lists and icons they create themselves.
 */
#include "ControlTest.h"

#include <cstdint>

namespace platform_image_list_test {

using namespace controls_test;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A strip of `count` images of w x h: magenta with a blue square in the middle.
HBITMAP Strip(int w, int h, int count) {
    // The negative height makes the rows run from the top down, and 32-bit pixels need no row
    // padding, so pixel (x, y) is simply at y * w * count + x. The caller owns the bitmap
    // returned.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w * count;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * count; ++x) {
            const int ix = x % w;
            // The square covers the middle half in both directions: x and y 4 to 11 for a 16 by 16
            // image, x 5 to 14 and y 8 to 23 for a 20 by 32 one.
            const bool square = ix >= w / 4 && ix < w * 3 / 4 && y >= h / 4 && y < h * 3 / 4;
            pixels[y * w * count + x] = square ? 0x000000FFu : 0x00FF00FFu;  // 0x00RRGGBB
        }
    return bitmap;
}

class ImageLists : public ControlTest {
protected:
    // A green surface to draw on: a static control filled by its parent's brush.
    void SetUp() override {
        ControlTest::SetUp();
        green_ = CreateSolidBrush(kGreen);
        // Set before the canvas exists, so that its first paint already gets the green brush.
        onMessage_ = [this](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CTLCOLORSTATIC)
                return reinterpret_cast<LRESULT>(green_);
            return std::nullopt;
        };
        canvas_ = Make(WC_STATICW, L"", SS_LEFT, RECT{0, 0, 100, 60}, 1);
        // The colour is not needed; the call brings about the first paint, which would otherwise
        // come later and cover what a test has drawn.
        Pixel(canvas_, 0, 0);
    }
    void TearDown() override {
        ControlTest::TearDown();
        // Deleted after the base teardown, since the message handler hands this brush out whenever
        // a static asks for it.
        DeleteObject(green_);
    }
    COLORREF Drawn(int x, int y) { return platform::GetWindowPixel(canvas_, x, y); }
    HBRUSH green_ = nullptr;
    HWND canvas_ = nullptr;
};

TEST_F(ImageLists, MaskColourPixelsStayTransparentWhenDrawn) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP strip = Strip(16, 16, 2);
    // The result is the index of the first image added, not a count: the 32-pixel strip yields
    // images 0 and 1.
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    HDC dc = GetDC(canvas_);
    EXPECT_TRUE(ImageList_Draw(list, 1, dc, 10, 10, ILD_TRANSPARENT));
    // With a background colour set, ILD_NORMAL fills the masked pixels with it, while
    // ILD_TRANSPARENT above left them alone.
    ImageList_SetBkColor(list, kRed);
    EXPECT_TRUE(ImageList_Draw(list, 0, dc, 40, 10, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(list, 2, dc, 70, 10, ILD_NORMAL));
    ReleaseDC(canvas_, dc);
    // The image starts at (10, 10), so (11, 11) is its masked pixel (1, 1) and (18, 18) its pixel
    // (8, 8), inside the square.
    EXPECT_EQ(Drawn(11, 11), kGreen);  // masked: the background shows
    EXPECT_EQ(Drawn(18, 18), kBlue);
    EXPECT_EQ(Drawn(41, 11), kRed);    // drawn normally over the list's background colour
    EXPECT_EQ(Drawn(48, 18), kBlue);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, IconOfAnImageKeepsItsMask) {
    HIMAGELIST list = ImageList_Create(20, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    HBITMAP strip = Strip(20, 32, 1);
    ImageList_AddMasked(list, strip, kMagenta);
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    HDC dc = GetDC(canvas_);
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size, 20 by 32, which
    // keeps (10, 16) inside the blue square.
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    ReleaseDC(canvas_, dc);
    EXPECT_EQ(Drawn(1, 1), kGreen);
    EXPECT_EQ(Drawn(10, 16), kBlue);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 32);
    // The list holds one image, so index 1 is already outside.
    EXPECT_EQ(ImageList_GetIcon(list, 1, 0), nullptr);
    DestroyIcon(icon);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, APartialImageAtTheStripsEndCounts) {
    HIMAGELIST list = ImageList_Create(24, 20, ILC_COLOR32 | ILC_MASK, 1, 1);
    HBITMAP strip = Strip(20, 20, 3);  // 60 pixels: two full images of 24 and one of 12
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, SystemIconsAreSharedAndDrawSomething) {
    HICON information = LoadIconW(nullptr, IDI_INFORMATION);
    HICON question = LoadIconW(nullptr, IDI_QUESTION);
    ASSERT_NE(information, nullptr);
    ASSERT_NE(question, nullptr);
    // Shared icons come back as the same handle on each load, also through LoadImageW with
    // LR_SHARED, and are therefore not destroyed here.
    EXPECT_EQ(LoadIconW(nullptr, IDI_INFORMATION), information);
    EXPECT_NE(information, question);
    EXPECT_EQ(LoadImageW(nullptr, IDI_QUESTION, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED), question);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(information, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON));
    // GetIconInfo creates copies of both bitmaps, which the caller has to delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A static with SS_ICON shows it.
    HWND icon = Make(WC_STATICW, L"", SS_ICON, RECT{50, 0, 51, 1}, 2);
    // The control was made one pixel square; setting the icon makes it grow to the icon's size,
    // which the client rectangle then shows.
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(information), 0);
    RECT r{};
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    int inked = 0;
    // This static gets the green brush from the parent too, so every pixel of another colour
    // belongs to the icon.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            inked += Pixel(icon, x, y) != kGreen;
    EXPECT_GT(inked, 50);
}

}  // namespace

}  // namespace platform_image_list_test
