// Standard error a full pipe nobody reads (a pager, a terminal stopped with
// Ctrl+S): a line handed to it never waits, what exceeds the backlog is
// dropped, and once the pipe is read again the lines taken come whole and in
// their order. Once the program took descriptor 2 over, the same holds for
// what the libraries write there themselves; read slowly, standard error
// holds their writes no longer than it would itself and loses none of their
// lines; and what is said as the process exits or dies, or by a process it
// started (however) after it ended, still reaches the standard error the
// process was given.
#include "platform/win32/standard_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/win32/build_slowdown.h"
#include "platform/win32/crash_report.h"
#include "platform/win32/process.h"
#include "tests/support/FullPipe.h"
#include "tests/support/PacedReader.h"
#include "tests/support/TestProcess.h"

extern char** environ;

namespace platform_standard_error_test {
namespace {

// The case a process of the tests below runs, by name.
constexpr const char* kCaseVariable = "ORVALEN_TEST_STANDARD_ERROR_CASE";
// What the cases say, numbered from 0, in lines that show whether they came
// whole.
constexpr int kSaidLines = 200;
std::string SaidLine(int n) { return "said by a library, line " + std::to_string(n) + " of the last ones\n"; }
constexpr char kStartedProcessLine[] = "said by a process the program started, after the program ended\n";
constexpr char kForkedProcessLine[] = "said by a process started with fork and exec, after the program ended\n";
constexpr char kCrashReporterLine[] = "said by the crash's report\n";
// A shell line that says text on standard error half a second later, in
// the background: the shell that runs it ends at once.
std::string SaidLaterInTheBackground(const std::string& text) {
    return "(sleep 0.5; printf '" + text + "' >&2) &";
}
std::string StartedByLine(const std::string& how) {
    return "said by a process started by " + how + ", after the program ended\n";
}
// A library's burst from a thread of its own, line by line straight to
// descriptor 2, while the program says lines of its own; each numbered from
// 0, as many as fill a pipe many times over.
constexpr int kBurstLines = 20'000;
constexpr int kProgramLines = 500;
std::string BurstLine(int n) { return "said by a library's thread, line " + std::to_string(n) + " of the burst\n"; }
// Where some are long, every 25th is longer than a pipe writes in one piece.
std::string ProgramLine(int n, bool someLong = false) {
    const std::string line = "said by the program, line " + std::to_string(n) + " of its own";
    return (someLong && n % 25 == 24 ? line + std::string(PIPE_BUF, '.') : line) + "\n";
}
constexpr char kProgramLinesAmongTheBurst[] = "burst, the program's lines among it, some long, then the wait for it";
// A library's thread floods descriptor 2 with numbered lines, many times
// what the pipes on the way hold, while another writes a numbered line every
// 50 ms and at the end says how long its longest write waited; the process
// ends the moment the flood is written.
constexpr char kFloodAndTicks[] = "a flood, and a line every 50 ms";
constexpr int kFloodLines = 4'000;
std::string FloodLine(int n) { return "flooded by a library's thread, line " + std::to_string(n) + "\n"; }
std::string TickLine(int n) { return "ticked by another library's thread, line " + std::to_string(n) + "\n"; }
constexpr char kLongestTickPrefix[] = "the ticking thread's longest write took ";
constexpr std::chrono::milliseconds kTickPeriod{50};

// Long enough for a process of the sanitizer build on a loaded machine; a
// process that waits for its standard error waits for good.
constexpr std::chrono::seconds kProcessLimit{30 * platform::kBuildSlowdown};

// When the test reads the standard error of a case's process, a pipe full
// from the start: after the process ended, once it said its last lines (a
// file it makes then), all along, or all along but slowly (a terminal far
// behind); or standard error is a file, read once the process ended; or a
// pipe of one page read all along at a reader's pace: a page every 200 ms
// (a busy terminal), 256 bytes every 16 ms (a remote session).
enum class Reading { AfterTheEnd, OnceSaid, AllAlong, Slowly, AFile, APageEvery200Ms, QuarterKiBEvery16Ms };

std::optional<test::ReadingPace> PaceOf(Reading reading) {
    if (reading == Reading::APageEvery200Ms)
        return test::kAPageEvery200Ms;
    if (reading == Reading::QuarterKiBEvery16Ms)
        return test::kQuarterKiBEvery16Ms;
    return std::nullopt;
}
constexpr const char* kSaidVariable = "ORVALEN_TEST_STANDARD_ERROR_SAID";

// How a process of a case ended (nothing: it hung, and was killed) and what
// came out of its standard error, read until every writer let go of it.
struct Outcome {
    std::optional<int> status;
    std::string said;
};

bool Running(pid_t process) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

Outcome RunCase(const std::string& name, Reading reading) {
    Outcome outcome;
    char folder[] = "/tmp/orvalen-standard-error-XXXXXX";
    int ends[2] = {-1, -1};
    if (::mkdtemp(folder) == nullptr || !test::MakeFullPipe(ends))
        return outcome;
    const std::string said = std::string(folder) + "/said";
    const std::string written = std::string(folder) + "/written";
    const std::optional<test::ReadingPace> pace = PaceOf(reading);
    if (pace) {
        ::close(ends[0]);
        ::close(ends[1]);
        if (!test::MakeOnePagePipe(ends))
            return outcome;
    }
    if (reading == Reading::AFile) {
        ::close(ends[1]);
        ends[1] = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    const pid_t process = test::StartTestProcess(
        "StandardErrorTakenOverProcess.Run",
        {std::string(kCaseVariable) + "=" + name, std::string(kSaidVariable) + "=" + said}, {}, ends[1]);
    ::close(ends[1]);
    const auto readAll = [&] {
        if (pace) {
            outcome.said = test::ReadAtPace(ends[0], *pace);
            return;
        }
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
            outcome.said.append(buffer, static_cast<std::size_t>(got));
            if (reading == Reading::Slowly)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    if (reading == Reading::AFile) {
        ::close(ends[0]);
        ends[0] = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    }
    std::thread reader;
    if (process > 0 && reading != Reading::AfterTheEnd && reading != Reading::AFile)
        reader = std::thread([&] {
            while (reading == Reading::OnceSaid && ::access(said.c_str(), F_OK) != 0 && Running(process))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            readAll();
        });
    if (process > 0)
        outcome.status = test::AwaitExit(process, kProcessLimit);
    if (reader.joinable())
        reader.join();
    else if (process > 0)
        readAll();
    ::close(ends[0]);
    ::unlink(said.c_str());
    ::unlink(written.c_str());
    ::rmdir(folder);
    return outcome;
}

bool EndedOfItself(const Outcome& outcome) {
    return outcome.status && WIFEXITED(*outcome.status) && WEXITSTATUS(*outcome.status) == 0;
}

// What a process said into a pipe full from the start, without the bytes
// that filled it.
std::string WithoutTheFullPipesBytes(const std::string& said) {
    const std::size_t first = said.find_first_not_of('\0');
    return first == std::string::npos ? std::string() : said.substr(first);
}

// The crash's report, in the process started afresh for it.
LONG SayTheReport(EXCEPTION_POINTERS*) {
    platform::WriteStandardError(kCrashReporterLine);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The sanitizers' runtime, in the test build: whether it is there.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* descriptor);

}  // namespace

// The cases of the tests below, each in a process of its own whose standard
// error is a pipe of the test's; descriptor 2 is taken over first.
TEST(StandardErrorTakenOverProcess, Run) {
    const char* name = std::getenv(kCaseVariable);
    if (name == nullptr)
        GTEST_SKIP() << "runs only as a process of StandardErrorTakenOver's tests";
    const std::string what = name;
    // First: the process started afresh for the crash's report ends in here.
    if (what == "crash" || what == "burst, then a crash")
        SetUnhandledExceptionFilter(SayTheReport);
    ASSERT_TRUE(platform::TakeOverStandardError());
    if (what == "flood") {
        // A library's thread, as fontconfig or GLib write: directly and with
        // the C library's stream, many times what any pipe holds.
        std::thread library([] {
            const std::string block(4096, 'x');
            for (int n = 0; n < 256; ++n) {
                (void)!::write(STDERR_FILENO, block.data(), block.size());
                std::fprintf(stderr, "a library's complaint %d\n", n);
            }
        });
        library.join();
        platform::WriteStandardError("the program's own line\n");
    } else if (what == "last lines") {
        // Standard error takes them only once they are said, then the
        // process exits at once.
        for (int n = 0; n < kSaidLines; ++n)
            (void)!::write(STDERR_FILENO, SaidLine(n).data(), SaidLine(n).size());
        ::close(::open(std::getenv(kSaidVariable), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        std::exit(0);
    } else if (what == "started process") {
        const HANDLE started = platform::StartProcess(
            "/bin/sh", {"sh", "-c", std::string("sleep 0.5; printf '") + kStartedProcessLine + "' >&2"}, "");
        ASSERT_NE(started, nullptr);
        CloseHandle(started);
    } else if (what.rfind("burst", 0) == 0) {
        // The library writes as fast as it can; the process ends the moment
        // its last line is written, or once standard error took them all.
        // The program says its lines at once, or spread over the burst.
        std::atomic<int> written{0};
        std::thread library([&] {
            for (int n = 0; n < kBurstLines; ++n, ++written)
                (void)!::write(STDERR_FILENO, BurstLine(n).data(), BurstLine(n).size());
        });
        const bool among = what == kProgramLinesAmongTheBurst;
        for (int n = 0; n < kProgramLines; ++n) {
            while (among && written < n * (kBurstLines / kProgramLines))
                std::this_thread::yield();
            platform::WriteStandardError(ProgramLine(n, among));
        }
        library.join();
        if (what == "burst, then a crash")
            ::raise(SIGABRT);
        if (what.ends_with("then the wait for it"))
            ASSERT_TRUE(platform::FlushStandardError(kProcessLimit));
        std::exit(0);
    } else if (what == "process started by system()") {
        ASSERT_EQ(std::system(SaidLaterInTheBackground(StartedByLine("system()")).c_str()), 0);
    } else if (what == "process started by popen()") {
        FILE* started = ::popen(SaidLaterInTheBackground(StartedByLine("popen()")).c_str(), "r");
        ASSERT_NE(started, nullptr);
        ::pclose(started);
    } else if (what == "process started by posix_spawn()") {
        const std::string line = "sleep 0.5; printf '" + StartedByLine("posix_spawn()") + "' >&2";
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
        pid_t started = 0;
        ASSERT_EQ(::posix_spawn(&started, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    } else if (what == kFloodAndTicks) {
        std::atomic<bool> flooding{true};
        std::thread library([&] {
            for (int n = 0; n < kFloodLines; ++n)
                (void)!::write(STDERR_FILENO, FloodLine(n).data(), FloodLine(n).size());
            flooding = false;
        });
        std::thread ticking([&] {
            std::chrono::steady_clock::duration longest{};
            for (int n = 0; flooding; ++n) {
                const auto before = std::chrono::steady_clock::now();
                (void)!::write(STDERR_FILENO, TickLine(n).data(), TickLine(n).size());
                longest = std::max(longest, std::chrono::steady_clock::now() - before);
                std::this_thread::sleep_for(kTickPeriod);
            }
            const std::string said =
                kLongestTickPrefix +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()) + " ms\n";
            (void)!::write(STDERR_FILENO, said.data(), said.size());
        });
        library.join();
        ticking.join();
        std::exit(0);
    } else if (what == "process started with fork and exec") {
        const pid_t started = ::fork();
        if (started == 0) {
            ::execl("/bin/sh", "sh", "-c", (std::string("sleep 0.5; printf '") + kForkedProcessLine + "' >&2").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(started, 0);
    } else if (what == "crash") {
        ::raise(SIGABRT);
    } else if (what == "sanitizer report") {
        // Read after its delete, which the address sanitizer reports as the
        // process dies.
        int* volatile freed = new int[4];
        delete[] freed;
        std::printf("%d\n", freed[1]);
    }
}

// Standard error a full pipe: a library's own writes to descriptor 2 and
// the program's lines return at once, and the process ends of itself; read,
// the lines said as the process exits come whole and in their order.
TEST(StandardErrorTakenOver, ALibrarysOwnWritesNeverWaitAndTheLastLinesComeOut) {
    const Outcome flood = RunCase("flood", Reading::AfterTheEnd);
    EXPECT_TRUE(EndedOfItself(flood)) << "a write to a full standard error held the process";

    const Outcome last = RunCase("last lines", Reading::OnceSaid);
    EXPECT_TRUE(EndedOfItself(last));
    std::string expected;
    for (int n = 0; n < kSaidLines; ++n)
        expected += SaidLine(n);
    EXPECT_NE(last.said.find(expected), std::string::npos) << last.said;
}

// What is said as the process dies, or by a process it started once it has
// ended, reaches the standard error the process was given: the program's
// own ways of starting one hand it that, and a process a library starts
// (system(), popen(), posix_spawn() with descriptor 2 as it is) writes into
// the pipe that the keeper still reads.
TEST(StandardErrorTakenOver, WhatIsSaidAtACrashOrAfterTheEndReachesTheGivenStandardError) {
    struct Case {
        const char* name;
        std::string said;
        bool sanitizerOnly;
    };
    const Case cases[] = {
        {"started process", kStartedProcessLine, false},
        {"process started with fork and exec", kForkedProcessLine, false},
        {"process started by system()", StartedByLine("system()"), false},
        {"process started by popen()", StartedByLine("popen()"), false},
        {"process started by posix_spawn()", StartedByLine("posix_spawn()"), false},
        {"crash", kCrashReporterLine, false},
        {"sanitizer report", "ERROR: AddressSanitizer: heap-use-after-free", true},
    };
    // Each case in a process of its own, all at once.
    std::vector<std::future<Outcome>> running;
    for (const Case& c : cases)
        if (!c.sanitizerOnly || __sanitizer_set_report_fd != nullptr)
            running.push_back(std::async(std::launch::async, [&c] { return RunCase(c.name, Reading::AllAlong); }));
    std::size_t next = 0;
    for (const Case& c : cases) {
        if (c.sanitizerOnly && __sanitizer_set_report_fd == nullptr)
            continue;
        SCOPED_TRACE(c.name);
        const Outcome outcome = running[next++].get();
        EXPECT_TRUE(outcome.status.has_value()) << "the process hung";
        EXPECT_NE(outcome.said.find(c.said), std::string::npos) << WithoutTheFullPipesBytes(outcome.said);
    }
}

// The lines said, split at their ends; the bytes a pipe full from the start
// held before them left out.
std::vector<std::string> LinesOf(const std::string& said) {
    const std::string text = WithoutTheFullPipesBytes(said);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end + 1 - start));
    return lines;
}

// Standard error a file or a pipe that is read: a library's burst from a
// thread of its own and the program's lines meanwhile arrive, every one
// whole, each source's in its order, the burst's last line too, though the
// process ends (an exit, a crash) the moment it is written. Where the pipe
// is read slowly, the burst waits for it rather than lose a line, and a line
// of the program's that the pipe cannot take (too long, or the pipe full)
// comes after the program's lines before it all the same.
TEST(StandardErrorTakenOver, ALibrarysBurstReachesAFileOrAReadPipeWholeAndInOrderUpToTheEnd) {
    struct Case {
        std::string name;
        Reading reading;
        bool crash;
    };
    const Case cases[] = {
        {"burst, then the exit", Reading::AFile, false},
        {"burst, then the exit", Reading::AllAlong, false},
        {"burst, then a crash", Reading::AFile, true},
        {"burst, then a crash", Reading::AllAlong, true},
        {"burst, then the wait for it", Reading::Slowly, false},
        {kProgramLinesAmongTheBurst, Reading::Slowly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.reading == Reading::AFile ? ", into a file" : ", into a read pipe") +
                     (c.reading == Reading::Slowly ? ", read slowly" : ""));
        const Outcome outcome = RunCase(c.name, c.reading);
        ASSERT_TRUE(outcome.status.has_value()) << "the process hung";
        if (c.crash)
            EXPECT_TRUE(WIFSIGNALED(*outcome.status) && WTERMSIG(*outcome.status) == SIGABRT) << *outcome.status;
        else
            EXPECT_TRUE(EndedOfItself(outcome));
        int burst = 0;
        int program = 0;
        std::vector<std::string> strays;
        for (const std::string& line : LinesOf(outcome.said)) {
            if (burst < kBurstLines && line == BurstLine(burst))
                ++burst;
            else if (program < kProgramLines && line == ProgramLine(program, c.name == kProgramLinesAmongTheBurst))
                ++program;
            else if (line.find("said by") != std::string::npos && line != kCrashReporterLine && strays.size() < 5)
                strays.push_back(line);
        }
        EXPECT_EQ(burst, kBurstLines) << "the burst's lines came in their order up to this one";
        EXPECT_EQ(program, kProgramLines) << "the program's lines came in their order up to this one";
        EXPECT_TRUE(strays.empty()) << "lost, cut, glued or out of order, the first: " << strays.front();
        if (c.crash)
            EXPECT_NE(outcome.said.find(kCrashReporterLine), std::string::npos);
    }
}

// Standard error a pipe read all along, but slowly: a page every 200 ms (a
// busy terminal), 256 bytes every 16 ms (a remote session). While a
// library's thread floods descriptor 2, the writes of another that writes a
// line every 50 ms wait no longer than such a reader makes them (a page it
// takes at a time, and the flood's turns at it), never for what the takeover
// holds, and no longer than about the stall's time; and every line of both
// arrives, whole and in its order, also those still on their way when the
// process ended.
TEST(StandardErrorTakenOver, AFloodReadSlowlyHoldsNoWriteLongerAndLosesNoLine) {
    const Reading readers[] = {Reading::APageEvery200Ms, Reading::QuarterKiBEvery16Ms};
    std::vector<std::future<Outcome>> running;
    for (const Reading reading : readers)
        running.push_back(std::async(std::launch::async, [reading] { return RunCase(kFloodAndTicks, reading); }));
    for (std::size_t row = 0; row < running.size(); ++row) {
        SCOPED_TRACE(readers[row] == Reading::APageEvery200Ms ? "a page every 200 ms" : "256 bytes every 16 ms");
        const Outcome outcome = running[row].get();
        ASSERT_TRUE(outcome.status.has_value()) << "the process hung";
        EXPECT_TRUE(EndedOfItself(outcome));
        int flood = 0;
        int ticks = 0;
        std::optional<long> longest;
        std::vector<std::string> strays;
        for (const std::string& line : LinesOf(outcome.said)) {
            if (flood < kFloodLines && line == FloodLine(flood))
                ++flood;
            else if (line == TickLine(ticks))
                ++ticks;
            else if (line.rfind(kLongestTickPrefix, 0) == 0)
                longest = std::stol(line.substr(std::strlen(kLongestTickPrefix)));
            else if ((line.find("flooded by") != std::string::npos || line.find("ticked by") != std::string::npos) &&
                     strays.size() < 5)
                strays.push_back(line);
        }
        EXPECT_EQ(flood, kFloodLines) << "the flood's lines came in their order up to this one";
        EXPECT_GT(ticks, 0);
        EXPECT_TRUE(strays.empty()) << "lost, cut, glued or out of order, the first: " << strays.front();
        EXPECT_TRUE(longest.has_value()) << "the ticking thread's last line was lost";
        if (longest)
            EXPECT_LE(std::chrono::milliseconds(*longest),
                      platform::kStandardErrorStall + test::kFloodsTurnsAtThePages)
                << "a write to descriptor 2 waited " << *longest << " ms";
    }
}

TEST(StandardError, AFullPipeHoldsNoWriterAndTakesTheLinesItCouldKeepInTheirOrder) {
    ASSERT_TRUE(platform::FlushStandardError(std::chrono::seconds(10))) << "lines of earlier tests still wait";
    int ends[2] = {-1, -1};
    ASSERT_TRUE(test::MakeFullPipe(ends));
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);

    // Twice the backlog in numbered lines of 64 bytes: every call returns,
    // though nothing can be written.
    constexpr std::size_t kLineBytes = 64;
    const std::size_t handed = 2 * platform::kStandardErrorBacklog / kLineBytes;
    for (std::size_t n = 0; n < handed; ++n) {
        std::string line = std::to_string(n);
        line.resize(kLineBytes - 1, '.');
        platform::WriteStandardError(line + "\n");
    }
    EXPECT_FALSE(platform::FlushStandardError(std::chrono::milliseconds(50))) << "the pipe took nothing yet";

    // The pipe is read again; then standard error is what it was, and the
    // reader sees the pipe's end.
    std::string read;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<std::size_t>(got));
    });
    EXPECT_TRUE(platform::FlushStandardError(std::chrono::seconds(10)));
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    reader.join();
    ::close(ends[0]);

    const std::size_t first = read.find_first_not_of('\0');
    ASSERT_NE(first, std::string::npos) << "no line came";
    const std::string lines = read.substr(first);
    ASSERT_EQ(lines.size() % kLineBytes, 0u) << "a line came cut";
    const std::size_t taken = lines.size() / kLineBytes;
    EXPECT_LT(taken, handed) << "the lines beyond the backlog were dropped";
    EXPECT_GE(taken * kLineBytes, platform::kStandardErrorBacklog - kLineBytes) << "the backlog was kept";
    for (std::size_t n = 0; n < taken; ++n)
        ASSERT_EQ(lines.substr(n * kLineBytes, std::to_string(n).size() + 1), std::to_string(n) + ".")
            << "line " << n;
}

}  // namespace platform_standard_error_test
