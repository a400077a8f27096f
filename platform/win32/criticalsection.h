// Critical sections: recursive locks of one process. The owning thread may enter
// again and must leave as often as it entered.
#pragma once

#include "platform/win32/types.h"

#include <atomic>
#include <mutex>

// The fields are the layer's own; ask for ownership through the functions
// below instead of reading them.
struct CRITICAL_SECTION {
    std::mutex lock;
    std::atomic<DWORD> owner{0};  // thread id of the holder, 0 when free
    LONG recursion = 0;           // written and read by the holder only
    DWORD spinCount = 0;          // try-lock rounds before blocking
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
// TRUE when the caller now holds the section (also when it held it already).
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// Leaving a section the caller does not hold does nothing.
void LeaveCriticalSection(LPCRITICAL_SECTION section);

namespace platform {

// Whether the calling thread holds the section (the owning-thread test).
bool IsCriticalSectionOwnedByCurrentThread(const CRITICAL_SECTION* section);

// How often the calling thread has entered the section it holds; 0 when it does
// not hold it. 1 means the next leave releases it.
LONG CriticalSectionRecursionCount(const CRITICAL_SECTION* section);

}  // namespace platform
