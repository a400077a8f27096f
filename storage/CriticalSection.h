// The recursive lock of the trace storage: the owning thread may enter again
// and must leave as often as it entered.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace DM {

class ICriticalSection {
public:
    virtual ~ICriticalSection() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual bool IsOwnedByCurrentThread() = 0;
};

class Win32CriticalSection : public ICriticalSection {
public:
    void Enter() override;
    void Leave() override;
    bool IsOwnedByCurrentThread() override;

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // guarded by m_mutex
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
