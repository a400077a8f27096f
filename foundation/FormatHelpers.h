// printf-style formatting into each string kind, with the Windows runtime's
// conventions (platform/win32/crt_format.h): in wide formats "%s" is wide text.
// Pass a CString argument as GetString().
#pragma once

#include <cstdarg>
#include <string>

#include "platform/mfc/afx.h"

// Formatted by CString::Format (an invalid format raises COleException).
CString FormatCString(LPCWSTR format, ...);

// The length is measured first, then the text is formatted into a string of
// that size. An invalid format or argument gives an empty string.
std::string FormatStdString(const char* format, ...);
std::wstring FormatStdWString(const wchar_t* format, ...);
// FormatStdString with the arguments as a va_list, which it leaves unread.
std::string FormatStdStringV(const char* format, va_list args);
