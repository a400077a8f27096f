// Bitmaps: device-compatible bitmaps, 32-bit DIB sections whose pixels the
// caller reads and writes in place, monochrome bitmaps, bitmap resources and
// the DIB formats of GetDIBits.
//
// A 32-bit DIB section holds 0x00RRGGBB per pixel (blue at the lowest
// address); GDI drawing leaves the top byte of what it draws 0, and
// AlphaBlend with AC_SRC_ALPHA reads it as premultiplied alpha. A negative
// biHeight makes a top-down bitmap (the first row in memory is the top one),
// a positive one a bottom-up bitmap.
#pragma once

#include "platform/user/handles.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // DIB sections only
};
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// A bitmap of the device context's colour format: monochrome while a memory
// device context still holds its initial 1 x 1 monochrome bitmap (as on
// Windows), else 32 bits per pixel. Its pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 1 or 32 bits per pixel; lpBits: rows top first, each padded to 16 bits,
// or null for a black bitmap.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// 32-bit BI_RGB (or BI_BITFIELDS with the 0x00RRGGBB masks) only; the
// section and offset must be null and 0. The pixels start 0.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
// With lpvBits null and biBitCount 0, fills in the header. Otherwise copies
// cLines rows from row start (counted from the bottom for a bottom-up
// request) as 32-bit 0x00RRGGBB pixels and returns the number of rows.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);

// A bitmap resource (BITMAPINFOHEADER, colour table and bits; 1, 4, 8, 24
// or 32 bits per pixel): a monochrome bitmap for 1 bit, else 32 bits.
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
inline HBITMAP LoadBitmap(HINSTANCE h, LPCWSTR n) { return LoadBitmapW(h, n); }

// The common controls' loader that maps colours of button glyphs to the
// system colours; a null colour map maps black, dark grey (128, 128, 128),
// light grey (192, 192, 192) and white to COLOR_BTNTEXT, COLOR_BTNSHADOW,
// COLOR_BTNFACE and COLOR_BTNHIGHLIGHT.
struct COLORMAP {
    COLORREF from;
    COLORREF to;
};
using LPCOLORMAP = COLORMAP*;
HBITMAP CreateMappedBitmap(HINSTANCE hInstance, INT_PTR idBitmap, UINT wFlags, LPCOLORMAP lpColorMap, int iNumMaps);
