#include "import/reader/ReaderLimits.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/win32/build_slowdown.h"

namespace report_reader {
namespace {

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

}  // namespace

std::uint64_t PeakResidentBytes(const char* statusFile) {
    std::FILE* status = std::fopen(statusFile, "re");
    if (!status)
        return 0;
    unsigned long long kibibytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %llu kB", &kibibytes) == 1)
            break;
    std::fclose(status);
    return static_cast<std::uint64_t>(kibibytes) * 1024;
}

void LimitThisProcess(std::chrono::milliseconds processorTime) {
    // Gone with the import's process, whatever ends it, also when that came
    // before the request took effect. (Were it already gone before, the
    // reader's first record would meet a pipe without reader: SIGPIPE.)
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(processorTime) + kProcessorGrace;
    // SIGXCPU at the soft limit, SIGKILL a second later.
    SetLimit(RLIMIT_CPU, static_cast<rlim_t>(seconds.count()), static_cast<rlim_t>(seconds.count() + 1));
    SetLimit(RLIMIT_FSIZE, kFileBytes, kFileBytes);
    SetLimit(RLIMIT_CORE, 0, 0);
#if !defined(ORV_ADDRESS_SANITIZER)
    SetLimit(RLIMIT_AS, kAddressSpaceBytes, kAddressSpaceBytes);
#endif
}

}  // namespace report_reader
