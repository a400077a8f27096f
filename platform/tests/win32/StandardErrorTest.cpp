// Standard error a full pipe nobody reads (a pager, a terminal stopped with
// Ctrl+S): a line handed to it never waits, what exceeds the backlog is
// dropped, and once the pipe is read again the lines taken come whole and in
// their order.
#include "platform/win32/standard_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform_standard_error_test {
namespace {

// A pipe filled to its last byte, its write end blocking again.
bool MakeFullPipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(ends[1], block, sizeof block) > 0 || ::write(ends[1], block, 1) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    return true;
}

}  // namespace

TEST(StandardError, AFullPipeHoldsNoWriterAndTakesTheLinesItCouldKeepInTheirOrder) {
    ASSERT_TRUE(platform::FlushStandardError(std::chrono::seconds(10))) << "lines of earlier tests still wait";
    int ends[2] = {-1, -1};
    ASSERT_TRUE(MakeFullPipe(ends));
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
