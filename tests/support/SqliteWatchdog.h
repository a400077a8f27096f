// SqliteWatchdog ends SQLite's work on a database from a thread of its own,
// with sqlite3_interrupt: once the time is up, or once a stop is asked. The
// interrupt takes effect at SQLite's next look at it, between any two steps
// of its machine and inside its longer loops (counting a table's rows, say);
// not while SQLite prepares a statement or loads a schema. Once fired it
// interrupts again every kPollInterval until it is destroyed, since an
// interrupt between two statements is forgotten when the next one starts.
// The report fuzzer's builder runs the fuzzer's SQL under it.
//
// Made and destroyed on the thread that uses the database, which must stay
// open until the watchdog is destroyed.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace test {

class SqliteWatchdog {
public:
    // timeUp and stop: asked from the watchdog's thread every kPollInterval,
    // so they must be safe on any thread; either may be empty.
    SqliteWatchdog(sqlite3* database, std::function<bool()> timeUp, std::function<bool()> stop)
        : m_database(database), m_timeUp(std::move(timeUp)), m_stop(std::move(stop)), m_thread([this] { Watch(); }) {}
    ~SqliteWatchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    SqliteWatchdog(const SqliteWatchdog&) = delete;
    SqliteWatchdog& operator=(const SqliteWatchdog&) = delete;

    // Whether the time was up while the watchdog watched.
    bool TimeRanOut() const { return m_timeRanOut; }
    // Whether stop answered true.
    bool StopAsked() const { return m_stopAsked; }

    static constexpr std::chrono::milliseconds kPollInterval{20};

private:
    void Watch() {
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

}  // namespace test
