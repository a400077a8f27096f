#include "platform/win32/crash_report.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/file.h"
#include "platform/win32/module.h"
#include "platform/win32/process.h"
#include "platform/win32/standard_error.h"

extern char** environ;

namespace {

// The variables that tell a process started afresh about the crash: the
// inherited descriptor of the report, the signal and the faulting address.
constexpr const char* kReportVariable = "ORVALEN_CRASH_REPORT";
constexpr const char* kSignalVariable = "ORVALEN_CRASH_SIGNAL";
constexpr const char* kAddressVariable = "ORVALEN_CRASH_ADDRESS";

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the signal handler needs, made when the filter is installed.
struct Prepared {
    int reportFd = -1;
    std::string program;                  // the running executable
    std::vector<std::string> arguments;   // as the process was started
    std::vector<char*> argv;
    std::vector<char*> envp;              // environ, then the three variables
    char signalText[40] = {};
    char addressText[48] = {};
    std::string reportText;
};

Prepared* g_prepared = nullptr;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_handling{false};
alignas(16) char g_alternateStack[64 * 1024];

// The report of the crash that started this process, read by MiniDumpWriteDump.
int g_crashedReportFd = -1;

// --- async-signal-safe helpers ----------------------------------------------

void WriteText(int fd, const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Writes value in the base (10 or 16) after prefix into buffer, NUL-terminated.
void FormatNumber(char* buffer, std::size_t size, const char* prefix, unsigned long long value, unsigned base) {
    std::size_t at = 0;
    for (; prefix[at] != '\0' && at + 1 < size; ++at)
        buffer[at] = prefix[at];
    char digits[32];
    int count = 0;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && count < 32);
    while (count > 0 && at + 1 < size)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
}

void WriteReport(int fd, int signal, const void* address) {
    char line[64];
    FormatNumber(line, sizeof line, "Signal: ", static_cast<unsigned>(signal), 10);
    WriteText(fd, line);
    WriteText(fd, "\n");
    FormatNumber(line, sizeof line, "Address: 0x", reinterpret_cast<std::uintptr_t>(address), 16);
    WriteText(fd, line);
    WriteText(fd, "\nBack trace:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

// Starts the program afresh with the report's descriptor and waits for it.
void RunReporter(int signal, const void* address) {
    Prepared& prepared = *g_prepared;
    FormatNumber(prepared.signalText, sizeof prepared.signalText, "ORVALEN_CRASH_SIGNAL=",
                 static_cast<unsigned>(signal), 10);
    FormatNumber(prepared.addressText, sizeof prepared.addressText, "ORVALEN_CRASH_ADDRESS=",
                 reinterpret_cast<std::uintptr_t>(address), 16);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(prepared.program.c_str(), prepared.argv.data(), prepared.envp.data());
        ::_exit(127);
    }
    if (child < 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    if (!g_handling.exchange(true)) {
        // The process started for the report, and whatever else is said
        // now, write to the standard error the program was given.
        platform::GiveBackStandardErrorAtCrash();
        if (g_prepared) {
            ::ftruncate(g_prepared->reportFd, 0);
            ::lseek(g_prepared->reportFd, 0, SEEK_SET);
            WriteReport(g_prepared->reportFd, signal, info ? info->si_addr : nullptr);
            RunReporter(signal, info ? info->si_addr : nullptr);
        }
    }
    // The default action ends the process (a fault returns to the faulting
    // instruction and faults again; a raised signal is raised once more).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

// --- preparation (outside the handler) --------------------------------------

bool Prepare() {
    if (g_prepared)
        return true;
    auto prepared = std::make_unique<Prepared>();
    // Not close-on-exec: the fresh process reads the report from it.
    prepared->reportFd = ::memfd_create("orvalen-crash-report", 0);
    if (prepared->reportFd < 0)
        return false;
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        ::close(prepared->reportFd);
        return false;
    }
    prepared->program.assign(program, static_cast<std::size_t>(length));
    // Read here, before any crash: the handler only uses what is prepared.
    prepared->arguments = platform::OwnProcessArguments();
    if (prepared->arguments.empty())
        prepared->arguments.push_back(prepared->program);
    for (std::string& argument : prepared->arguments)
        prepared->argv.push_back(argument.data());
    prepared->argv.push_back(nullptr);
    for (char** variable = environ; variable && *variable; ++variable) {
        if (std::strncmp(*variable, "ORVALEN_CRASH_", 14) != 0)
            prepared->envp.push_back(*variable);
    }
    prepared->reportText = std::string(kReportVariable) + "=" + std::to_string(prepared->reportFd);
    prepared->envp.push_back(prepared->reportText.data());
    prepared->envp.push_back(prepared->signalText);
    prepared->envp.push_back(prepared->addressText);
    prepared->envp.push_back(nullptr);
    // backtrace loads its unwinder on first use: do that now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);
    g_prepared = prepared.release();  // lives until the process ends
    return true;
}

void InstallHandlers() {
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
}

DWORD ExceptionCodeOf(int signal) {
    switch (signal) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return EXCEPTION_DATATYPE_MISALIGNMENT;
    case SIGFPE:
        return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case SIGILL:
        return EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
        return STATUS_FATAL_APP_EXIT;
    }
}

// In a process started afresh by a crash: the filter runs with the crash's
// exception, then the process ends.
[[noreturn]] void ReportCrash(LPTOP_LEVEL_EXCEPTION_FILTER filter, const char* reportFd) {
    g_crashedReportFd = std::atoi(reportFd);
    const char* signalText = std::getenv(kSignalVariable);
    const char* addressText = std::getenv(kAddressVariable);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = ExceptionCodeOf(signalText ? std::atoi(signalText) : SIGABRT);
    record.ExceptionAddress =
        reinterpret_cast<PVOID>(static_cast<std::uintptr_t>(addressText ? std::strtoull(addressText, nullptr, 16) : 0));
    EXCEPTION_POINTERS pointers{&record, nullptr};
    ::unsetenv(kReportVariable);
    ::unsetenv(kSignalVariable);
    ::unsetenv(kAddressVariable);
    if (filter)
        filter(&pointers);
    platform::FlushStandardError(platform::kLastLinesWait);
    std::_Exit(EXIT_FAILURE);
}

BOOL WriteAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

const bool g_registered = [] {
    platform::RegisterSystemLibrary("dbghelp.dll", {{"MiniDumpWriteDump", reinterpret_cast<FARPROC>(&MiniDumpWriteDump)}});
    return true;
}();

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    (void)g_registered;
    if (const char* reportFd = std::getenv(kReportVariable))
        ReportCrash(filter, reportFd);
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    if (filter && Prepare())
        InstallHandlers();
    return previous;
}

BOOL MiniDumpWriteDump(HANDLE, DWORD processId, HANDLE hFile, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                       MINIDUMP_USER_STREAM_INFORMATION*, MINIDUMP_CALLBACK_INFORMATION*) {
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string report;
    if (g_crashedReportFd >= 0) {
        char buffer[4096];
        ssize_t got;
        ::lseek(g_crashedReportFd, 0, SEEK_SET);
        while ((got = ::read(g_crashedReportFd, buffer, sizeof buffer)) > 0)
            report.append(buffer, static_cast<std::size_t>(got));
    } else {
        report = "Process: " + std::to_string(processId) + "\nBack trace:\n";
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        if (char** symbols = ::backtrace_symbols(frames, count)) {
            for (int i = 0; i < count; ++i)
                report += std::string(symbols[i]) + "\n";
            std::free(symbols);
        }
    }
    return WriteAll(hFile, report);
}
