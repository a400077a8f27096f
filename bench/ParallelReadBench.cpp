// Reading a whole trace through the signals' sample access, each run in a
// fresh process (trace_full_read) on the 16-signal trace (1.12 x 10^8
// samples, generated into the benchmark data folder), side by side in every
// iteration, alternating which goes first; warm (the file read through
// first) and cold (its pages dropped first):
//
// - BM_ParallelSignalRead: seven threads reading disjoint signals against one
//   thread; "speedup" is one thread's time over seven's. Cold, "io_bound" is
//   the distinct decoded bytes over the time a plain sequential read of the
//   cold file takes: no reader can do better where the disk binds
//   ("speedup_io_limit", that rate over one thread's).
// - BM_OneThreadVsBare: one thread against bare Zstandard decoding the same
//   distinct blocks from memory on one kept context (ZSTD_decompressDCtx, as
//   our codec calls it; a time block counts once, as the frame of its coded
//   stamps); "ratio" is bare time over ours. "ratio_reading" is the same
//   decoding with each block first read from the trace in one pread, as the
//   block file reads it (cold, off the disk). With touch:0 the reader leaves
//   the samples and stamps handed out unread.
// - BM_FullReadPeakMemory: the reading process's peak resident memory
//   (VmHWM: program, libraries and all) above the cache budget, and that
//   peak less what the process held before it opened the trace.
// - BM_ColdReadByBudget: a cold read at the budget a document sets (half of
//   the physical memory) against the same read at 32 MiB; "ratio" is the
//   first's time over the second's.
//
// Throughputs count the distinct decoded data and time blocks once, however
// many signals share a time block.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zstd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/FullTraceRead.h"
#include "bench/ProcessMemory.h"
#include "bench/StorageBenchFiles.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kThreads = 7;

std::uint64_t DistinctBytes() {
    static const std::uint64_t bytes = bench::DistinctSampleBlockBytes(bench::SixteenSignalTrace());
    return bytes;
}

// Puts the trace in the page cache (warm) or drops it from there (cold).
bool Prepare(benchmark::State& state, bool cold) {
    const std::filesystem::path trace(bench::SixteenSignalTrace());
    if (!cold) {
        bench::ReadThrough(trace);
        return true;
    }
    if (bench::DropFromPageCache(trace))
        return true;
    state.SkipWithError("cannot drop the trace's pages");
    return false;
}

// One prepared run of trace_full_read; empty after a failure (reported).
std::map<std::string, double> Run(benchmark::State& state, bool cold, const std::string& arguments) {
    if (!Prepare(state, cold))
        return {};
    std::map<std::string, double> values = bench::RunTraceFullRead(bench::SixteenSignalTrace(), arguments);
    if (values.empty())
        state.SkipWithError(("trace_full_read " + arguments + " failed").c_str());
    return values;
}

// Runs a and b in turn in every iteration, alternating which goes first; the
// sums of their values.
struct PairSums {
    std::map<std::string, double> a;
    std::map<std::string, double> b;
    bool failed = false;
};
PairSums RunPairs(benchmark::State& state, bool cold, const std::string& a, const std::string& b) {
    PairSums sums;
    bool bFirst = false;
    for (auto _ : state) {
        std::map<std::string, double> first = Run(state, cold, bFirst ? b : a);
        std::map<std::string, double> second = first.empty() ? first : Run(state, cold, bFirst ? a : b);
        if (second.empty()) {
            sums.failed = true;
            return sums;
        }
        std::map<std::string, double>& runA = bFirst ? second : first;
        std::map<std::string, double>& runB = bFirst ? first : second;
        for (const auto& [name, value] : runA)
            sums.a[name] += value;
        for (const auto& [name, value] : runB)
            sums.b[name] += value;
        state.SetIterationTime(runA["seconds"]);
        bFirst = !bFirst;
    }
    return sums;
}

