#include "import/ReportReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Signals the reader meets with their default actions whatever this
// process does with them: a pipe without reader ends it, and so do the
// system's limits and the session's signals.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGXCPU, SIGXFSZ, SIGTERM, SIGINT, SIGHUP};

// How often an ended reader's exit is looked for once its records are over.
constexpr std::chrono::milliseconds kExitPoll{1};

std::wstring ErrorText(int error) { return platform::Utf8ToWide(std::generic_category().message(error)); }

std::chrono::nanoseconds Duration(const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

// A descriptor above the three standard ones, close-on-exec: one at 0..2
// (a program started with them closed) would be taken for one of them.
int AboveStandard(int descriptor) {
    if (descriptor > STDERR_FILENO)
        return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(descriptor);
    return moved;
}

// posix_spawn's settings, freed on every path.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

ReportReaderProcess::~ReportReaderProcess() {
    Kill();
    if (m_pipe >= 0)
        ::close(m_pipe);
}

std::string ReportReaderProcess::ProgramFile() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / report_reader::kProgramFileName).string();
}

bool ReportReaderProcess::Start(const report_reader::Request& request, std::wstring& why) {
    const std::string program = ProgramFile();
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        why = L"no pipe for the report's reader: " + ErrorText(errno);
        return false;
    }
    const int readEnd = AboveStandard(ends[0]);
    const int writeEnd = AboveStandard(ends[1]);

    SpawnSettings settings;
    posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&settings.actions, writeEnd, STDOUT_FILENO);
    // The standard error the program was given, not the program's own pipe.
    posix_spawn_file_actions_adddup2(&settings.actions, platform::GivenStandardError(), STDERR_FILENO);
    // Nothing of this process but the pipe and the standard error: the
    // program's files, sockets and the report's locks stay here.
    posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kDefaultSignals)
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&settings.attributes, &none);
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments = report_reader::ToArguments(request);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // posix_spawn, not fork: this process has threads (Qt's among them),
    // and only a fresh program may run in the child.
    const int failed = readEnd < 0 || writeEnd < 0
                           ? EMFILE
                           : ::posix_spawn(&m_pid, program.c_str(), &settings.actions, &settings.attributes,
                                           argv.data(), environ);
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (failed != 0) {
        if (readEnd >= 0)
            ::close(readEnd);
        m_pid = -1;
        why = L"its reader \"" + platform::NativeToWide(program) + L"\" does not start: " + ErrorText(failed);
        return false;
    }
    m_pipe = readEnd;
    ::fcntl(m_pipe, F_SETFL, ::fcntl(m_pipe, F_GETFL) | O_NONBLOCK);
    m_started = Clock::now();
    m_hasClock = ::clock_getcpuclockid(m_pid, &m_clock) == 0;
    m_end = End::kRunning;
    return true;
}

bool ReportReaderProcess::Next(reader_records::Kind& kind, std::span<char>& payload,
                               const std::function<bool()>& stop) {
    if (m_end != End::kRunning)
        return false;
    unsigned char header[reader_records::kHeaderBytes];
    std::uint32_t length = 0;
    if (!Fill(reinterpret_cast<char*>(header), sizeof header, stop))
        return false;
    if (!reader_records::ReadHeader(header, kind, length)) {
        Kill();
        m_end = End::kBadStream;
        return false;
    }
    // The length is bounded (ReadHeader) before anything is allocated for it.
    m_payload.resize(length);
    if (!Fill(m_payload.data(), length, stop)) {
        if (m_end == End::kFinished)
            m_end = End::kBadStream;  // a record cut short
        return false;
    }
    payload = m_payload;
    return true;
}

