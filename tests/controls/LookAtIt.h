// Keeps a test's windows on the screen for the number of milliseconds in an
// environment variable, pumping messages, so that a person can look at them
// under a real display; tests leave the variable unset and go on at once.
#pragma once

#include <chrono>
#include <cstdlib>

#include "platform/user/winuser.h"
#include "tests/support/PumpMessages.h"

namespace control_test {

inline void LookAtIt(const char* variable) {
    const char* ms = std::getenv(variable);
    if (!ms)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(ms));
    while (std::chrono::steady_clock::now() < until) {
        test::PumpMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace control_test
