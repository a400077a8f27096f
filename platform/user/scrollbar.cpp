// The standard scroll bars' state and how it shows them.
#include "platform/user/scrollbar.h"

#include "platform/user/internal/frame.h"
#include "platform/user/internal/paint.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <algorithm>

using namespace platform::user;

namespace {

// Each window keeps a range, page and position per standard bar in its bars array, and this code
// turns them into the WS_HSCROLL and WS_VSCROLL style bits and the arrows' disabled state.
// SetScrollPos and SetScrollRange go through SetScrollInfo, which stores the masked fields, clamps
// them and decides whether the bar shows; the getters go through GetScrollInfo. State changes
// under the registry lock, while frame changes and repaints follow once it is released. SB_CTL
// requests go to the control itself.
DWORD StyleBitOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool IsStandardBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Clamps page and position to the range; callers hold the lock.
void Normalise(ScrollBarState& s) {
    if (s.max < s.min)
        s.max = s.min;
    // Widened before subtracting, because INT_MIN to INT_MAX holds 2^32 values, too many for 32
    // bits. A range of 0 to 99 gives 100.
    unsigned long long range = static_cast<unsigned long long>(static_cast<long long>(s.max) - s.min) + 1;
    if (s.page > range)
        s.page = static_cast<UINT>(range);
    // The page must be clamped first: at most the range's size, it keeps the highest position from
    // falling below min, which std::clamp requires. With 0 to 99 and a page of 10, a position of
    // 95 becomes 90.
    s.pos = std::clamp(s.pos, s.min, MaxScrollPosition(s));
}

bool Needed(const ScrollBarState& s) {
    // The page must be smaller than the range's size: for 0 to 99, a page of 99 still leaves one
    // step to scroll, a page of 100 none.
    return s.max > s.min && static_cast<long long>(s.page) <= static_cast<long long>(s.max) - s.min;
}

// SWP_FRAMECHANGED has the client area recalculated though size, place and z-order stay as they
// are.
void ChangeFrame(HWND hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
    WindowPtr w = FindOrFail(hwnd);
    // A failure returns 0, which is also a valid position; only the last error tells them apart.
    if (!w || !lpsi || !IsStandardBar(nBar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool needed = false;
    bool shown = false;
    bool disableInstead = (lpsi->fMask & SIF_DISABLENOSCROLL) != 0;
    bool disabledChanged = false;
    int pos = 0;
    {
        Guard guard(Reg().lock);
        ScrollBarState& s = w->bars[nBar];
        // Fields outside the mask keep their stored values, so a caller can move the position
        // without knowing the range.
        if (lpsi->fMask & SIF_RANGE) {
            s.min = lpsi->nMin;
            s.max = lpsi->nMax;
        }
        if (lpsi->fMask & SIF_PAGE)
            s.page = lpsi->nPage;
        if (lpsi->fMask & SIF_POS)
            s.pos = lpsi->nPos;
        Normalise(s);
        needed = Needed(s);
        shown = (w->style & StyleBitOf(nBar)) != 0;
        // disabledUnneeded marks arrows disabled here for want of anything to scroll. Only those
        // are enabled again; arrows disabled through EnableScrollBar stay so.
        if (needed && s.disabledUnneeded) {
            s.disabledArrows = ESB_ENABLE_BOTH;
            s.disabledUnneeded = false;
            disabledChanged = true;
        } else if (!needed && disableInstead && shown && s.disabledArrows != ESB_DISABLE_BOTH) {
            s.disabledArrows = ESB_DISABLE_BOTH;
            s.disabledUnneeded = true;
            disabledChanged = true;
        }
        pos = s.pos;
    }
    // Outside the guard's block, since ShowScrollBar takes the lock itself and may resize the
    // client area.
    if (needed && !shown)
        ShowScrollBar(hwnd, nBar, TRUE);
    else if (!needed && shown && !disableInstead)
        ShowScrollBar(hwnd, nBar, FALSE);
    if (redraw || disabledChanged)
        InvalidateFrame(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
    if (nBar == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
    WindowPtr w = FindOrFail(hwnd);
    if (!w || !lpsi || !IsStandardBar(nBar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Reg().lock);
    const ScrollBarState& s = w->bars[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = s.min;
        lpsi->nMax = s.max;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = s.page;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = s.pos;
    // Outside a thumb drag there is no track position, so the current position stands in.
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = s.tracking ? s.trackPos : s.pos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &info))
        return 0;
    int previous = info.nPos;
    info.nPos = nPos;
    // info still carries only SIF_POS, so range and page stay, and the new position is clamped to
    // them.
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return previous;
}

int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO info{sizeof(info), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    // SetScrollInfo returns a position, where 0 may be success, so the result rests on the
    // window's existence instead.
    return IsWindow(hWnd);
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    SCROLLINFO info{sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &info))
        return FALSE;
    if (lpMinPos)
        *lpMinPos = info.nMin;
    if (lpMaxPos)
        *lpMaxPos = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    if (wBar == SB_CTL)
        return ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE), TRUE;
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    DWORD bits = wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBitOf(wBar);
    bool changed = false;
    {
        Guard guard(Reg().lock);
        DWORD style = bShow ? (w->style | bits) : (w->style & ~bits);
        // Setting a bit already set, or clearing one already clear, leaves the frame alone and
        // spares the window a new layout.
        changed = style != w->style;
        w->style = style;
    }
    if (changed)
        ChangeFrame(hWnd);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    if (wSBflags == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    bool changed = false;
    {
        Guard guard(Reg().lock);
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (wSBflags != SB_BOTH && static_cast<int>(wSBflags) != bar)
                continue;
            ScrollBarState& s = w->bars[bar];
            changed = changed || s.disabledArrows != wArrows;
            s.disabledArrows = wArrows;
            // An explicit call takes over the arrows' state, so a later SetScrollInfo does not
            // undo it.
            s.disabledUnneeded = false;
        }
    }
    if (changed)
        InvalidateFrame(hWnd);
    // FALSE also means that the arrows already were as asked, not just that the call failed.
    return changed ? TRUE : FALSE;
}
