// Combo boxes (the "ComboBox" class): styles and notifications.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
// CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST are the numbers 1, 2 and 3 in the two low bits.
// The last contains the bits of both others, so compare (style & 3) for equality.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_LOWERCASE = 0x4000;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_UPPERCASE = 0x2000;

constexpr WORD CBN_SELCHANGE = 1;