void BM_ParallelSignalRead(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const std::string budget = "--budget " + std::to_string(state.range(1));
    PairSums sums =
        RunPairs(state, cold, budget + " --threads " + std::to_string(kThreads), budget + " --threads 1");
    if (sums.failed)
        return;
    const double distinct = static_cast<double>(DistinctBytes()) / kMiB;
    const double runs = static_cast<double>(state.iterations());
    state.counters["threads"] = kThreads;
    state.counters["speedup"] = sums.b["seconds"] / sums.a["seconds"];
    state.counters["seven_MiB_per_s"] = distinct * runs / sums.a["seconds"];
    state.counters["one_MiB_per_s"] = distinct * runs / sums.b["seconds"];
    state.counters["seven_cpus_busy"] = sums.a["cpu_seconds"] / sums.a["seconds"];
    state.counters["seven_context_switches"] = sums.a["context_switches"] / runs;
    // What stays fair on a loaded machine: the CPU that seven threads spend
    // on the same work against one's, and the speedup if no thread ever
    // waited for a CPU (each reader's time less its time on a run queue).
    state.counters["cpu_inflation"] = sums.a["read_cpu_seconds"] / sums.b["read_cpu_seconds"];
    state.counters["speedup_unloaded"] =
        sums.b["slowest_reader_unloaded_seconds"] / sums.a["slowest_reader_unloaded_seconds"];
    state.counters["seven_run_queue_share"] =
        sums.a["readers_run_queue_seconds"] / (kThreads * sums.a["seconds"]);
    if (cold) {
        const std::filesystem::path trace(bench::SixteenSignalTrace());
        if (!bench::DropFromPageCache(trace))
            return;
        state.counters["io_bound_MiB_per_s"] = distinct / bench::ReadThrough(trace);
        // The most any number of readers could gain over one where the disk
        // binds: the plain sequential read's rate over one reader's.
        state.counters["speedup_io_limit"] =
            state.counters["io_bound_MiB_per_s"] / state.counters["one_MiB_per_s"];
    }
}

