// Bitmaps: creation, DIB sections, reading their pixels, resources.
#include "platform/gdi/bitmap.h"
#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/internal/dib.h"
#include "platform/user/paint.h"
#include "platform/win32/errors.h"
#include "platform/win32/resource.h"

#include <cstring>

using namespace platform;
using namespace platform::gdi;

namespace {

// Creates bitmaps (blank, from the caller's bits, as DIB sections or from resources) and copies
// their rows out again. The creating functions end by registering the bitmap and hand out its
// handle, or null on failure; GetDIBits looks the handle up again. Pixels lie in the surface's
// QImage as one QRgb each, even for monochrome bitmaps, whose pixels are therefore kept pure black
// or white. DIB sections also record their header and row order, because their callers work on the
// image memory directly.
constexpr DWORD kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF;

// Accepts just the layout the image memory already has, since a DIB section's pixels are shared
// with the caller and can't be converted. With BI_BITFIELDS the three masks are read directly
// behind the header, so the caller's structure must extend that far.
bool IsPlain32(const BITMAPINFO* info) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biPlanes > 1)
        return false;
    if (h.biCompression == BI_RGB)
        return true;
    if (h.biCompression != BI_BITFIELDS)
        return false;
    DWORD masks[3];
    std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof(masks));
    return masks[0] == kRedMask && masks[1] == kGreenMask && masks[2] == kBlueMask;
}

