// The non-client area the layer lays out: borders, edges, caption and the
// standard scroll bars, in window coordinates.
#pragma once

#include "platform/user/input.h"
#include "platform/user/internal/state.h"
#include "platform/user/messagequeue.h"

#include <QRect>

class QPainter;

namespace platform::user {

struct FrameLayout {
    RECT client{};       // what DefWindowProc gives WM_NCCALCSIZE
    RECT caption{};      // empty without WS_CAPTION
    RECT icon{};         // a child's system menu at the caption's left end; empty for others
    RECT menuBar{};      // empty without a menu bar
    RECT closeButton{};  // empty without WS_SYSMENU
    RECT maxButton{};
    RECT minButton{};
    RECT vscroll{};      // empty without WS_VSCROLL
    RECT hscroll{};
    RECT sizeBox{};      // the corner where both scroll bars meet
    int border = 0;      // thickness of the outer frame
    bool thickFrame = false;
    RECT edges{};        // inside the frame and caption: where the static and client edges start
    int staticEdge = 0;  // their thickness
    int clientEdge = 0;
};

// The frame of a window of this size and these styles; scroll bars only
// when withScrollBars (AdjustWindowRectEx leaves them out); a menu bar's
// row below the caption when menuBar. A minimised child window is its
// caption and frame, its client area empty.
FrameLayout LayOutFrame(DWORD style, DWORD exStyle, int width, int height, bool withScrollBars = true,
                        bool menuBar = false);
// Whether the window shows a menu bar: a top-level window with a menu.
bool HasMenuBar(const Window& w);

// The parts of a scroll bar along its axis, in window coordinates.
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
struct ScrollBarGeometry {
    RECT bar{};
    bool vertical = true;
    int arrow = 0;       // length of each arrow button
    int thumbStart = 0;  // offsets from the bar's start; equal when there is no thumb
    int thumbEnd = 0;
    bool enabled = true;
};
ScrollBarGeometry MeasureScrollBar(const ScrollBarState& state, const RECT& bar, bool vertical);
ScrollPart ScrollPartAt(const ScrollBarGeometry& g, POINT windowPoint);
// The position for a thumb dragged to start at `thumbStart` (offset from the bar's start).
int ScrollPositionForThumb(const ScrollBarState& state, const ScrollBarGeometry& g, int thumbStart);
// The largest position the page allows: max - max(page - 1, 0).
int MaxScrollPosition(const ScrollBarState& state);

LRESULT HitTestFrame(HWND hwnd, POINT screen);
void PaintFrame(HWND hwnd);
// DefWindowProc's handling of a press on the frame: scroll bars, caption
// buttons, moving and sizing.
void TrackFrameButton(HWND hwnd, LRESULT hit, POINT screen);
// SC_MOVE or SC_SIZE of a child window (side: 0 to move, else the side
// sized, WMSZ_LEFT 1 ... WMSZ_BOTTOMRIGHT 8) by the mouse pressed at
// `screen`, inside its parent's client area (childdrag.cpp).
void DragChildWindow(HWND hwnd, UINT side, POINT screen);
// SC_MOVE or SC_SIZE of a child window chosen from its system menu: the
// arrow keys move it, or the side or corner they pick, a step at a time,
// inside its parent's client area; Return or a click ends it, Escape puts
// it back (childdrag.cpp).
void MoveOrSizeChildByKeys(HWND hwnd, bool move);

// Runs a loop while the window holds the capture, handing each message to
// `handle` first (true: taken); ends on the left button's release, on a lost
// capture or on WM_QUIT (re-posted).
template <typename Handler>
void CaptureLoop(HWND hwnd, Handler handle) {
    SetCapture(hwnd);
    for (;;) {
        if (GetCapture() != hwnd)
            break;
        MSG m;
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            handle(m);
            break;
        }
        if (handle(m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

}  // namespace platform::user
