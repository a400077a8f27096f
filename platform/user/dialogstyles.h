// Dialog box styles (the style of a dialog template and of its window).
#pragma once

#include "platform/win32/types.h"

constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_SHELLFONT = 0x0048;
constexpr DWORD DS_SYSMODAL = 0x0002;
