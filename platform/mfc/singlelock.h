// CSingleLock: holds a critical section while it lives (bInitialLock) or
// between its Lock and Unlock, and leaves it when destroyed.
#pragma once

#include "platform/mfc/criticalsection.h"

class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* pObject, BOOL bInitialLock = FALSE) : m_pObject(pObject) {
        if (bInitialLock)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD = INFINITE) {
        if (!m_bAcquired)
            m_bAcquired = m_pObject->Lock();
        return m_bAcquired;
    }
    BOOL Unlock() {
        if (m_bAcquired) {
            m_pObject->Unlock();
            m_bAcquired = FALSE;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CCriticalSection* m_pObject;
    BOOL m_bAcquired = FALSE;
};
