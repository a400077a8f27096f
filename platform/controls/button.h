// Buttons (the "Button" class): styles, messages and the notifications they send in WM_COMMAND.
#pragma once

#include "platform/user/messages.h"

constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_BOTTOM = 0x0800;
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_COMMANDLINK = 0x000E;
constexpr DWORD BS_DEFCOMMANDLINK = 0x000F;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_DEFSPLITBUTTON = 0x000D;
constexpr DWORD BS_FLAT = 0x8000;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_ICON = 0x0040;
constexpr DWORD BS_LEFT = 0x0100;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_PUSHBOX = 0x000A;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_RIGHT = 0x0200;
constexpr DWORD BS_RIGHTBUTTON = 0x0020;
constexpr DWORD BS_SPLITBUTTON = 0x000C;
constexpr DWORD BS_TEXT = 0x0000;
constexpr DWORD BS_TOP = 0x0400;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_USERBUTTON = 0x0008;
constexpr DWORD BS_VCENTER = 0x0C00;

constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;

constexpr const wchar_t* WC_BUTTONW = L"Button";

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;  // wParam: style, lParam: redraw
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT BM_SETDONTCLICK = 0x00F8;

constexpr UINT BCM_FIRST = 0x1600;
// Accepted and remembered; no shield is drawn, as nothing here elevates.
constexpr UINT BCM_SETSHIELD = BCM_FIRST + 0x000C;

constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BST_INDETERMINATE = 0x0002;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;
constexpr UINT BST_HOT = 0x0200;

// WM_COMMAND codes; BN_SETFOCUS .. BN_DOUBLECLICKED only with BS_NOTIFY
// (double clicks also for radio and owner-drawn buttons).
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_PUSHED = BN_HILITE;
constexpr WORD BN_UNPUSHED = BN_UNHILITE;
constexpr WORD BN_DBLCLK = BN_DOUBLECLICKED;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// Check marks of buttons in a dialog.
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks the one button and clears the others of the id range.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
