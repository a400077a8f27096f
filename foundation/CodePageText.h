// Text in a code page (ANSI, Windows-1252, UTF-8) to wide text and back,
// through the system's code-page conversion: the length is measured first,
// then the text converted into a buffer of that size.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/windows.h"

// The wide text of bytes in codePage, with MultiByteToWideChar's flags.
// False, and text unchanged, when the conversion fails or yields nothing.
bool CodePageToWide(UINT codePage, DWORD flags, std::string_view bytes, std::wstring& text);

// The bytes of wide text in codePage, with WideCharToMultiByte's flags and
// default character (both must be 0 and null for UTF-8). False, and bytes
// unchanged, when the conversion fails or yields nothing.
bool WideToCodePage(UINT codePage, DWORD flags, std::wstring_view text, const char* defaultChar, std::string& bytes);
