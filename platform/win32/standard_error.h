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

namespace platform {

// Hands text (a line with its line break) to standard error's writer
// thread and returns at once; any thread. Text that would make the backlog
// exceed kStandardErrorBacklog bytes is dropped.
void WriteStandardError(std::string text);

// Waits up to limit for the lines handed over so far to be written (or to
// fail); whether they were.
bool FlushStandardError(std::chrono::milliseconds limit);

// Makes 0, 1 and 2 open where they are not (the process's start does it
// already; a program calls it again only to say that it relies on it).
void HoldStandardDescriptors();

// Makes descriptor 2 a pipe whose writes return at once (a full pipe drops
// what is written), read by a thread of the layer's into the writer's
// queue, and the standard error the process was given the writer's goal;
// a sanitizer's report goes there directly. At the process's exit the
// lines queued get kLastLinesWait. Once per process; whether descriptor 2
// is taken over (no pipe or thread to spare: it stays as given).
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

// How long the process's end waits for the lines queued (an exit, a crash,
// a fatal message): a moment, for standard error may never take them.
constexpr std::chrono::milliseconds kLastLinesWait{250};

}  // namespace platform
