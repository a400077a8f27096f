/*
 * Asks two questions on a thread of its own and, once either has answered true, interrupts
 * SQLite's work in each round until the destructor ends the loop.
 */
#include "import/ReportWatchdog.h"

#include <sqlite3.h>

#include <utility>

ReportWatchdog::ReportWatchdog(sqlite3* database, std::function<bool()> timeUp, std::function<bool()> stop)
    : m_database(database), m_timeUp(std::move(timeUp)), m_stop(std::move(stop)), m_thread([this] { Watch(); }) {}

ReportWatchdog::~ReportWatchdog() {
    {
        // Set under the mutex, so that the change cannot fall between Watch's test of m_over and
        // its wait, where the notification would go unheard.
        const std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

void ReportWatchdog::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_over) {
        if (!m_timeRanOut && m_timeUp && m_timeUp())
            m_timeRanOut = true;
        if (!m_stopAsked && m_stop && m_stop())
            m_stopAsked = true;
        if (m_timeRanOut || m_stopAsked)
            sqlite3_interrupt(m_database);
        m_ended.wait_for(lock, kPollInterval, [this] { return m_over; });
    }
}
