// Memory and information contexts, SaveDC/RestoreDC, device capabilities
// and the simple attributes of a context.
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/dcstate.h"
#include "platform/user/metrics.h"
#include "platform/user/platformwindow.h"

#include <cwctype>
#include <string>
#include <utility>

using namespace platform;
using namespace platform::gdi;

namespace {

// Makes memory and information contexts, saves and restores their state, and reads or sets simple
// attributes. The calls on a context wrap its handle in a Dc, give a failure value when that finds
// no context, and otherwise work on the current DcValues. SaveDC pushes a copy of these values on
// a stack in the context's state; RestoreDC takes one back and drops the levels above it. Since
// the values include the selected bitmap, Restore also has to move the context's surface and the
// bitmap's selectedIn mark.
user::DeviceContext* NewMemoryContext() {
    std::shared_ptr<Bitmap> initial = DefaultBitmap();
    auto* context = new user::DeviceContext(user::DeviceContext::Kind::Memory, nullptr, initial->surface,
                                            QPoint(0, 0), QRegion(0, 0, 1, 1));
    // The surface given to the constructor belongs to this bitmap, so the state must name the same
    // one: size, depth and row order are read from it.
    StateOf(*context).values.bitmap = initial;
    return context;
}

// Puts back a saved state, with its bitmap selected again.
void Restore(Dc& dc, DcValues values) {
    DcValues& current = dc.Values();
    if (values.bitmap != current.bitmap && values.bitmap) {
        user::DeviceContext& context = dc.Context();
        // Cleared only if the mark still names this context, so that a bitmap marked for another
        // one keeps its mark.
        if (current.bitmap && current.bitmap->selectedIn == &context)
            current.bitmap->selectedIn = nullptr;
        if (!values.bitmap->stock)
            values.bitmap->selectedIn = &context;
        context.SetSurface(values.bitmap->surface, QPoint(0, 0),
                           QRegion(0, 0, values.bitmap->width, values.bitmap->height));
    }
    // Done last, because the bitmap being replaced is needed above to clear its mark.
    current = std::move(values);
    dc.Context().EndPainting();  // the clip may differ
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !user::DeviceContext::FromHandle(hdc))
        return nullptr;
    return NewMemoryContext()->Handle();
}

HDC CreateICW(LPCWSTR pszDriver, LPCWSTR, LPCWSTR, const void*) {
    std::wstring driver = pszDriver ? pszDriver : L"";
    for (wchar_t& c : driver)
        c = static_cast<wchar_t>(std::towupper(c));
    if (driver != L"DISPLAY")
        return nullptr;
    // One pixel shared by the information contexts, made on the first accepted call. The empty
    // clip region below keeps drawing away from it.
    static std::shared_ptr<user::Surface> nowhere =
        std::make_shared<user::Surface>(QImage(1, 1, QImage::Format_RGB32));
    auto* context =
        new user::DeviceContext(user::DeviceContext::Kind::Information, nullptr, nowhere, QPoint(0, 0), QRegion());
    return context->Handle();
}

int SaveDC(HDC hdc) {
    Dc dc(hdc);
    if (!dc)
        return 0;
    dc.State().saved.push_back(dc.Values());
    return static_cast<int>(dc.State().saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    Dc dc(hdc);
    if (!dc || nSavedDC == 0)
        return FALSE;
    std::vector<DcValues>& saved = dc.State().saved;
    const int count = static_cast<int>(saved.size());
    // A negative number counts back from the newest level: with 3 saved, -1 gives 3 and -3 gives
    // 1, while -4 gives 0 and fails the range test.
    const int level = nSavedDC > 0 ? nSavedDC : count + 1 + nSavedDC;
    if (level < 1 || level > count)
        return FALSE;
    // Copied before the resize, which destroys this level together with the later ones. After
    // restoring level 2 of 3, one level is left.
    DcValues values = saved[static_cast<std::size_t>(level - 1)];
    saved.resize(static_cast<std::size_t>(level - 1));
    Restore(dc, std::move(values));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc dc(hdc);
    if (!dc)
        return 0;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const int dpi = static_cast<int>(platform::user::DpiOf(nullptr));
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case BITSPIXEL: return dc.Monochrome() ? 1 : 32;
    case PLANES: return 1;
    case HORZRES:
    case DESKTOPHORZRES: return width;
    case VERTRES:
    case DESKTOPVERTRES: return height;
    // This is pixels * 25.4 / dpi in whole numbers, rounded down: 1920 pixels at 96 dpi give
    // 487680 / 960 = 508.
    case HORZSIZE: return width * 254 / (dpi * 10);  // millimetres
    case VERTSIZE: return height * 254 / (dpi * 10);
    case NUMCOLORS: return dc.Monochrome() ? 2 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case SIZEPALETTE: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    Dc dc(hdc);
    // The top byte is dropped, so a colour stored here can't equal CLR_INVALID, and the previous
    // colour returned stays distinct from a failure.
    return dc ? std::exchange(dc.Values().text, color & 0x00FFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().text : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    Dc dc(hdc);
    return dc ? std::exchange(dc.Values().background, color & 0x00FFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().background : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    Dc dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc.Values().bkMode, mode);
}

int GetBkMode(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().bkMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    Dc dc(hdc);
    return dc ? std::exchange(dc.Values().textAlign, align) : GDI_ERROR;
}

UINT GetTextAlign(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().textAlign : GDI_ERROR;
}

int SetStretchBltMode(HDC hdc, int mode) {
    Dc dc(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc.Values().stretchMode, mode);
}

int GetStretchBltMode(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().stretchMode : 0;
}

int SetPolyFillMode(HDC hdc, int mode) {
    Dc dc(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(dc.Values().fillMode, mode);
}

int GetPolyFillMode(HDC hdc) {
    Dc dc(hdc);
    return dc ? dc.Values().fillMode : 0;
}
