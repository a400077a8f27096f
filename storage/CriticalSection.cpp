/*
 * Wraps a recursive mutex and records its owner on the outermost Enter.
 */
#include "storage/CriticalSection.h"

namespace DM {

void Win32CriticalSection::Enter() {
    m_mutex.lock();
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void Win32CriticalSection::Leave() {
    // Cleared before the unlock, so the next owner's id is not overwritten.
    if (--m_depth == 0)
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

bool Win32CriticalSection::IsOwnedByCurrentThread() {
    return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace DM
