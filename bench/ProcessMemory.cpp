#include "bench/ProcessMemory.h"

#include <fstream>
#include <string>

namespace bench {

std::uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoull(line.substr(prefix.size())) * 1024;  // given in kB
    return 0;
}

bool ResetPeakResidentMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";  // 5: reset the peak resident set size
    refs.flush();
    return static_cast<bool>(refs);
}

}  // namespace bench
