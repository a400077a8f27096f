// Progress bars (common control "msctls_progress32"): styles and messages.
#pragma once

#include "platform/user/messages.h"

constexpr DWORD PBS_MARQUEE = 0x0008;
constexpr DWORD PBS_SMOOTH = 0x0001;
constexpr DWORD PBS_VERTICAL = 0x0004;

constexpr const wchar_t* PROGRESS_CLASSW = L"msctls_progress32";

constexpr UINT PBM_SETRANGE = WM_USER + 1;  // lParam: MAKELPARAM(low, high); result: the old range likewise
constexpr UINT PBM_SETPOS = WM_USER + 2;    // result: the old position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;  // wParam: TRUE for the low end; lParam: PBRANGE* or null
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_GETSTEP = WM_USER + 13;

struct PBRANGE {
    int iLow;
    int iHigh;
};
using PPBRANGE = PBRANGE*;
