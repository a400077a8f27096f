#include "platform/win32/criticalsection.h"

#include "platform/win32/thread.h"

namespace {

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void TakeOwnership(LPCRITICAL_SECTION section, DWORD self) {
    section->owner.store(self, std::memory_order_relaxed);
    section->recursion = 1;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) { InitializeCriticalSectionAndSpinCount(section, 0); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
    section->owner.store(0, std::memory_order_relaxed);
    section->recursion = 0;
    section->spinCount = spinCount;
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    if (section->owner.load(std::memory_order_relaxed) == self) {
        ++section->recursion;
        return;
    }
    // The spin only reads while another thread holds the section: a
    // try_lock writes the lock's cache line, which the holder then has to
    // fetch back to leave.
    for (DWORD round = 0; round < section->spinCount; ++round) {
        if (section->owner.load(std::memory_order_relaxed) == 0 && section->lock.try_lock()) {
            TakeOwnership(section, self);
            return;
        }
        SpinPause();
    }
    section->lock.lock();
    TakeOwnership(section, self);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    if (section->owner.load(std::memory_order_relaxed) == self) {
        ++section->recursion;
        return TRUE;
    }
    if (!section->lock.try_lock())
        return FALSE;
    TakeOwnership(section, self);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (!platform::IsCriticalSectionOwnedByCurrentThread(section))
        return;
    if (--section->recursion > 0)
        return;
    section->owner.store(0, std::memory_order_relaxed);
    section->lock.unlock();
}

namespace platform {

// Only the holder can find its own id in the owner field, so a relaxed read
// answers the question exactly for the calling thread.
bool IsCriticalSectionOwnedByCurrentThread(const CRITICAL_SECTION* section) {
    return section->owner.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

LONG CriticalSectionRecursionCount(const CRITICAL_SECTION* section) {
    return IsCriticalSectionOwnedByCurrentThread(section) ? section->recursion : 0;
}

}  // namespace platform
