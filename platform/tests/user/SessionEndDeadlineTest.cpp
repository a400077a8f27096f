// The session's end ends the process whatever hangs or throws on the way:
// the window's thread that never answers WM_ENDSESSION, the removal of the
// sockets (a thread stopped while it opens one holds their lock), the
// program's report of what was not saved. Each case runs in a process of its
// own, which the signal ends.
#include "RecordingWindows.h"

#include "platform/user/foreign.h"
#include "platform/user/sessionend.h"
#include "platform/win32/program_log.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform_session_end_deadline_test {

namespace {

// Tells the program's process its case: "answering" (its window closes at
// once) or "silent" (its thread never comes back to its messages, and the
// report of what was lost throws).
constexpr const char* kCaseVariable = "ORVALEN_SESSION_END_DEADLINE_CASE";
// Exit code of the program's process when the end does not end it.
constexpr int kNotEnded = 3;

[[noreturn]] void HangForGood() {
    for (;;)
        ::pause();
}

}  // namespace

TEST(SessionEndDeadline, TheProcessEndsThoughTheSocketsRemovalHangsAndTheReportOfLostWorkThrows) {
    for (const char* which : {"answering", "silent"}) {
        SCOPED_TRACE(which);
        const pid_t program =
            test::StartTestProcess("SessionEndDeadline.Program", {std::string(kCaseVariable) + "=" + which});
        ASSERT_GT(program, 0);
        std::string stacks;
        const std::optional<int> status = test::AwaitExit(program, std::chrono::minutes(2), &stacks);
        ASSERT_TRUE(status.has_value()) << "the process outlives its session; its stacks:\n" << stacks;
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
}

// The program of the test above.
TEST(SessionEndDeadline, Program) {
    const char* which = std::getenv(kCaseVariable);
    if (which == nullptr)
        GTEST_SKIP() << "runs only as the program of SessionEndDeadline's test";
    platform::ForeignWindowHooks hooks;
    hooks.processEnding = [] { HangForGood(); };
    platform::SetForeignWindowHooks(hooks);
    platform::SetProgramLogWriter([](const std::wstring&) { throw std::runtime_error("the log is gone"); });
    static const int kDocument = 0;
    platform::NoteUnsavedWork(&kDocument, L"trace.ovtrace");
    platform::EndSessionOnSignals();
    ASSERT_NE(recording::Create(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}), nullptr);
    ::raise(SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        if (std::string(which) == "answering")
            test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::_exit(kNotEnded);
}

}  // namespace platform_session_end_deadline_test
