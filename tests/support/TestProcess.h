// This test program started again as a process of its own to run one test
// (the other program of a test of several processes), and bounded waits for
// its end, so that a process that hangs fails the test instead of holding it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

// Starts this program with --gtest_filter=filter and the extra environment
// variables (NAME=VALUE) before its own, without the descriptors listed
// closed (a launcher that starts it with standard output or error closed),
// and with standardError as its descriptor 2 where it is not -1 (a pipe
// from its start): the process id, 0 when it cannot start. The caller waits
// for it (AwaitExit) or kills and reaps it.
pid_t StartTestProcess(const std::string& filter, const std::vector<std::string>& environment,
                       const std::vector<int>& closed = {}, int standardError = -1);

// Waits for the process to end: its wait status, or nothing when it runs
// beyond the limit (it is killed and reaped then; with stacks given, the
// threads' stacks of the hanging process are written there first, when gdb
// is at hand).
std::optional<int> AwaitExit(pid_t pid, std::chrono::milliseconds limit, std::string* stacks = nullptr);

// Kills (also a stopped process) and reaps.
void KillAndReap(pid_t pid);

// The processes whose parent is parent (unreaped ones too).
std::vector<pid_t> ChildrenOf(pid_t parent);

// The child of parent that runs the executable of that file name, once it
// runs; 0 when none came within the limit.
pid_t AwaitChildRunning(pid_t parent, const std::string& executableName, std::chrono::milliseconds limit);

}  // namespace test
