// The C runtime's printf family with the Windows runtime's conventions, which
// the code above writes its formats for (glibc's printf reads them otherwise):
//
// - In wide formats "%s" and "%c" take wide text and "%S" and "%C" narrow text;
//   in narrow formats the other way round. "%hs"/"%hc" are always narrow,
//   "%ls"/"%lc"/"%ws"/"%wc" always wide. A null string prints "(null)".
// - Narrow text in a wide format is read through the ANSI code page (1252), as
//   the Windows runtime does under the program's user locale; wide text in a
//   narrow format is written through it, and a character the code page lacks
//   fails the call (-1, errno EILSEQ) as there.
// - Integer sizes: "l" is 32 bits (long is 32 bits on Windows), "ll", "I64",
//   "I", "z", "t" and "j" are 64 bits, "I32" 32, "h" 16, "hh" 8.
// - "%p" prints 16 upper-case hexadecimal digits without "0x".
// - Floating conversions (f F e E g G a A, "L" for long double) are the C
//   library's, with the decimal point of the current locale; "%a" without a
//   precision prints 13 hexadecimal digits as the Windows runtime does.
//   Infinity and NaN are spelled as the Windows runtime spells them: "inf",
//   "nan", "nan(ind)" for the indeterminate NaN (sign set, quiet, no payload:
//   what 0.0/0.0 gives, hence "-nan(ind)"), "nan(snan)" for a signalling NaN;
//   upper case for F E G A. They are padded with blanks, never zeros.
// - The '0' flag also pads strings and characters with zeros.
// - "%n", positional arguments and unknown conversions are errors: -1 with
//   errno EINVAL.
//
// Counts are in characters of the format's width (wchar_t for wide formats).
#pragma once

#include <cstdarg>
#include <cstddef>

// Count for the _snprintf_s family: write as much as fits.
#define _TRUNCATE (static_cast<std::size_t>(-1))

// The length of the formatted text without its terminator, or -1.
int _vscprintf(const char* format, va_list args);
int _vscwprintf(const wchar_t* format, va_list args);
int _scprintf(const char* format, ...);
int _scwprintf(const wchar_t* format, ...);

// Formats into buffer (size characters, terminator included) and returns the
// length. Text that does not fit leaves an empty buffer and returns -1 with
// errno ERANGE.
int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args);
int vswprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args);
int sprintf_s(char* buffer, std::size_t size, const char* format, ...);
int swprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, ...);

// Formats at most count characters (or, with _TRUNCATE, as many as fit) into
// buffer and terminates it. Returns the length, or -1 when the text was cut;
// when count does not fit the buffer and the text is cut, the buffer is left
// empty with errno ERANGE.
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args);
int _vsnwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, va_list args);
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...);
int _snwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, ...);

namespace platform {

// The engine under all of the above: writes at most capacity characters of the
// formatted text to out (no terminator; out may be null when capacity is 0) and
// returns the full length, or -1 on an invalid format or argument.
int FormatMsvc(char* out, std::size_t capacity, const char* format, va_list args);
int FormatMsvc(wchar_t* out, std::size_t capacity, const wchar_t* format, va_list args);

}  // namespace platform
