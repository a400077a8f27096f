// Layered windows (WS_EX_LAYERED): a constant alpha over the whole window.
#pragma once

#include "platform/user/handles.h"

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

// The window must have WS_EX_LAYERED. LWA_ALPHA sets the window's opacity to
// bAlpha / 255 on the screen; the colour key is remembered only.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// FALSE until SetLayeredWindowAttributes was called for the window.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
