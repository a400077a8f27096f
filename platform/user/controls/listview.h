// List views (common control "SysListView32"): class name, styles, messages.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD LVS_ALIGNLEFT = 0x0800;
constexpr DWORD LVS_ALIGNTOP = 0x0000;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
// The view is a number in the two low bits: icon 0, report 1, small icon 2, list 3. LVS_LIST
// contains the bit of LVS_REPORT, so compare (style & 3) for equality.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;

constexpr const wchar_t* WC_LISTVIEWW = L"SysListView32";

constexpr UINT LVM_FIRST = 0x1000;
// 0x1000 + 54 is 0x1036. With a nonzero mask only the styles in the mask change, so the others
// keep their state.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;  // wParam: mask, lParam: styles
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;
