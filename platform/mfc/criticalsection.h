// CCriticalSection: the class library's lock over a Win32 critical section;
// recursive, as the section is. Ask the section (m_sect) whether the calling
// thread holds it with platform::IsCriticalSectionOwnedByCurrentThread.
#pragma once

#include "platform/mfc/object.h"
#include "platform/win32/criticalsection.h"
#include "platform/win32/handles.h"

class CCriticalSection : public CObject {
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() override { DeleteCriticalSection(&m_sect); }

    operator CRITICAL_SECTION*() { return &m_sect; }

    BOOL Lock() {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // A critical section has no time-out: every wait is without limit, as in
    // the class library.
    BOOL Lock(DWORD) { return Lock(); }
    BOOL Unlock() {
        LeaveCriticalSection(&m_sect);
        return TRUE;
    }

    CRITICAL_SECTION m_sect;
};
