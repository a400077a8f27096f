#include "import/ReportWatchdog.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

ReportWatchdog::ReportWatchdog(sqlite3* database, std::chrono::steady_clock::time_point deadline,
                               std::function<bool()> stop)
    : m_database(database), m_deadline(deadline), m_stop(std::move(stop)), m_thread([this] { Watch(); }) {}

ReportWatchdog::~ReportWatchdog() {
    {
        const std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

void ReportWatchdog::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_over) {
        if (!m_timeRanOut && std::chrono::steady_clock::now() >= m_deadline)
            m_timeRanOut = true;
        if (!m_stopAsked && m_stop && m_stop())
            m_stopAsked = true;
        if (m_timeRanOut || m_stopAsked)
            sqlite3_interrupt(m_database);
        auto wake = std::chrono::steady_clock::now() + kPollInterval;
        if (!m_timeRanOut)
            wake = std::min(wake, m_deadline);  // still ahead: checked above
        m_ended.wait_until(lock, wake, [this] { return m_over; });
    }
}
