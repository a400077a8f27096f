// The resident memory of the running process, as the benchmarks that run a
// reader in a process of its own report it, and the running of such a
// process.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace bench {

// A size field of /proc/self/status ("VmRSS", "VmHWM", "RssFile", ...) in bytes; 0 when absent.
std::uint64_t StatusBytes(const char* field);

// The process's CPU time so far (every thread, user and system) and its
// page faults (a minor one is a page touched for the first time).
struct ProcessUsage {
    double cpuSeconds = 0;
    long pageFaults = 0;
};
ProcessUsage UsageNow();

// The calling thread's CPU time so far in seconds (user and system): what a
// step on one thread cost, less swayed by what else the machine runs.
double ThreadCpuSeconds();

// Sets the peak resident memory (VmHWM) back to what is resident now, so
// that a later peak belongs to what ran after. False where the kernel
// cannot.
bool ResetPeakResidentMemory();

// Runs a program that measures in a process of its own (a shell command
// line) and reads the "name value" lines it prints; empty when it failed.
std::map<std::string, double> RunAndReadValues(const std::string& command);

}  // namespace bench
