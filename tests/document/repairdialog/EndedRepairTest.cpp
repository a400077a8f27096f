// A repair whose process ends while it runs. The end of the session (TERM)
// ends the process without destroying the dialog: the repair's temporary
// file goes all the same. A kill leaves it; the next repair of the file
// clears it, and nothing else of a like name: a file of the user's named
// like a target, and the target of a repair that still runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "document/repairdialog/RepairFileNames.h"
#include "platform/user/sessionend.h"
#include "platform/win32/ownfilemark.h"
#include "resources/resource.h"
#include "tests/document/repairdialog/RepairDialogSupport.h"
#include "tests/support/PumpMessages.h"

namespace ended_repair_test {

namespace {

class EndedRepair : public repair_test::RepairDialogTest {
protected:
    // Runs the dialog in a child process, which tells through a pipe once
    // the repair's second step is done and then stalls in it; a child that
    // is not ended within a minute exits with 3 (its dialog may close before
    // the end's thread ends the process). The child's id, once it told.
    pid_t StartStalledRepair(bool endSessionOnSignals) {
        int told[2] = {-1, -1};
        EXPECT_EQ(::pipe(told), 0);
        const pid_t child = ::fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            if (endSessionOnSignals)
                platform::EndSessionOnSignals();
            auto dialog = MakeDialog();
            m_engine->onStep = [&](int step) {
                if (step != 2)
                    return;
                (void)!::write(told[1], "x", 1);
                m_engine->stalled = true;
            };
            dialog->DoModal();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (std::chrono::steady_clock::now() < deadline) {
                test::PumpMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::_exit(3);
        }
        ::close(told[1]);
        char byte = 0;
        EXPECT_EQ(::read(told[0], &byte, 1), 1) << "the child did not get to its second step";
        ::close(told[0]);
        return child;
    }

    static int Wait(pid_t child) {
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return status;
    }
};

TEST_F(EndedRepair, TheSessionsEndLeavesNoTemporaryFile) {
    const pid_t child = StartStalledRepair(true);
    EXPECT_EQ(TempFiles().size(), 1u) << "the repair had its temporary file";
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const int status = Wait(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Names(), std::set<std::string>{"run.ovtrace"});
    EXPECT_EQ(Holds(m_source), "damaged");
}

TEST_F(EndedRepair, WhatAKilledRepairLeftTheNextRepairClears) {
    const pid_t child = StartStalledRepair(false);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    const int status = Wait(child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const std::vector<std::wstring> left = TempFiles();
    ASSERT_EQ(left.size(), 1u);
    if (!platform::IsMarkedOwnFile(left[0].c_str(), "repair target"))
        GTEST_SKIP() << "the file system keeps no extended attributes: nothing tells a target from a user's file";

    // Beside it: the user's file of a target's name, and the target of a
    // repair that still runs (held open, as its repair holds it).
    test::WriteBytes(PathOf("run_20240101.ovtrace"), {1, 2, 3});
    const NewFile running = CreateRepairTarget(m_source.c_str());
    ASSERT_FALSE(running.path.IsEmpty());

    auto dialog = MakeDialog();
    onDialog = [&](HWND d) {
        CheckDlgButton(d, IDC_REPAIR_BACKUP, BST_UNCHECKED);
        repair_test::Press(d, IDC_REPAIR_START);
        return 0;
    };
    dialog->DoModal();
    EXPECT_TRUE(dialog->IsRepaired());
    const std::string runningName = std::filesystem::path(running.path.GetString()).filename().string();
    EXPECT_EQ(Names(), (std::set<std::string>{"run.ovtrace", "run_20240101.ovtrace", runningName}));
    EXPECT_EQ(Holds(m_source), "repaired");
    CloseHandle(running.handle);
}

}  // namespace

}  // namespace ended_repair_test
