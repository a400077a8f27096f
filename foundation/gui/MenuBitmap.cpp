/*
 * Builds a menu item's bitmap pixel by pixel, because GDI drawing does not supply the alpha values
 * it needs. CreateMenuBitmapFromIcon takes an icon out of the image list, and ReadIcon turns it
 * into colour and mask pixels through ReadBitmapPixels. GDI then draws the check mark into a
 * section filled with 0xFF, and ComposeIcon reads that drawing while it overwrites it with the
 * final pixels. This order is fixed: fill, check mark, compose.
 */
#include "foundation/gui/MenuBitmap.h"

#include <algorithm>
#include <cstring>

#include "foundation/renderer/Dib32Info.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kColorBits = 0x00FFFFFFu;
// Gap between the check mark's room and the icon, in pixels.
constexpr int kCheckGap = 4;

// A memory device context that is deleted with the object.
class MemoryDc {
public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() {
        if (dc_)
            DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// The icon's colour and mask pixels; the icon and its bitmaps are deleted.
bool ReadIcon(HICON icon, std::unique_ptr<BitmapPixels>* color, std::unique_ptr<BitmapPixels>* mask) {
    ICONINFO info{};
    bool got = GetIconInfo(icon, &info) != FALSE;
    // GetIconInfo hands out its own copies of the two bitmaps, so the icon can go at once, whether
    // or not the call succeeded.
    DestroyIcon(icon);
    if (!got)
        return false;
    if (info.hbmColor) {
        *color = ReadBitmapPixels(info.hbmColor);
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask) {
        *mask = ReadBitmapPixels(info.hbmMask);
        DeleteObject(info.hbmMask);
    }
    // ComposeIcon looks up the mask with the colour bitmap's coordinates, so the mask must be at
    // least as large. A black-and-white icon has no colour bitmap and is refused here.
    return *color && *mask && (*mask)->width >= (*color)->width && (*mask)->height >= (*color)->height;
}

void DrawCheckMark(HBITMAP bitmap, int cx, int cy) {
    MemoryDc dc;
    // Without a device context the check mark is merely left out; the icon is still composed.
    if (!dc.Get())
        return;
    HGDIOBJ old = SelectObject(dc.Get(), bitmap);
    RECT rect{0, 0, cx, cy};
    DrawFrameControl(dc.Get(), &rect, DFC_MENU, DFCS_MENUCHECK);
    SelectObject(dc.Get(), old);
}

// Rewrites every pixel: the icon where its mask is 0, the check mark's black
// opaque, the rest transparent. GDI leaves the top byte of what it draws at 0,
// so a drawn black pixel is exactly 0 while an untouched one is 0xFFFFFFFF.
void ComposeIcon(std::uint32_t* bits, int width, int height, int iconArea, const BitmapPixels& color,
                 const BitmapPixels& mask) {
    // Centres the icon in the part right of iconArea. With a width of 35, an iconArea of 19 and an
    // icon 16 wide, iconLeft is 19 + 0 = 19.
    int iconLeft = iconArea + (width - iconArea - color.width) / 2;
    // Positive when the icon is higher than the bitmap, which crops it: 32 rows in 16 give 8, so
    // icon rows 8 to 23 show. Negative when it is lower: 12 rows in 16 give -2, so the icon starts
    // at bitmap row 2.
    int rowOffset = (color.height - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t& pixel = bits[static_cast<std::size_t>(y) * width + x];
            int iconX = x - iconLeft;
            int iconY = y + rowOffset;
            bool inIcon = iconX >= 0 && iconX < color.width && iconY >= 0 && iconY < color.height;
            // A mask bit of 0 marks an opaque icon pixel. Its colour is taken without the top
            // byte, and full alpha is set instead.
            if (inIcon && (mask.At(iconX, iconY) & kColorBits) == 0)
                pixel = (color.At(iconX, iconY) & kColorBits) | kOpaque;
            else
                pixel = pixel == 0 ? kOpaque : 0;
        }
    }
}

}  // namespace

std::unique_ptr<BitmapPixels> ReadBitmapPixels(HBITMAP bitmap) {
    MemoryDc dc;
    if (!dc.Get())
        return nullptr;
    BITMAP header{};
    // GetObjectW fails for a handle that is no bitmap. The size check keeps the conversion to
    // size_t below from turning a negative size into a huge one.
    if (!bitmap || !GetObjectW(bitmap, sizeof(header), &header) || header.bmWidth <= 0 || header.bmHeight <= 0)
        return nullptr;
    auto result = std::make_unique<BitmapPixels>();
    result->width = header.bmWidth;
    result->height = header.bmHeight;
    result->pixels.resize(static_cast<std::size_t>(result->width) * static_cast<std::size_t>(result->height));
    BITMAPINFO info = common::renderer::Dib32Info(result->width, result->height, true);
    int rows = GetDIBits(dc.Get(), bitmap, 0, static_cast<UINT>(result->height), result->pixels.data(), &info,
                         DIB_RGB_COLORS);
    // A partial read is thrown away, so a caller gets either all rows or null.
    if (rows != result->height)
        return nullptr;
    return result;
}

std::unique_ptr<CBitmap> CreateMenuBitmapFromIcon(CImageList* imageList, int index, bool withCheckSpace,
                                                  bool checked) {
    if (!imageList)
        return nullptr;
    // This makes a new icon that the caller owns; ReadIcon destroys it on success and on failure.
    HICON icon = ImageList_GetIcon(imageList->GetSafeHandle(), index, ILD_NORMAL);
    if (!icon)
        return nullptr;
    std::unique_ptr<BitmapPixels> color;
    std::unique_ptr<BitmapPixels> mask;
    if (!ReadIcon(icon, &color, &mask))
        return nullptr;

    int cx = GetSystemMetrics(SM_CXMENUCHECK);
    int cy = GetSystemMetrics(SM_CYMENUCHECK);
    // With a check mark 15 wide, an icon 16 wide and check space, the width is 16 + 15 + 4 = 35
    // and iconArea is 19. Without check space the width is 16 and iconArea is 0.
    int width = std::max(cx, color->width);
    int iconArea = 0;
    if (withCheckSpace) {
        width += cx + kCheckGap;
        iconArea = cx + kCheckGap;
    }
    MemoryDc dc;
    if (!dc.Get() || width <= 0 || cy <= 0)
        return nullptr;
    BITMAPINFO info = common::renderer::Dib32Info(width, cy, true);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // The fill marks every pixel as untouched, and ComposeIcon makes those transparent unless the
    // icon covers them.
    std::memset(pixels, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(cy) * sizeof(std::uint32_t));
    if (withCheckSpace && checked)
        DrawCheckMark(bitmap, cx, cy);
    // Must run exactly once: a transparent pixel is written as 0, which a second pass would take
    // for the check mark's black.
    ComposeIcon(pixels, width, cy, iconArea, *color, *mask);

    auto result = std::make_unique<CBitmap>();
    // From here the CBitmap owns the handle and deletes it.
    result->Attach(bitmap);
    return result;
}
