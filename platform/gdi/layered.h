// Layered windows (WS_EX_LAYERED): a constant alpha over the whole window, or
// a picture with per-pixel alpha that the window shows as it is.
#pragma once

#include "platform/gdi/blit.h"
#include "platform/user/handles.h"

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

// The window must have WS_EX_LAYERED. LWA_ALPHA sets the window's opacity to
// bAlpha / 255 on the screen; the colour key is remembered only.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// FALSE until SetLayeredWindowAttributes was called for the window.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);

constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;

// Gives a layered window its picture: psize pixels of hdcSrc from pptSrc
// ((0, 0) when null) become the whole window, which takes that size (null:
// keeps its size) and moves to pptDst (screen; null: stays). With ULW_ALPHA
// and AC_SRC_ALPHA the source is premultiplied 32-bit ARGB (a DIB section's
// top byte is the alpha); without AC_SRC_ALPHA, or with ULW_OPAQUE, it is
// opaque. SourceConstantAlpha scales every pixel. The colour key is not
// supported here (FALSE). hdcDst is not used. The window shows the picture
// until the next call; it gets no WM_PAINT for it.
BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF crKey,
                         BLENDFUNCTION* pblend, DWORD dwFlags);
