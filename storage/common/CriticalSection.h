// The recursive lock of the trace storage: the owning thread may enter again
// and must leave as often as it entered.
#pragma once

#include "platform/win32/windows.h"

namespace DM {

class ICriticalSection {
public:
    virtual ~ICriticalSection() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual bool IsOwnedByCurrentThread() = 0;
};

// A system critical section with a spin count of 5,000.
class Win32CriticalSection : public ICriticalSection {
public:
    Win32CriticalSection();
    ~Win32CriticalSection() override;
    Win32CriticalSection(const Win32CriticalSection&) = delete;
    Win32CriticalSection& operator=(const Win32CriticalSection&) = delete;

    void Enter() override;
    void Leave() override;
    bool IsOwnedByCurrentThread() override;

private:
    CRITICAL_SECTION m_section;
};

// The type that members are declared with.
class CriticalSection : public Win32CriticalSection {};

// Enters a section for the lifetime of the object.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(ICriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CriticalSectionLock() { m_section.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    ICriticalSection& m_section;
};

}  // namespace DM
