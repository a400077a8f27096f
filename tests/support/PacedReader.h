// A reader of another process's standard error that keeps reading, but
// slowly: a busy terminal, a remote session. Its pipe is as small as a pipe
// gets, so that what the process writes fills it at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace test {

// So many bytes at a time, then a pause.
struct ReadingPace {
    std::size_t bytes;
    std::chrono::milliseconds pause;
};

// A page every 200 ms: a busy terminal.
constexpr ReadingPace kAPageEvery200Ms{4096, std::chrono::milliseconds(200)};
// 256 bytes every 16 ms: a remote session; a page only every 256 ms.
constexpr ReadingPace kQuarterKiBEvery16Ms{256, std::chrono::milliseconds(16)};

// How much longer than the stall of standard error a write to descriptor 2
// may wait while a library's thread floods it and such a reader takes it: a
// page the reader frees may go to the flood first, a few times over on a
// loaded machine, as with the pipe itself.
constexpr std::chrono::milliseconds kFloodsTurnsAtThePages{1000};

// ends: read end, write end (both close-on-exec) of a pipe that holds one
// page; false when none was made.
inline bool MakeOnePagePipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    return true;
}

// What the descriptor brings until its end, read at the pace.
inline std::string ReadAtPace(int descriptor, ReadingPace pace) {
    std::string read;
    char buffer[4096];
    for (ssize_t got; (got = ::read(descriptor, buffer, std::min(pace.bytes, sizeof buffer))) > 0;) {
        read.append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(pace.pause);
    }
    return read;
}

}  // namespace test
