// A child window moved by its caption or sized by its frame with the mouse
// (a document window inside the main window's client area): the layer runs
// the drag itself, as DefWindowProc does for SC_MOVE and SC_SIZE, where a
// top-level window's drag is the window manager's.
#include "platform/user/internal/frame.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

#include <algorithm>

namespace platform::user {

namespace {

// The sides a sizing drag moves, by WMSZ_ code.
bool MovesLeft(UINT side) { return side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT; }
bool MovesRight(UINT side) { return side == WMSZ_RIGHT || side == WMSZ_TOPRIGHT || side == WMSZ_BOTTOMRIGHT; }
bool MovesTop(UINT side) { return side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT; }
bool MovesBottom(UINT side) {
    return side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT;
}

// The rectangle the pointer's travel by (dx, dy) proposes: all of it moved
// (side 0), or the sides being sized.
RECT Dragged(const RECT& start, UINT side, int dx, int dy) {
    if (side == 0)
        return RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
    RECT r = start;
    if (MovesLeft(side))
        r.left += dx;
    if (MovesRight(side))
        r.right += dx;
    if (MovesTop(side))
        r.top += dy;
    if (MovesBottom(side))
        r.bottom += dy;
    return r;
}

RECT ClientAreaOnScreen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The pointer drags no further than the parent shows: it is held inside the
// parent's client area, as the desktop clips the cursor there.
POINT HeldInside(POINT p, const RECT& area) {
    return POINT{std::clamp(p.x, area.left, std::max(area.left, area.right - 1)),
                 std::clamp(p.y, area.top, std::max(area.top, area.bottom - 1))};
}

void Place(HWND hwnd, HWND parent, RECT screen, bool move) {
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&screen), 2);
    SetWindowPos(hwnd, nullptr, screen.left, screen.top, WidthOf(screen), HeightOf(screen),
                 SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
}

}  // namespace

void DragChildWindow(HWND hwnd, UINT side, POINT screen) {
    HWND parent = GetParent(hwnd);
    // Only the mouse drags here; a maximised window stays where it is.
    if (!parent || GetKeyState(VK_LBUTTON) >= 0 || IsZoomed(hwnd))
        return;
    const RECT area = ClientAreaOnScreen(parent);
    const POINT pressed = HeldInside(screen, area);
    RECT start{};
    GetWindowRect(hwnd, &start);
    RECT current = start;
    bool cancelled = false;
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    CaptureLoop(hwnd, [&](const MSG& m) {
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
            // Escape puts the window back; the drag takes every other key.
            if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
                cancelled = true;
                ReleaseCapture();
            }
            return true;
        }
        if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP)
            return false;
        const POINT at = HeldInside(m.pt, area);
        RECT proposed = Dragged(start, side, at.x - pressed.x, at.y - pressed.y);
        if (side != 0)
            proposed = WithinTrackingLimits(hwnd, start, proposed);
        SendMessageW(hwnd, side != 0 ? WM_SIZING : WM_MOVING, side, reinterpret_cast<LPARAM>(&proposed));
        const bool changed = proposed.left != current.left || proposed.top != current.top ||
                             proposed.right != current.right || proposed.bottom != current.bottom;
        if (changed && IsWindow(hwnd)) {
            current = proposed;
            Place(hwnd, parent, current, side == 0);
        }
        return true;
    });
    if (!IsWindow(hwnd))
        return;
    if (cancelled)
        Place(hwnd, parent, start, side == 0);
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace platform::user
