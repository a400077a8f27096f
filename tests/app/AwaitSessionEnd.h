// The two sides of a session-end test: the program, in a process of its own,
// which after its signal goes on with its message loop, through which the
// session's end comes and ends the process; and the test, which waits for
// that process to end so and looks at what it left: its trace's record and
// its window socket, in a folder the two share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/CMainFrame.h"
#include "document/DocumentRecord.h"
#include "foundation/XmlString.h"
#include "platform/shell/window_socket.h"
#include "storage/trace/Trace.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/TestProcess.h"

namespace app_test {

// The folder of the window sockets that the test gives its program.
constexpr const char* kSessionEndSocketFolderVariable = "ORVALEN_SESSION_END_RUNTIME";

// The program's side: a program still running after a minute ends with exitCode.

[[noreturn]] inline void AwaitSessionEnd(int exitCode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::_exit(exitCode);
}

// The program's side: its window socket where the test looks for it.
inline void UseTestsSocketFolder() {
    if (const char* folder = std::getenv(kSessionEndSocketFolderVariable))
        ::setenv("XDG_RUNTIME_DIR", folder, 1);
}

// The test's side: the entry of the program's environment that shares the
// test's socket folder with it.
inline std::string SocketFolderEntry() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    return std::string(kSessionEndSocketFolderVariable) + "=" + (folder ? folder : "");
}

// The test's side: the program's window socket, which the end removes.
inline std::filesystem::path SocketOf(pid_t program) {
    return platform::shell::SocketFolder().value_or(std::filesystem::path()) /
           platform::shell::SocketName(CMainFrame::kWindowClassName, program);
}

// The test's side: the document record the trace holds; empty when it does
// not open.
inline std::string SavedDocumentRecord(const std::filesystem::path& trace) {
    DM::Trace stored;
    if (stored.Open(trace.wstring().c_str(), false, true) != DM::StorageResult::Ok)
        return {};
    DM::XmlString reader(false);
    if (stored.GetMetaData().ReadDocument(doc::DocumentRecord::kMetaDataKey, reader) != DM::StorageResult::Ok)
        return {};
    return reader.GetText();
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
