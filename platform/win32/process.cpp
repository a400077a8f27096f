#include "platform/win32/process.h"

#include "platform/win32/internal/kernelobject.h"
#include "platform/win32/standard_error.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A child process; signalled once it has ended and been reaped.
class ProcessObject : public platform::Waitable {
public:
    explicit ProcessObject(pid_t pid) : m_pid(pid) {}

    bool TryConsumeSignal() override { return m_ended; }
    bool IsSignalled() override { return m_ended; }

    // Waits for the child (on a thread of its own) and signals the object.
    void Reap() {
        int status = 0;
        pid_t rc;
        do {
            rc = waitpid(m_pid, &status, 0);
        } while (rc < 0 && errno == EINTR);
        DWORD code = 0;
        if (rc == m_pid && WIFEXITED(status))
            code = static_cast<DWORD>(WEXITSTATUS(status));
        else if (rc == m_pid && WIFSIGNALED(status))
            code = 128 + static_cast<DWORD>(WTERMSIG(status));
        std::lock_guard lock(platform::WaitLock());
        m_exitCode = code;
        m_ended = true;
        platform::NotifyWaiters();
    }

    // Called with the wait lock held.
    DWORD ExitCode() const { return m_ended ? m_exitCode : STILL_ACTIVE; }

private:
    const pid_t m_pid;
    bool m_ended = false;  // guarded by the wait lock
    DWORD m_exitCode = 0;
};

// posix_spawn's file actions, freed on every path.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// posix_spawn's attributes: the program started has SIGPIPE as a program
// expects it (this one ignores it, and an ignored signal stays ignored
// across exec), so that a writer in its pipes ends when the reader goes.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

}  // namespace

namespace platform {

HANDLE StartProcess(const std::string& program, const std::vector<std::string>& argv,
                    const std::string& directory) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Not the program's own pipe, which ends with it: a viewer or file
    // manager started for a document may live on.
    posix_spawn_file_actions_adddup2(actions.Get(), GivenStandardError(), STDERR_FILENO);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(actions.Get(), directory.c_str());
    posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);

    SpawnAttributes attributes;
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), actions.Get(), attributes.Get(), args.data(), environ);
    if (rc != 0) {
        SetLastError(Win32ErrorFromErrnoForPath(rc, program.c_str()));
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    std::thread([process] { process->Reap(); }).detach();
    return InsertHandle(process);
}

std::vector<std::string> OwnProcessArguments() {
    std::vector<std::string> arguments;
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return arguments;
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    // The arguments end with a NUL each; a last one without is kept as well.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace platform

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    std::shared_ptr<ProcessObject> process = platform::LookupHandleAs<ProcessObject>(hProcess);
    if (!process)
        return FALSE;
    if (lpExitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(platform::WaitLock());
    *lpExitCode = process->ExitCode();
    return TRUE;
}
