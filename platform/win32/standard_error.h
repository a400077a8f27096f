// Standard error as the program uses it: a place for lines that a person may
// read, never one the program waits for. Where it goes (a closed descriptor,
// a pipe nobody reads or whose reader has gone, a stopped terminal, a full
// disk) decides nothing: every line of the program and the layer is handed
// on (to one writer thread, or once descriptor 2 is taken over to the
// keeper, a process of the program's own), and the caller goes on at once.
//
// Descriptors 0, 1 and 2 are made open (on /dev/null) where the process was
// started without them, before any static object of the program is made:
// else the first descriptor the program opens would take the number of
// standard output or error, and a line meant for them would go into a file,
// a socket or a pipe of the program's own.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/win32/build_slowdown.h"

namespace platform {

// Hands text (a line with its line break) to standard error's writer
// thread or keeper and returns at once; any thread. Once descriptor 2 is
// taken over, it goes behind what was written there before. Text that would
// make the backlog exceed kStandardErrorBacklog bytes is dropped.
void WriteStandardError(std::string text);

// Waits up to limit for the lines handed over so far to be written (or to
// fail); whether they were. Where the keeper has them and standard error
// takes nothing, it does not wait: the keeper writes them in its time.
bool FlushStandardError(std::chrono::milliseconds limit);

// The session ends: from now on no write to descriptor 2 waits for standard
// error. What was written before still goes out; of what comes after, the
// lines the keeper has no room for are dropped. Nothing where descriptor 2
// is not taken over.
void StopWaitingForStandardError();

// Makes 0, 1 and 2 open where they are not (the process's start does it
// already; a program calls it again only to say that it relies on it).
void HoldStandardDescriptors();

// Makes descriptor 2 a pipe, read by the keeper: a process of the
// program's own that writes what it brings, a whole line at a time, to the
// standard error the process was given (a sanitizer's report goes there
// directly). The program's lines go the same way, in one order with what
// the libraries write there. A write to descriptor 2 waits for the keeper
// alone, which reads from the pipe only as fast as standard error takes
// bytes, however slowly: a library's write waits as it would for standard
// error itself, and every line arrives whole and in its order. Once
// standard error has taken nothing for kStandardErrorStall, or once the
// session ends (StopWaitingForStandardError), what comes through the pipe
// is dropped rather than waited for beyond what the keeper holds. The
// keeper outlives the program: what was written before its end, however it
// ends, still goes out, and so do the lines of the processes it started that
// write to descriptor 2 after it (the keeper ends once nobody can write to
// the pipe, and what was written is out or standard error takes nothing).
// At the process's exit what was written so far gets kLastLinesWait to go
// out first. A child made by fork has the given standard error at 2. Once
// per process; whether descriptor 2 is taken over (no pipe or process to
// spare: it stays as given).
bool TakeOverStandardError();

// The standard error the process was given: descriptor 2, or where it went
// when TakeOverStandardError took 2 over (close-on-exec). A process the
// program starts itself gets it as its descriptor 2, not the pipe.
int GivenStandardError();

// For a fatal signal's handler (async-signal-safe): descriptor 2 is the
// given standard error again, so that the crash's report and a process
// started for it write there, and the lines taken before get kLastLinesWait
// to go out.
void GiveBackStandardErrorAtCrash();

// Bytes of lines that may wait for standard error: some pages of text.
constexpr std::size_t kStandardErrorBacklog = 64 * 1024;

// How long standard error may take no byte of the lines that wait for it
// before it counts as taking nothing (a full pipe nobody reads, a stopped
// terminal) and what a library writes to descriptor 2 is dropped rather
// than waited for: longer than a reader that is there takes to come round
// on a busy machine, or between two pages it takes at its pace.
constexpr std::chrono::milliseconds kStandardErrorStall{500 * kBuildSlowdown};

// How long the process's end waits for the lines queued (an exit, a crash,
// a fatal message): a moment, for standard error may never take them.
constexpr std::chrono::milliseconds kLastLinesWait{250};

}  // namespace platform
