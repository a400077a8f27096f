// The two sides of a session-end test: the program, in a process of its own,
// which after its signal goes on with its message loop, through which the
// session's end comes and ends the process; and the test, which waits for
// that process to end so.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/PumpMessages.h"
#include "tests/support/TestProcess.h"

namespace app_test {

// The program's side: a program still running after a minute ends with exitCode.

[[noreturn]] inline void AwaitSessionEnd(int exitCode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::_exit(exitCode);
}

// The test's side: the program ends within two minutes, of itself with exit
// code 0, as the session's end ends it.
inline void ExpectEndedBySessionEnd(pid_t program) {
    std::string stacks;
    const std::optional<int> status = test::AwaitExit(program, std::chrono::minutes(2), &stacks);
    ASSERT_TRUE(status.has_value()) << "the program outlives its session; its stacks:\n" << stacks;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace app_test
