// Code pages: the Windows conversions between narrow and wide text for the
// "ANSI" code page (Windows-1252 here, as on a Western Windows) and UTF-8.
//
// wchar_t is 32 bits here, so a wide character is one code point and every
// count of wide text below is in wchar_t units (where Windows counts UTF-16
// units, a character beyond U+FFFF counts 1 here, not 2).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

constexpr UINT CP_ACP = 0;         // the ANSI code page: 1252
constexpr UINT CP_THREAD_ACP = 3;  // the calling thread's ANSI code page: the same 1252
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// The ANSI code page: always 1252.
UINT GetACP();

// Converts cbMultiByte bytes (-1: up to and including the terminating zero) to
// wide text. With cchWideChar 0 returns the length needed; otherwise writes and
// returns the length written, or 0 with ERROR_INSUFFICIENT_BUFFER when it does
// not fit. Invalid UTF-8 becomes U+FFFD, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS. Every byte of 1252
// has a character (the five undefined ones map to U+0081, U+008D, U+008F,
// U+0090, U+009D as on Windows). Other code pages: ERROR_INVALID_PARAMETER;
// flags the code page does not take: ERROR_INVALID_FLAGS.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                        int cchWideChar);

// Converts cchWideChar wide characters (-1: up to and including the terminating
// zero) to narrow text, sizes as MultiByteToWideChar. For 1252 a character the
// code page lacks becomes the default character (lpDefaultChar's first byte, or
// '?') and sets *usedDefaultChar; best fit is never used, so the result is the
// same with or without WC_NO_BEST_FIT_CHARS. WC_COMPOSITECHECK joins a base
// letter and a combining mark into the code page's precomposed letter where it
// has one. For UTF-8 lone surrogates become U+FFFD, or fail with
// ERROR_NO_UNICODE_TRANSLATION under WC_ERR_INVALID_CHARS; a default character
// or used-default flag is then ERROR_INVALID_PARAMETER.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace platform {

// The wide character of a Windows-1252 byte.
wchar_t Cp1252ToWide(unsigned char byte);

// The Windows-1252 byte of a wide character, or -1 when the code page lacks it.
int WideToCp1252(wchar_t c);

// Whole-string conversions through the ANSI code page, as the class library
// converts its strings: every byte has a character; a character without a byte
// becomes '?'.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

}  // namespace platform