bool ReportReaderProcess::Fill(char* bytes, std::size_t count, const std::function<bool()>& stop) {
    std::size_t done = 0;
    while (done < count) {
        if (m_readAhead.size() > m_readAt) {
            const std::size_t taken = std::min(count - done, m_readAhead.size() - m_readAt);
            std::memcpy(bytes + done, m_readAhead.data() + m_readAt, taken);
            m_readAt += taken;
            done += taken;
            continue;
        }
        if (MustEnd(stop)) {
            Kill();
            return false;
        }
        // Small records come many to a read; a long one straight to its place.
        const bool direct = count - done >= kReadAheadBytes;
        if (!direct) {
            m_readAhead.resize(kReadAheadBytes);
            m_readAt = 0;
        }
        const ssize_t got = direct ? ::read(m_pipe, bytes + done, count - done)
                                   : ::read(m_pipe, m_readAhead.data(), m_readAhead.size());
        if (!direct)
            m_readAhead.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (got > 0) {
            if (direct)
                done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            // Its output closed: the reader is at its end. A reader that
            // does not exit then is ended as any other.
            siginfo_t exited{};
            while (::waitid(P_PID, static_cast<id_t>(m_pid), &exited, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   exited.si_pid == 0) {
                if (MustEnd(stop)) {
                    Kill();
                    return false;
                }
                std::this_thread::sleep_for(kExitPoll);
            }
            // A record begun and not ended is no record.
            const bool cut = done > 0;
            Reap();
            if (cut && m_end == End::kFinished)
                m_end = End::kBadStream;
            return false;
        } else if (errno == EAGAIN) {
            pollfd readable{m_pipe, POLLIN, 0};
            // A reader that says nothing for a while is at work: its memory is looked at.
            if (::poll(&readable, 1, static_cast<int>(kPollInterval.count())) == 0)
                NotePeak();
        } else if (errno != EINTR) {
            Kill();
            return false;
        }
    }
    return true;
}

bool ReportReaderProcess::MustEnd(const std::function<bool()>& stop) {
    if (stop && stop())
        return true;
    m_outOfWallTime = Clock::now() - m_started >= m_wallLimit;
    return m_outOfWallTime;
}

void ReportReaderProcess::NotePeak() {
    // Not the system's account of the reader's ended process (ru_maxrss):
    // it counts this process's memory, shared until the reader's program ran.
    const std::string status = "/proc/" + std::to_string(m_pid) + "/status";
    m_peakBytes = std::max(m_peakBytes, report_reader::PeakResidentBytes(status.c_str()));
}

void ReportReaderProcess::Kill() {
    if (m_pid < 0)
        return;
    NotePeak();
    ::kill(m_pid, SIGKILL);
    Reap();
    m_end = End::kEnded;
}

void ReportReaderProcess::Reap() {
    if (m_pid < 0)
        return;
    rusage usage{};
    pid_t reaped = -1;
    do
        reaped = ::wait4(m_pid, &m_status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    m_processorTime = std::chrono::duration_cast<std::chrono::nanoseconds>(Duration(usage.ru_utime) +
                                                                           Duration(usage.ru_stime));
    m_pid = -1;
    m_hasClock = false;
    ::close(m_pipe);
    m_pipe = -1;
    m_end = reaped >= 0 && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0 ? End::kFinished : End::kFailed;
}

std::chrono::nanoseconds ReportReaderProcess::ProcessorTime() const {
    timespec now{};
    if (m_hasClock && ::clock_gettime(m_clock, &now) == 0)
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    return m_processorTime;
}

ReportReaderProcess::Cause ReportReaderProcess::GetCause() const {
    if (m_end != End::kFailed)
        return Cause::kNone;
    if (WIFSIGNALED(m_status) && WTERMSIG(m_status) == SIGXCPU)
        return Cause::kProcessorLimit;
    if (WIFSIGNALED(m_status) && WTERMSIG(m_status) == SIGXFSZ)
        return Cause::kFileLimit;
    if (WIFEXITED(m_status) && WEXITSTATUS(m_status) == report_reader::kExitNoMemory)
        return Cause::kOutOfMemory;
    return Cause::kFault;
}

std::wstring ReportReaderProcess::Why() const {
    if (m_end == End::kBadStream)
        return L"its reader wrote what is no record of a reader's";
    if (WIFSIGNALED(m_status)) {
        const int signal = WTERMSIG(m_status);
        if (signal == SIGXFSZ)
            return L"its reader tried to write a file";
        if (signal == SIGKILL)
            return L"its reader was killed (by the system, short of memory?)";
        return L"its reader ended with signal " + std::to_wstring(signal) + L" (" +
               platform::Utf8ToWide(::strsignal(signal)) + L")";
    }
    if (WIFEXITED(m_status)) {
        switch (WEXITSTATUS(m_status)) {
        case report_reader::kExitNoMemory:
            return L"its reader ran out of memory";
        case report_reader::kExitArguments:
            return L"its reader did not understand its request";
        case report_reader::kExitOutput:
            return L"its reader could not write its records";
        default:
            return L"its reader exited with code " + std::to_wstring(WEXITSTATUS(m_status));
        }
    }
    return L"its reader ended unseen";
}
