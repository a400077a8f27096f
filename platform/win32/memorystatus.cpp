/*
 * Fills the memory status from /proc/meminfo, with sysinfo() as the fallback for physical memory,
 * and from the process's own size and address space limit. The /proc files are read into maps by
 * name, where a missing entry counts as 0.
 */
#include "platform/win32/memorystatus.h"

#include "platform/win32/errors.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The "Name: value kB" lines of a /proc file, in bytes.
std::map<std::string, DWORDLONG> ReadKilobyteTable(const char* path) {
    std::map<std::string, DWORDLONG> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name;
        DWORDLONG kilobytes = 0;
        // "MemTotal: 16 kB" is stored as MemTotal with 16384; a line whose second field is no
        // number is skipped.
        if (fields >> name >> kilobytes && !name.empty() && name.back() == ':') {
            name.pop_back();
            values[name] = kilobytes * 1024;
        }
    }
    return values;
}

// The user part of the address space: 128 TiB on x86-64 and most 64-bit systems,
// or less when a limit says so.
DWORDLONG AddressSpaceSize() {
    DWORDLONG size = DWORDLONG{1} << 47;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size)
        size = limit.rlim_cur;
    return size;
}

}  // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::map<std::string, DWORDLONG> memory = ReadKilobyteTable("/proc/meminfo");
    DWORDLONG total = memory["MemTotal"];
    // Kernels that do not report MemAvailable leave only MemFree, which does not count reclaimable
    // cache.
    DWORDLONG available = memory.count("MemAvailable") ? memory["MemAvailable"] : memory["MemFree"];
    // A total of 0 means that the file could not be read or had no such line.
    if (total == 0) {
        struct sysinfo info;
        if (sysinfo(&info) != 0) {
            platform::SetLastErrorFromErrno();
            return FALSE;
        }
        // sysinfo counts in units of mem_unit bytes.
        total = DWORDLONG{info.totalram} * info.mem_unit;
        available = DWORDLONG{info.freeram + info.bufferram} * info.mem_unit;
    }
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    // With 16 GiB in total and 4 GiB available, 12 * 100 / 16 gives 75.
    status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((total - available) * 100 / total);
    status->ullTotalPageFile = total + memory["SwapTotal"];
    status->ullAvailPageFile = available + memory["SwapFree"];
    DWORDLONG used = ReadKilobyteTable("/proc/self/status")["VmSize"];
    status->ullTotalVirtual = AddressSpaceSize();
    // Clamped to 0, since the unsigned difference would wrap if the process already uses more than
    // a limit lowered later.
    status->ullAvailVirtual = used < status->ullTotalVirtual ? status->ullTotalVirtual - used : 0;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}
