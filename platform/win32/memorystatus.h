// The machine's memory as GlobalMemoryStatusEx reports it.
#pragma once

#include "platform/win32/types.h"

// All sizes in bytes. Physical memory and the commit limit (physical plus swap)
// come from /proc/meminfo ("available" is what the kernel can hand out without
// swapping); virtual memory is this process's address space.
struct MEMORYSTATUSEX {
    DWORD dwLength;  // must be sizeof(MEMORYSTATUSEX)
    DWORD dwMemoryLoad;  // per cent of physical memory in use
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;  // always 0
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

// FALSE with ERROR_INVALID_PARAMETER when dwLength is not set.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
