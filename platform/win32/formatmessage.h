// The system's texts for error codes. The texts are the C library's strerror
// texts of the errno that stands for the Win32 error (errors.h), ending with
// "\r\n" as the system's own texts do.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/language.h"
#include "platform/win32/types.h"

#include <cstdarg>

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Only messages from the system table (FORMAT_MESSAGE_FROM_SYSTEM) exist; other
// sources fail with ERROR_INVALID_PARAMETER. The language is that of the C
// library's locale, whatever languageId asks for. Without
// FORMAT_MESSAGE_ALLOCATE_BUFFER the text must fit into size characters with its
// terminating zero (ERROR_INSUFFICIENT_BUFFER otherwise); with it, buffer is an
// LPWSTR* that receives a block of at least size characters to be freed with
// LocalFree. Returns the text's length without the zero; 0 with
// ERROR_MR_MID_NOT_FOUND for an error without a text.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
