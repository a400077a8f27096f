// The program clock: the time in nanoseconds since 1970-01-01 UTC that time
// stamps and log lines use. It reads the precise system clock until the program
// plugs in its calibrated clock, and again after it unplugs it.
#pragma once

#include <cstdint>

namespace platform {

using ProgramClockSource = std::int64_t (*)();

// The program clock's current time in ns since 1970 UTC; any thread.
std::int64_t ProgramClockNs();

// Makes source the program clock; null returns to the precise system clock.
void SetProgramClockSource(ProgramClockSource source);

}  // namespace platform
