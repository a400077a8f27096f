// Trimming, cutting and character replacement on wide standard strings. White
// space is what the C library's iswspace says under the current locale (the C
// characters blank, tab, line feed, vertical tab, form feed and carriage
// return, and what the locale adds), the same test as CString::Trim.
#pragma once

#include <cstddef>
#include <string>

void WStringTrimLeft(std::wstring& text);
void WStringTrimRight(std::wstring& text);
void WStringTrim(std::wstring& text);
// The same as WStringTrimRight.
void WStringTrimEnd(std::wstring& text);

// The first or last n characters; n is limited to 0 and the length.
std::wstring WStringLeft(const std::wstring& text, int n);
std::wstring WStringRight(const std::wstring& text, int n);

// Replaces every from by to in place and returns how many were replaced.
std::size_t WStringReplace(std::wstring& text, wchar_t from, wchar_t to);
