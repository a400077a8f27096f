// Painting a window: the update region, WM_PAINT through BeginPaint and
// EndPaint, device contexts of windows, and the system colours.
//
// Every window that can be seen keeps its pixels in a retained surface; a
// device context of a window draws into that surface, and the screen shows
// it. The drawing functions themselves (pens, brushes, text, bitmaps) belong
// to the painting layer.
#pragma once

#include "platform/user/handles.h"

#include <chrono>

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint; // the bounding box of the update region, client coordinates
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Sends WM_NCPAINT and WM_ERASEBKGND as needed, validates the update region
// and returns a device context clipped to it.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// A null rectangle means the whole client area.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND hWnd);
// The bounding box of the update region without validating it; with bErase
// a pending erase is done first. FALSE when nothing needs painting.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
// The region argument (HRGN) is not supported yet and must be null.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);

namespace platform {

// The screen shows what the windows painted while their thread's message
// loop runs; on Windows the desktop shows it whatever the thread does. A
// user-interface thread busy outside its loop (a report import at start-up)
// calls this now and then: the window system maps, exposes, places and
// repaints the windows from their surfaces, waiting up to `wait` until each
// visible top-level window is on the screen (not once the session ends).
// Nothing else runs meanwhile: the thread's queued messages, input, timers
// and messages sent from other threads wait for its message loop. Nothing
// on other threads.
void ShowPaintedWindows(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

}  // namespace platform

// Device contexts of a window: GetDC for the client area (null: the
// screen), GetWindowDC for the whole window including its frame.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
int ReleaseDC(HWND hWnd, HDC hDC);
HWND WindowFromDC(HDC hDC);
// Stops a window of the program from repainting (its contexts from
// GetDCEx with DCX_LOCKWINDOWUPDATE excepted) until it is unlocked with a
// null window; invalidations wait and are painted then. One window at a
// time: a second lock, a lock of the desktop or of an unknown window answers
// FALSE, and so does unlocking when nothing is locked.
BOOL LockWindowUpdate(HWND hWndLock);
// Frees a memory or information context of the painting layer; FALSE for a
// window's context (ReleaseDC and EndPaint free those).
BOOL DeleteDC(HDC hdc);

// Fills a rectangle with a brush. A brush may be a system colour index + 1
// (as in a window class's background). Made by the painting layer
// (platform/gdi), which the caller links.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

// --- System colours ---------------------------------------------------------
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
// A system colour as a COLORREF (0x00BBGGRR). Taken from the desktop's
// palette; under the offscreen platform (tests) the fixed default colours of
// a light Windows desktop, so that pixels are stable.
DWORD GetSysColor(int nIndex);
