// The non-client area the layer lays out: borders, edges, caption and the
// standard scroll bars, in window coordinates.
#pragma once

#include "platform/user/internal/state.h"

#include <QRect>

class QPainter;

namespace platform::user {

struct FrameLayout {
    RECT client{};       // what DefWindowProc gives WM_NCCALCSIZE
    RECT caption{};      // empty without WS_CAPTION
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
// row below the caption when menuBar.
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

}  // namespace platform::user
