// The resident memory of the running process, as the benchmarks that run a
// reader in a process of its own report it.
#pragma once

#include <cstdint>

namespace bench {

// A size field of /proc/self/status ("VmRSS", "VmHWM", "RssFile", ...) in bytes; 0 when absent.
std::uint64_t StatusBytes(const char* field);

// Sets the peak resident memory (VmHWM) back to what is resident now, so
// that a later peak belongs to what ran after. False where the kernel
// cannot.
bool ResetPeakResidentMemory();

}  // namespace bench
