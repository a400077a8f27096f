// Position, size, stacking and showing of windows; coordinates.
#include "platform/user/internal/geometry.h"

#include "platform/user/internal/frame.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/internal/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/internal/widget.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace platform::user;

namespace {

// Moves a window within its siblings (front to back); callers hold the lock.
void Restack(Window& w, HWND after) {
    Registry& reg = Reg();
    std::vector<HWND>* list = nullptr;
    // A child is ordered within its parent's children, any other window within the registry's
    // topLevels. A message-only window returns here, before its style or a list changes, and so
    // does a child whose parent is gone.
    if (w.IsChild()) {
        WindowPtr parent = Find(w.parent);
        if (!parent)
            return;
        list = &parent->children;
    } else if (!w.messageOnly) {
        list = &reg.topLevels;
    } else {
        return;
    }
    // The handle leaves the list before it goes in again, so it stands there once whichever branch
    // follows. Each path below must therefore insert it exactly once; a return without an insert
    // would drop the window from painting order and hit testing by this list.
    list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
    auto isTopmost = [](HWND h) {
        WindowPtr t = Find(h);
        return t && (t->exStyle & WS_EX_TOPMOST);
    };
    if (after == HWND_TOPMOST) {
        w.exStyle |= WS_EX_TOPMOST;
        list->insert(list->begin(), w.handle);
        return;
    }
    // The bit is cleared before the position is chosen, because the test for topmost windows
    // further down reads it. With A and B topmost in front of C, moving D to HWND_NOTOPMOST gives
    // A, B, D, C; with the bit still set D would land in front of A.
    if (after == HWND_NOTOPMOST)
        w.exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_BOTTOM) {
        list->push_back(w.handle);
        return;
    }
    if (after == HWND_TOP || after == HWND_NOTOPMOST) {
        // Among top-level windows the topmost ones stay in front.
        auto position = list->begin();
        if (!w.IsChild() && !(w.exStyle & WS_EX_TOPMOST))
            position = std::find_if_not(list->begin(), list->end(), isTopmost);
        list->insert(position, w.handle);
        return;
    }
    // The window goes directly behind `after`: from A, B, C, moving C behind A first leaves A, B
    // and then gives A, C, B. An `after` that is not in this list, such as a window with another
    // parent, puts the window at the front.
    auto it = std::find(list->begin(), list->end(), after);
    list->insert(it == list->end() ? list->begin() : std::next(it), w.handle);
}

// A visible child moved, shrank or hid: its parent shows again where it no
// longer is, and paints there (the rectangles in the parent's client).
void InvalidateLeftBehind(HWND parent, const RECT& before, const RECT& after) {
    // What remains is the part of the old rectangle the new one no longer covers. A child moved
    // from 0..100 to 20..120 across, at the same height, leaves the strip 0..20. An empty `after`,
    // as for hiding, leaves the whole old rectangle.
    const QRegion left = QRegion(ToQRect(before)) - QRegion(ToQRect(after));
    if (!left.isEmpty())
        InvalidateClient(parent, &left, true);
}

