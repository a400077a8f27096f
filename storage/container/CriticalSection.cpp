/*
 * Wraps a Win32 critical section for the lifetime of its object; each Enter needs a Leave on the
 * same thread.
 */
#include "storage/common/CriticalSection.h"

namespace DM {

namespace {

// Spins before a contended Enter waits; Windows ignores the count on a single processor.
constexpr DWORD kSpinCount = 5000;

}  // namespace

Win32CriticalSection::Win32CriticalSection() { InitializeCriticalSectionAndSpinCount(&m_section, kSpinCount); }

Win32CriticalSection::~Win32CriticalSection() { DeleteCriticalSection(&m_section); }

void Win32CriticalSection::Enter() { EnterCriticalSection(&m_section); }

void Win32CriticalSection::Leave() { LeaveCriticalSection(&m_section); }

bool Win32CriticalSection::IsOwnedByCurrentThread() {
    return platform::IsCriticalSectionOwnedByCurrentThread(&m_section);
}

}  // namespace DM
