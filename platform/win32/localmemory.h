// Local memory blocks, as the system hands out buffers that the caller frees
// with LocalFree (FormatMessageW's allocated texts). Only fixed blocks exist.
#pragma once

#include "platform/win32/types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// NULL with ERROR_NOT_ENOUGH_MEMORY when no memory is left.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// NULL on success.
HLOCAL LocalFree(HLOCAL memory);
