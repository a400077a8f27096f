// The program of a session-end test, once its signal is sent: it goes on with
// its message loop, through which the session's end comes and ends the
// process; a program still running after a minute ends with exitCode.
#pragma once

#include <chrono>
#include <thread>
#include <unistd.h>

#include "tests/support/PumpMessages.h"

namespace app_test {

[[noreturn]] inline void AwaitSessionEnd(int exitCode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::_exit(exitCode);
}

}  // namespace app_test
