// Brushes.
#include "platform/gdi/brush.h"
#include "platform/gdi/internal/dcstate.h"
#include "platform/user/paint.h"

#include <array>

using namespace platform::gdi;

// Creates brush objects, hands out their handles through Register, and keeps the brush origin of a
// context. CreateBrushIndirect only sorts by style and passes on to the other creators or a stock
// object. System colour brushes sit in one table shared by the callers and guarded by a lock. The
// origin is part of DcValues, so SaveDC and RestoreDC carry it along and Dc::Painter applies it.
HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<Brush>();
    brush->colour = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Register(brush));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bitmap = LookupAs<Bitmap>(hbm);
    if (!bitmap)
        return nullptr;
    auto brush = std::make_shared<Brush>();
    brush->style = BS_PATTERN;
    // The bitmap's top rows: the image's last ones in a bottom-up section.
    const int w = std::min(bitmap->width, 8), h = std::min(bitmap->height, 8);
    // Of a bottom-up bitmap with 20 rows, image rows 12 to 19 are copied and then mirrored, so
    // that the pattern starts with image row 19, the bitmap's row 0.
    QImage top = bitmap->surface->Image().copy(0, bitmap->bottomUp ? bitmap->height - h : 0, w, h);
    brush->pattern = (bitmap->bottomUp ? top.mirrored(false, true) : top).convertToFormat(QImage::Format_RGB32);
    brush->monoPattern = bitmap->bitsPixel == 1;
    brush->patternBitmap = hbm;
    return static_cast<HBRUSH>(Register(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush)
        return nullptr;
    switch (plbrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default: return nullptr;
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex > COLOR_MENUBAR)
        return nullptr;
    static std::mutex lock;
    static std::array<HBRUSH, COLOR_MENUBAR + 1> brushes{};
    std::lock_guard<std::mutex> guard(lock);
    HBRUSH& handle = brushes[static_cast<std::size_t>(nIndex)];
    if (!handle) {
        auto brush = std::make_shared<Brush>();
        // Only the index is stored, so the colour is looked up when the brush is used and one
        // handle per index is enough.
        brush->systemColour = nIndex;
        brush->stock = true;
        handle = static_cast<HBRUSH>(Register(brush));
    }
    return handle;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc.Values().brushOrigin;
    dc.Values().brushOrigin = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    Dc dc(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc.Values().brushOrigin;
    return TRUE;
}
