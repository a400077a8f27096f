// ReportWatchdog ends SQLite's work on a database from a thread of its own,
// with sqlite3_interrupt: once the time is up, or once a stop is asked. SQLite's progress handler runs only every so many steps of its
// machine; the interrupt takes effect at SQLite's next look at it, between
// any two steps and inside its longer loops (counting a table's rows, say).
// It does not end one call of a function: nothing of a report's is computed
// while the import reads (CZrpImportFilter), and the session's end has a
// deadline of its own. Once fired it interrupts again every kPollInterval
// until it is destroyed, since an interrupt between two statements is
// forgotten when the next one starts.
//
// Made and destroyed on the thread that uses the database, which must stay
// open until the watchdog is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

class ReportWatchdog {
public:
    // timeUp and stop: asked from the watchdog's thread every kPollInterval,
    // so they must be safe on any thread; either may be empty.
    ReportWatchdog(sqlite3* database, std::function<bool()> timeUp, std::function<bool()> stop);
    ~ReportWatchdog();
    ReportWatchdog(const ReportWatchdog&) = delete;
    ReportWatchdog& operator=(const ReportWatchdog&) = delete;

    // Whether the time was up while the watchdog watched.
    bool TimeRanOut() const { return m_timeRanOut; }
    // Whether stop answered true.
    bool StopAsked() const { return m_stopAsked; }

    // How often the time and the stop are asked, and the interrupt repeated once fired:
    // short against the few seconds an import may take.
    static constexpr std::chrono::milliseconds kPollInterval{20};

private:
    void Watch();

    sqlite3* m_database;
    std::function<bool()> m_timeUp;
    std::function<bool()> m_stop;
    std::atomic<bool> m_timeRanOut{false};
    std::atomic<bool> m_stopAsked{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_over = false;  // guarded by m_mutex
    std::thread m_thread;  // last: it starts with the others made
};
