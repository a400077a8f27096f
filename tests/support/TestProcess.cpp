/*
 * Starts the running test binary again as a child process, and finds, awaits or ends processes by
 * their ids. StartTestProcess gives a pid that the caller passes to AwaitExit or KillAndReap, so
 * that no zombie stays behind. AwaitExit polls and falls back on KillAndReap, taking the stacks
 * first if asked. AwaitChildRunning repeats ChildrenOf, which reads /proc, until a child runs the
 * wanted executable.
 */
#include "tests/support/TestProcess.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {
namespace {

// gdb's backtrace of every thread of the process, or an empty text.
std::string DescribeStacks(pid_t pid) {
    if (::access("/usr/bin/gdb", X_OK) != 0)
        return {};
    // Batch mode makes gdb leave after the one command, and its own error output is dropped so
    // that only the backtrace is collected.
    const std::string command =
        "/usr/bin/gdb -p " + std::to_string(pid) + " -batch -nx -ex 'thread apply all bt' 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, read);
        ::pclose(pipe);
    }
    return text;
}

}  // namespace

pid_t StartTestProcess(const std::string& filter, const std::vector<std::string>& environment,
                       const std::vector<int>& closed, int standardError) {
    // A copy, because envp needs writable pointers into strings that outlive the spawn call.
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    // The inherited variables follow the given ones: getenv takes the first match, so a given
    // NAME=VALUE wins over an inherited one.
    for (char** at = environ; *at != nullptr; ++at)
        envp.push_back(*at);
    envp.push_back(nullptr);
    std::error_code error;
    // This path only serves as the child's argv[0]; the spawn itself goes through the link.
    std::string name = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {name.data(), filterArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added. Duplicating before closing lets the same descriptor be
    // in both: with standardError 7 and closed {7}, the child has the pipe as 2 and no 7.
    if (standardError >= 0)
        posix_spawn_file_actions_adddup2(&actions, standardError, STDERR_FILENO);
    for (const int descriptor : closed)
        posix_spawn_file_actions_addclose(&actions, descriptor);
    pid_t pid = 0;
    // The running image itself, also when its file was rebuilt meanwhile.
    const bool started = !error && ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

std::optional<int> AwaitExit(pid_t pid, std::chrono::milliseconds limit, std::string* stacks) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Returns 0 while the process still runs. Asking before looking at the clock means that
        // even a limit of zero finds a process that has already ended.
        pid_t ended = ::waitpid(pid, &status, WNOHANG);
        // The raw wait status, to be read with WIFEXITED and its like: exit code 3 arrives as 768.
        if (ended == pid)
            return status;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Before the kill, since gdb can attach only to a living process.
    if (stacks != nullptr)
        *stacks = DescribeStacks(pid);
    KillAndReap(pid);
    return std::nullopt;
}

// SIGKILL cannot be caught or blocked, so the blocking wait that follows ends once the kernel has
// taken the child down.
void KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Skips entries of /proc that have no stat file, and processes that vanished during the
        // scan.
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        // From "41 (a) b) S 7" the rest is " S 7", so the state is S and the parent 7.
        char state = 0;
        pid_t of = 0;
        if (rest >> state >> of && of == parent)
            children.push_back(std::stoi(entry.path().filename().string()));
    }
    return children;
}

pid_t AwaitChildRunning(pid_t parent, const std::string& executableName, std::chrono::milliseconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        for (const pid_t child : ChildrenOf(parent)) {
            std::error_code error;
            const std::filesystem::path executable =
                std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
            // A child just forked still shows its parent's executable until it calls exec, so the
            // name is checked anew in each round. One that has ended has no readable link and is
            // passed over.
            if (!error && executable.filename() == executableName)
                return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

}  // namespace test
