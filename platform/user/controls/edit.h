// Edit controls (the "Edit" class): styles and notifications.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
// Alignment is a value in the two low bits: left 0, centre 1, right 2. ES_LEFT is zero, so it can
// only be recognised by the other two being absent.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_WANTRETURN = 0x1000;

constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
