// trace_full_read: opens a trace read-only, reads every sample of every signal
// once and prints what it took, one "name value" per line: the seconds of the
// read, the bytes handed out, the cache budget, the process's peak resident
// memory (VmHWM) and its page faults, the CPU time of the read, and each
// reading thread's time on a CPU and waiting for one (so that what a loaded
// machine adds can be told apart). storage_bench runs it so that time and
// peak belong to a process that did nothing else.
//
//   trace_full_read FILE [--threads N] [--budget MIB|half] [--touch 0|1]
//
// --threads: readers of disjoint signals (1); --budget: the cache's memory
// limit in MiB, or half of the physical memory as a document sets it (the
// store's default); --touch 0: the blocks are handed out, their samples and
// stamps left unread.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/FullTraceRead.h"
#include "bench/StorageBenchFiles.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: trace_full_read FILE [--threads N] [--budget MIB|half] [--touch 0|1]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    unsigned threads = 1;
    bool touch = true;
    std::string budget;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--threads") == 0)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--budget") == 0)
            budget = argv[i + 1];
        else if (std::strcmp(argv[i], "--touch") == 0)
            touch = std::atoi(argv[i + 1]) != 0;
        else
            return Usage();
    }
    // The program and its libraries, before the trace is opened.
    const std::uint64_t baseline = bench::StatusBytes("VmRSS");
    const std::uint64_t baselineFile = bench::StatusBytes("RssFile");
    const bench::ProcessUsage before = bench::UsageNow();
    const auto start = std::chrono::steady_clock::now();
    DM::TraceHandle handle;
    if (handle.Open(std::filesystem::path(argv[1]).wstring().c_str(), false, true) != DM::StorageResult::Ok) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    if (budget == "half")
        handle->SetMemoryLimit(static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                               static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) / 2);
    else if (!budget.empty())
        handle->SetMemoryLimit(std::strtoull(budget.c_str(), nullptr, 10) << 20);
    const bench::FullReadCounts counts = bench::ReadEverySample(*handle.GetTrace(), threads, touch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bench::ProcessUsage after = bench::UsageNow();
    DM::BlockManagerStatistics statistics;
    handle->GetStatistics(statistics);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The readers' time as a free core would give it them: each without its
    // waits for a CPU, the slowest of them bounding the read.
    double readersCpu = 0;
    double readersRunQueue = 0;
    double slowestUnloaded = 0;
    for (const bench::ReaderTimes& reader : counts.readers) {
        readersCpu += reader.cpu;
        readersRunQueue += reader.runQueue;
        slowestUnloaded = std::max(slowestUnloaded, reader.wall - reader.runQueue);
    }
    std::printf("seconds %.6f\n", seconds);
    std::printf("cpu_seconds %.6f\n", static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                          1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec));
    std::printf("system_seconds %.6f\n",
                static_cast<double>(usage.ru_stime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_stime.tv_usec));
    std::printf("page_faults %ld\n", usage.ru_minflt + usage.ru_majflt);
    std::printf("read_cpu_seconds %.6f\n", after.cpuSeconds - before.cpuSeconds);
    std::printf("read_page_faults %ld\n", after.pageFaults - before.pageFaults);
    std::printf("readers_cpu_seconds %.6f\n", readersCpu);
    std::printf("readers_run_queue_seconds %.6f\n", readersRunQueue);
    std::printf("slowest_reader_unloaded_seconds %.6f\n", slowestUnloaded);
    std::printf("context_switches %ld\n", usage.ru_nvcsw + usage.ru_nivcsw);
    std::printf("touched_bytes %llu\n", static_cast<unsigned long long>(counts.touchedBytes));
    std::printf("checksum %llu\n", static_cast<unsigned long long>(counts.checksum));
    std::printf("budget_bytes %llu\n", static_cast<unsigned long long>(statistics.memoryLimit));
    std::printf("cached_bytes %llu\n", static_cast<unsigned long long>(statistics.cachedBytes));
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("VmHWM")));
    std::printf("baseline_rss_bytes %llu\n", static_cast<unsigned long long>(baseline));
    std::printf("baseline_rss_file_bytes %llu\n", static_cast<unsigned long long>(baselineFile));
    std::printf("rss_anon_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("RssAnon")));
    std::printf("rss_file_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("RssFile")));
    handle.Close();
    return counts.failed ? 1 : 0;
}
