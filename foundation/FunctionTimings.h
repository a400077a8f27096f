// The call profiler's timing table and its dump to the log. Each entry counts
// the calls of one function with their total, shortest and longest time in
// performance-counter ticks. Nothing in the program fills the table yet, so the
// dump at exit writes no line.
#pragma once

#include <span>

#include "platform/win32/windows.h"

struct FunctionTiming {
    const char* name;  // null where the entry names no function
    INT64 total;       // ticks
    INT64 shortest;    // ticks
    INT64 longest;     // ticks
    INT64 calls;       // at least 1 in every named entry
};

// Writes the program's timing table to the log, one line in CAT_PROFILER per
// named entry. Called at the application's exit.
void DumpFunctionTimings();

// Puts entries (kept by the caller) in the place of the program's table, for
// tests of the program's exit; returns the table it replaced.
std::span<const FunctionTiming> SetProgramTimings(std::span<const FunctionTiming> entries);

// The same for the given entries, with ticks counted at frequency per second.
void DumpFunctionTimings(std::span<const FunctionTiming> entries, INT64 frequency);
