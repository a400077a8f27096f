// GetLocaleInfoW for the numeric texts callers format with: the C library's
// current LC_NUMERIC locale stands for the user's locale, whatever LCID is given.
#pragma once

#include "platform/win32/types.h"

using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_SLIST = 0x0000000C;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;

// Copies the text with its terminator into data and returns the characters
// written; with size 0 returns the size needed. 0 for another type or a
// buffer too small (ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER).
// The C library has no list separator: ";" where the decimal separator is
// ",", else ",".
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
