// Track bars (common control "msctls_trackbar32"): styles.
#pragma once

#include "platform/win32/types.h"

// Window style bits of the track bar, combined with OR. The names that equal 0 stand for the
// defaults, so testing a style for them with AND finds nothing.
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_TOOLTIPS = 0x0100;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_VERT = 0x0002;
