// Programs started by this one.
#include "platform/win32/handles.h"
#include "platform/win32/process.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

namespace platform_start_process_test {

// The viewer ignores SIGPIPE; a program it starts (xdg-open, a shell
// pipeline) has it as every program expects, so that a writer into a pipe
// whose reader has gone ends instead of failing at each write.
TEST(StartProcess, TheProgramStartedHasSigpipeAtItsDefaultThoughThisProcessIgnoresIt) {
    ScratchFolder folder;
    const std::string status = (folder.Path() / "status").string();
    void (*const before)(int) = std::signal(SIGPIPE, SIG_IGN);
    HANDLE shell = platform::StartProcess("sh", {"sh", "-c", "grep SigIgn /proc/$$/status > '" + status + "'"}, "");
    std::signal(SIGPIPE, before);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(WaitForSingleObject(shell, 60000), WAIT_OBJECT_0);
    CloseHandle(shell);
    std::ifstream read(status);
    std::string label, mask;
    read >> label >> mask;
    ASSERT_EQ(label, "SigIgn:");
    const unsigned long long ignored = std::stoull(mask, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "ignored signals: " << mask;
}

}  // namespace platform_start_process_test
