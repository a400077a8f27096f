// Image lists: each image kept as 32-bit pixels (0xAARRGGBB) with a mask,
// drawn by alpha blending so that masked pixels leave the target alone.
#include "platform/controls/imagelist.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The object behind an HIMAGELIST. All images share one size, and each holds its own pixel and
// mask arrays of cx * cy entries, so an index into one fits the other.
struct _IMAGELIST {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // CLR_NONE means no background: masked pixels then leave the target as it is, whatever the
    // drawing style.
    COLORREF background = CLR_NONE;
    struct Image {
        std::vector<std::uint32_t> pixels;  // cx * cy, top-down, 0xAARRGGBB
        std::vector<bool> transparent;      // from the mask
        // When false, the top byte of each pixel is ignored and unmasked pixels are drawn opaque.
        bool alpha = false;                 // the pixels' alpha counts
    };
    std::vector<Image> images;
};

namespace {

using Image = _IMAGELIST::Image;

// Covers a null list as well, so callers need no separate test.
bool Valid(HIMAGELIST himl, int i) { return himl && i >= 0 && i < static_cast<int>(himl->images.size()); }

// The whole bitmap as top-down 32-bit pixels.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm))
        return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for the top row first, matching the row order the images
    // are stored in.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // GetDIBits returns the number of rows it copied; anything short of the full height counts as
    // failure.
    return lines == height;
}

std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }
// A COLORREF has red in its lowest byte while the pixels have blue there. RGB(255, 128, 0) is
// 0x000080FF as a COLORREF and becomes 0xFF8000.
std::uint32_t FromColorref(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Cuts a strip into images of the list's size; a partial image at the right end counts.
int AddStrip(HIMAGELIST himl, const std::vector<std::uint32_t>& pixels, int width, int height,
             const std::vector<bool>& transparent) {
    if (!himl || width <= 0 || height <= 0)
        return -1;
    const int first = static_cast<int>(himl->images.size());
    // Rounds up: a strip 40 wide in a list of 16-wide images gives (40 + 15) / 16 = 3 images, the
    // third with 8 real columns. The division relies on cx being positive, which ImageList_Create
    // ensures.
    const int count = (width + himl->cx - 1) / himl->cx;
    // Alpha counts only in a 32-bit list, and only if some pixel in the strip has a nonzero alpha.
    // Bitmaps often leave that byte at 0 throughout, and taking it literally would make the images
    // invisible. The answer holds for the whole strip.
    bool anyAlpha = (himl->flags & 0xFE) == ILC_COLOR32 &&
                    std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    for (int n = 0; n < count; ++n) {
        Image image;
        image.alpha = anyAlpha;
        image.pixels.assign(static_cast<std::size_t>(himl->cx * himl->cy), 0);
        image.transparent.assign(image.pixels.size(), false);
        for (int y = 0; y < himl->cy; ++y) {
            for (int x = 0; x < himl->cx; ++x) {
                const int sx = n * himl->cx + x;
                const std::size_t d = static_cast<std::size_t>(y * himl->cx + x);
                // Cells beyond the source bitmap, to the right or below, become transparent even
                // in a list without ILC_MASK.
                if (sx >= width || y >= height) {
                    image.transparent[d] = true;
                    continue;
                }
                const std::size_t s = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx);
                image.pixels[d] = pixels[s];
                // The mask passed in takes effect only if the list was created with ILC_MASK; an
                // empty one means no masked pixels.
                image.transparent[d] = (himl->flags & ILC_MASK) && !transparent.empty() && transparent[s];
            }
        }
        himl->images.push_back(std::move(image));
    }
    // Index of the first new image; the others follow it directly.
    return first;
}

// A 32-bit DIB section of premultiplied pixels to blend from; `bits` receives its memory.
HBITMAP MakeSection(int width, int height, std::uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    // The caller must delete the section, and the pixel memory lasts only as long as it does.
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(memory);
    return section;
}

