// List boxes (the "ListBox" class): styles and notifications.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD LBS_COMBOBOX = 0x8000;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_NOSEL = 0x4000;
// Without this bit a list box does not send its parent LBN_SELCHANGE or LBN_DBLCLK.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_SORT = 0x0002;
// LBS_NOTIFY and LBS_SORT (0x0003) with the window styles WS_VSCROLL (0x00200000) and WS_BORDER
// (0x00800000), so it sets bits outside the list box's own low word.
constexpr DWORD LBS_STANDARD = 0x00A00003;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