// The bitmap resource's pixels, and its bits per pixel.
QImage LoadBitmapImage(HINSTANCE instance, LPCWSTR name, int* bitCount) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    // On this path bitCount isn't written, so callers set it beforehand.
    if (!data)
        return QImage();
    const std::size_t size = SizeofResource(instance, resource);
    *bitCount = PackedDibBitCount(data, size);
    return PackedDibToImage(data, size);
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    Dc dc(hdc);
    if (!dc || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size is no error: it gives a 1 x 1 monochrome bitmap, whatever the context's
    // format.
    if (cx == 0 || cy == 0)
        return static_cast<HBITMAP>(Register(NewBitmap(1, 1, 1)));
    return static_cast<HBITMAP>(Register(NewBitmap(cx, cy, dc.Monochrome() ? 1 : 32)));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = NewBitmap(nWidth, nHeight, static_cast<int>(nBitCount));
    if (lpBits) {
        QImage& image = bitmap->surface->Image();
        const auto* bits = static_cast<const BYTE*>(lpBits);
        // Monochrome rows are rounded up to whole 16-bit words: a width of 17 gives (32 / 16) * 2
        // = 4 bytes. 32-bit rows need no padding.
        const std::size_t stride = nBitCount == 1 ? ((nWidth + 15) / 16) * 2 : std::size_t(nWidth) * 4;
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = bits + stride * static_cast<std::size_t>(y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < nWidth; ++x) {
                if (nBitCount == 1) {
                    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1
                    // shifted right by 5. A set bit is white.
                    bool white = (row[x / 8] >> (7 - x % 8)) & 1;
                    out[x] = white ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                } else {
                    // The input is blue, green, red, then a fourth byte that is dropped; qRgb sets
                    // the top byte to 255.
                    out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                }
            }
        }
    }
    return static_cast<HBITMAP>(Register(bitmap));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset) {
    // Cleared before the checks, so a failed call leaves the caller a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || offset || !IsPlain32(pbmi) || pbmi->bmiHeader.biWidth <= 0 ||
        pbmi->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG width = pbmi->bmiHeader.biWidth;
    const LONG height = pbmi->bmiHeader.biHeight < 0 ? -pbmi->bmiHeader.biHeight : pbmi->bmiHeader.biHeight;
    if (width > 0x8000 || height > 0x8000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = NewBitmap(width, height, 32);
    bitmap->dibSection = true;
    // A positive height means that the first row in memory is the bottom one; readers must go
    // through this flag to find a row.
    bitmap->bottomUp = pbmi->bmiHeader.biHeight > 0;
    bitmap->header = pbmi->bmiHeader;
    bitmap->header.biSizeImage = static_cast<DWORD>(width * height * 4);
    QImage& image = bitmap->surface->Image();
    std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));  // fill() would set the top byte
    // Points into the surface's own image, so the caller's writes change the bitmap without a
    // further call. The image must keep this buffer while the pointer is in use.
    if (ppvBits)
        *ppvBits = image.bits();
    return static_cast<HBITMAP>(Register(bitmap));
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
    auto bitmap = LookupAs<Bitmap>(hbm);
    if (!user::DeviceContext::FromHandle(hdc) || !bitmap || !lpbmi || usage != DIB_RGB_COLORS ||
        lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // Without a buffer this is a query. A bit count of 0 asks for the bitmap's format; otherwise
    // just the size is filled in, for the depth the caller gave.
    if (!lpvBits) {
        if (h.biBitCount == 0) {
            h.biWidth = bitmap->width;
            h.biHeight = bitmap->height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(bitmap->bitsPixel);
            h.biCompression = BI_RGB;
        }
        // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // so 16 bytes.
        h.biSizeImage = static_cast<DWORD>(((bitmap->width * h.biBitCount + 31) / 32) * 4 * bitmap->height);
        return bitmap->height;
    }
    if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
        h.biWidth != bitmap->width)
        return 0;
    const bool topDown = h.biHeight < 0;
    const int rows = topDown ? -h.biHeight : h.biHeight;
    // The header must describe the whole bitmap; a part is chosen by start and cLines.
    if (rows != bitmap->height || start >= static_cast<UINT>(rows))
        return 0;
    // Asking for 5 lines from row 8 of 10 copies 2.
    const UINT lines = std::min<UINT>(cLines, static_cast<UINT>(rows) - start);
    const QImage& image = bitmap->surface->Image();
    auto* out = static_cast<DWORD*>(lpvBits);
    for (UINT i = 0; i < lines; ++i) {
        // Scan line start + i: counted from the top of a top-down request,
        // from the bottom of a bottom-up one.
        const int line = static_cast<int>(start + i);
        const int y = topDown ? line : rows - 1 - line;
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(bitmap->ImageRow(y)));
        for (int x = 0; x < bitmap->width; ++x)
            out[static_cast<std::size_t>(i) * bitmap->width + x] = row[x] & 0x00FFFFFF;
    }
    return static_cast<int>(lines);
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    int bitCount = 0;
    QImage image = LoadBitmapImage(hInstance, lpBitmapName, &bitCount);
    if (image.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A 1-bit resource's colour table may hold any two colours, so each is reduced to black or
    // white by its brightness: (0, 0, 128) has grey value 20 and turns black.
    if (bitCount == 1) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qGray(row[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return RegisterBitmap(image, bitCount == 1 ? 1 : 32);
}

HBITMAP CreateMappedBitmap(HINSTANCE hInstance, INT_PTR idBitmap, UINT, LPCOLORMAP lpColorMap, int iNumMaps) {
    int bitCount = 0;
    QImage image = LoadBitmapImage(hInstance, MAKEINTRESOURCEW(idBitmap), &bitCount);
    if (image.isNull())
        return nullptr;
    // The system colours are read at each call, so a bitmap made earlier keeps its old ones.
    COLORMAP standard[] = {
        {RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
        {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    const COLORMAP* map = lpColorMap ? lpColorMap : standard;
    const int count = lpColorMap ? iNumMaps : 4;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (int i = 0; i < count; ++i) {
                // The top byte is masked off on both sides, so just the colour has to match
                // exactly.
                if ((row[x] & 0x00FFFFFF) == (ToRgb(map[i].from) & 0x00FFFFFF)) {
                    row[x] = ToRgb(map[i].to);
                    // The first match ends the search. Otherwise black mapped to a white button
                    // text colour would match the white entry next and be mapped twice.
                    break;
                }
            }
        }
    }
    // 32 bits even for a 1-bit resource, as the mapped colours need not be black and white.
    return RegisterBitmap(image, 32);
}
