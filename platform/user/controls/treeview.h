// Tree views (common control "SysTreeView32"): class name, styles, messages.
#pragma once

#include "platform/win32/types.h"

// Each of these sixteen styles has a bit of its own and together they fill the low word, so they
// can be combined freely and tested one by one.
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_NOHSCROLL = 0x8000;
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_TRACKSELECT = 0x0200;

constexpr const wchar_t* WC_TREEVIEWW = L"SysTreeView32";

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_SETEXTENDEDSTYLE = TV_FIRST + 44;  // wParam: mask, lParam: styles
// Has the same value as TVS_LINESATROOT, so it must go through TVM_SETEXTENDEDSTYLE; among the
// window styles it would mean lines at the root.
constexpr DWORD TVS_EX_DOUBLEBUFFER = 0x0004;
