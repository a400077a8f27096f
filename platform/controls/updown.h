// Up-down controls (common control "msctls_updown32"): styles.
#pragma once

#include "platform/win32/types.h"

// Window style bits for up-down controls; each is a single separate bit, so they combine with OR
// in a control's style.
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_HOTTRACK = 0x0100;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_WRAP = 0x0001;