void BM_OneThreadVsBare(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const std::string arguments = "--budget " + std::to_string(state.range(2)) + " --threads 1 --touch " +
                                  (state.range(1) != 0 ? "1" : "0");
    static const bench::BareFrames frames = bench::DistinctSampleBlockFrames(bench::SixteenSignalTrace());
    if (frames.frames.empty()) {
        state.SkipWithError("the trace's blocks are not all Zstandard frames");
        return;
    }
    std::vector<std::uint8_t> output(1 << 20);
    ZSTD_DCtx* decoder = ZSTD_createDCtx();
    // keep: the blocks that several signals read go each to memory of its
    // own, fresh from the system and as large as the block a reader gets
    // (every page of it touched), as into a cache that keeps them; the rest
    // (and without keep, all) to one buffer used again and again.
    constexpr std::size_t kPage = 4096;
    auto pages = [&](std::size_t i) { return (frames.blockSizes[i] + kPage - 1) / kPage * kPage; };
    std::uint64_t sharedBytes = 0;
    for (std::size_t i = 0; i < frames.frames.size(); ++i)
        sharedBytes += frames.shared[i] ? pages(i) : 0;
    auto bare = [&](bool keep) {
        std::uint8_t* kept = nullptr;
        if (keep && sharedBytes > 0) {
            void* fresh = ::mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            kept = fresh != MAP_FAILED ? static_cast<std::uint8_t*>(fresh) : nullptr;
        }
        std::uint64_t decoded = 0;
        std::uint64_t keptAt = 0;
        for (std::size_t i = 0; i < frames.frames.size(); ++i) {
            std::uint8_t* to = output.data();
            std::size_t room = output.size();
            if (kept != nullptr && frames.shared[i]) {
                to = kept + keptAt;
                room = sharedBytes - keptAt;
                // The pages beyond what the frame decodes to hold the rest
                // of the block: touched as its decoding would.
                for (std::size_t page = frames.decodedSizes[i] / kPage * kPage; page < pages(i); page += kPage)
                    to[page] = 1;
                keptAt += pages(i);
            } else if (output.size() < frames.decodedSizes[i]) {
                output.resize(frames.decodedSizes[i]);
                to = output.data();
                room = output.size();
            }
            decoded += ZSTD_decompressDCtx(decoder, to, room, frames.frames[i].data(), frames.frames[i].size());
        }
        benchmark::DoNotOptimize(decoded);
        if (kept != nullptr)
            ::munmap(kept, sharedBytes);
    };
    // The same decoding of the frames as the file holds them, each block's
    // header and stored payload taken in one pread from the trace (opened
    // once), as the block file reads a block, into one staging buffer used
    // again and again: what the program pays to get the bytes out of the
    // page cache (and, cold, off the disk), without our checksums, cache or
    // stamps.
    std::vector<std::uint8_t> staging;
    auto bareFromFile = [&]() {
        const int descriptor = ::open(std::filesystem::path(bench::SixteenSignalTrace()).c_str(), O_RDONLY);
        if (descriptor < 0)
            return false;
        std::uint64_t decoded = 0;
        bool whole = true;
        for (std::size_t i = 0; i < frames.frames.size() && whole; ++i) {
            if (staging.size() < frames.extents[i])
                staging.resize(frames.extents[i]);
            const ssize_t got = ::pread(descriptor, staging.data(), frames.extents[i],
                                        static_cast<off_t>(frames.offsets[i]));
            whole = got == static_cast<ssize_t>(frames.extents[i]);
            if (output.size() < frames.decodedSizes[i])
                output.resize(frames.decodedSizes[i]);
            const std::uint8_t* frame = staging.data() + DM::BlockHeader::kSize;
            const std::size_t frameSize = frames.extents[i] - DM::BlockHeader::kSize - DM::kChecksumTrailerSize;
            const std::size_t length = ZSTD_decompressDCtx(decoder, output.data(), output.size(), frame, frameSize);
            whole = whole && !ZSTD_isError(length);
            decoded += length;
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(decoded);
        return whole;
    };
    struct Times {
        double wall = 0;
        double cpu = 0;
    };
    Times ours, plain, keeping, reading;
    auto timeBare = [&](bool keep, Times& sums) {
        const Clock::time_point start = Clock::now();
        const double cpu = bench::ThreadCpuSeconds();
        bare(keep);
        sums.cpu += bench::ThreadCpuSeconds() - cpu;
        sums.wall += std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Cold, the file's pages are dropped first, as before our read.
    auto timeReading = [&]() {
        if (!Prepare(state, cold))
            return false;
        const Clock::time_point start = Clock::now();
        const double cpu = bench::ThreadCpuSeconds();
        if (!bareFromFile()) {
            state.SkipWithError("cannot read the blocks from the trace");
            return false;
        }
        reading.cpu += bench::ThreadCpuSeconds() - cpu;
        reading.wall += std::chrono::duration<double>(Clock::now() - start).count();
        return true;
    };
    // The baselines, in the order given.
    auto timeBaselines = [&](bool readingFirst) {
        if (readingFirst && !timeReading())
            return false;
        timeBare(!readingFirst, readingFirst ? plain : keeping);
        timeBare(readingFirst, readingFirst ? keeping : plain);
        return readingFirst || timeReading();
    };
    bool bareFirst = false;
    for (auto _ : state) {
        if (bareFirst && !timeBaselines(true))
            break;
        std::map<std::string, double> run = Run(state, cold, arguments);
        if (run.empty())
            break;
        if (!bareFirst && !timeBaselines(false))
            break;
        ours.wall += run["seconds"];
        ours.cpu += run["read_cpu_seconds"];
        state.SetIterationTime(run["seconds"]);
        bareFirst = !bareFirst;
    }
    ZSTD_freeDCtx(decoder);
    if (ours.wall == 0)
        return;
    const double runs = static_cast<double>(state.iterations());
    const double mib = static_cast<double>(frames.rawBytes) / kMiB * runs;
    state.counters["ratio"] = plain.wall / ours.wall;
    // The same by CPU time, which a loaded machine leaves fair.
    state.counters["ratio_cpu"] = plain.cpu / ours.cpu;
    // Against the baseline that pays fresh pages for the blocks a cache keeps.
    state.counters["ratio_keeping_cpu"] = keeping.cpu / ours.cpu;
    // Against the baseline that reads the stored blocks from the file first.
    state.counters["ratio_reading"] = reading.wall / ours.wall;
    state.counters["ratio_reading_cpu"] = reading.cpu / ours.cpu;
    state.counters["bare_reading_MiB_per_s"] = mib / reading.wall;
    state.counters["ours_MiB_per_s"] = mib / ours.wall;
    state.counters["bare_MiB_per_s"] = mib / plain.wall;
    state.counters["bare_keeping_MiB_per_s"] = mib / keeping.wall;
    state.counters["distinct_MiB"] = static_cast<double>(frames.rawBytes) / kMiB;
    state.counters["shared_MiB"] = static_cast<double>(sharedBytes) / kMiB;
    state.counters["blocks"] = static_cast<double>(frames.frames.size());
}

void BM_FullReadPeakMemory(benchmark::State& state) {
    const std::int64_t budget = state.range(0);
    const std::string arguments =
        "--budget " + std::to_string(budget) + " --threads " + std::to_string(state.range(1));
    double peak = 0;
    double baseline = 0;
    double faults = 0;
    for (auto _ : state) {
        std::map<std::string, double> run = Run(state, false, arguments);
        if (run.empty())
            return;
        peak = std::max(peak, run["peak_rss_bytes"] / kMiB);
        baseline = std::max(baseline, run["baseline_rss_bytes"] / kMiB);
        faults += run["page_faults"];
        state.SetIterationTime(run["seconds"]);
    }
    state.counters["budget_MiB"] = static_cast<double>(budget);
    state.counters["peak_rss_MiB"] = peak;
    state.counters["over_budget_MiB"] = peak - static_cast<double>(budget);
    // What the program and its libraries take before the trace is opened.
    state.counters["baseline_rss_MiB"] = baseline;
    state.counters["reading_over_budget_MiB"] = peak - baseline - static_cast<double>(budget);
    state.counters["page_faults"] = faults / static_cast<double>(state.iterations());
}

void BM_ColdReadByBudget(benchmark::State& state) {
    PairSums sums = RunPairs(state, true, "--budget half", "--budget 32");
    if (sums.failed)
        return;
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = sums.a["seconds"] / sums.b["seconds"];
    state.counters["half_s"] = sums.a["seconds"] / runs;
    state.counters["mib32_s"] = sums.b["seconds"] / runs;
    state.counters["half_page_faults"] = sums.a["page_faults"] / runs;
    state.counters["mib32_page_faults"] = sums.b["page_faults"] / runs;
    state.counters["half_peak_rss_MiB"] = sums.a["peak_rss_bytes"] / runs / kMiB;
}

BENCHMARK(BM_ParallelSignalRead)
    ->ArgNames({"cold", "budget_MiB"})
    ->Args({0, 32})
    ->Args({1, 32})
    ->Args({0, 256})
    ->Args({1, 256})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(4);
BENCHMARK(BM_OneThreadVsBare)
    ->ArgNames({"cold", "touch", "budget_MiB"})
    ->Args({0, 1, 32})
    ->Args({0, 0, 32})
    ->Args({1, 1, 32})
    ->Args({0, 1, 256})
    ->Args({0, 0, 256})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(4);
BENCHMARK(BM_FullReadPeakMemory)
    ->ArgNames({"budget_MiB", "threads"})
    ->Args({32, 1})
    ->Args({32, kThreads})
    ->Args({256, 1})
    ->Args({256, kThreads})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);
BENCHMARK(BM_ColdReadByBudget)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(4);

}  // namespace
