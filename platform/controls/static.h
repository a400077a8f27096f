// Static controls (the "Static" class): styles, messages and notifications.
#pragma once

#include "platform/user/messages.h"

// Gives the numbers a program and a static control exchange: a style built from one type in the
// low five bits plus flags above them, the picture messages, and the codes reported to the parent.
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_EDITCONTROL = 0x2000;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;
constexpr DWORD SS_ENHMETAFILE = 0x000F;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_PATHELLIPSIS = 0x8000;
constexpr DWORD SS_REALSIZECONTROL = 0x0040;
constexpr DWORD SS_REALSIZEIMAGE = 0x0800;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_RIGHTJUST = 0x0400;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_SUNKEN = 0x1000;
// The types are values, not flags, so mask first and compare for equality: SS_BITMAP (0x0E) &
// SS_ICON (0x03) is 0x02, which a plain bit test would take for an icon.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_USERITEM = 0x000A;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_WHITERECT = 0x0006;
// Equals SS_ENDELLIPSIS | SS_PATHELLIPSIS, so compare both bits together; testing either one alone
// also matches this style.
constexpr DWORD SS_WORDELLIPSIS = 0xC000;

// The id of static controls that code never addresses.
constexpr int IDC_STATIC = -1;

constexpr const wchar_t* WC_STATICW = L"Static";

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

// WM_COMMAND codes, with SS_NOTIFY.
constexpr WORD STN_CLICKED = 0;
// WORD because the code travels in the high word of WM_COMMAND's wParam.
constexpr WORD STN_DBLCLK = 1;
constexpr WORD STN_ENABLE = 2;
constexpr WORD STN_DISABLE = 3;
