// The common controls' class names, messages and styles that code sends to
// those controls. The controls themselves answer them; to any other window
// they are unknown messages.
#pragma once

#include "platform/win32/types.h"

constexpr const wchar_t* WC_LISTVIEWW = L"SysListView32";
constexpr const wchar_t* WC_TREEVIEWW = L"SysTreeView32";

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;  // wParam: mask, lParam: styles
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_SETEXTENDEDSTYLE = TV_FIRST + 44;  // wParam: mask, lParam: styles
constexpr DWORD TVS_EX_DOUBLEBUFFER = 0x0004;