// What SetWindowPos does, on the window's own thread.
BOOL PlaceWindow(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WindowPtr w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    RECT oldRect{};
    RECT oldClient{};
    bool visible = false;
    HWND parent = nullptr;  // of a child window
    {
        // The old state is copied under the lock and the lock is let go before any message is
        // sent. The window procedures called below may move, restyle or destroy this very window,
        // so later steps compare with these copies and look the window up again.
        Guard guard(Reg().lock);
        oldRect = w->rect;
        oldClient = w->client;
        visible = (w->style & WS_VISIBLE) != 0;
        parent = w->IsChild() ? w->parent : nullptr;
    }
    WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
    // Fields the caller told us to ignore are filled with the present values. The window procedure
    // then sees real numbers in WM_WINDOWPOSCHANGING, and the arithmetic below needs no special
    // case for a move without a size or the reverse.
    if (wp.flags & SWP_NOMOVE) {
        wp.x = oldRect.left;
        wp.y = oldRect.top;
    }
    if (wp.flags & SWP_NOSIZE) {
        wp.cx = WidthOf(oldRect);
        wp.cy = HeightOf(oldRect);
    }
    // Showing a visible window or hiding a hidden one is dropped from the request, so the flags
    // that reach the window stand for a real change. Without this a repeated show would invalidate
    // the whole window and ask for activation again.
    if (visible)
        wp.flags &= ~SWP_SHOWWINDOW;
    else
        wp.flags &= ~SWP_HIDEWINDOW;
    // The window may edit `wp` here, for example to limit its size, so everything below reads `wp`
    // and not the parameters. It may also destroy itself, which the lookup after the message
    // catches.
    if (!(wp.flags & SWP_NOSENDCHANGING))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Find(hwnd))
        return FALSE;

    // A negative width or height becomes zero: x = 10 with cx = -5 gives left and right both 10.
    // The later region and size calculations rely on right not lying before left.
    RECT newRect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    // Movement and sizing are judged from the rectangles, not from the flags passed in. A
    // MoveWindow to the place the window already has thus gains SWP_NOMOVE and SWP_NOSIZE, and
    // WM_WINDOWPOSCHANGED tells the window that neither changed.
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    bool sized = WidthOf(newRect) != WidthOf(oldRect) || HeightOf(newRect) != HeightOf(oldRect);
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    bool frameChanged = (wp.flags & SWP_FRAMECHANGED) != 0;

    // The stored client rectangle counts from the window's own corner, while WM_NCCALCSIZE works
    // in the coordinates of the window rectangle. A window at left 100 whose client starts at 4
    // has its client at 104 here; the reverse subtraction follows below.
    RECT oldClientInParent{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                           oldRect.top + oldClient.bottom};
    RECT newClientInParent{};
    // The window works out its client area again when its size or frame may have changed: rgrc[0]
    // goes in as the new window rectangle and comes back as the new client rectangle. A pure move
    // keeps the old client area and shifts it along, without a message.
    if (sized || frameChanged) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.rgrc[2] = oldClientInParent;
        params.lppos = &wp;
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        newClientInParent = params.rgrc[0];
    } else {
        newClientInParent = RECT{newRect.left + oldClient.left, newRect.top + oldClient.top,
                                 newRect.left + oldClient.right, newRect.top + oldClient.bottom};
    }
    RECT newClient{newClientInParent.left - newRect.left, newClientInParent.top - newRect.top,
                   newClientInParent.right - newRect.left, newClientInParent.bottom - newRect.top};
    // A window smaller than its frame can get a client area whose right edge lies left of its left
    // edge. Pulling the edge back gives it zero width or height instead of a negative one.
    newClient.right = std::max(newClient.right, newClient.left);
    newClient.bottom = std::max(newClient.bottom, newClient.top);
    bool clientSized = WidthOf(newClient) != WidthOf(oldClient) || HeightOf(newClient) != HeightOf(oldClient);
    bool clientMoved = newClientInParent.left != oldClientInParent.left ||
                       newClientInParent.top != oldClientInParent.top;
    if (!clientSized)
        wp.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved)
        wp.flags |= SWP_NOCLIENTMOVE;
    bool showing = (wp.flags & SWP_SHOWWINDOW) != 0;
    bool hiding = (wp.flags & SWP_HIDEWINDOW) != 0;

    bool topLevel = false;
    bool canActivate = false;
    UINT classStyle = 0;
    {
        Guard guard(Reg().lock);
        // The WM_NCCALCSIZE handler may have destroyed the window, so it is looked up once more,
        // now under the lock. Rectangle, client area, stacking and style then change within one
        // hold of the lock, and another thread that takes it sees either the old placement or the
        // new one.
        if (!Find(hwnd))
            return FALSE;
        w->rect = newRect;
        w->client = newClient;
        if (sized || frameChanged)
            ResizeSurface(*w, oldClient);
        if (!(wp.flags & SWP_NOZORDER))
            Restack(*w, wp.hwndInsertAfter);
        if (showing)
            w->style |= WS_VISIBLE;
        if (hiding)
            w->style &= ~WS_VISIBLE;
        // The normal rectangle follows the window while it is neither maximised nor minimised.
        // Maximize and Minimize set their style bits before they call PlaceWindow, so the big or
        // iconic rectangle does not overwrite the one to return to; Restore clears the bits first,
        // so its placement is recorded.
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            w->normalRect = newRect;
        topLevel = !w->IsChild() && !w->messageOnly;
        canActivate = topLevel && (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE);
        classStyle = w->cls->style;
    }

    if (!(wp.flags & SWP_NOREDRAW)) {
        if (showing) {
            InvalidateClient(hwnd, nullptr, true);
            InvalidateFrame(hwnd);
        } else if (sized || frameChanged) {
            InvalidateFrame(hwnd);
            // Old pixels can stay when the client origin kept its place and the class asks for no
            // full redraw on the changed axis. Growing from 100 by 50 to 120 by 50 then
            // invalidates the new strip 20 wide; with CS_HREDRAW the whole client is painted
            // again.
            bool whole = (wp.flags & SWP_NOCOPYBITS) || clientMoved ||
                         ((classStyle & CS_HREDRAW) && WidthOf(newClient) != WidthOf(oldClient)) ||
                         ((classStyle & CS_VREDRAW) && HeightOf(newClient) != HeightOf(oldClient));
            if (whole) {
                InvalidateClient(hwnd, nullptr, true);
            } else if (clientSized) {
                QRegion exposed = QRegion(0, 0, WidthOf(newClient), HeightOf(newClient)) -
                                  QRegion(0, 0, WidthOf(oldClient), HeightOf(oldClient));
                InvalidateClient(hwnd, &exposed, true);
            }
        }
        // `parent` is set for child windows alone, and a child that was not visible before left
        // nothing to uncover. Hiding passes an empty rectangle, so the parent paints the whole
        // former place of the child.
        if (parent && visible && (hiding || moved || sized))
            InvalidateLeftBehind(parent, oldRect, hiding ? RECT{} : newRect);
    }
    SyncWidget(hwnd);

    // A window made active while hidden (a dialog puts the focus on its
    // first control before it shows) asks the desktop for the activation as
    // it shows; else the desktop's keyboard focus stays with its owner.
    if (canActivate && showing && CurrentThread().active == hwnd)
        ActivateWidget(hwnd);
    else if (canActivate && !(wp.flags & SWP_NOACTIVATE) && (showing || !(wp.flags & SWP_NOZORDER)))
        ActivateWindow(hwnd, WA_ACTIVE);
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Activation passes on after WM_WINDOWPOSCHANGED, so the hidden window has heard of its own
    // change before it hears that it lost the activation.
    if (hiding && topLevel && GetActiveWindow() == hwnd)
        ActivateWindow(NextWindowToActivate(hwnd), WA_ACTIVE);
    return TRUE;
}

