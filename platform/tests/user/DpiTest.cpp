/*
 * Checks that the DPI awareness context belongs to the calling thread and that an unknown value is
 * refused. Each call returns the context it replaces, so it proves what the earlier call did, and
 * the order of the calls matters; the last one leaves the thread unaware again.
 */
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform_dpi_test {

namespace {

TEST(Dpi, ThreadAwarenessIsSetAndRestoredPerThread) {
    EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2), DPI_AWARENESS_CONTEXT_UNAWARE);
    std::thread([] {
        EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE), DPI_AWARENESS_CONTEXT_UNAWARE)
            << "another thread starts unaware";
    }).join();
    // Cleared first, so that the error read below comes from the refused call.
    SetLastError(0);
    EXPECT_EQ(SetThreadDpiAwarenessContext(reinterpret_cast<DPI_AWARENESS_CONTEXT>(-7)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)
        << "the invalid value changed nothing";
}

}  // namespace

}  // namespace platform_dpi_test
