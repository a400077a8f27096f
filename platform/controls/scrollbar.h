// Scroll bar controls (the "ScrollBar" class): styles. The scroll bars of a window are in platform/user/scrollbar.h.
#pragma once

#include "platform/user/messages.h"

constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_VERT = 0x0001;

constexpr const wchar_t* WC_SCROLLBARW = L"ScrollBar";

constexpr DWORD SBS_SIZEBOXTOPLEFTALIGN = 0x0002;
constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004;
// A size box with the grip's diagonal lines; dragging it sizes the top-level window.
