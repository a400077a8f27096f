// trace_full_read: opens a trace read-only, reads every sample of every signal
// once and prints what it took, one "name value" per line: the seconds of the
// read, the bytes handed out, the cache budget and the process's peak
// resident memory (VmHWM). storage_bench runs it so that the peak belongs to a
// process that did nothing else.
//
//   trace_full_read FILE
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/FullTraceRead.h"
#include "bench/StorageBenchFiles.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trace_full_read FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    DM::TraceHandle handle;
    if (handle.Open(std::filesystem::path(argv[1]).wstring().c_str(), false, true) != DM::StorageResult::Ok) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const bench::FullReadCounts counts = bench::ReadEverySample(*handle.GetTrace());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DM::BlockManagerStatistics statistics;
    handle->GetStatistics(statistics);
    std::printf("seconds %.6f\n", seconds);
    std::printf("touched_bytes %llu\n", static_cast<unsigned long long>(counts.touchedBytes));
    std::printf("checksum %llu\n", static_cast<unsigned long long>(counts.checksum));
    std::printf("budget_bytes %llu\n", static_cast<unsigned long long>(statistics.memoryLimit));
    std::printf("cached_bytes %llu\n", static_cast<unsigned long long>(statistics.cachedBytes));
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("VmHWM")));
    std::printf("rss_anon_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("RssAnon")));
    std::printf("rss_file_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("RssFile")));
    handle.Close();
    return counts.failed ? 1 : 0;
}