// Callers send this ahead of the PlaceWindow call that changes WS_VISIBLE, and only when the
// visibility is about to change. The zero lParam tells the window that the message comes from a
// ShowWindow call.
void SendShowWindow(HWND hwnd, bool show) { SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0); }

BOOL Maximize(HWND hwnd, bool wasVisible) {
    MINMAXINFO info = DefaultMinMaxInfo(hwnd);
    // The defaults go out first and the window may change them; its answer gives the maximised
    // place and size used below. The message is sent before the style bits change and without the
    // lock, since the handler runs the program's code.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    bool child = false;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return FALSE;
        child = w->IsChild();
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    }
    if (!wasVisible)
        SendShowWindow(hwnd, true);
    // SWP_FRAMECHANGED makes PlaceWindow ask for the client area even if the rectangle stays the
    // same, because the frame of a maximised window may differ from that of a normal one.
    PlaceWindow(hwnd, HWND_TOP, info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x, info.ptMaxSize.y,
                SWP_SHOWWINDOW | SWP_FRAMECHANGED | kSwpStateChanged | (child ? SWP_NOACTIVATE : 0));
    return wasVisible;
}

// --- Minimised child windows ------------------------------------------------
// A minimised child window is a small caption bar at the bottom of its
// parent's client area; the bars fill rows from the bottom left, left to
// right, each row above the one before.

