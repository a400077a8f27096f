// The keeper of standard error: a process of the program's own, made by fork
// when descriptor 2 is taken over, that reads descriptor 2's pipe and writes
// what it brings to the standard error the process was given. Being a
// process, it outlives the program: what was written to descriptor 2 before
// the program ended (by an exit, a signal, a crash, SIGKILL) and what the
// processes the program started write there afterwards still go out, as
// they would had descriptor 2 been left as given.
//
// The program's own lines that the pipe cannot take whole (it is full, or a
// line is longer than a pipe keeps in one piece) come by a second pipe, the
// side channel, each with its place: the count of the pipe's bytes it goes
// behind. Counters in memory that both processes share tell the program how
// far the keeper has come.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// In a mapping the program and its keeper share. Byte counts run from the
// takeover on.
struct StandardErrorKeeperCounters {
    // Odd while the keeper reads the pipe: pipeRead and the bytes left in
    // the pipe are told together only while it is even and unchanged.
    std::atomic<std::uint64_t> readSequence{0};
    // Bytes the keeper read from the pipe.
    std::atomic<std::uint64_t> pipeRead{0};
    // Of the pipe's bytes, and of the side channel's, those written to
    // standard error, failed there or dropped, all of them up to the count.
    std::atomic<std::uint64_t> pipeSettled{0};
    std::atomic<std::uint64_t> sideSettled{0};
    // Whether standard error has taken nothing of the lines waiting for it
    // for the stall's time: then nobody waits for them.
    std::atomic<bool> takesNothing{false};
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the counters are shared by two processes");

// A message of the side channel: 8 bytes of place (little-endian), 4 bytes of
// length, then the line.
constexpr std::size_t kSideHeaderBytes = 12;
// The length that says the session ends (no line follows): from then on the
// keeper never leaves a write to descriptor 2 waiting.
constexpr std::uint32_t kSessionEndsLength = 0xFFFF'FFFFu;

// Writes the header of a side message into header.
void PutSideHeader(unsigned char (&header)[kSideHeaderBytes], std::uint64_t place, std::uint32_t length);

// The bytes of memory the keeper works in, mapped before the fork.
std::size_t StandardErrorKeeperMemoryBytes();

// The keeper's life, in the process just made by fork: pipe is descriptor
// 2's read end, side the side channel's, and standard error (the one the
// program was given) is its own descriptor 2. Ends the process once neither
// the program nor any process it started can write to the pipe, and what
// they wrote is out (or standard error takes nothing). Calls no allocator
// and takes no lock that another thread of the program may have held.
[[noreturn]] void RunStandardErrorKeeper(int pipe, int side, StandardErrorKeeperCounters& counters, void* memory);

}  // namespace platform
