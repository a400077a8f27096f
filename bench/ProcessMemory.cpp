/*
 * Takes readings of the calling process from Linux's /proc and the C library, and collects figures
 * printed by a child process; no state is kept between calls.
 */
#include "bench/ProcessMemory.h"

#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <fstream>

namespace bench {

std::uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    // The number parse skips the blanks after the colon and stops at the unit: "VmRSS:  2048 kB"
    // gives 2048 * 1024 = 2097152.
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoull(line.substr(prefix.size())) * 1024;  // given in kB
    return 0;
}

ProcessUsage UsageNow() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The microsecond sum may pass a million without a carry: 1.6 s user and 0.7 s system give 1 +
    // 1.3 = 2.3.
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec),
            usage.ru_minflt + usage.ru_majflt};
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool ResetPeakResidentMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";  // 5: reset the peak resident set size
    // The write is buffered until here, so a refusal by the kernel shows in the stream's state
    // only after the flush.
    refs.flush();
    return static_cast<bool>(refs);
}

std::map<std::string, double> RunAndReadValues(const std::string& command) {
    std::map<std::string, double> values;
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr)
        return values;
    char name[64];
    double value = 0;
    // Stops at the first text that is not a pair; a repeated name keeps its last value.
    while (std::fscanf(output, "%63s %lf", name, &value) == 2)
        values[name] = value;
    // Waits for the command to end; a nonzero status drops even the values already read.
    if (::pclose(output) != 0)
        values.clear();
    return values;
}

}  // namespace bench