// The place of the bar numbered `index` in the parent's client area.
RECT IconSlot(const RECT& area, int index) {
    // With an area 500 wide and 300 high and bars of 160 by 30, three bars fit a row. Index 4 is
    // then column 1 of row 1: left 160, top 300 - 2 * 30 = 240. An area narrower than one bar
    // still counts one per row, which keeps the division and remainder valid.
    const int cx = GetSystemMetrics(SM_CXMINIMIZED);
    const int cy = GetSystemMetrics(SM_CYMINIMIZED);
    const int perRow = std::max(1, WidthOf(area) / cx);
    const int left = area.left + (index % perRow) * cx;
    const int top = area.bottom - (index / perRow + 1) * cy;
    return RECT{left, top, left + cx, top + cy};
}

// The parent's visible minimised children but `except`, with their
// rectangles in the parent's client area.
std::vector<std::pair<HWND, RECT>> MinimisedChildren(HWND parent, HWND except) {
    // The list is a copy made under the lock, so callers can move the bars, which sends messages,
    // without holding it. A null `except` leaves no child out.
    std::vector<std::pair<HWND, RECT>> found;
    Guard guard(Reg().lock);
    WindowPtr p = Find(parent);
    if (!p)
        return found;
    for (HWND child : p->children)
        if (WindowPtr c = Find(child); c && child != except && (c->style & WS_MINIMIZE) && (c->style & WS_VISIBLE))
            found.emplace_back(child, c->rect);
    return found;
}

// The first place no other minimised child covers.
RECT FreeIconSlot(HWND parent, HWND hwnd) {
    RECT area{};
    GetClientRect(parent, &area);
    const std::vector<std::pair<HWND, RECT>> taken = MinimisedChildren(parent, hwnd);
    // Each bar in the way covers at most four places.
    for (std::size_t i = 0; i <= 4 * taken.size(); ++i) {
        const RECT slot = IconSlot(area, static_cast<int>(i));
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const auto& other) {
            RECT overlap{};
            return IntersectRect(&overlap, &slot, &other.second) != FALSE;
        });
        if (free)
            return slot;
    }
    // With n bars of the usual size at most 4n places are blocked, so one of the 4n + 1 tried
    // above is free; two bars mean nine tries. This line is reached when larger windows cover them
    // all, and takes the place that follows the count of bars.
    return IconSlot(area, static_cast<int>(taken.size()));
}

BOOL Minimize(HWND hwnd, bool wasVisible, bool activate) {
    bool child = false;
    bool wasMinimised = false;
    HWND parent = nullptr;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return FALSE;
        child = w->IsChild();
        parent = w->parent;
        wasMinimised = (w->style & WS_MINIMIZE) != 0;
        // Whether to return to maximised is noted on the first minimising alone. A second call
        // would find WS_MAXIMIZE already cleared by the line below and forget it.
        if (!wasMinimised)
            w->restoreMaximised = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    }
    if (!wasVisible)
        SendShowWindow(hwnd, true);
    constexpr UINT kKeepPlace = SWP_NOZORDER | SWP_NOACTIVATE | kSwpStateChanged;
    if (child && !wasMinimised) {
        // The desktop's window manager minimises a top-level window; a child
        // becomes a caption bar, the rest of it out of the way.
        const RECT slot = FreeIconSlot(parent, hwnd);
        PlaceWindow(hwnd, nullptr, slot.left, slot.top, WidthOf(slot), HeightOf(slot),
                    SWP_SHOWWINDOW | SWP_FRAMECHANGED | kKeepPlace);
    } else {
        PlaceWindow(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | kKeepPlace);
    }
    if (!activate && GetActiveWindow() == hwnd)
        ActivateWindow(NextWindowToActivate(hwnd), WA_ACTIVE);
    return wasVisible;
}

