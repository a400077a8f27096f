// Handle types of the window layer and of painting, the resource-name macros
// and the callback types. Handles are opaque values; the layer validates
// them, so a destroyed window's handle is simply no longer a window.
#pragma once

#include "platform/win32/resource.h"
#include "platform/win32/types.h"

using HWND = struct HWND__*;
using HMENU = struct HMENU__*;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HMONITOR = struct HMONITOR__*;
using HDWP = struct HDWP__*;
using HHOOK = struct HHOOK__*;
using HACCEL = struct HACCEL__*;
using HDROP = struct HDROP__*;

// Painting handles; the objects behind them belong to the painting layer.
using HDC = struct HDC__*;
using HGDIOBJ = void*;
using HBRUSH = struct HBRUSH__*;
using HPEN = struct HPEN__*;
using HFONT = struct HFONT__*;
using HBITMAP = struct HBITMAP__*;
using HRGN = struct HRGN__*;
using HPALETTE = struct HPALETTE__*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);

// Atoms travel in string-pointer arguments as resource ids do.
#define MAKEINTATOM(i) MAKEINTRESOURCEW(i)
