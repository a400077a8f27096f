// A child window moved by its caption or sized by its frame with the mouse
// (a document window inside the main window's client area), or by the arrow
// keys once Move or Size is chosen from its system menu: the layer runs the
// drag itself, as DefWindowProc does for SC_MOVE and SC_SIZE, where a
// top-level window's drag is the window manager's.
#include "platform/user/internal/frame.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/internal/queue.h"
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

// The window moved or sized to the proposed rectangle (screen), within its
// tracking limits, after the window had its say (WM_MOVING, WM_SIZING);
// `current` follows it.
void Track(HWND hwnd, HWND parent, UINT side, RECT proposed, const RECT& start, RECT& current) {
    if (side != 0)
        proposed = WithinTrackingLimits(hwnd, start, proposed);
    SendMessageW(hwnd, side != 0 ? WM_SIZING : WM_MOVING, side, reinterpret_cast<LPARAM>(&proposed));
    const bool changed = proposed.left != current.left || proposed.top != current.top ||
                         proposed.right != current.right || proposed.bottom != current.bottom;
    if (changed && IsWindow(hwnd)) {
        current = proposed;
        Place(hwnd, parent, current, side == 0);
    }
}

// --- By the keys ------------------------------------------------------------

// How far one press of an arrow key moves the window or its side, in pixels.
constexpr int kKeyStep = 8;

bool IsArrow(WPARAM vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

// The side a sizing arrow takes hold of: the first arrow picks the edge it
// points to, one across that edge turns it into the corner between them;
// others leave the side as it is.
UINT SideAfterArrow(UINT side, WPARAM vk) {
    const UINT edge = vk == VK_LEFT ? WMSZ_LEFT : vk == VK_RIGHT ? WMSZ_RIGHT : vk == VK_UP ? WMSZ_TOP : WMSZ_BOTTOM;
    if (side == 0)
        return edge;
    const bool across = (vk == VK_LEFT || vk == VK_RIGHT) ? !MovesLeft(side) && !MovesRight(side)
                                                          : !MovesTop(side) && !MovesBottom(side);
    // WMSZ_TOP + WMSZ_LEFT is WMSZ_TOPLEFT, and so on for every corner.
    return across ? side + edge : side;
}

// The point an arrow moves, which stays inside the parent as the pointer
// does in a drag: the middle of the caption for a move, else the side or
// corner held.
POINT KeyGrip(HWND hwnd, const RECT& r, UINT side) {
    if (side == 0) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
        const RECT caption = LayOutFrame(style, exStyle, WidthOf(r), HeightOf(r), false).caption;
        return POINT{r.left + (caption.left + caption.right) / 2, r.top + (caption.top + caption.bottom) / 2};
    }
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (MovesLeft(side))
        p.x = r.left;
    if (MovesRight(side))
        p.x = r.right - 1;
    if (MovesTop(side))
        p.y = r.top;
    if (MovesBottom(side))
        p.y = r.bottom - 1;
    return p;
}

// One press of an arrow: the window (or its side) one step that way.
void StepByKey(HWND hwnd, HWND parent, UINT side, WPARAM vk, const RECT& area, RECT& current) {
    const int dx = vk == VK_LEFT ? -kKeyStep : vk == VK_RIGHT ? kKeyStep : 0;
    const int dy = vk == VK_UP ? -kKeyStep : vk == VK_DOWN ? kKeyStep : 0;
    const POINT from = KeyGrip(hwnd, current, side);
    const POINT to = HeldInside(POINT{from.x + dx, from.y + dy}, area);
    const RECT start = current;
    Track(hwnd, parent, side, Dragged(start, side, to.x - from.x, to.y - from.y), start, current);
}

bool IsButtonPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN;
}

}  // namespace

void MoveOrSizeChildByKeys(HWND hwnd, bool move) {
    HWND parent = GetParent(hwnd);
    // A maximised window stays where it is; a minimised one only moves.
    if (!parent || IsZoomed(hwnd) || (!move && IsIconic(hwnd)))
        return;
    const RECT area = ClientAreaOnScreen(parent);
    RECT start{};
    GetWindowRect(hwnd, &start);
    RECT current = start;
    UINT side = 0;  // while sizing, none until an arrow picks one
    bool cancelled = false;
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    // Return or a click ends it where it is, Escape puts the window back;
    // the loop takes every key and press meanwhile.
    for (bool ended = false; !ended && IsWindow(hwnd) && GetCapture() == hwnd;) {
        MSG m;
        if (!NextMessageForPerson(&m))
            break;
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            if (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE) {
                ended = true;
                cancelled = m.wParam == VK_ESCAPE;
            } else if (IsArrow(m.wParam)) {
                const UINT held = move ? 0 : SideAfterArrow(side, m.wParam);
                if (held == side)
                    StepByKey(hwnd, parent, side, m.wParam, area, current);
                side = held;
            }
            continue;
        }
        if (IsButtonPress(m.message)) {
            ended = true;
            continue;
        }
        if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
            (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
            continue;
        DispatchMessageW(&m);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (!IsWindow(hwnd))
        return;
    if (cancelled)
        Place(hwnd, parent, start, move);
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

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
        Track(hwnd, parent, side, Dragged(start, side, at.x - pressed.x, at.y - pressed.y), start, current);
        return true;
    });
    if (!IsWindow(hwnd))
        return;
    if (cancelled)
        Place(hwnd, parent, start, side == 0);
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace platform::user
