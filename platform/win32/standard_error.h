// Standard error as the program uses it: a place for lines that a person may
// read, never one the program waits for. Where it goes (a closed descriptor,
// a pipe nobody reads or whose reader has gone, a stopped terminal, a full
// disk) decides nothing: every line of the program and the layer is handed
// to one writer thread, and the caller goes on at once.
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
// thread and returns at once; any thread. Once descriptor 2 is taken over,
// it goes behind what was written there before. Text that would make the
// backlog exceed kStandardErrorBacklog bytes is dropped.
void WriteStandardError(std::string text);

// Waits up to limit for the lines handed over so far to be written (or to
// fail); whether they were.
bool FlushStandardError(std::chrono::milliseconds limit);

// Makes 0, 1 and 2 open where they are not (the process's start does it
// already; a program calls it again only to say that it relies on it).
void HoldStandardDescriptors();

// Makes descriptor 2 a pipe, read by a thread of the layer's into the
// writer's queue a whole line at a time, and the standard error the process
// was given the writer's goal; a sanitizer's report goes there directly.
// A write to descriptor 2 waits for that thread alone, which waits for room
// in the queue while standard error takes bytes, so that every line arrives
// whole and in its order; once a write of the writer's has taken nothing for
// kStandardErrorStall, what comes through the pipe is dropped instead of
// waited for. At the process's exit what was written so far gets
// kLastLinesWait. A child made by fork has the given standard error at 2.
// Once per process; whether descriptor 2 is taken over (no pipe or thread
// to spare: it stays as given).
bool TakeOverStandardError();

// The standard error the process was given: descriptor 2, or where it went
// when TakeOverStandardError took 2 over (close-on-exec). A process the
// program starts gets it as its descriptor 2, not the pipe, which would
// outlive its reader.
int GivenStandardError();

// For a fatal signal's handler (async-signal-safe): descriptor 2 is the
// given standard error again, so that the crash's report and a process
// started for it write there, and the lines taken before get kLastLinesWait
// to go out.
void GiveBackStandardErrorAtCrash();

// Bytes of lines that may wait for standard error: some pages of text.
constexpr std::size_t kStandardErrorBacklog = 64 * 1024;

// How long standard error may take no byte of a write before it counts as
// taking nothing (a full pipe nobody reads, a stopped terminal) and what a
// library writes to descriptor 2 is dropped rather than waited for: longer
// than a reader that is there takes to come round on a busy machine.
constexpr std::chrono::milliseconds kStandardErrorStall{250 * kBuildSlowdown};

// How long the process's end waits for the lines queued (an exit, a crash,
// a fatal message): a moment, for standard error may never take them.
constexpr std::chrono::milliseconds kLastLinesWait{250};

}  // namespace platform