BOOL Restore(HWND hwnd, bool wasVisible, bool activate) {
    RECT normal{};
    bool child = false;
    bool wasMinimised = false;
    bool toMaximised = false;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return FALSE;
        wasMinimised = (w->style & WS_MINIMIZE) != 0;
        // The note is read and cleared in one step. A window that was maximised, then minimised,
        // goes back to maximised on the first restore; the next one finds it no longer minimised
        // and uses the normal rectangle. On the way to Maximize the style bits are left alone,
        // since Maximize swaps them itself.
        toMaximised = wasMinimised && std::exchange(w->restoreMaximised, false);
        if (!toMaximised)
            w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        normal = w->normalRect;
        child = w->IsChild();
    }
    if (toMaximised)
        return Maximize(hwnd, wasVisible);
    if (!wasVisible)
        SendShowWindow(hwnd, true);
    // A child brought back from its caption bar comes to the front.
    const UINT order = child ? (wasMinimised ? SWP_NOACTIVATE : SWP_NOACTIVATE | SWP_NOZORDER)
                             : (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER);
    PlaceWindow(hwnd, HWND_TOP, normal.left, normal.top, WidthOf(normal), HeightOf(normal),
                SWP_SHOWWINDOW | SWP_FRAMECHANGED | kSwpStateChanged | order);
    return wasVisible;
}

BOOL ShowOnOwnThread(HWND hwnd, int nCmdShow) {
    WindowPtr w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    bool wasVisible = false;
    bool child = false;
    bool zoomedOrIconic = false;
    bool minimized = false;
    {
        Guard guard(Reg().lock);
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = w->IsChild();
        zoomedOrIconic = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0;
        minimized = (w->style & WS_MINIMIZE) != 0;
    }
    switch (nCmdShow) {
    case SW_HIDE:
        // Hiding a hidden window ends here without a message. In the other branches too the value
        // returned is the visibility before the call, as ShowWindow promises, and not success.
        if (!wasVisible)
            return FALSE;
        SendShowWindow(hwnd, false);
        PlaceWindow(hwnd, nullptr, 0, 0, 0, 0,
                    SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Keys never go to a hidden child: the focus moves up to its parent.
        if (HWND focus = GetFocus(); child && focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(GetParent(hwnd));
        return TRUE;
    case SW_SHOWMAXIMIZED:
        return Maximize(hwnd, wasVisible);
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return Minimize(hwnd, wasVisible, nCmdShow == SW_SHOWMINIMIZED);
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
        // A window that is neither maximised nor minimised has nothing to restore, so it falls
        // through to the plain show below, which keeps its place and size.
        if (zoomedOrIconic)
            return Restore(hwnd, wasVisible, nCmdShow != SW_SHOWNOACTIVATE);
        break;
    case SW_SHOW:
    case SW_SHOWNA:
        if (minimized && nCmdShow == SW_SHOW)
            return wasVisible;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && !child;
    if (!wasVisible)
        SendShowWindow(hwnd, true);
    PlaceWindow(hwnd, HWND_TOP, 0, 0, 0, 0,
                SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
    return wasVisible;
}

// Top-level windows: the normal rectangle in workspace coordinates (the
// primary monitor's work area at the origin).
POINT WorkspaceOffset(const Window& w) {
    // With a work area that starts at 0, 40 a normal top of 140 on the screen is 100 in workspace
    // coordinates. GetWindowPlacement subtracts this offset and SetWindowPlacement adds it, so a
    // saved placement comes back unchanged. Children count in their parent's client area and need
    // no shift.
    if (w.IsChild())
        return POINT{0, 0};
    RECT work = PrimaryWorkArea();
    return POINT{work.left, work.top};
}

}  // namespace

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    if (!FindOrFail(hWnd))
        return FALSE;
    // The change runs on the thread that owns the window, since PlaceWindow sends it messages and
    // reads that thread's active window. The arguments are captured by value.
    return static_cast<BOOL>(RunOnWindowThread(
        hWnd, [=] { return static_cast<LRESULT>(PlaceWindow(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags)); }));
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (!FindOrFail(hWnd))
        return FALSE;
    return static_cast<BOOL>(
        RunOnWindowThread(hWnd, [=] { return static_cast<LRESULT>(ShowOnOwnThread(hWnd, nCmdShow)); }));
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    if (!w)
        return FALSE;
    Guard guard(Reg().lock);
    return IsVisibleOnScreen(*w) || (w->messageOnly && (w->style & WS_VISIBLE) && hWnd == Reg().desktop);
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    if (!w)
        return FALSE;
    Guard guard(Reg().lock);
    return !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    Guard guard(Reg().lock);
    return w && (w->style & WS_MINIMIZE);
}

UINT ArrangeIconicWindows(HWND hWnd) {
    if (!FindOrFail(hWnd))
        return 0;
    std::vector<std::pair<HWND, RECT>> bars = MinimisedChildren(hWnd, nullptr);
    if (bars.empty())
        return 0;
    // The bars keep their order: rows from the bottom up, each from the left.
    std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
        return a.second.bottom != b.second.bottom ? a.second.bottom > b.second.bottom : a.second.left < b.second.left;
    });
    RECT area{};
    GetClientRect(hWnd, &area);
    // Renumbering the sorted bars from zero closes the gaps: bars that stood in places 0, 2 and 5
    // move to 0, 1 and 2. The return value is the height of one row, or 0 when there was nothing
    // to arrange.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const RECT slot = IconSlot(area, static_cast<int>(i));
        SetWindowPos(bars[i].first, nullptr, slot.left, slot.top, WidthOf(slot), HeightOf(slot),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return static_cast<UINT>(GetSystemMetrics(SM_CYMINIMIZED));
}

BOOL IsZoomed(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    Guard guard(Reg().lock);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    if (!FindOrFail(hWnd))
        return FALSE;
    return static_cast<BOOL>(RunOnWindowThread(hWnd, [=]() -> LRESULT {
        WindowPtr w = Find(hWnd);
        if (!w)
            return FALSE;
        bool wasDisabled = false;
        {
            Guard guard(Reg().lock);
            wasDisabled = (w->style & WS_DISABLED) != 0;
        }
        // No change means no messages: enabling an enabled window compares false with !TRUE and
        // returns FALSE. The result tells whether the window was disabled before, not whether the
        // call worked.
        if (wasDisabled == !bEnable)
            return wasDisabled;
        // The window gets to end a drag or other mode while it is still enabled. The style changes
        // next, then the focus leaves the window and its children, and WM_ENABLE comes last, when
        // the handler already sees the new state.
        if (!bEnable)
            SendMessageW(hWnd, WM_CANCELMODE, 0, 0);
        {
            Guard guard(Reg().lock);
            if (bEnable)
                w->style &= ~WS_DISABLED;
            else
                w->style |= WS_DISABLED;
        }
        if (!bEnable) {
            HWND focus = GetFocus();
            if (focus && (focus == hWnd || IsChild(hWnd, focus)))
                SetFocus(nullptr);
        }
        SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    }));
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect)
        return FALSE;
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    if (hWnd == Reg().desktop) {
        *lpRect = VirtualScreen();
        return TRUE;
    }
    Guard guard(Reg().lock);
    *lpRect = WindowRectOnScreen(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect)
        return FALSE;
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    if (hWnd == Reg().desktop) {
        RECT all = VirtualScreen();
        *lpRect = RECT{0, 0, WidthOf(all), HeightOf(all)};
        return TRUE;
    }
    Guard guard(Reg().lock);
    *lpRect = RECT{0, 0, WidthOf(w->client), HeightOf(w->client)};
    return TRUE;
}

