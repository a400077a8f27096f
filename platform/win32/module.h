// Modules of the process. Only the program itself is a module so far.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// NULL names the program, whose handle this returns; other names give NULL with
// ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR moduleName);

// The path of the module's file; NULL or the program's handle give the running
// executable. A name longer than the buffer is cut to size - 1 characters and
// returns size with ERROR_INSUFFICIENT_BUFFER, as on Windows.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
