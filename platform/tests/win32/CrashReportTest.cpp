// A crash ends the process, but first the program runs afresh and its filter
// writes the crash report there; and the run time's invalid-parameter handler.
#include "platform/win32/crash_report.h"
#include "platform/win32/crt_invalid_parameter.h"
#include "platform/win32/file.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tests/win32/ScratchFolder.h"

namespace platform_crash_report_test {

namespace {

// This variable carries the scratch folder's path through exec to the child and to the fresh
// process it starts. Its presence also tells the child test that it may crash.
constexpr const char* kChildFolder = "ORVALEN_TEST_CRASH_FOLDER";

// A file that cannot be opened reads as an empty string, so callers must check for emptiness where
// a missing file matters.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed by the end of the statement, so the text is written out before a
// crash on the next line can lose it.
void WriteWhole(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The filter of the crashing child: the report through dbghelp's entry, the
// exception code and the process it runs in.
LONG WriteReport(EXCEPTION_POINTERS* pointers) {
    // A filter receives nothing but the exception pointers, so the folder has to come from the
    // environment. The filter is installed only after the variable was found set.
    const std::filesystem::path folder = std::getenv(kChildFolder);
    using WriteDump = decltype(&MiniDumpWriteDump);
    auto writeDump = reinterpret_cast<WriteDump>(GetProcAddress(LoadLibraryW(L"dbghelp.dll"), "MiniDumpWriteDump"));
    HANDLE file = CreateFileW(platform::Utf8ToWide((folder / "crash.dmp").string()).c_str(), GENERIC_WRITE,
                              FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    MINIDUMP_EXCEPTION_INFORMATION info{0, pointers, FALSE};
    if (writeDump && file != INVALID_HANDLE_VALUE)
        writeDump(nullptr, 0, file, MiniDumpNormal, &info, nullptr, nullptr);
    CloseHandle(file);
    char code[16];
    // Eight upper-case hexadecimal digits match the form of CrashCase::code, such as "C000001D"
    // for SIGILL.
    std::snprintf(code, sizeof code, "%08X", pointers->ExceptionRecord->ExceptionCode);
    WriteWhole(folder / "code", code);
    WriteWhole(folder / "reporter", std::to_string(::getpid()));
    return EXCEPTION_EXECUTE_HANDLER;
}

struct CrashCase {
    int signal;
    const char* code;
};

}  // namespace

// Runs only inside the child that CrashReport starts (and again in the fresh
// process that the crash starts, where installing the filter runs it).
TEST(CrashReportChild, CrashesWithTheSignalGiven) {
    // A plain run of the whole test program reaches this test too, and without the skip it would
    // crash there.
    const char* folder = std::getenv(kChildFolder);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of CrashReport";
    // The filter must be installed before the file "crashed" is written. If the fresh process got
    // past this line, it would overwrite the crashing process's id with its own and the parent's
    // comparison would fail.
    SetUnhandledExceptionFilter(&WriteReport);
    WriteWhole(std::filesystem::path(folder) / "crashed", std::to_string(::getpid()));
    ::raise(std::atoi(std::getenv("ORVALEN_TEST_CRASH_SIGNAL")));
    // Reached only if raise returns; the parent expects this file to be absent.
    WriteWhole(std::filesystem::path(folder) / "survived", "yes");
}

TEST(CrashReport, TheSignalEndsTheProcessAfterAFreshProcessWroteTheReport) {
    const CrashCase cases[] = {{SIGILL, "C000001D"}, {SIGABRT, "40000015"}};
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.signal);
        ScratchFolder folder;
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv(kChildFolder, folder.Path().c_str(), 1);
            ::setenv("ORVALEN_TEST_CRASH_SIGNAL", std::to_string(c.signal).c_str(), 1);
            // The variables are set after the fork, so the parent's environment stays unchanged.
            // If exec fails, _exit ends the copy at once instead of letting it run on through the
            // parent's tests, and the status 127 then fails the WIFSIGNALED check.
            const std::string program = platform::WideToUtf8(platform::ProgramFilePath());
            ::execl(program.c_str(), program.c_str(), "--gtest_filter=CrashReportChild.*", nullptr);
            ::_exit(127);
        }
        int status = 0;
        // The files are read only once the child has ended, so the report has to be complete by
        // then.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "survived"));

        const std::string crashed = ReadWhole(folder.Path() / "crashed");
        const std::string reporter = ReadWhole(folder.Path() / "reporter");
        // A missing id would differ from a present one and let the comparison below pass, so both
        // are checked for content first.
        EXPECT_FALSE(crashed.empty());
        EXPECT_FALSE(reporter.empty());
        EXPECT_NE(crashed, reporter);  // the filter ran in a fresh process
        EXPECT_EQ(ReadWhole(folder.Path() / "code"), c.code);
        const std::string report = ReadWhole(folder.Path() / "crash.dmp");
        EXPECT_NE(report.find("Signal: " + std::to_string(c.signal) + "\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Back trace:\n"), std::string::npos) << report;
    }
}

TEST(CrashReport, WithoutACrashTheReportNamesTheProcess) {
    ScratchFolder folder;
    HANDLE file = CreateFileW((folder / "now.dmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MiniDumpWriteDump(nullptr, 42, file, MiniDumpNormal, nullptr, nullptr, nullptr));
    CloseHandle(file);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // report begins with the text. The 42 is the number passed in, not a real process looked up.
    EXPECT_EQ(ReadWhole(folder.Path() / "now.dmp").rfind("Process: 42\nBack trace:\n", 0), 0u);
    EXPECT_FALSE(MiniDumpWriteDump(nullptr, 42, INVALID_HANDLE_VALUE, MiniDumpNormal, nullptr, nullptr, nullptr));
}

TEST(InvalidParameterHandler, TheInstalledHandlerTurnsARefusedArgumentIntoAnException) {
    auto thrower = [](const wchar_t*, const wchar_t*, const wchar_t*, unsigned, std::uintptr_t) {
        throw std::invalid_argument("");
    };
    // The handler is shared state that outlasts this test, so the old one is kept. The last check
    // also puts it back and must stay even if its comparison is dropped.
    const _invalid_parameter_handler previous = _set_invalid_parameter_handler(thrower);
    EXPECT_EQ(_get_invalid_parameter_handler(), thrower);
    EXPECT_THROW(_invalid_parameter(nullptr, nullptr, nullptr, 0, 0), std::invalid_argument);
    EXPECT_EQ(_set_invalid_parameter_handler(previous), thrower);
}

}  // namespace platform_crash_report_test
