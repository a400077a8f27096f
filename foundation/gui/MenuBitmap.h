// Menu item bitmaps made from image-list icons, and reading a bitmap's pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afxwin/afxwin.h"

// A bitmap's pixels as 32-bit 0x00RRGGBB values, rows top first.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The bitmap's pixels; null when no memory device context can be made or the
// bitmap cannot be read.
std::unique_ptr<BitmapPixels> ReadBitmapPixels(HBITMAP bitmap);

// A 32-bit top-down bitmap with alpha for a menu item, as high as the menu
// check mark: the icon of that index, centred; with withCheckSpace, right of
// room for the check mark, which is drawn (opaque black) when checked.
// Everything else is transparent. Null when the icon cannot be read or the
// bitmap cannot be made.
std::unique_ptr<CBitmap> CreateMenuBitmapFromIcon(CImageList* imageList, int index, bool withCheckSpace,
                                                  bool checked);
