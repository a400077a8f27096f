// The C runtime's number parsers with the Windows runtime's rules.
//
// All integer parsers skip leading white space (isspace/iswspace of the current
// locale), take an optional sign and, for base 16 or 0, an optional "0x";
// base 0 also reads a leading '0' as octal. They read the longest valid prefix
// of ASCII digits, return 0 when there is none (with *end at the start of the
// text), and saturate at the limits of their type with errno ERANGE; the
// unsigned ones negate a value with a minus sign in their own width (Windows'
// strtoul("-1") is 0xFFFFFFFF) and saturate at the largest value. A base other
// than 0 or 2..36, or a null text, gives 0 with errno EINVAL. errno is left
// alone otherwise.
//
// 32-bit `long`: on Windows strtol, wcstol, strtoul and wcstoul return a 32-bit
// long and saturate at its limits. Here glibc's functions of those names return
// a 64-bit long and saturate only at 64 bits. Where the code on Windows calls
// one of them, call platform::WinStrtol, WinWcstol, WinStrtoul or WinWcstoul instead.
#pragma once

#include "platform/win32/types.h"

long long _strtoi64(const char* text, char** end, int base);
long long _wcstoi64(const wchar_t* text, wchar_t** end, int base);
unsigned long long _strtoui64(const char* text, char** end, int base);
unsigned long long _wcstoui64(const wchar_t* text, wchar_t** end, int base);

// Decimal, without an end pointer: _wtoi saturates at the limits of int.
int _wtoi(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
long long _atoi64(const char* text);

// wcstod: the locale's decimal point, the longest valid prefix, 0.0 when none.
double _wtof(const wchar_t* text);

namespace platform {

// strtol, wcstol, strtoul and wcstoul as on Windows: 32-bit results.
LONG WinStrtol(const char* text, char** end, int base);
LONG WinWcstol(const wchar_t* text, wchar_t** end, int base);
ULONG WinStrtoul(const char* text, char** end, int base);
ULONG WinWcstoul(const wchar_t* text, wchar_t** end, int base);

}  // namespace platform
