// Window regions (SetWindowRgn): a window shows, is hit and paints only
// within its region.
#include "platform/user/windowregion.h"

#include "platform/user/internal/geometry.h"
#include "platform/user/internal/widget.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <atomic>

namespace platform::user {

namespace {

// Null until SetRegionTaker runs; until then SetWindowRgn refuses any non-null region.
std::atomic<RegionTaker> g_regionTaker{nullptr};

}  // namespace

void SetRegionTaker(RegionTaker taker) { g_regionTaker = taker; }

bool InShape(const Window& w, POINT screen) {
    if (!w.shaped)
        return true;
    // The shape is relative to the window: with its top left at (100, 50), screen point (130, 70)
    // is tested as (30, 20).
    RECT r = WindowRectOnScreen(w);
    return w.shape.contains(QPoint(screen.x - r.left, screen.y - r.top));
}

}  // namespace platform::user

using namespace platform::user;

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    QRegion area;
    if (hRgn) {
        // Read once, so the null test and the call use the same function.
        RegionTaker taker = g_regionTaker;
        std::vector<RECT> rects;
        if (!taker || !taker(hRgn, &rects)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        for (const RECT& r : rects)
            area += ToQRect(r);
    }
    {
        Guard guard(Reg().lock);
        w->shape = area;
        // Tests the handle, not the area: an empty region leaves no point inside, while null lifts
        // the limit. The taker has already deleted the region, so hRgn is only compared.
        w->shaped = hRgn != nullptr;
    }
    if (IsGuiThread())
        SyncWidget(hWnd);
    if (bRedraw)
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    return 1;
}
