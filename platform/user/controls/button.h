// Buttons (the "Button" class): styles and the notifications they send in WM_COMMAND.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_BOTTOM = 0x0800;
// BS_LEFT and BS_RIGHT together (0x0100 | 0x0200), so a test for either bit alone also matches
// centred text; compare both bits.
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
// The low four bits hold one button type as a number, not flags. BS_AUTORADIOBUTTON (9) contains
// the bit of BS_DEFPUSHBUTTON (1), so mask first and compare for equality.
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_USERBUTTON = 0x0008;
// BS_TOP and BS_BOTTOM together (0x0400 | 0x0800).
constexpr DWORD BS_VCENTER = 0x0C00;

// Arrives in the high word of WM_COMMAND's wParam, with the control's id in the low word.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
