// The import's time limit counts the processor time of its thread: waiting
// (a busy machine, the disk) uses none of it, work does, and any thread can
// ask whether it is used up and how much of it was spent.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "import/ThreadTimeLimit.h"

namespace thread_time_limit_test {
namespace {

using namespace std::chrono_literals;

TEST(ThreadTimeLimit, WaitingUsesNoneOfItWorkUsesItUpAndAnyThreadSeesWhen) {
    const ThreadTimeLimit limit(50ms);
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(limit.Passed()) << "three times the limit asleep";
    EXPECT_LT(limit.Spent(), 50ms);
    EXPECT_FALSE(std::async(std::launch::async, [&] { return limit.Passed(); }).get());

    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!limit.Passed() && std::chrono::steady_clock::now() < giveUp) {
    }
    EXPECT_TRUE(limit.Passed()) << "work uses it up";
    EXPECT_GE(limit.Spent(), 50ms);
    EXPECT_TRUE(std::async(std::launch::async, [&] { return limit.Passed(); }).get());
}

}  // namespace
}  // namespace thread_time_limit_test