namespace {

// The screen position of a window's client origin; the screen's for null
// and the desktop.
bool OriginOf(HWND hwnd, POINT* origin) {
    *origin = POINT{0, 0};
    if (!hwnd || hwnd == Reg().desktop)
        return true;
    WindowPtr w = FindOrFail(hwnd);
    if (!w)
        return false;
    Guard guard(Reg().lock);
    *origin = ClientOriginOnScreen(*w);
    return true;
}

}  // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    // OriginOf takes null to mean the screen, which MapWindowPoints needs; here a null window is
    // refused before it is asked.
    if (!lpPoint || !hWnd || !OriginOf(hWnd, &origin))
        return FALSE;
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    if (!lpPoint || !hWnd || !OriginOf(hWnd, &origin))
        return FALSE;
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT from, to;
    if (!OriginOf(hWndFrom, &from) || !OriginOf(hWndTo, &to))
        return 0;
    // One shift serves all the points. From a client origin at 100, 50 to one at 30, 20 each point
    // moves by +70, +30.
    LONG dx = from.x - to.x;
    LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The result packs the shift into two 16-bit halves, so a shift of zero looks like the 0 of a
    // failure. Clearing the last error lets a caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect)
        return FALSE;
    // Any size large enough for every part shows the frame's thickness.
    constexpr int kProbe = 1000;
    // A window of 1000 by 1000 is laid out, and its margins are added to the caller's rectangle.
    // If the client comes out as 4 to 996 across, left moves out by 4 and right by 1000 - 996 = 4.
    // The menu bar's height is added on top separately.
    FrameLayout frame = LayOutFrame(dwStyle, dwExStyle, kProbe, kProbe, false);
    lpRect->left -= frame.client.left;
    lpRect->top -= frame.client.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->right += kProbe - frame.client.right;
    lpRect->bottom += kProbe - frame.client.bottom;
    return TRUE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    Guard guard(Reg().lock);
    POINT offset = WorkspaceOffset(*w);
    lpwndpl->flags = 0;
    // Minimised is tested before maximised, and both before visible, so a hidden maximised window
    // still reports SW_SHOWMAXIMIZED. The rectangle below is the normal one, wherever the window
    // is at present.
    lpwndpl->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                  : SW_HIDE;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    const RECT& n = w->normalRect;
    lpwndpl->rcNormalPosition = RECT{n.left - offset.x, n.top - offset.y, n.right - offset.x, n.bottom - offset.y};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    RECT normal{};
    bool restored = false;
    {
        Guard guard(Reg().lock);
        POINT offset = WorkspaceOffset(*w);
        const RECT& r = lpwndpl->rcNormalPosition;
        normal = RECT{r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
        // The normal rectangle is stored even for a maximised or minimised window, where Restore
        // picks it up later. A window in its normal state moves right away, and the show command
        // comes last so that it acts on the new rectangle.
        w->normalRect = normal;
        restored = !(w->style & (WS_MAXIMIZE | WS_MINIMIZE));
    }
    if (restored)
        SetWindowPos(hWnd, nullptr, normal.left, normal.top, WidthOf(normal), HeightOf(normal),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}

// --- Deferred positioning ---------------------------------------------------

namespace {

// The object behind an HDWP. BeginDeferWindowPos creates it, and it is deleted by
// EndDeferWindowPos or by a DeferWindowPos that meets an invalid window; the handle must not be
// used after either.
struct DeferredPositions {
    std::vector<WINDOWPOS> positions;
};

}  // namespace

HDWP BeginDeferWindowPos(int nNumWindows) {
    if (nNumWindows < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* deferred = new DeferredPositions;
    deferred->positions.reserve(static_cast<std::size_t>(nNumWindows));
    return reinterpret_cast<HDWP>(deferred);
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    auto* deferred = reinterpret_cast<DeferredPositions*>(hWinPosInfo);
    if (!deferred) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return nullptr;
    }
    if (!FindOrFail(hWnd)) {
        // As on Windows, a failure ends the whole batch.
        delete deferred;
        return nullptr;
    }
    for (WINDOWPOS& p : deferred->positions) {
        if (p.hwnd != hWnd)
            continue;
        // A later request for the same window merges into the earlier one.
        if (!(uFlags & SWP_NOMOVE)) {
            p.x = x;
            p.y = y;
            p.flags &= ~SWP_NOMOVE;
        }
        if (!(uFlags & SWP_NOSIZE)) {
            p.cx = cx;
            p.cy = cy;
            p.flags &= ~SWP_NOSIZE;
        }
        if (!(uFlags & SWP_NOZORDER)) {
            p.hwndInsertAfter = hWndInsertAfter;
            p.flags &= ~SWP_NOZORDER;
        }
        // The other flags add up across requests. A move alone followed by a size alone ends as
        // one entry with both and SWP_NOZORDER still set, because each request clears just the
        // bits of what it supplies.
        p.flags |= uFlags & ~(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return hWinPosInfo;
    }
    deferred->positions.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
    auto* deferred = reinterpret_cast<DeferredPositions*>(hWinPosInfo);
    if (!deferred) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return FALSE;
    }
    BOOL all = TRUE;
    // The entries are applied one by one in the order of their first request. One that fails, say
    // for a window destroyed since, does not stop the rest but turns the result to FALSE.
    for (const WINDOWPOS& p : deferred->positions)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            all = FALSE;
    delete deferred;
    return all;
}
