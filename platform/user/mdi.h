// The multiple-document interface: the "MDICLIENT" window that holds the
// document windows of a frame, keeps which one is active and whether it is
// maximised, lists them in the frame's Window menu and arranges them; and the
// default procedures of the frame and of a document window that work with it.
#pragma once

#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/user/window.h"

constexpr LPCWSTR MDICLIENT_CLASS = L"MDICLIENT";

// The creation data of an "MDICLIENT" window (lpCreateParams).
struct CLIENTCREATESTRUCT {
    HANDLE hWindowMenu;  // the pop-up the document windows are listed in, or null
    UINT idFirstChild;   // the command id of the first document window
};

// WM_MDICREATE's data. The new window's CREATESTRUCT has this record as its
// lpCreateParams.
struct MDICREATESTRUCTW {
    LPCWSTR szClass;
    LPCWSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};
using MDICREATESTRUCT = MDICREATESTRUCTW;
using LPMDICREATESTRUCT = MDICREATESTRUCTW*;

constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;

// The frame's default processing: a Window-menu command activates its
// document window (restored when minimised), the client fills the frame's
// client area on WM_SIZE and takes the focus, Alt+minus (SC_KEYMENU '-')
// opens the active document window's system menu. Everything else goes to
// DefWindowProc.
LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
// A document window's default processing: closing, maximising and
// restoring go through the client; a click or the focus activates it; once
// minimised (a caption bar along the bottom of the client, WM_MDIICONARRANGE
// lines them up) it hands the activation to the window in front.
LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active document window and Ctrl+F6 moves to the next
// one. TRUE when the key was such a command.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
// Creates a document window through the client (WM_MDICREATE).
HWND CreateMDIWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam);

inline LRESULT DefFrameProc(HWND h, HWND c, UINT m, WPARAM w, LPARAM l) { return DefFrameProcW(h, c, m, w, l); }
inline LRESULT DefMDIChildProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcW(h, m, w, l); }
