// Text for a debugger. Linux has no debugger channel: the text goes to standard
// error when the environment variable ORVALEN_DEBUG_OUTPUT is set to a non-empty
// value, and nowhere otherwise. Each call is written in one piece, so texts from
// several threads do not interleave, and none waits for standard error
// (platform/win32/standard_error.h).
#pragma once

#include "platform/win32/types.h"

void OutputDebugStringW(LPCWSTR text);
// Narrow text in the ANSI code page (1252).
void OutputDebugStringA(LPCSTR text);
