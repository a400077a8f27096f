// A pipe as a reader that never reads leaves it (a pager, a terminal stopped
// with Ctrl+S): full up to its last byte, its write end blocking again, so
// that the next write to it waits.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace test {

// ends: read end, write end (both close-on-exec); false when no pipe was made.
inline bool MakeFullPipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(ends[1], block, sizeof block) > 0 || ::write(ends[1], block, 1) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    return true;
}

}  // namespace test
