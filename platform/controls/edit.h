// Edit controls (the "Edit" class): styles, messages and notifications.
#pragma once

#include "platform/user/messages.h"

constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_WANTRETURN = 0x1000;

constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

constexpr const wchar_t* WC_EDITW = L"Edit";

constexpr UINT EM_GETSEL = 0x00B0;   // wParam, lParam: DWORD* start, end; result: MAKELONG(start, end)
constexpr UINT EM_SETSEL = 0x00B1;   // start, end; start -1 removes the selection, end -1 is the text's end
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;  // wParam: can undo, lParam: the text
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;   // wParam: characters, 0 for the largest
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;  // wParam: EC_* bits, lParam: MAKELONG(left, right)
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT ECM_FIRST = 0x1500;
// wParam: show the banner while the edit has the focus, lParam: the text.
constexpr UINT EM_SETCUEBANNER = ECM_FIRST + 1;
constexpr UINT EM_GETCUEBANNER = ECM_FIRST + 2;  // wParam: buffer, lParam: its size in characters

constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
constexpr WPARAM EC_USEFONTINFO = 0xFFFF;

// WM_COMMAND codes.
constexpr WORD EN_SETFOCUS = 0x0100;
// After a change of the text by the user, EM_REPLACESEL, or (single-line
// edits only) WM_SETTEXT.
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;  // typing stopped at the limit
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;
