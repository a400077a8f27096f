// The watchdog that ends SQLite's work from another thread: a statement
// that would never end stops once the time is up, or once a stop is asked; so
// does a statement begun after it fired; once it is gone the database
// serves again.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/SqliteWatchdog.h"

namespace sqlite_watchdog_test {
namespace {

using Clock = std::chrono::steady_clock;

// Counts without end, in one statement that asks no progress handler.
constexpr const char* kEndless =
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT count(*) FROM c";

TEST(SqliteWatchdog, AStatementWithoutEndStopsWhenTheTimeIsUpOrAStopIsAsked) {
    const struct {
        const char* name;
        bool byTime;
    } cases[] = {{"the time up", true}, {"a stop asked", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> askedElsewhere = false;
        {
            const auto end = Clock::now() + (c.byTime ? std::chrono::milliseconds(50) : std::chrono::hours(1));
            const test::SqliteWatchdog watchdog(
                database, [&] { return Clock::now() >= end; },
                [&] {
                    askedElsewhere = askedElsewhere || std::this_thread::get_id() != caller;
                    return !c.byTime;
                });
            EXPECT_EQ(sqlite3_exec(database, kEndless, nullptr, nullptr, nullptr), SQLITE_INTERRUPT);
            EXPECT_EQ(watchdog.TimeRanOut(), c.byTime);
            EXPECT_EQ(watchdog.StopAsked(), !c.byTime);
            EXPECT_EQ(sqlite3_exec(database, kEndless, nullptr, nullptr, nullptr), SQLITE_INTERRUPT)
                << "a statement begun after the watchdog fired";
        }
        EXPECT_TRUE(askedElsewhere) << "the stop is asked on the watchdog's thread";
        EXPECT_EQ(sqlite3_exec(database, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_close(database), SQLITE_OK);
    }
}

}  // namespace
}  // namespace sqlite_watchdog_test