// AlphaBlend expects colours already multiplied by their alpha. Adding 127 rounds to nearest: a
// channel of 255 at alpha 128 gives 32767 / 255 = 128.
std::uint32_t Premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Weighted average per channel: 200 mixed with 25 percent of 40 gives (15000 + 1000) / 100 = 160.
// The top byte of the result is 0, so the caller puts the alpha back.
std::uint32_t Mix(std::uint32_t rgb, std::uint32_t with, int percentWith) {
    auto channel = [&](int shift) {
        return (((rgb >> shift) & 0xFF) * static_cast<std::uint32_t>(100 - percentWith) +
                ((with >> shift) & 0xFF) * static_cast<std::uint32_t>(percentWith)) / 100;
    };
    return (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// The pixel an image shows for a drawing style: 0 alpha where it leaves the target alone.
std::uint32_t Shown(const Image& image, std::size_t i, UINT style, COLORREF background, COLORREF blend) {
    const bool transparentStyle = (style & ILD_TRANSPARENT) || background == CLR_NONE;
    // The mask style ignores the image's colours: black where the image is solid, and white or
    // nothing where it is masked.
    if (style & ILD_MASK)
        return image.transparent[i] ? (transparentStyle ? 0u : 0xFFFFFFFFu) : 0xFF000000u;
    // Tested before any blending, so masked pixels show the plain background colour and are not
    // tinted.
    if (image.transparent[i])
        return transparentStyle ? 0u : (0xFF000000u | FromColorref(background));
    std::uint32_t argb = image.alpha ? image.pixels[i] : (0xFF000000u | Rgb(image.pixels[i]));
    // If both blend flags are set, the 50 percent one wins.
    const int percent = (style & ILD_BLEND50) ? 50 : ((style & ILD_BLEND25) ? 25 : 0);
    // Only the colour is mixed; the pixel keeps its own alpha, so soft edges stay soft.
    if (percent)
        argb = (argb & 0xFF000000u) | Mix(Rgb(argb), FromColorref(blend), percent);
    return argb;
}

}  // namespace

// The last two arguments, the initial and growth counts, are ignored because the vector grows as
// needed. The caller owns the list and frees it with ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new _IMAGELIST();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    if (!himl)
        return FALSE;
    delete himl;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return himl ? static_cast<int>(himl->images.size()) : 0; }

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
    if (!himl)
        return FALSE;
    Image blank;
    blank.pixels.assign(static_cast<std::size_t>(himl->cx * himl->cy), 0);
    // Added images are fully transparent in a masked list and opaque black in one without a mask.
    // Shrinking drops images from the end.
    blank.transparent.assign(blank.pixels.size(), (himl->flags & ILC_MASK) != 0);
    himl->images.resize(uNewCount, blank);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    if (!himl || !cx || !cy)
        return FALSE;
    *cx = himl->cx;
    *cy = himl->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (!himl || !ReadPixels(hbmImage, width, height, pixels))
        return -1;
    std::vector<bool> transparent;
    int mw = 0, mh = 0;
    std::vector<std::uint32_t> mask;
    // The mask is used only if it can be read and matches the image's size, since the two are
    // paired pixel by pixel. Otherwise the images are added with nothing masked.
    if (hbmMask && ReadPixels(hbmMask, mw, mh, mask) && mw == width && mh == height) {
        transparent.resize(mask.size());
        for (std::size_t i = 0; i < mask.size(); ++i)
            transparent[i] = Rgb(mask[i]) != 0;  // white in the mask: transparent
    }
    return AddStrip(himl, pixels, width, height, transparent);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (!himl || !ReadPixels(hbmImage, width, height, pixels))
        return -1;
    const std::uint32_t key = FromColorref(crMask);
    std::vector<bool> transparent(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The key is compared without the alpha byte, so a pixel matches whatever its top byte
        // holds.
        transparent[i] = Rgb(pixels[i]) == key;
        if (transparent[i])
            pixels[i] = 0;  // masked pixels turn black, as on Windows
    }
    return AddStrip(himl, pixels, width, height, transparent);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    ICONINFO info{};
    if (!himl || !GetIconInfo(hicon, &info))
        return -1;
    int width = 0, height = 0, mw = 0, mh = 0;
    std::vector<std::uint32_t> pixels, mask;
    const bool colour = ReadPixels(info.hbmColor, width, height, pixels);
    ReadPixels(info.hbmMask, mw, mh, mask);
    // GetIconInfo hands over its own copies of both bitmaps. They are deleted before the early
    // return, so that path frees them too.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (!colour)
        return -1;
    std::vector<bool> transparent(pixels.size(), false);
    const bool alpha = std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    // If any pixel has alpha, alpha 0 decides what is transparent and the mask is ignored.
    // Otherwise the mask decides, and pixels past its end count as solid.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        transparent[k] = alpha ? (pixels[k] >> 24) == 0 : (k < mask.size() && Rgb(mask[k]) != 0);
    // The image is built in a temporary list of the same size and flags, so a failure leaves the
    // real list unchanged.
    _IMAGELIST scratch = *himl;
    scratch.images.clear();
    // Forces masking on, because AddStrip would otherwise discard the icon's transparency for a
    // list made without ILC_MASK.
    scratch.flags |= ILC_MASK;
    if (AddStrip(&scratch, pixels, std::min(width, himl->cx), height, transparent) < 0 || scratch.images.empty())
        return -1;
    // A negative index appends the icon and returns its new index.
    if (i < 0) {
        himl->images.push_back(scratch.images.front());
        return static_cast<int>(himl->images.size()) - 1;
    }
    if (!Valid(himl, i))
        return -1;
    himl->images[static_cast<std::size_t>(i)] = scratch.images.front();
    return i;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
    if (!Valid(himl, i))
        return FALSE;
    // Working on a scratch copy keeps the old image if the new bitmap cannot be read. Of a wide
    // strip, only the first image is used.
    _IMAGELIST scratch = *himl;
    scratch.images.clear();
    if (ImageList_Add(&scratch, hbmImage, hbmMask) < 0)
        return FALSE;
    himl->images[static_cast<std::size_t>(i)] = scratch.images.front();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    if (!himl)
        return FALSE;
    // An index of -1 empties the list. Removing a single image moves the later ones down by one,
    // so indexes held by callers shift.
    if (i == -1) {
        himl->images.clear();
        return TRUE;
    }
    if (!Valid(himl, i))
        return FALSE;
    himl->images.erase(himl->images.begin() + i);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    if (!himl)
        return CLR_NONE;
    // Stores the new colour and returns the previous one.
    return std::exchange(himl->background, clrBk);
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) { return himl ? himl->background : CLR_NONE; }

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle) {
    if (!Valid(himl, i) || !hdcDst)
        return FALSE;
    const Image& image = himl->images[static_cast<std::size_t>(i)];
    // Zero or less means the full width. Larger requests are cut to the image size, not stretched:
    // 40 on a 16-wide image draws 16. Smaller ones draw the top left part.
    const int width = dx > 0 ? std::min(dx, himl->cx) : himl->cx;
    const int height = dy > 0 ? std::min(dy, himl->cy) : himl->cy;
    // CLR_DEFAULT falls back to the list's own background, while CLR_NONE passes through and makes
    // masked pixels clear.
    const COLORREF background = rgbBk == CLR_DEFAULT ? himl->background : rgbBk;
    const COLORREF blend = (rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
    std::uint32_t* bits = nullptr;
    HBITMAP section = MakeSection(width, height, &bits);
    if (!section || !bits)
        return FALSE;
    // The two row strides differ: the section is as wide as the part drawn, the image as wide as
    // the list's cx.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            bits[row * width + col] =
                Premultiplied(Shown(image, static_cast<std::size_t>(row * himl->cx + col), fStyle, background, blend));
    HDC source = CreateCompatibleDC(hdcDst);
    HGDIOBJ old = SelectObject(source, section);
    // The constant alpha of 255 adds no fading, so the per-pixel alpha alone decides how much of
    // the target shows through.
    const BLENDFUNCTION blendFunction{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL drawn = AlphaBlend(hdcDst, x, y, width, height, source, 0, 0, width, height, blendFunction);
    // The section must be out of the device context before it can be deleted.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(section);
    return drawn;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    // Zero sizes ask for the whole image, and the default colours for the list's background and
    // the highlight blend.
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
    if (!Valid(himl, i))
        return nullptr;
    const Image& image = himl->images[static_cast<std::size_t>(i)];
    std::uint32_t* bits = nullptr;
    HBITMAP colour = MakeSection(himl->cx, himl->cy, &bits);
    if (!colour || !bits)
        return nullptr;
    // A one-bit mask, rows padded to 16 bits: set where the icon is transparent.
    const int stride = (himl->cx + 15) / 16 * 2;
    // For a width of 20 the stride is 35 / 16 = 2 words, or 4 bytes. Bits start at 0, meaning
    // opaque.
    std::vector<BYTE> maskBits(static_cast<std::size_t>(stride * himl->cy), 0);
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
        const int row = static_cast<int>(k) / himl->cx, col = static_cast<int>(k) % himl->cx;
        // Clear either through the mask or through an alpha of 0.
        const bool clear = image.transparent[k] || (image.alpha && (image.pixels[k] >> 24) == 0);
        // Colours are stored with straight alpha here, not premultiplied as they are for
        // AlphaBlend.
        bits[k] = clear ? 0u : (image.alpha ? image.pixels[k] : (0xFF000000u | Rgb(image.pixels[k])));
        // The leftmost pixel is the highest bit: column 10 lies in byte 1 of its row, as 0x80 >> 2
        // = 0x20.
        if (clear)
            maskBits[static_cast<std::size_t>(row * stride + col / 8)] |= static_cast<BYTE>(0x80 >> (col % 8));
    }
    HBITMAP mask = CreateBitmap(himl->cx, himl->cy, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies, so both bitmaps are released whether or not it
    // succeeded. The caller owns the icon.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo) {
    if (!Valid(himl, i) || !pImageInfo)
        return FALSE;
    *pImageInfo = IMAGEINFO{};
    // Images are kept separately and not in one shared bitmap, so the rectangle starts at (0, 0)
    // for each index and the bitmap handles stay null.
    pImageInfo->rcImage = RECT{0, 0, himl->cx, himl->cy};
    return TRUE;
}

// The vectors are copied with their contents, so the two lists share nothing and each needs its
// own ImageList_Destroy.
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) { return himl ? new _IMAGELIST(*himl) : nullptr; }
